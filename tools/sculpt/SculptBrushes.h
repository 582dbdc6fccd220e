// The five sculpting brushes: spheric and cylindric push the surface along the direction from
// the mesh's centre, planar along the view's depth, pinch draws vertices toward the dab and
// smooth toward their neighbours; each vertex by the brush weight times its mask weight.
#pragma once
#include "tools/sculpt/MeshStrokeTool.h"

class BrushStroke;

class ToolsBrushSpheric : public SculptBrushTool {
public:
    ToolsBrushSpheric();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override;
    void BeginEvent(Object* mesh, const OSIMatrix& m) override;
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;

private:
    OSIVector3 centre_{0, 0, 0};
};

class ToolsBrushCylindric : public SculptBrushTool {
public:
    ToolsBrushCylindric();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override;
    void BeginEvent(Object* mesh, const OSIMatrix& m) override;
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;

private:
    OSIVector3 centre_{0, 0, 0};
};

class ToolsBrushPlanar : public SculptBrushTool {
public:
    ToolsBrushPlanar();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

class ToolsBrushPinch : public SculptBrushTool {
public:
    ToolsBrushPinch();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

class ToolsBrushSmooth : public SculptBrushTool {
public:
    ToolsBrushSmooth();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

// Pushes the surface along its own normal under each dab (away from the viewer for a positive
// strength); snap points pin its strokes.
class ToolsBrushNormal : public SculptBrushTool {
public:
    ToolsBrushNormal();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override;
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

// Drags the surface along with the stroke: each dab moves what it weighs by its own movement
// in the view plane. Snap points do not act on it.
class ToolsBrushSmudge : public SculptBrushTool {
public:
    ToolsBrushSmudge();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    int32_t UsesSnaps() override { return 0; }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

// (1 - u - v) n0 + u n1 + v n2 of the corners' vertex normals, not normalised.
OSIVector3 TriangleNormal(const MeshFace* face, float u, float v);

// The kernels, on the view positions. With a built dab grid only the vertices within the
// brush's reach are weighed and only the faces near the dab scanned; the result is the same.
// The spheric (cylindric false) and cylindric kernel: the frame at the surface under the dab,
// centred on the picked point, its depth axis from the centre of the mesh's view-space box; every
// vertex weighed and moved along that axis on its view position.
// The box centre is taken once per event (the positions do not move until the event ends).
OSIVector3 SculptBoundsCentre(Object* mesh, const OSIMatrix& m);
// How far along D a radial dab moves a vertex at view position s with weight w: -10 w, save
// that no vertex is carried through the centre. An inward push (w > 0) stops at the plane
// through the centre square to D and leaves a vertex on it or past it where it is; an outward
// pull brings a vertex from past the centre no further than that plane.
float RadialTravel(const OSIVector3& s, const OSIVector3& centre, const OSIVector3& d, float w);
void SculptRadialDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front,
                     bool cylindric, const OSIVector3& centre, MeshDabIndex* reach = nullptr);
// The view-aligned kernels: planar along view z, pinch toward the dab, smooth toward the ring.
void SculptPlanarDab(Object* mesh, const OSIVector3& dab, bool front,
                     MeshDabIndex* reach = nullptr);
void SculptPinchDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach = nullptr);
void SculptSmoothDab(Object* mesh, const OSIVector3& dab, bool front,
                     MeshDabIndex* reach = nullptr);

// The normal kernel: the frame at the surface under the dab with its depth axis the surface
// normal there; every vertex weighed moves -10 w along that normal. The smudge kernel: the
// view-aligned frame; every vertex weighed moves by w (end - start).
void SculptNormalDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front,
                     MeshDabIndex* reach = nullptr);
void SculptSmudgeDab(Object* mesh, const OSIVector3& end, const OSIVector3& start, bool front,
                     MeshDabIndex* reach = nullptr);

// The view-aligned frame (the view's own axes) centred on the surface under the dab; false, and
// nothing set, when the pick finds no face.
bool ViewAlignedFrame(BrushStroke& e, Object* mesh, const OSIVector3& dab, bool front,
                      MeshDabIndex* reach);

// The mask weight of a vertex colour word, 0..1.
inline float MaskWeightOf(uint32_t colour) {
    return float(colour >> 24) * (1.0f / 255.0f);
}
