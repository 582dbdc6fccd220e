// WaxKF: one keyframe of a Wax: the local matrix and a full copy of the field values at one
// time. The Wax record carries only the grid size; the field travels in these keys.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSIMatrix.h"
#include "scene/object/ObjectKF.h"

// Keyframe sub-chunk tags of a wax key (each also its mask bit).
constexpr uint32_t kWaxKFChunkMatrix = 0x8;
constexpr uint32_t kWaxKFChunkValues = 0x200;

class WaxKF : public ObjectKF {
public:
    // A key of n values (none for n < 1), or null when memory runs out.
    static WaxKF* Create(int32_t n);
    explicit WaxKF(int32_t n); // throws std::bad_alloc

    OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    OSIErr Read(OSIFile* f, int32_t size) override;

    OSIErr WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    OSIErr WriteValuesChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    // A values chunk must hold exactly its count (4 + 4n bytes, n within the value limit);
    // a count that differs from the key's brings a new buffer (257 when it cannot be had, the
    // old values kept).
    OSIErr ReadValuesChunk(OSIFile* f, int32_t size);

    int32_t ValueCount() const { return int32_t(values.size()); }
    // The most values a values chunk may declare (tests and the fuzzer lower it).
    static void SetValueLimit(int32_t maxValues);

    OSIMatrix matrix;
    std::vector<float> values; // in the grid's index order
};
