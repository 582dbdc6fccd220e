// The paint brushes' kernels and the eyedropper.
#include "tools/sculpt/PaintBrushes.h"

#include <algorithm>
#include <cmath>

#include "palettes/brush/BrushStroke.h"
#include "palettes/colour/ColorPalette.h"
#include "scene/display/PackedColour.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/RingMean.h"
#include "tools/sculpt/SculptBrushes.h"

namespace {
// Blends or smooths vertex colours under a dab, and picks a colour up from a face. Each brush
// hands its dab, with the event's grid if there is one, to a shared kernel that first sets a
// view-aligned frame in the stroke engine, then weighs the vertices in reach against that frame.
// The top byte of a colour word is the mask, which scales the weight.
constexpr int32_t kNames = 206;

// The brush weight of a vertex times its mask weight.
float PaintWeight(BrushStroke& e, const MeshVertex* v) {
    // Mask byte 0 freezes a vertex, 255 gives the full brush weight and 128 about half.
    const float k = float(double(v->colour >> 24) * (1.0 / 255.0));
    return e.StrengthAt(v->viewPosition) * k;
}

} // namespace

// A channel of 100 with target 200 and t 64 becomes (200 * 64 + 100 * 192) >> 8 = 125. A t above
// 256 would wrap the unsigned 256 - t.
uint32_t PaintBlend(uint32_t colour, uint32_t target, uint32_t t) {
    return MixChannels(target, t, colour, 256u - t) | (colour & 0xFF000000u);
}

void PaintBlendDab(Object* mesh, const OSIVector3& dab, bool front, bool eraser,
                   MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    const ColorPalette* palette = ColorPalette::Get();
    const uint32_t paint = palette ? palette->GetColor() : 0u;
    const uint32_t object = mesh->colour;
    // A positive weight blends toward the first, a negative one toward the second.
    const uint32_t toward = eraser ? object : paint, back = eraser ? paint : object;
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = PaintWeight(*e, v);
        if (w == 0.0f) return;
        // The fraction is cut off: a weight of 0.5 gives 128, and one below 1/256 gives 0, which
        // leaves the colour as it was. The weight must stay within -1 to 1 to keep t in range.
        const uint32_t t = uint32_t(int32_t(256.0f * std::fabs(w)));
        v->colour = PaintBlend(v->colour, w < 0.0f ? back : toward, t);
    });
}

// A negative weight smooths just as a positive one does, since only its size is used.
void PaintSmoothDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = PaintWeight(*e, v);
        if (w == 0.0f) return;
        // Written in place, so a vertex later in the list can meet neighbours already smoothed;
        // the result depends on the visiting order.
        v->colour = RingSmoothedColour(v, &MeshVertex::colour, std::fabs(w));
    });
}

PaintBrushPaint::PaintBrushPaint() {
    InitOrThrow("paPA"_4cc, 3600, kNames, 0);
}

void PaintBrushPaint::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                               const OSIVector3&, bool front) {
    PaintBlendDab(mesh, dab, front, false, Reach());
}

PaintBrushEraser::PaintBrushEraser() {
    InitOrThrow("paER"_4cc, 3601, kNames, 1);
}

void PaintBrushEraser::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                const OSIVector3&, bool front) {
    PaintBlendDab(mesh, dab, front, true, Reach());
}

PaintBrushSmoother::PaintBrushSmoother() {
    InitOrThrow("paSM"_4cc, 3602, kNames, 2);
}

void PaintBrushSmoother::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                  const OSIVector3&, bool front) {
    PaintSmoothDab(mesh, dab, front, Reach());
}

PaintEyedropper::PaintEyedropper() {
    InitOrThrow("paEY"_4cc, 3603, kNames, 3);
}

int32_t PaintEyedropper::AcceptsObject(Object* object) {
    if (!object) return 0;
    const OSIType type = object->GetType();
    return type == "MESH"_4cc || type == "BSPH"_4cc || type == "WAX "_4cc ? 1 : 0;
}

bool PaintEyedropper::ColorUnderCursor(Object* object, const OSIMatrix& m,
                                       const OSIVector3& point, uint32_t* colour) {
    float w[2];
    OSIVector3 hit{};
    const MeshFace* face = PickFace(object, m, point, true, w, hit);
    // On a miss `colour` is left untouched, so the caller must look at the result first.
    if (!face) return false;
    *colour = face->corner[0].vertex->colour;
    return true;
}

int32_t PaintEyedropper::MouseDrag(ToolContext* c) {
    if (!c->object) return 0;
    uint32_t colour = 0;
    ColorPalette* palette = ColorPalette::Get();
    // The palette gets the whole word, mask byte included, and keeps its colour when the pointer
    // is over no face.
    if (palette && ColorUnderCursor(c->object, c->viewMatrix, c->currentPlanePoint, &colour))
        palette->SetColor(colour);
    // The mesh is unchanged, so no redraw is asked for.
    return 0;
}
