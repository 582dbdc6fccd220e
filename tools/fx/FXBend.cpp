/*
 * Bends, banks or tapers a mesh by one dragged amount. MouseDown stores the box, and MouseDrag
 * hands ApplyInFrame a function that maps a point q and its weight w to a new place, measured from
 * that box. MouseDown therefore has to come first. An amount or weight of 0 leaves the point where
 * it was.
 */
#include "tools/fx/FXBend.h"

#include <cmath>

using fxleaf::Centred;
using fxleaf::Middle;

namespace {
constexpr int32_t kNames = 203;
} // namespace

FXBank::FXBank() {
    InitOrThrow("fxBA"_4cc, 0, kNames, 1);
}

int32_t FXBank::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXBank::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        // An amount of 0.25 at full weight is a quarter turn; a smaller weight turns the point
        // less.
        const float theta = float(a * 6.28318 * double(w));
        const float s = std::sin(theta), co = std::cos(theta);
        const float dx = q.x - m.x, dy = q.y - m.y;
        return OSIVector3{m.x + dx * co - dy * s, m.y + dx * s + dy * co, q.z};
    });
}

FXBend::FXBend() {
    InitOrThrow("fxBN"_4cc, 0, kNames, 3);
}

int32_t FXBend::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    // The drag divides by this height, so the member's initial 0 must be replaced before a drag.
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXBend::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float dx = q.x - m.x, dy = q.y - boundsMin.y;
        const float t = dy / height;
        const float k = float(a * 12.56636 * double(w)); // the whole bend angle over the height
        const float theta = t * k;
        const float s = std::sin(theta), co = std::cos(theta);
        float x, y;
        // The general form divides by k, which would fail at 0 and lose precision close to it.
        if (double(k) > -0.01 && double(k) < 0.01) {
            // Near zero: no division by k, the straight shape at k = 0.
            const float along = (height - k * dx) * t;
            x = dx * co + along * s;
            y = along * co - dx * s;
        } else {
            // With height 10 and k = 3.14159 the radius is about 3.18, and the top of the centre
            // line lands about 6.37 to the side at the bottom's level. A negative k bends the
            // other way.
            const float radius = height / k; // of the bent centre line, signed
            x = radius - (radius - dx) * co;
            y = (radius - dx) * s;
        }
        return OSIVector3{m.x + x, boundsMin.y + y, q.z};
    });
}

FXTaper::FXTaper() {
    InitOrThrow("fxTP"_4cc, 0, kNames, 30);
}

int32_t FXTaper::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXTaper::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float t = (q.y - boundsMin.y) / height;
        // At the top with full weight, an amount of 0.5 gives sigma 2 and doubles x and z about
        // the middle.
        const float f = float(double(t) * 2.0 * a * double(w));
        const float sigma = f + 1.0f;
        return OSIVector3{m.x + (q.x - m.x) * sigma, q.y, m.z + (q.z - m.z) * sigma};
    });
}
