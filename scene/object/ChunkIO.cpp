// Chunk header writing and chunks of floats.
#include "scene/object/ChunkIO.h"

[[nodiscard]] OSIErr WriteChunkHeader(OSIFile* f, uint32_t tag, int32_t payloadSize) {
    if (OSIErr err = f->WriteLong(int32_t(tag))) return err;
    return f->WriteLong(payloadSize);
}

[[nodiscard]] OSIErr WriteRecordHeader(OSIFile* f, uint32_t type, int32_t body) {
    // The sum is formed in 64 bits because body may lie within 8 bytes of INT32_MAX, where adding
    // the header size in 32 bits would overflow.
    if (!f->HasRoomFor(int64_t(body) + kChunkHeaderSize)) return kChunkErrTooLarge;
    return WriteChunkHeader(f, type, body);
}

[[nodiscard]] OSIErr WriteFloatChunk(OSIFile* f, uint32_t tag, const float* v, int32_t n) {
    if (OSIErr err = WriteChunkHeader(f, tag, 4 * n)) return err;
    return f->WriteLongs(v, n);
}

[[nodiscard]] OSIErr ReadFloatChunk(OSIFile* f, int32_t size, float* v, int32_t n) {
    // Refused before the first read, so v keeps its values on this error.
    if (size < 4 * n) return kChunkErrDamaged;
    return f->ReadLongs(v, n);
}
