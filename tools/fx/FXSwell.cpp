/*
 * Deforms the mesh by a single centred amount, either widening it around mid-height or moving it
 * along its normals. Both tools measure the box once at the press, so the middle and the size stay
 * fixed while the drag changes the mesh.
 */
#include "tools/fx/FXSwell.h"

#include <cmath>

using fxleaf::Centred;
using fxleaf::Middle;

namespace {
constexpr int32_t kNames = 203;
} // namespace

FXBelly::FXBelly() {
    InitOrThrow("fxBE"_4cc, 0, kNames, 2);
}

int32_t FXBelly::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    height = fxleaf::FlooredHeight(box);
    return 0;
}

int32_t FXBelly::MouseDrag(ToolContext* c) {
    const OSIVector3 m = Middle(boundsMin, boundsMax);
    const double a = Centred(c);
    const double ln100 = std::log(100.0);
    return fxleaf::ApplyInFrame(c, [&](const OSIVector3& q, float w) {
        const float u = (q.y - m.y) / height;
        // g is 1 at mid-height and 100^-0.75, about 0.032, at the top and bottom, where u is 0.5
        // or -0.5. With a = 0.5 and w = 1 the factor is 1.9 in the middle and about 1.03 at the
        // ends.
        const float g = float(std::exp(-3.0 * ln100 * double(u) * double(u)));
        const float f = float(double(g) * 2.0 * a * double(w));
        const float sigma = float(double(f) * 0.9 + 1.0);
        return OSIVector3{m.x + (q.x - m.x) * sigma, q.y, m.z + (q.z - m.z) * sigma};
    });
}

FXNormalDisplace::FXNormalDisplace() {
    InitOrThrow("fxND"_4cc, 0, kNames, 14);
}

int32_t FXNormalDisplace::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXNormalDisplace::MouseDrag(ToolContext* c) {
    const float r = fxleaf::LargestHalfSize(boundsMin, boundsMax);
    const float k = float(Centred(c) * 2.0);
    return fxleaf::DisplaceAlongNormals(c, [&](uint32_t, float w) {
        return double(k) * double(w) * double(0.9f) * double(r);
    });
}
