// The trusted inverse and the near-plane ray of a model view.
#include "app/tools/ToolViewRay.h"

#include <cmath>

#include "scene/object/Object.h"

// Both functions turn a non-finite or failed result into false, the ray function getting its
// inverse through the matrix one.
bool ToolMatrixInverse(const OSIMatrix& m, OSIMatrix* inverse) {
    for (float e : m.m)
        if (!std::isfinite(e)) return false;
    *inverse = m;
    if (!inverse->Invert()) return false;
    for (float e : inverse->m)
        if (!std::isfinite(e)) return false;
    return true;
}

bool ToolViewRay(const OSIMatrix& view, const OSIVector3& point, OSIRay* ray) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    OSIMatrix inverse;
    if (!ToolMatrixInverse(view, &inverse)) return false;
    // One view point is taken back at two depths: under an identity view, (10, 20) gives (10, 20,
    // 2000) and (10, 20, 0), so the direction is (0, 0, -1).
    const OSIVector3 a = MatrixTransformPoint(inverse, {point.x, point.y, kModelViewDepth});
    const OSIVector3 b = MatrixTransformPoint(inverse, {point.x, point.y, 0.0f});
    OSIVector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    Vector3Normalize(d);
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) ||
        !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
        return false;
    ray->origin = a;
    ray->direction = d;
    return true;
}
