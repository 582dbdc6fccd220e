/*
 * Applies two deformations scaled by the drag amount and measured against bounds captured at mouse
 * down. MouseDrag derives the shape from those stored values, so a drag needs its mouse down
 * first. The lambdas receive a point in the frame and the vertex's weight.
 */
#include "tools/fx/FXShear.h"

#include <cmath>

using fxleaf::Middle;

namespace {
constexpr int32_t kNames = 203;
} // namespace

FXShear::FXShear() {
    InitOrThrow("fxSH"_4cc, 0, kNames, 25);
}

int32_t FXShear::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXShear::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const float a = float(fxleaf::Centred(c) * 2.0);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const OSIVector3 d{q.x - m.x, q.y - m.y, q.z - m.z};
        // With a and w at 1, a vertex 10 above the centre moves 10 along x and one 10 below moves
        // -10.
        return OSIVector3{m.x + d.x + w * a * d.y, m.y + d.y, m.z + d.z};
    });
}

FXTwirl::FXTwirl() {
    InitOrThrow("fxTW"_4cc, 0, kNames, 31);
}

int32_t FXTwirl::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    centre = Middle(boundsMin, boundsMax);
    // The floor prevents a division by zero in MouseDrag when every vertex lies on the depth axis
    // or there is no object.
    radius = 0.00001f;
    for (MeshVertex* v = c->object ? c->object->vertices : nullptr; v; v = v->next) {
        const OSIVector3 p = MatrixTransformPoint(c->viewRotation, v->backupPosition);
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > radius) radius = r;
    }
    return 0;
}

int32_t FXTwirl::MouseDrag(ToolContext* c) {
    const float a = float(fxleaf::Centred(c));
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float dx = q.x - centre.x, dy = q.y - centre.y;
        const float r = std::sqrt(dx * dx + dy * dy);
        // At a = 0.5 and full weight the centre turns by about -3.14 radians, a vertex at half the
        // radius by about -1.57 and the outermost by none.
        const float f = w * -6.28318f * (radius - r) / radius;
        const float angle = a * f;
        const float co = std::cos(angle), s = std::sin(angle);
        return OSIVector3{centre.x + dx * co - dy * s, centre.y + dx * s + dy * co, q.z};
    });
}
