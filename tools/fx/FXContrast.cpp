/*
 * The press backs up the vertices and records the box and the radius range. Each drag then
 * rebuilds the positions from that backup, so successive drags do not add up. MouseDrag works from
 * the fields MouseDown filled, so a press must come first.
 */
#include "tools/fx/FXContrast.h"

#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "tools/fx/FXParam.h"

namespace {
float Length(const OSIVector3& d) {
    return float(std::sqrt(double(d.x * d.x + d.y * d.y + d.z * d.z)));
}
OSIVector3 Minus(const OSIVector3& p, const OSIVector3& c) {
    return {p.x - c.x, p.y - c.y, p.z - c.z};
}
} // namespace

FXContrast::FXContrast() {
    InitOrThrow("fxCO"_4cc, 0, 203, 9);
}

int32_t FXContrast::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    fxleaf::RadialRange(c->object, &boundsMin, &boundsMax, &minRadius, &maxRadius);
    return 0;
}

int32_t FXContrast::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    const float middle = (minRadius + maxRadius) * 0.5f;
    const float a = c->currentUnit.x;
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        OSIVector3 d = Minus(v->backupPosition, m);
        const float r = Length(d);
        // A vertex exactly at the centre has no ray to move along, and r is a divisor below, so it
        // stays put.
        if (r > 0.0f) {
            // With radii 2 and 6 the middle is 4. A vertex at r = 5 gets 6 / 5 = 1.2, and a share
            // of 0.5 scales its offset by 0.5 + 1.2 * 0.5 = 1.1, to 5.5.
            const float toSphere = (r > middle ? maxRadius : minRadius) / r;
            const float share = fxleaf::Weight(v->colour) * a;
            const float keep = 1.0f - share;
            d = {d.x * keep + d.x * toSphere * share, d.y * keep + d.y * toSphere * share,
                 d.z * keep + d.z * toSphere * share};
        }
        v->position = {m.x + d.x, m.y + d.y, m.z + d.z};
    }
    return fxleaf::Renormal(o);
}
