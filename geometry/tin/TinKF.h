// TinKF: one keyframe of a subdivision surface: its local matrix and the positions of every
// cage vertex, held in a cage of vertices only whose list matches the Tin cage position by
// position.
#pragma once
#include <cstdint>

#include "geometry/tin/TinCage.h"
#include "platform/types/OSIMatrix.h"
#include "scene/object/ObjectKF.h"

// Keyframe sub-chunk tags (each also its mask bit).
constexpr uint32_t kTinKFChunkMatrix = 0x8;
constexpr uint32_t kTinKFChunkCage = 0x10000;

class TinKF : public ObjectKF {
public:
    // A key with an identity matrix and an empty cage, or null when memory runs out.
    static TinKF* Create();
    TinKF(); // throws std::bad_alloc
    ~TinKF() override;

    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;

    [[nodiscard]] OSIErr WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteCageChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    OSIMatrix matrix;
    TinCage* cage = nullptr; // owned
};
