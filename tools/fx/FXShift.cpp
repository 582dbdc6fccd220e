/*
 * Turns the drag amount into four per-vertex deformations applied through ApplyInFrame. MouseDown
 * takes the backup and, except in push-pull, the box that MouseDrag measures from, so a stroke has
 * to begin with it. The lambdas multiply the amount by the vertex weight, so a weight of zero
 * leaves a point in place.
 */
#include "tools/fx/FXShift.h"

#include <cmath>

#include "geometry/mesh/MeshHelpers.h"

using fxleaf::Centred;
using fxleaf::Middle;

namespace {
constexpr int32_t kNames = 203;
} // namespace

FXPushPull::FXPushPull() {
    InitOrThrow("fxPP"_4cc, 0, kNames, 22);
}

int32_t FXPushPull::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    return 0;
}

int32_t FXPushPull::MouseDrag(ToolContext* c) {
    // An amount of 0.5 gives 100 units and -0.5 gives -100.
    const float k = float(Centred(c) * 200.0);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        return OSIVector3{q.x, q.y, q.z + k * w};
    });
}

FXRadialShear::FXRadialShear() {
    InitOrThrow("fxRS"_4cc, 0, kNames, 15);
}

int32_t FXRadialShear::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXRadialShear::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    const float half = float(double(height) * 0.5);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float u = float(double(q.y - m.y) * 2.0 / double(height));
        const float v = 1.0f - u * u;
        // Within the box u runs from -1 at the bottom to 1 at the top, so g is 1 at mid-height,
        // 0.8 at u = 0.6 and 0 at both ends. Rounding can push v just below zero, where the square
        // root would be NaN.
        const float g = v >= 0.0f ? std::sqrt(v) : 0.0f;
        const float k = float(a * 2.0 * double(w));
        return OSIVector3{q.x + g * half * k, q.y, q.z};
    });
}

FXScale::FXScale() {
    InitOrThrow("fxSC"_4cc, 0, kNames, 24);
}

int32_t FXScale::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXScale::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float k = float(a * 2.0 * double(w));
        // At full weight, amounts of 0.5 and -0.5 give 1.9 and 0.1; the 0.9 keeps the scale above
        // zero over that range, so the mesh doesn't collapse to a point.
        const float sigma = float(double(k) * 0.9 + 1.0);
        return OSIVector3{m.x + (q.x - m.x) * sigma, m.y + (q.y - m.y) * sigma,
                          m.z + (q.z - m.z) * sigma};
    });
}

FXBottle::FXBottle() {
    InitOrThrow("fxBO"_4cc, 0, kNames, 4);
}

int32_t FXBottle::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXBottle::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    const double ln100 = std::log(100.0);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float v = (boundsMax.y - q.y) / height;
        // v is 0 at the top and 1 at the bottom, so g falls from 1 through about 0.316 at
        // mid-height to 0.01. With a = 0.5 and full weight, sigma is 1.9 at the top and 1.009 at
        // the bottom.
        const float g = float(std::exp(-ln100 * double(v) * double(v)));
        const float sigma = float(a * (double(g) * 0.9 * 2.0) * double(w) + 1.0);
        return OSIVector3{m.x + (q.x - m.x) * sigma, q.y, m.z + (q.z - m.z) * sigma};
    });
}
