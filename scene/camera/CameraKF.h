// CameraKF: a camera's animated values at one time (eye, target, bank, orthographic scale and
// field of view) and its keyframe record.
#pragma once
#include <cstdint>

#include "platform/types/OSIVector.h"
#include "scene/object/ObjectKF.h"

// Chunk tags of the camera keyframe record and of its two chunks.
constexpr uint32_t kCameraKFChunkTransform = 0x8;
constexpr uint32_t kCameraKFChunkProjection = 0x4;
constexpr uint32_t kCameraKFEye = 0x10000;
constexpr uint32_t kCameraKFTarget = 0x10001;
constexpr uint32_t kCameraKFBank = 0x10002;
constexpr uint32_t kCameraKFOrthoScale = 0x20000;
constexpr uint32_t kCameraKFFieldOfView = 0x20001;

// Camera defaults shared with new keys.
constexpr float kCameraDefaultOrthoScale = 1.0f / 300.0f;
constexpr float kCameraDefaultFieldOfView = 50.0f;
constexpr OSIVector3 kCameraDefaultEye{250.0f, 200.0f, 350.0f};

class CameraKF : public ObjectKF {
public:
    // Null when it cannot be made.
    static CameraKF* Create();

    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;

    [[nodiscard]] OSIErr WriteTransformChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadTransformChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr WriteProjectionChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadProjectionChunk(OSIFile* f, int32_t size);

    // The camera defaults until the camera fills them (Camera::NewKeyFrame copies its current
    // values), so a key record without one of its chunks never leaves a value unset.
    float orthoScale = kCameraDefaultOrthoScale;
    float fieldOfView = kCameraDefaultFieldOfView;
    OSIVector3 eye = kCameraDefaultEye;
    OSIVector3 target{0.0f, 0.0f, 0.0f};
    float bank = 0.0f;
};
