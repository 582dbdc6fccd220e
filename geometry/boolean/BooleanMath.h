// Double-precision vector arithmetic of the Boolean engine over the vertices' working doubles.
#pragma once
#include "scene/object/MeshRecords.h"

// Copies coordinates out of work arrays into plain values, so the stages can combine them without
// touching the mesh records.
struct D3 {
    double x, y, z;
};

// Reads work, not the float position, so work must be filled first, as Input::Begin does.
inline D3 At(const MeshVertex* v) {
    return {v->work[0], v->work[1], v->work[2]};
}
inline D3 At(const double* p) {
    return {p[0], p[1], p[2]};
}
inline D3 operator-(const D3& a, const D3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3 operator+(const D3& a, const D3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline D3 operator*(double k, const D3& a) {
    return {k * a.x, k * a.y, k * a.z};
}
inline double Dot(const D3& a, const D3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Not normalised: the length is twice the triangle's area, zero for parallel edges.
inline D3 Cross(const D3& a, const D3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Compare with squared limits: a gap of 1e-5 gives 1e-10, which is kSnap.
inline double Length2(const D3& a) {
    return Dot(a, a);
}
