/*
 * Blends vertices towards a target by weight times amount: the neighbours' mean for smoothing, a
 * recentred position for centring. MouseDown saves the starting state, and the position drags
 * compute from that backup instead of their last result, so repeated drags don't add up. The
 * amount is the raw unit x, where zero means no change, and not a centred one.
 */
#include "tools/fx/FXSmooth.h"

#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXStep.h"
#include "tools/sculpt/RingMean.h"

namespace {
constexpr int32_t kNames = 203;
} // namespace

FXSmooth::FXSmooth() {
    InitOrThrow("fxSM"_4cc, 0, kNames, 26);
}

int32_t FXSmooth::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    return 0;
}

int32_t FXSmooth::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o) return 0;
    const float a = c->currentUnit.x;
    // Reading backups also makes the result independent of list order: a neighbour already moved
    // in this loop still supplies its old position.
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        const float t = fxleaf::Weight(v->colour) * a;
        // Signed: a negative edited amount pushes away from the neighbours.
        v->position = t == 0.0f ? v->backupPosition
                                : RingSmoothedPosition(v, &MeshVertex::backupPosition, t);
    }
    return fxleaf::Renormal(o);
}

FXSmoothPaint::FXSmoothPaint() {
    InitOrThrow("fxSP"_4cc, 0, kNames, 27);
}

int32_t FXSmoothPaint::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    return 0;
}

int32_t FXSmoothPaint::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o) return 0;
    const float a = c->currentUnit.x;
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        const float t = fxleaf::Weight(v->colour) * a;
        // The magnitude of t is used, so its sign has no effect on the colour blend, unlike the
        // positions in FXSmooth.
        v->colour = t == 0.0f ? v->savedColour
                              : RingSmoothedColour(v, &MeshVertex::savedColour, std::fabs(t));
    }
    return kToolRedrawOthers | kToolRedrawQuick;
}

// Names the colours explicitly because FXCommitStep stores positions by default, and this stroke
// doesn't change those.
int32_t FXSmoothPaint::MouseUp(ToolContext* c) {
    return FXCommitStep(*this, c, FXCommits::kColours);
}

FXCenter::FXCenter() {
    InitOrThrow("fxCE"_4cc, 0, kNames, 7);
}

int32_t FXCenter::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    const OSIBox3 box = MeshGetBounds(c->object, nullptr);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t FXCenter::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    const float a = c->currentUnit.x;
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        const OSIVector3& s = v->backupPosition;
        const OSIVector3 d{s.x - m.x, s.y - m.y, s.z - m.z};
        const float t = fxleaf::Weight(v->colour) * a, keep = 1.0f - t;
        // The blend reduces to s - m * t: with m.x = 10, s.x = 12 and t = 0.5, x becomes 7.
        v->position = {s.x * keep + d.x * t, s.y * keep + d.y * t, s.z * keep + d.z * t};
    }
    return fxleaf::Renormal(o);
}
