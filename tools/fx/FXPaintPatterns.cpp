/*
 * Computes a paint strength per vertex as mask weight times amount times pattern and hands it to
 * Paint. Four of the paints evaluate their pattern at the vertex's place in the mesh's box, scaled
 * to 0..1, while the noise paint goes by the vertex's index. The box is measured at the press and
 * reused by each drag, so MouseDown must run first.
 */
#include "tools/fx/FXPaintPatterns.h"

#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "platform/draw/OSINoise.h"

namespace {
constexpr int32_t kNames = 203;

float Extent(float lo, float hi) {
    // A flat mesh has an extent of 0 along one axis, which is a divisor in PaintInBox. With the
    // floor of 0.01 its vertices get 0 / 0.01 = 0 there.
    const float e = hi - lo;
    return e < 0.01f ? 0.01f : e;
}
} // namespace

float FXPatternTurbulence(const OSIVector3& q) {
    return OSITurbulence3(q.x, q.y, q.z, 0.5f, 0.01f);
}

float FXMarbleValue(float t) {
    // The value is 0 at t = 0.5 and climbs steeply on both sides: 0.52 gives 0.4, and from 0.55 up
    // or 0.45 down it is held at 1. This makes narrow lines where the turbulence crosses the
    // middle.
    const float v = std::fabs((t - 0.5f) * 20.0f);
    return v > 1.0f ? 1.0f : v;
}

int32_t FXBoundedPaint::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    // A mesh without vertices keeps the bounds it had; it paints nothing.
    if (c->object && c->object->vertices) {
        // Measured in the view's frame, the one PaintInBox brings the vertices into. A view turned
        // between press and drag could put q outside 0..1.
        const OSIBox3 box = MeshGetBounds(c->object, &c->viewRotation);
        boundsMin = box.min;
        boundsMax = box.max;
    }
    return 0;
}

template <class Pattern> int32_t FXBoundedPaint::PaintInBox(ToolContext* c, Pattern&& f) {
    const OSIVector3 e{Extent(boundsMin.x, boundsMax.x), Extent(boundsMin.y, boundsMax.y),
                       Extent(boundsMin.z, boundsMax.z)};
    const float a = c->currentUnit.x;
    const OSIMatrix& frame = c->viewRotation;
    return Paint(c, [&](uint32_t, const MeshVertex* v) {
        // Uses the backed-up position, so the pattern stays in place on the mesh throughout the
        // stroke.
        const OSIVector3 p = MatrixTransformPoint(frame, v->backupPosition);
        const OSIVector3 q{(p.x - boundsMin.x) / e.x, (p.y - boundsMin.y) / e.y,
                           (p.z - boundsMin.z) / e.z};
        return fxleaf::Weight(v->colour) * a * f(q);
    });
}

FXPaintClouds::FXPaintClouds() {
    InitOrThrow("fxPC"_4cc, 0, kNames, 16);
}

int32_t FXPaintClouds::MouseDrag(ToolContext* c) {
    return PaintInBox(c, [](const OSIVector3& q) { return FXPatternTurbulence(q); });
}

FXPaintGradient::FXPaintGradient() {
    InitOrThrow("fxPG"_4cc, 0, kNames, 17);
}

int32_t FXPaintGradient::MouseDrag(ToolContext* c) {
    // q.y is (p.y - min y) / extent y: 0 at the lowest vertex, 1 at the highest.
    return PaintInBox(c, [](const OSIVector3& q) { return q.y; });
}

FXPaintMarble::FXPaintMarble() {
    InitOrThrow("fxPR"_4cc, 0, kNames, 18);
}

int32_t FXPaintMarble::MouseDrag(ToolContext* c) {
    return PaintInBox(c,
                      [](const OSIVector3& q) { return FXMarbleValue(FXPatternTurbulence(q)); });
}

FXPaintVeins::FXPaintVeins() {
    InitOrThrow("fxPV"_4cc, 0, kNames, 21);
}

int32_t FXPaintVeins::MouseDrag(ToolContext* c) {
    // The inverse of marble: full strength at a turbulence of 0.5, falling to 0 at 0.45 and 0.55.
    return PaintInBox(
        c, [](const OSIVector3& q) { return 1.0f - FXMarbleValue(FXPatternTurbulence(q)); });
}

FXPaintNoise::FXPaintNoise() {
    InitOrThrow("fxPN"_4cc, 0, kNames, 20);
}

int32_t FXPaintNoise::MouseDown(ToolContext* c) {
    // No box is measured, as the noise depends on the index and not on the position.
    MeshBackupVertices(c->object);
    return 0;
}

int32_t FXPaintNoise::MouseDrag(ToolContext* c) {
    const float a = c->currentUnit.x;
    // Vertex i takes entry i of the table whatever else draws from it, as in a replay.
    return Paint(c, [&](uint32_t i, const MeshVertex* v) {
        return fxleaf::Weight(v->colour) * a * OSINoiseRandomAt(i);
    });
}
