// FXParam: the base of the FX with one amount, the horizontal place of the mouse in the view,
// worked with as amount - 0.5 so the middle of the view is neutral. It commits, records,
// replays, describes and edits the steps; each leaf supplies its set-up (mouse down) and its
// apply (mouse drag), both in the FX frame, the view rotation.
#pragma once
#include "palettes/fx/FX.h"
#include "platform/types/OSIBox.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/fx/FXStep.h"

class FXParam : public FX {
public:
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The amount as shown: (amount - 0.5) x 2 x 100.
    static float Percent(float amount);
};

// The shared pieces of the leaves' set-ups and applies.
namespace fxleaf {
// amount - 0.5 (the double 0.5), as every one-amount leaf uses it.
inline double Centred(const ToolContext* c) {
    return double(c->currentUnit.x) - 0.5;
}
// The mask weight of a colour word: its top byte x 1/255, as a float.
inline float Weight(uint32_t colour) {
    return float(double(colour >> 24) * 0.00392156862745098);
}
// The middle of two corners (the float 0.5).
inline OSIVector3 Middle(const OSIVector3& a, const OSIVector3& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}
// The pattern blend of the colour FX: w x 256 truncated and held to 0..256 (NaN gives 0), then
// each channel (target x k + saved x (256 - k)) >> 8, the mask byte of the saved word kept.
uint32_t BlendToward(uint32_t saved, uint32_t target, float w);
// The vertical size of a box, at least 0.0001.
float FlooredHeight(const OSIBox3& box);
// The usual set-up: the vertices backed up, and the box of the mesh in the FX frame.
OSIBox3 BackUpAndBound(ToolContext* c);
// Both normals after an apply; the quick-redraw result word.
int32_t Renormal(Object* o);

// The usual apply: each vertex's saved position q mapped into the frame, deform(q, weight)
// mapped back by the frame's inverse, then the normals. A frame that cannot be inverted (or
// is not finite) changes nothing and answers 0.
template <class Deform> int32_t ApplyInFrame(ToolContext* c, Deform&& deform) {
    OSIMatrix inverse;
    if (!c->object || !FXFrameInverse(c->viewRotation, &inverse)) return 0;
    const OSIMatrix& frame = c->viewRotation;
    for (MeshVertex* v = c->object->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(frame, v->backupPosition);
        v->position = MatrixTransformPoint(inverse, deform(q, Weight(v->colour)));
    }
    return Renormal(c->object);
}

// The object-space box of the vertices into the bounds, and the smallest (from 1e10) and the
// largest (from 0.001) distance of a vertex from its centre.
void RadialRange(Object* o, OSIVector3* boundsMin, OSIVector3* boundsMax, float* smallest,
                 float* largest);

// The largest half size of a box: x, then y or z where strictly larger.
float LargestHalfSize(const OSIVector3& boundsMin, const OSIVector3& boundsMax);

// The apply along the normals, in object space: the saved positions back, the normals of that
// undeformed mesh, then each vertex (the i-th of the list) moved by distance(i, weight) along
// its normal, and the normals again. The box it goes by came through the frame, so a frame that
// cannot be used changes nothing here either.
template <class Distance> int32_t DisplaceAlongNormals(ToolContext* c, Distance&& distance) {
    Object* o = c->object;
    OSIMatrix inverse;
    if (!o || !FXFrameInverse(c->viewRotation, &inverse)) return 0;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        v->position = v->backupPosition;
    o->ComputeFaceNormals();
    o->ComputeVertexNormals();
    uint32_t i = 0;
    for (MeshVertex* v = o->vertices; v; v = v->next, ++i) {
        const double d = distance(i, Weight(v->colour));
        const OSIVector3& p = v->backupPosition;
        v->position = {float(p.x + d * v->normal.x), float(p.y + d * v->normal.y),
                       float(p.z + d * v->normal.z)};
    }
    return Renormal(o);
}
} // namespace fxleaf
