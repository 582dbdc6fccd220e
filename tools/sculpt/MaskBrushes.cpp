// The mask brushes' stroke and rules.
#include "tools/sculpt/MaskBrushes.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "palettes/brush/BrushStroke.h"
#include "scene/document/Undo.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"

namespace {
constexpr int32_t kNames = 201;
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

int32_t KOf(float s) {
    // Truncates, so a strength of 0.25 gives 64, and one below 1/256 gives 0, which leaves the
    // weight as it is.
    return int32_t(256.0f * std::fabs(s));
}
} // namespace

uint32_t MaskTowardMasked(uint32_t a, int32_t k) {
    // Weight 0 is fully masked. With a = 200 and k = 64 the result is 200 * 192 / 256 = 150. k has
    // to stay within 0..256, as 256 - k is made unsigned.
    return a * uint32_t(256 - k) / 256;
}

uint32_t MaskTowardFree(uint32_t a, int32_t k) {
    // Moves toward 255, fully free. With a = 100 and k = 64: (16320 + 19200) / 256 = 138. At k =
    // 256 it reaches exactly 255.
    return (255u * uint32_t(k) + a * uint32_t(256 - k)) / 256;
}

bool MaskRingMean(const MeshVertex* v, float* mean) {
    int32_t sum = 0, n = 0;
    // Each step follows the ring link of the corner that belongs to v, to the next face around it,
    // until the link is null. The sum takes all three corners, so v counts once per face and its
    // weight is subtracted after dividing. One face with v = 255 and neighbours 100 and 50 gives
    // (405 - 255) * 0.5 = 75. A neighbour shared by two ring faces counts twice.
    for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
        for (const MeshCorner& k : RingFace(h)->corner)
            sum += int32_t(k.vertex->colour >> 24);
        ++n;
    }
    if (n == 0) return false;
    *mean = (float(sum) / float(n) - float(v->colour >> 24)) * 0.5f;
    return true;
}

int32_t MaskBrushTool::MouseDown(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !c->object) return 0;
    e->BeginStroke(*c);
    // Taken before any dab, so the backup holds the colours from before the stroke. The press
    // itself lays no dab.
    MeshBackupVertices(c->object);
    return 0;
}

void MaskBrushTool::LayDabs(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    OSIVector3 dab{}, previous{};
    bool front = true;
    // One pointer event may yield several dabs or none; the brush stroke keeps the spacing between
    // events.
    while (e->NextDab(dab, previous, front))
        ApplyDab(c->object, c->viewMatrix, dab, front);
}

int32_t MaskBrushTool::MouseDrag(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !c->object) return 0;
    if (!e->PrepareStrokeStep(*c)) return 0;
    LayDabs(c);
    return kRedraw;
}

int32_t MaskBrushTool::MouseUp(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !c->object) return 0;
    // Unlike in the drag, the answer is not tested: remaining dabs are laid and the stroke is
    // recorded for undo in any case.
    e->PrepareStrokeStepContinuous(*c);
    LayDabs(c);
    (void)RecordVertexColourChange(c->object);
    return kRedraw;
}

void MaskBrushTool::ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) {
    BrushStroke* e = TheBrushStroke();
    float w[2];
    OSIVector3 hit{};
    // The pick turns the dab's plane position into a point on the surface. A mesh without faces
    // gives none, and the dab is dropped.
    if (!e || !PickFace(mesh, m, dab, front, w, hit)) return;
    e->SetCenter(hit);
    // The axes are the view's own, because StrengthAt below is given positions carried through m;
    // centre and vertices must be in the same space.
    e->SetAxisX(1, 0, 0);
    e->SetAxisY(0, 1, 0);
    e->SetAxisZ(0, 0, 1);
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        const float s = e->StrengthAt(MatrixTransformPoint(m, v->position));
        if (s == 0.0f) continue;
        // Stored at once, so when smoothing, vertices later in the list see the new weights of
        // earlier ones.
        v->colour = WithMask(v->colour, NewWeight(v, v->colour >> 24, s));
    }
}

MaskBrushMask::MaskBrushMask() {
    InitOrThrow("maMB"_4cc, 3100, kNames, 0);
}

uint32_t MaskBrushMask::NewWeight(const MeshVertex*, uint32_t a, float s) {
    // A negative strength reverses the brush and frees instead of masking.
    return s > 0.0f ? MaskTowardMasked(a, KOf(s)) : MaskTowardFree(a, KOf(s));
}

MaskBrushUnMask::MaskBrushUnMask() {
    InitOrThrow("maUB"_4cc, 3101, kNames, 1);
}

uint32_t MaskBrushUnMask::NewWeight(const MeshVertex*, uint32_t a, float s) {
    return s > 0.0f ? MaskTowardFree(a, KOf(s)) : MaskTowardMasked(a, KOf(s));
}

MaskBrushSmooth::MaskBrushSmooth() {
    InitOrThrow("maSB"_4cc, 3102, kNames, 2);
}

uint32_t MaskBrushSmooth::NewWeight(const MeshVertex* v, uint32_t a, float s) {
    float mean = 0.0f;
    if (!MaskRingMean(v, &mean)) return a; // no neighbourhood: the weight stays
    // The sign is dropped, so a reversed brush smooths too. With a = 200, mean = 100 and s = 0.25
    // the result is 150 + 25 = 175.
    const float w = std::fabs(s);
    const float r = float(a) * (1.0f - w) + w * mean;
    return uint32_t(std::clamp(int32_t(r), 0, 255));
}
