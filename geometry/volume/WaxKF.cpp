// Wax keyframes: creation and the keyframe chunk with its matrix and field-value sub-chunks.
#include "geometry/volume/WaxKF.h"

#include <new>

#include "geometry/volume/FieldGrid.h"
#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

namespace {
// Stores a wax key's matrix and field values as tagged chunks, next to the chunks inherited from
// ObjectKF. Writing hands WriteBody a list of chunk writers, each of which checks the mask and
// then either gives its size or emits its bytes. Reading dispatches on the tag and passes
// unfamiliar ones to the base class. The value limit is shared by all keys and applies only when
// reading.
int32_t gMaxValues = int32_t(kFieldGridMaxValues);
} // namespace

void WaxKF::SetValueLimit(int32_t maxValues) {
    gMaxValues = maxValues;
}

WaxKF* WaxKF::Create(int32_t n) {
    return OSICreate<WaxKF>(n);
}

WaxKF::WaxKF(int32_t n) {
    // Below 1 the vector stays empty; otherwise resize zeroes the values, so a key is defined
    // before it is filled.
    matrix.SetIdentity();
    // Filled by the owner (Wax::StoreInKeyFrame) or a read.
    if (n >= 1) values.resize(size_t(n));
}

OSIErr WaxKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<WaxKF>(this, f, outSize, mask,
                            {&WaxKF::WriteIdChunk, &WaxKF::WriteTimeChunk, &WaxKF::WriteMatrixChunk,
                             &WaxKF::WriteGlowChunk, &WaxKF::WriteSmoothingChunk,
                             &WaxKF::WriteValuesChunk});
}

OSIErr WaxKF::WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Zeroed before the mask test, so a chunk that is masked out counts as no bytes.
    if (outSize) *outSize = 0;
    if (!(mask & kWaxKFChunkMatrix) || !ChunkSizeOrWrite(outSize, 64)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kWaxKFChunkMatrix, 64)) return err;
    for (float e : matrix.m) {
        if (OSIErr err = f->WriteFloat(e)) return err;
    }
    return kOSINoErr;
}

OSIErr WaxKF::WriteValuesChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    const int32_t n = ValueCount();
    if (!(mask & kWaxKFChunkValues) || !ChunkSizeOrWrite(outSize, 4 + 4 * n)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kWaxKFChunkValues, 4 + 4 * n)) return err;
    if (OSIErr err = f->WriteLong(n)) return err;
    // An empty key still writes its count, giving a 4-byte chunk that ReadValuesChunk accepts.
    if (n == 0) return kOSINoErr;
    return f->WriteLongs(values.data(), n);
}

OSIErr WaxKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kWaxKFChunkMatrix:
            // A longer chunk passes, but only the matrix is read from it.
            if (n < 64) return kChunkErrDamaged;
            for (float& e : matrix.m) {
                if (OSIErr err = f->ReadLong(&e)) return err;
            }
            return kOSINoErr;
        case kWaxKFChunkValues:
            return ReadValuesChunk(f, n);
        default:
            return ReadBaseChunk(f, tag, n, known);
        }
    });
}

OSIErr WaxKF::ReadValuesChunk(OSIFile* f, int32_t size) {
    if (size < 4) return kChunkErrDamaged;
    int32_t n = 0;
    if (OSIErr err = f->ReadLong(&n)) return err;
    // Checked before allocating, so a damaged count cannot demand a huge buffer. The 64-bit sum
    // cannot wrap; n = 3 needs a size of exactly 16.
    if (n < 0 || n > gMaxValues || int64_t(size) != 4 + 4 * int64_t(n)) return kChunkErrDamaged;
    if (n != ValueCount()) {
        std::vector<float> fresh;
        try {
            fresh.resize(size_t(n));
        } catch (const std::bad_alloc&) {
            return kOSIErrMemory;
        }
        // From here the key has the new count, even if reading the values below fails.
        values.swap(fresh);
    }
    if (n == 0) return kOSINoErr;
    return f->ReadLongs(values.data(), n);
}
