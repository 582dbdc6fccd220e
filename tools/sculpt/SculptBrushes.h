// The five sculpting brushes: spheric and cylindric push the surface along the direction from
// the mesh's centre, planar along the view's depth, pinch draws vertices toward the dab and
// smooth toward their neighbours; each vertex by the brush weight times its mask weight.
#pragma once
#include "tools/sculpt/BasicMeshBrushTool.h"

class ToolsBrushSpheric : public SculptBrushTool {
public:
    ToolsBrushSpheric();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override;
    void BeginEvent(Object* mesh, const OSIMatrix& m) override;
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) override;

private:
    OSIVector3 centre_{0, 0, 0};
};

class ToolsBrushCylindric : public SculptBrushTool {
public:
    ToolsBrushCylindric();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override;
    void BeginEvent(Object* mesh, const OSIMatrix& m) override;
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) override;

private:
    OSIVector3 centre_{0, 0, 0};
};

class ToolsBrushPlanar : public SculptBrushTool {
public:
    ToolsBrushPlanar();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) override;
};

class ToolsBrushPinch : public SculptBrushTool {
public:
    ToolsBrushPinch();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) override;
};

class ToolsBrushSmooth : public SculptBrushTool {
public:
    ToolsBrushSmooth();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) override;
};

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

// The mask weight of a vertex colour word, 0..1.
inline float MaskWeightOf(uint32_t colour) {
    return float(colour >> 24) * (1.0f / 255.0f);
}
