// BioSphereKF: one keyframe of a BioSphere: the local matrix and a complete copy of the object's
// blob elements at one time. In documents and undo records the keys are the only place the
// element values are kept.
#pragma once
#include <cstdint>

#include "geometry/blob/OvalElement.h"
#include "platform/types/OSIMatrix.h"
#include "scene/object/ObjectKF.h"

// Keyframe sub-chunk tags of a blob key (each also its mask bit).
constexpr uint32_t kBioSphereKFChunkMatrix = 0x8;
constexpr uint32_t kBioSphereKFChunkElements = 0x400;

class BioSphereKF : public ObjectKF {
public:
    // An empty key (identity matrix, no elements), or null when memory runs out.
    static BioSphereKF* Create();
    BioSphereKF();
    ~BioSphereKF() override;

    OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    OSIErr Read(OSIFile* f, int32_t size) override;

    OSIErr WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    OSIErr WriteElementsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    // Replaces the whole list by the 'OVAL' records of the chunk (others are skipped).
    [[nodiscard]] OSIErr ReadElementsChunk(OSIFile* f, int32_t size);

    int32_t CountElements() const { return OvalElement::CountList(elements); }

    OSIMatrix matrix;
    OvalElement* elements = nullptr; // owned
};
