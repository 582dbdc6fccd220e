/*
 * Each FX measures at the press and deforms at the drag. MouseDown backs up the vertices and keeps
 * the frame box, with a height, centre or falloff where the formula needs one; MouseDrag works
 * from the saved positions every time, so drags do not add up and an amount of 0.5 gives the saved
 * shape back, within rounding. Noise hands a distance to DisplaceAlongNormals, the others a point
 * function to ApplyInFrame.
 */
#include "tools/fx/FXRelief.h"

#include <cmath>

#include "platform/draw/OSINoise.h"

using fxleaf::Centred;
using fxleaf::Middle;

namespace {
constexpr int32_t kNames = 203;

} // namespace

FXBulge::FXBulge() {
    InitOrThrow("fxBU"_4cc, 0, kNames, 5);
}

int32_t FXBulge::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXBulge::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        // t runs from -1 at the bottom of the box over 0 at mid-height to 1 at the top, so the
        // ends keep their width.
        const float t = float(double(q.y - m.y) * 2.0 / double(height));
        const float s = 1.0f - t * t;
        // Rounding can take s just below 0 at the ends, where the root would be NaN.
        const float r = s >= 0.0f ? std::sqrt(s) : 0.0f;
        // At mid-height with full weight the factor runs from 0.1 (a = -0.5) to 1.9 (a = 0.5), so
        // the pinch stops short of the axis.
        const float f = float(1.0 + double(w) * a * double(r) * 0.9 * 2.0);
        return OSIVector3{(q.x - m.x) * f + m.x, q.y, (q.z - m.z) * f + m.z};
    });
}

FXTwist::FXTwist() {
    InitOrThrow("fxTS"_4cc, 0, kNames, 32);
}

int32_t FXTwist::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    centre = Middle(boundsMin, boundsMax);
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXTwist::MouseDrag(ToolContext* c) {
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const OSIVector3 d{q.x - centre.x, q.y - centre.y, q.z - centre.z};
        // At the top d.y is half the height, so turn is -3.14159; a = 0.5 makes that a quarter
        // turn, and the bottom turns as far the other way.
        const float turn = float(double(w) * -2.0 * 3.14159 * double(d.y) / double(height));
        const float theta = float(a * double(turn));
        const float co = std::cos(theta), s = std::sin(theta);
        return OSIVector3{centre.x + d.x * co - d.z * s, centre.y + d.y,
                          centre.z + d.x * s + d.z * co};
    });
}

FXNoise::FXNoise() {
    InitOrThrow("fxNO"_4cc, 0, kNames, 13);
}

int32_t FXNoise::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXNoise::MouseDrag(ToolContext* c) {
    const float r = fxleaf::LargestHalfSize(boundsMin, boundsMax);
    const float k0 = float(Centred(c) * 2.0);
    return fxleaf::DisplaceAlongNormals(c, [&](uint32_t i, float w) {
        float k = w * k0;
        // With weight 1, k0 = 1, an entry of 0.5 and r = 2, k is 0.45 and the vertex moves 0.9.
        k = float(double(OSINoiseRandomAt(i)) * 0.9) * k;
        return double(k * r);
    });
}

FXButton::FXButton() {
    InitOrThrow("fxBT"_4cc, 0, kNames, 6);
}

int32_t FXButton::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    // Starting above 0 keeps the division below valid when all vertices lie on the axis.
    float reach = 0.001f;
    for (MeshVertex* v = c->object ? c->object->vertices : nullptr; v; v = v->next) {
        const OSIVector3 p = MatrixTransformPoint(c->viewRotation, v->position);
        const float d2 = (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y);
        if (d2 > reach) reach = d2;
    }
    // The logarithm is negative, so the bell is 1 on the axis and falls to 0.01 at the farthest
    // vertex.
    falloff = float(std::log(0.01) / double(reach));
    return 0;
}

int32_t FXButton::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const OSIVector3 d{q.x - m.x, q.y - m.y, q.z - m.z};
        const float g = std::exp((d.x * d.x + d.y * d.y) * falloff);
        const float f = float(1.0 + double(w) * (a * 2.0 * (double(g) * 0.9)));
        return OSIVector3{q.x, q.y, m.z + f * d.z};
    });
}
