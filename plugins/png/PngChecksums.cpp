/*
 * Computes the checksums and stored blocks a PNG stream needs. No state is kept between calls: the
 * caller holds the CRC table, which must be filled first, and passes each running value back in,
 * so data may arrive in pieces.
 */
#include "plugins/png/PngChecksums.h"

#include <algorithm>
#include <cstring>

namespace png {

void MakeCRCTable(CRCTable* table) {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table->entry[n] = c;
    }
}

uint32_t CalcCRC(const CRCTable& table, uint32_t crc, const void* data, uint32_t length) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < length; ++i)
        crc = table.entry[(crc ^ b[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CalcADLER(uint32_t adler, const void* data, int32_t length) {
    constexpr uint32_t kBase = 65521;
    // The most bytes whose sums cannot pass 32 bits before a reduction.
    constexpr int32_t kRun = 5552;
    const auto* b = static_cast<const uint8_t*>(data);
    uint32_t low = adler & 0xFFFF, high = adler >> 16;
    while (length > 0) {
        const int32_t n = std::min(length, kRun);
        for (int32_t i = 0; i < n; ++i) {
            low += b[i];
            high += low;
        }
        // Reducing once per run gives the same remainders as reducing per byte. From 1, the single
        // byte 97 makes both sums 98, so the result is 0x00620062.
        low %= kBase;
        high %= kBase;
        b += n;
        length -= n;
    }
    return high << 16 | low;
}

void DeflateStore(int32_t isLast, const void* data, int32_t length, uint8_t* out,
                  int32_t* outLength) {
    // NLEN is the complement of LEN: 5 bytes of data give 05 00 FA FF.
    const uint32_t len = uint32_t(length) & 0xFFFF, nlen = ~len & 0xFFFF;
    out[0] = isLast ? 1 : 0;
    out[1] = uint8_t(len), out[2] = uint8_t(len >> 8);
    out[3] = uint8_t(nlen), out[4] = uint8_t(nlen >> 8);
    std::memcpy(out + kStoredBlockHead, data, size_t(length));
    *outLength = length + kStoredBlockHead;
}

} // namespace png
