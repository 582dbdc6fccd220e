/*
 * Carries a one-amount FX from the drag to its recorded step and back: release, replay and step
 * text go through the shared step templates, and Percent is the one conversion behind both the
 * status text and the step text. The fxleaf functions serve the leaves in a fixed order: the press
 * saves the positions and measures the box, and each apply starts from those saved positions and
 * ends with the normals.
 */
#include "tools/fx/FXParam.h"

#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "tools/fx/FXStepEdit.h"
#include "tools/sculpt/PaintBrushes.h"

int32_t FXParam::MouseUp(ToolContext* context) {
    return FXCommitStep(*this, context);
}

float FXParam::Percent(float amount) {
    // The middle of the view shows 0: an amount of 0.75 gives 50 and 0 gives -100.
    return float((double(amount) - 0.5) * 2.0 * 100.0);
}

void FXParam::StatusText(ToolContext* context, OSIString& text) {
    text.SetFloat(Percent(context->currentUnit.x), 3);
}

OSIErr FXParam::ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) {
    return FXReplayStep(*this, stream, size, context);
}

OSIErr FXParam::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    OSIString title;
    (void)FXParamEdit::Create(taskFile, stepOffset, CopyName(title));
    return kOSINoErr;
}

OSIErr FXParam::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    return FXDescribeStep(*this, stream, text, &FXParam::Percent);
}

namespace fxleaf {

uint32_t BlendToward(uint32_t saved, uint32_t target, float w) {
    const float k = w * 256.0f;
    // The negated test sends NaN and negatives to 0 before the cast, which is undefined for them;
    // w = 0.3 gives 76.8, so a share of 76.
    const uint32_t share = !(k > 0.0f) ? 0u : k >= 256.0f ? 256u : uint32_t(k);
    return PaintBlend(saved, target, share);
}

float FlooredHeight(const OSIBox3& box) {
    const float h = box.max.y - box.min.y;
    // The leaves divide by this height, so a flat mesh must not give 0.
    return double(h) <= 0.0001 ? 0.0001f : h;
}

OSIBox3 BackUpAndBound(ToolContext* c) {
    MeshBackupVertices(c->object);
    return MeshGetBounds(c->object, &c->viewRotation);
}

void RadialRange(Object* o, OSIVector3* boundsMin, OSIVector3* boundsMax, float* smallest,
                 float* largest) {
    const OSIBox3 box = MeshGetBounds(o, nullptr);
    *boundsMin = box.min;
    *boundsMax = box.max;
    const OSIVector3 m = Middle(box.min, box.max);
    *smallest = 1e10f;
    *largest = 0.001f;
    // Without vertices the start values stay, and smallest ends above largest.
    for (MeshVertex* v = o ? o->vertices : nullptr; v; v = v->next) {
        const OSIVector3 d{v->position.x - m.x, v->position.y - m.y, v->position.z - m.z};
        const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (r < *smallest) *smallest = r;
        if (r > *largest) *largest = r;
    }
}

float LargestHalfSize(const OSIVector3& boundsMin, const OSIVector3& boundsMax) {
    const float ex = (boundsMax.x - boundsMin.x) * 0.5f, ey = (boundsMax.y - boundsMin.y) * 0.5f,
                ez = (boundsMax.z - boundsMin.z) * 0.5f;
    float r = ex;
    if (ey > r) r = ey;
    if (ez > r) r = ez;
    return r;
}

int32_t Renormal(Object* o) {
    o->ComputeFaceNormals();
    o->ComputeVertexNormals();
    return kToolRedrawOthers | kToolRedrawQuick;
}

} // namespace fxleaf
