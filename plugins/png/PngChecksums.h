// The PNG writer's own checksums and its stored deflate block: the CRC-32 of the chunks (table
// driven, no inversion inside) and the Adler-32 of the zlib stream.
#pragma once
#include <cstdint>

namespace png {

// The largest data length of one stored deflate block: its LEN field is 16 bits.
constexpr int32_t kStoredBlockMax = 65535;
// The bytes a stored block adds to its data: the header byte, LEN and NLEN.
constexpr int32_t kStoredBlockHead = 5;

struct CRCTable {
    uint32_t entry[256];
};
// The table of the polynomial 0xEDB88320.
void MakeCRCTable(CRCTable* table);
// The register run over the bytes; callers start from 0xFFFFFFFF and write its complement.
uint32_t CalcCRC(const CRCTable& table, uint32_t crc, const void* data, uint32_t length);
// The Adler-32 run over the bytes; a length of 0 or less returns it unchanged.
uint32_t CalcADLER(uint32_t adler, const void* data, int32_t length);
// One stored block at out: the header byte (1 when isLast), LEN and NLEN little-endian, then
// the data; *outLength = length + 5. length is at most kStoredBlockMax.
void DeflateStore(int32_t isLast, const void* data, int32_t length, uint8_t* out,
                  int32_t* outLength);

} // namespace png
