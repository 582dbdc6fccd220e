/*
 * Pushes the surface of a keyed mesh by the depth of the palette's active morph target. Mouse down
 * runs the base stroke start and has the target measure its depth range; each dab then looks the
 * target up again and hands PressReliefDab a sampler of its depth, so a dab without a target does
 * nothing.
 */
#include "tools/morph/MorphBrushFusion.h"

#include "geometry/morph/MorphTarget.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "scene/document/Project.h"
#include "tools/relief/PressRelief.h"

namespace {
MorphTarget* ActiveTarget() {
    const MorphTargetsPalette* palette = MorphTargetsPalette::Get();
    return palette ? palette->GetActiveTarget() : nullptr;
}
} // namespace

MorphBrushFusion::MorphBrushFusion() {
    InitOrThrow("moFS"_4cc, 3010, 205, 0);
}

int32_t MorphBrushFusion::AcceptsObject(Object* object) {
    if (!object) return 0;
    const Project* project = Project::Instance();
    if (!object->FindKeyFrameAt(project ? project->GetTime() : 0.0f)) return 0;
    if (!ActiveTarget()) return 0;
    return object->GetType() == "MESH"_4cc ? 1 : 0;
}

int32_t MorphBrushFusion::MouseDown(ToolContext* c) {
    const int32_t result = SculptBrushTool::MouseDown(c);
    if (MorphTarget* target = ActiveTarget()) target->ComputeDepthRange();
    return result;
}

void MorphBrushFusion::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                const OSIVector3&, bool front) {
    const MorphTarget* target = ActiveTarget(); // asked again at every dab
    if (!target) return;
    // The factor turns the view's 400-unit span into a span of 2 for DepthAt: q.x = 100 samples at
    // 0.5.
    PressReliefDab(mesh, dab, front, Reach(), [target](const OSIVector3& q) {
        return target->DepthAt(q.x * 0.005f, q.y * 0.005f);
    });
}
