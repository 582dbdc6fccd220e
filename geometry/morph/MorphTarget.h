// MorphTarget: a frozen copy of a mesh that the morph tools pull toward: the copy itself, a
// spherical radius grid around its box centre, and a 256 x 256 shaded front view with its depth
// buffer (the thumbnail).
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSITypes.h"

class Mesh;
class Object;
class OSIImage;
class OSIContextSoftDraw;

class MorphTarget {
public:
    static constexpr int32_t kThumbnailSize = 256;

    // Null when memory runs out or the target cannot be built.
    static MorphTarget* Create(Object* source, int32_t gridSize);
    // Throws after releasing what it made.
    MorphTarget(Object* source, int32_t gridSize);
    ~MorphTarget();
    MorphTarget(const MorphTarget&) = delete;
    MorphTarget& operator=(const MorphTarget&) = delete;

    // A new n x n grid replacing the old one: 0; 257 without memory, or the sampler's status
    // (the old grid and size kept).
    [[nodiscard]] OSIErr SampleRadii(int32_t n);
    // A full copy of the source that belongs to no list; null when it cannot be made.
    static Mesh* CopyMesh(Object* source);
    void RenderThumbnail();
    void ComputeDepthRange();
    // Normalised depth at (u, v) in -1..1: 1 nearest, 0 farthest or outside or background.
    float DepthAt(float u, float v) const;
    // Bilinear radius at (u, v): u once round the vertical axis, v = 1 straight up.
    float RadiusAt(float u, float v) const;

    Mesh* mesh = nullptr;
    OSIImage* thumbnail = nullptr;
    OSIContextSoftDraw* context = nullptr;
    int32_t gridSize = 0;
    float* radii = nullptr;
    OSIMatrix viewMatrices[4];
    OSIMatrix lightRotation;
    float depthRange = 0.0f;
    float depthMax = 0.0f;

private:
    void Release();
};
