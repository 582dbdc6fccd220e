// Tin: the subdivision-surface scene object ('TIN '). It owns a control cage and regenerates
// from it a smooth triangle mesh in the Object's vertex and face lists, so everything that works
// on meshes sees a plain mesh. Keyframes hold the matrix and the cage positions.
#pragma once
#include <cstdint>

#include "geometry/tin/TinCage.h"
#include "platform/types/OSIMatrix.h"
#include "scene/object/Object.h"

// Record chunk of the cage topology (also its mask bit).
constexpr uint32_t kTinChunkCage = 0x10000;

class Tin : public Object {
public:
    // A new Tin with the default cage at the end of the root list, or null.
    static Tin* Create();
    // Makes 'TIN ' objects through the factory (done when this library is linked in).
    static void RegisterType();

    Tin(); // throws std::bad_alloc
    ~Tin() override;

    void Update() override;
    void Transform(const OSIMatrix& matrix, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override { return localMatrix; }
    void Regenerate() override;
    Object* GetShader() override { return shader; }
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    // Every keyframe cage must match the cage's vertex count; otherwise status 1.
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override;
    [[nodiscard]] OSIErr CopyFrom(Object*) override { return kOSIErrOpen; }

    // Splits a cage face at (a, b); every keyframe cage gains the new vertex at the head of its
    // list, placed at the same point of the key's own face.
    [[nodiscard]] OSIErr InsertCageVertex(TinFace* face, float a, float b);

    [[nodiscard]] OSIErr WriteCageChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    TinCage* cage = nullptr; // owned
    OSIMatrix localMatrix;
    Object* shader = nullptr; // owned; made when a material class is registered
};
