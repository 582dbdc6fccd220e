// One shading request: the face seen and the barycentric position on it, the ray that saw it,
// its contribution weight and recursion depth, and the colour that shading writes.
#pragma once
#include <cstdint>

struct MeshFace;

struct SurfaceSample {
    MeshFace* face = nullptr;
    // 1: the view direction at the hit is `direction`; 0: the hit point's position vector (the
    // eye sits at the render-space origin).
    int32_t alongDirection = 0;
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float u = 0.0f; // weight of the face's second corner
    float v = 0.0f; // weight of the face's third corner
    float weight = 1.0f;
    int32_t depth = 0;
    float colour[3] = {0.0f, 0.0f, 0.0f}; // not clamped
};
