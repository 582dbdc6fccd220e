// Blending animated values from the four keys around a time with their weights: scalars, float
// arrays, vectors, clamped colours, placements (rotation through quaternions) and mesh vertices
// (the blob elements' blend is the geometry layer's).
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/ObjectKF.h"

struct Quaternion {
    float x, y, z, w;
};

float KeyBlendFloat(float a, float b, float c, float d, const KeyFrameWeights& w);
// out[i] from element i of the four arrays; nothing when n < 1.
void KeyBlendFloatArray(int32_t n, float* out, const float* a, const float* b, const float* c,
                        const float* d, const KeyFrameWeights& w);
void KeyBlendVector3(OSIVector3& out, const OSIVector3& a, const OSIVector3& b, const OSIVector3& c,
                     const OSIVector3& d, const KeyFrameWeights& w);
// RGB, each channel clamped to 0..1.
void KeyBlendColour(float out[3], const float a[3], const float b[3], const float c[3],
                    const float d[3], const KeyFrameWeights& w);
// Translation and scale follow the weights through all four keys; the rotation turns from the
// current key to the next by the plain parameter s, so it never overshoots.
void KeyBlendMatrix(OSIMatrix& out, const OSIMatrix& m0, const OSIMatrix& m1, const OSIMatrix& m2,
                    const OSIMatrix& m3, const KeyFrameWeights& w);

void MatrixToQuaternion(const OSIMatrix& m, Quaternion& q);
void QuaternionToMatrix(const Quaternion& q, OSIMatrix& m);
// Spherical interpolation from q1 (s = 0) to q2 (s = 1) the shorter way; not renormalised.
void QuaternionBlend(const Quaternion& q1, const Quaternion& q2, float s, Quaternion& out);

// Walks the vertices and the four keys' records in step and stops at the end of the shortest
// list: vertices beyond a short key list keep their values. Alpha bytes are not animated.
void KeyBlendMeshVertices(MeshVertex* first, const MeshKeyVertex* k0, const MeshKeyVertex* k1,
                          const MeshKeyVertex* k2, const MeshKeyVertex* k3,
                          const KeyFrameWeights& w);
