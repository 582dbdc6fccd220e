/*
 * Presses the height image of the Reliefworks palette into a keyed mesh along the stroke. An
 * object is accepted only while the palette holds an image; each dab then fetches the palette
 * again and gives PressReliefDab a sampler of its heights.
 */
#include "tools/relief/ReliefworksBrushFusion.h"

#include "palettes/brush/BrushStroke.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "scene/document/Project.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/relief/PressRelief.h"

ReliefworksBrushFusion::ReliefworksBrushFusion() {
    InitOrThrow("rwFS"_4cc, 3010, 204, 0);
}

int32_t ReliefworksBrushFusion::AcceptsObject(Object* object) {
    if (!object) return 0;
    const Project* project = Project::Instance();
    if (!object->FindKeyFrameAt(project ? project->GetTime() : 0.0f)) return 0;
    const ReliefworksImagePalette* palette = ReliefworksImagePalette::Get();
    if (!palette || !palette->HasImage()) return 0;
    return object->GetType() == "MESH"_4cc ? 1 : 0;
}

void ReliefworksBrushFusion::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                      const OSIVector3&, bool front) {
    const ReliefworksImagePalette* palette = ReliefworksImagePalette::Get();
    if (!palette) return;
    // View units times 0.005 give HeightAt its coordinates, so q.x = -100 samples at -0.5. At a
    // vertex weight of 1 a height of 0.5 shifts view z by 5, negative for a front dab.
    PressReliefDab(mesh, dab, front, Reach(), [palette](const OSIVector3& q) {
        return palette->HeightAt(q.x * 0.005f, q.y * 0.005f);
    });
}
