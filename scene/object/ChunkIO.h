// Tagged chunks {tag, payload size, payload} of object records and keyframe bodies: header
// writing and the bounded walk over a chunk list.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

constexpr int32_t kChunkHeaderSize = 8;
// A record or chunk list whose sizes do not fit together (negative, past the end of what holds
// it, a reader running over its chunk, nesting too deep, a singleton as a child).
constexpr OSIErr kChunkErrDamaged = kOSIErrOpen;
// A record that would hold more than its 32-bit byte counts can say (the status an export gives
// for more than its format stores): nothing of it is written.
constexpr OSIErr kChunkErrTooLarge = 258;

// Adds a part's bytes to a record's running size; kChunkErrTooLarge (the total left as it was)
// when the sum would not fit a 32-bit byte count.
[[nodiscard]] inline OSIErr AddChunkBytes(int32_t* total, int64_t part) {
    const int64_t sum = int64_t(*total) + part;
    if (part < 0 || sum > INT32_MAX) return kChunkErrTooLarge;
    *total = int32_t(sum);
    return kOSINoErr;
}

[[nodiscard]] OSIErr WriteChunkHeader(OSIFile* f, uint32_t tag, int32_t payloadSize);
// The header of a record of `body` bytes; kChunkErrTooLarge, nothing written, when the file has
// no room left for the whole record: a document past what a file holds is too large, as a
// record past its own counts is, not a file that could not be written.
[[nodiscard]] OSIErr WriteRecordHeader(OSIFile* f, uint32_t type, int32_t body);

// A chunk of n floats (big-endian, 4 bytes each) under tag.
[[nodiscard]] OSIErr WriteFloatChunk(OSIFile* f, uint32_t tag, const float* v, int32_t n);
// Reads the n floats of a chunk payload of `size` bytes; a smaller payload is refused, and the
// chunk walk skips whatever follows the values.
[[nodiscard]] OSIErr ReadFloatChunk(OSIFile* f, int32_t size, float* v, int32_t n);

// Size of a fixed-payload chunk for the size pass. Returns true when the caller must write it
// (no out size); with an out size it stores 8 + payload and the caller returns 0.
inline bool ChunkSizeOrWrite(int32_t* outSize, int32_t payloadSize) {
    if (outSize) {
        *outSize = kChunkHeaderSize + payloadSize;
        return false;
    }
    return true;
}

// Walks a chunk list of `size` bytes. For each chunk, handle(tag, payloadSize, &known) reads the
// payload of a known tag; unknown tags are skipped. Every payload size is checked against what
// remains of the list before anything is read, and the stream is moved to the declared end of
// each chunk afterwards, so a reader that reads less than the payload leaves no bytes behind and
// one that reads more is caught. A chunk (or its header) that runs past the end of the list is
// `overrun`: damaged inside a record, the end of the file for the list of a whole file.
template <class Handler>
[[nodiscard]] OSIErr ReadChunkList(OSIFile* f, int32_t size, Handler&& handle,
                                   OSIErr overrun = kChunkErrDamaged) {
    if (size < 0) return kChunkErrDamaged;
    int32_t remaining = size;
    while (remaining > 0) {
        if (remaining < kChunkHeaderSize) return overrun;
        uint32_t tag = 0;
        int32_t payload = 0;
        if (OSIErr err = f->ReadLong(&tag)) return err;
        if (OSIErr err = f->ReadLong(&payload)) return err;
        remaining -= kChunkHeaderSize;
        if (payload < 0) return kChunkErrDamaged;
        if (payload > remaining) return overrun;
        remaining -= payload;
        const int64_t end = int64_t(f->Position()) + payload;
        if (end > f->Length()) return kOSIErrEOF;
        bool known = false;
        if (OSIErr err = handle(tag, payload, &known)) return err;
        const int64_t at = f->Position();
        if (at > end) return kChunkErrDamaged;
        if (at < end) {
            if (OSIErr err = f->Seek(0, int32_t(end))) return err;
        }
    }
    return kOSINoErr;
}

inline uint32_t FloatWord(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

inline float WordFloat(uint32_t w) {
    float v;
    std::memcpy(&v, &w, 4);
    return v;
}
