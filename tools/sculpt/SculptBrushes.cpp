// The sculpting brushes' stroke and kernels.
#include "tools/sculpt/SculptBrushes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/mesh/MeshHelpers.h"
#include "palettes/brush/BrushStroke.h"
#include "scene/document/Undo.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/RingMean.h"

namespace {

// Shared by the seven brushes here. Each passes its own index, 0 to 6, as the last argument, and
// 3200 plus that index as the second.
constexpr int32_t kNames = 202;
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

// The radial frame of the spheric (flat false) and cylindric (flat true) brushes: centred on
// the picked point (from the positions as they stood when the event began), its depth axis D
// from the centre of the mesh's view-space box to that point. Answers D.
struct RadialFrame {
    OSIVector3 point, d, up;
};

bool RadialFrameAt(const OSIMatrix& m, MeshFace* face, const float w[2], bool cylindric,
                   const OSIVector3& c, RadialFrame& out) {
    out.point = MatrixTransformPoint(m, BasicMeshBrushTool::TrianglePoint(face, w[0], w[1]));
    out.d = {out.point.x - c.x, out.point.y - c.y, out.point.z - c.z};
    // Dropping y before normalising keeps D level and still of unit length: an offset of (3, 4, 0)
    // gives (0.6, 0.8, 0) for the spheric brush and (1, 0, 0) for the cylindric one.
    if (cylindric) out.d.y = 0.0f;
    Vector3Normalize(out.d);
    OrthogonalUp(out.d, out.up);
    return true;
}

} // namespace

bool ViewAlignedFrame(BrushStroke& e, Object* mesh, const OSIVector3& dab, bool front,
                      MeshDabIndex* reach) {
    float w[2];
    OSIVector3 hit{};
    // On a miss the stroke's centre and axes stay as they were, and the dabs that call this return
    // without moving a vertex.
    if (!BasicMeshBrushTool::PickFaceProjected(mesh, dab, front, w, hit, reach)) return false;
    e.SetCenter(hit);
    e.SetAxisX(1, 0, 0);
    e.SetAxisY(0, 1, 0);
    e.SetAxisZ(0, 0, 1);
    return true;
}

float RadialTravel(const OSIVector3& s, const OSIVector3& centre, const OSIVector3& d, float w) {
    float t = -10.0f * w;
    // The signed distance from the plane through the centre square to D (for the cylindric
    // brush, D level: the plane through the vertical axis).
    const float h = (s.x - centre.x) * d.x + (s.y - centre.y) * d.y + (s.z - centre.z) * d.z;
    // With w = 0.5 the wish is -5: at h = 3 it is cut to -3, which lands on the plane, and at h =
    // -2 it becomes 0, so a vertex already past the plane stays put.
    if (t < 0.0f) t = std::max(t, -std::max(h, 0.0f));
    // With w = -0.5 the wish is +5: at h = -2 it is cut to 2, while at h = 1 the vertex is already
    // on the outer side and travels the full 5.
    if (t > 0.0f && h < 0.0f) t = std::min(t, -h);
    return t;
}

OSIVector3 SculptBoundsCentre(Object* mesh, const OSIMatrix& m) {
    // The box is measured through m, so the centre is in the same space as the view positions the
    // dabs move.
    const OSIBox3 box = MeshGetBounds(mesh, &m);
    return {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
            (box.min.z + box.max.z) * 0.5f};
}

void SculptRadialDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front,
                     bool cylindric, const OSIVector3& centre, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e) return;
    float w[2];
    OSIVector3 hit{};
    // The face is picked first because the whole frame hangs on it; a dab that misses the mesh
    // changes neither the stroke nor a vertex.
    MeshFace* face = BasicMeshBrushTool::PickFaceProjected(mesh, dab, front, w, hit, reach);
    if (!face) return;
    RadialFrame f;
    RadialFrameAt(m, face, w, cylindric, centre, f);
    OSIVector3 b;
    // The two brushes cross the same pair in opposite order, so for equal d and up their X axes
    // point opposite ways.
    if (cylindric)
        f.d.Cross(b, f.up);
    else
        f.up.Cross(b, f.d);
    Vector3Normalize(b);
    // The centre and axes must be set before the loop, since the reach test and StrengthAt are
    // both given this stroke.
    e->SetCenter(f.point);
    e->SetAxisZ(f.d);
    e->SetAxisY(f.up);
    e->SetAxisX(b);
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        // Brush strength and mask multiply, so a vertex with a mask byte of 0 is never moved, and
        // one with 0x80 gets about half the push.
        const float wt = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (wt == 0.0f) return;
        // Set for a vertex that has weight, even if RadialTravel then answers 0 and leaves it in
        // place.
        v->scratch = 1;
        // The travel is measured against the centre of the mesh's box, not the dab's own centre.
        // For the cylindric brush f.d.y is 0, so a vertex's height does not count.
        const float t = RadialTravel(v->viewPosition, centre, f.d, wt);
        v->viewPosition.x += t * f.d.x;
        v->viewPosition.y += t * f.d.y;
        v->viewPosition.z += t * f.d.z;
    });
}

void SculptPlanarDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        v->scratch = 1;
        // The sign follows front, so one strength moves the two sides in opposite directions along
        // z: a weight of 0.5 gives -5 with front set and +5 without.
        v->viewPosition.z += front ? -10.0f * w : 10.0f * w;
    });
}

void SculptPinchDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        // The absolute value makes a negative strength pinch as well; a signed weight would drive
        // vertices away from the dab.
        const float a = std::fabs(w);
        v->scratch = 1;
        // A plain blend toward the dab: x = 4, dab.x = 8 and a = 0.25 give 3 + 2 = 5. Only x and y
        // are blended, so the vertex keeps its depth.
        v->viewPosition.x = (1.0f - a) * v->viewPosition.x + a * dab.x;
        v->viewPosition.y = (1.0f - a) * v->viewPosition.y + a * dab.y;
    });
}

void SculptSmoothDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        v->scratch = 1;
        // The result is written in place, so a vertex visited later averages neighbours this dab
        // has already moved, and the visiting order affects the outcome. The absolute value keeps
        // a negative strength from reversing the smoothing.
        v->viewPosition = RingSmoothedPosition(v, &MeshVertex::viewPosition, std::fabs(w));
    });
}

// ---- Radial brushes ----

namespace {
// The brush circle laid into the plane square to d through the view point (x, y), seen from
// the view: translate, scale by the radius, then the inverse of the look-at rotation toward d.
void SurfaceCircle(OSIMatrix& out, const OSIVector3& at, const OSIVector3& d,
                   const OSIVector3& up, float r) {
    // Only x and y of the point are used; the circle is placed at depth 0.
    out.Translate(at.x, at.y, 0.0f);
    out.Scale(r, r, 1.0f);
    OSIMatrix look;
    look.SetIdentity();
    look.LookAt(0, 0, 0, d.x, d.y, d.z, up.x, up.y, up.z);
    // If the look-at matrix cannot be inverted, out keeps the translated and scaled circle without
    // the tilt.
    if (look.Invert()) {
        OSIMatrix product;
        out.Multiply(product, look);
        out = product;
    }
}

int32_t RadialCircle(ToolContext* c, OSIMatrix& out, bool cylindric, bool wanted) {
    // Set before the early returns, so out holds the identity whenever the answer is 0.
    out.SetIdentity();
    BrushStroke* e = TheBrushStroke();
    Object* mesh = c->object;
    if (!wanted || !e || !mesh) return 0;
    float w[2];
    OSIVector3 hit{};
    MeshFace* face =
        BasicMeshBrushTool::PickFace(mesh, c->viewMatrix, c->currentPlanePoint, true, w, hit);
    if (!face) return 0;
    RadialFrame f;
    // The centre is measured here with the current view matrix; the tools' centre_ is filled only
    // by BeginEvent and is not used for the circle.
    RadialFrameAt(c->viewMatrix, face, w, cylindric, SculptBoundsCentre(mesh, c->viewMatrix), f);
    SurfaceCircle(out, f.point, f.d, f.up, e->EffectiveRadius());
    return 1;
}

// The surface point and unit normal in view space at the weights of a face: the point carried
// by m, the interpolated normal by m's upper-left 3 x 3 only.
void SurfaceAt(const OSIMatrix& m, const MeshFace* face, const float w[2], OSIVector3& point,
               OSIVector3& normal) {
    point = MatrixTransformPoint(m, BasicMeshBrushTool::TrianglePoint(face, w[0], w[1]));
    const OSIVector3 n = TriangleNormal(face, w[0], w[1]);
    normal = {m.m[0] * n.x + m.m[1] * n.y + m.m[2] * n.z, m.m[4] * n.x + m.m[5] * n.y + m.m[6] * n.z,
              m.m[8] * n.x + m.m[9] * n.y + m.m[10] * n.z};
    // Blending the corner normals and applying m can both change the length, and callers use the
    // result as a unit axis.
    Vector3Normalize(normal);
}
} // namespace

OSIVector3 TriangleNormal(const MeshFace* face, float u, float v) {
    const OSIVector3& n0 = face->corner[0].vertex->normal;
    const OSIVector3& n1 = face->corner[1].vertex->normal;
    const OSIVector3& n2 = face->corner[2].vertex->normal;
    // The weights add up to 1: u = v = 0 gives the first corner's normal, u = 1 with v = 0 the
    // second's, and u = v = 0.25 takes half from the first.
    const float w = 1.0f - u - v;
    return {w * n0.x + u * n1.x + v * n2.x, w * n0.y + u * n1.y + v * n2.y,
            w * n0.z + u * n1.z + v * n2.z};
}

ToolsBrushSpheric::ToolsBrushSpheric() {
    InitOrThrow("toSP"_4cc, 3205, kNames, 5);
}

void ToolsBrushSpheric::BeginEvent(Object* mesh, const OSIMatrix& m) {
    // Must run before the event's first ApplyDab, which reads centre_ instead of measuring the box
    // for every dab.
    centre_ = SculptBoundsCentre(mesh, m);
}

int32_t ToolsBrushSpheric::BrushCircle(ToolContext* c, OSIMatrix& out) {
    return RadialCircle(c, out, false, BrushCircleWanted());
}

void ToolsBrushSpheric::ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab,
                                 const OSIVector3&, bool front) {
    SculptRadialDab(mesh, m, dab, front, false, centre_, Reach());
}

ToolsBrushCylindric::ToolsBrushCylindric() {
    InitOrThrow("toCY"_4cc, 3204, kNames, 4);
}

void ToolsBrushCylindric::BeginEvent(Object* mesh, const OSIMatrix& m) {
    centre_ = SculptBoundsCentre(mesh, m);
}

int32_t ToolsBrushCylindric::BrushCircle(ToolContext* c, OSIMatrix& out) {
    return RadialCircle(c, out, true, BrushCircleWanted());
}

void ToolsBrushCylindric::ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab,
                                 const OSIVector3&, bool front) {
    // Differs from the spheric brush only in the cylindric flag, which levels the push axis;
    // centre_ comes from BeginEvent here too.
    SculptRadialDab(mesh, m, dab, front, true, centre_, Reach());
}

// ---- View-aligned brushes ----

ToolsBrushPlanar::ToolsBrushPlanar() {
    InitOrThrow("toBR"_4cc, 3200, kNames, 0);
}

void ToolsBrushPlanar::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                 const OSIVector3&, bool front) {
    SculptPlanarDab(mesh, dab, front, Reach());
}

ToolsBrushPinch::ToolsBrushPinch() {
    InitOrThrow("toPI"_4cc, 3203, kNames, 3);
}

void ToolsBrushPinch::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                 const OSIVector3&, bool front) {
    SculptPinchDab(mesh, dab, front, Reach());
}

ToolsBrushSmooth::ToolsBrushSmooth() {
    InitOrThrow("toSM"_4cc, 3201, kNames, 1);
}

void ToolsBrushSmooth::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                 const OSIVector3&, bool front) {
    SculptSmoothDab(mesh, dab, front, Reach());
}

// ---- Normal and smudge brushes ----

void SculptNormalDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front,
                     MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    float w[2];
    OSIVector3 hit{};
    const MeshFace* face =
        e ? BasicMeshBrushTool::PickFaceProjected(mesh, dab, front, w, hit, reach) : nullptr;
    if (!face) return;
    OSIVector3 p, n, a, b;
    SurfaceAt(m, face, w, p, n);
    OrthogonalUp(n, a);
    a.Cross(b, n);
    Vector3Normalize(b);
    e->SetCenter(p);
    e->SetAxisZ(n);
    e->SetAxisY(a);
    e->SetAxisX(b);
    // The move for a weight of 1, shared by the whole dab: vertices travel parallel to the normal
    // at the picked point, not along their own. With n = (0, 0, 1) and a weight of 0.5 a vertex
    // moves -5 in z.
    const OSIVector3 d{-10.0f * n.x, -10.0f * n.y, -10.0f * n.z};
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float wt = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (wt == 0.0f) return;
        v->scratch = 1;
        v->viewPosition = {v->viewPosition.x + wt * d.x, v->viewPosition.y + wt * d.y,
                           v->viewPosition.z + wt * d.z};
    });
}

void SculptSmudgeDab(Object* mesh, const OSIVector3& end, const OSIVector3& start, bool front,
                     MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, end, front, reach)) return;
    // From (2, 2) to (6, 2) d is (4, 0), and a weight of 0.25 carries a vertex 1 along x. The
    // weight keeps its sign here, so a negative strength pushes against the stroke.
    const OSIVector3 d{end.x - start.x, end.y - start.y, end.z - start.z};
    if (d.x == 0.0f && d.y == 0.0f) return; // a dab that does not move smudges nothing
    ForEachVertexInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float wt = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (wt == 0.0f) return;
        v->scratch = 1;
        v->viewPosition = {v->viewPosition.x + wt * d.x, v->viewPosition.y + wt * d.y,
                           v->viewPosition.z + wt * d.z};
    });
}

ToolsBrushNormal::ToolsBrushNormal() {
    InitOrThrow("toNO"_4cc, 3206, kNames, 6);
}

int32_t ToolsBrushNormal::BrushCircle(ToolContext* c, OSIMatrix& out) {
    out.SetIdentity();
    BrushStroke* e = TheBrushStroke();
    Object* mesh = c->object;
    if (!BrushCircleWanted() || !e || !mesh) return 0;
    float w[2];
    OSIVector3 hit{};
    const MeshFace* face = PickFace(mesh, c->viewMatrix, c->currentPlanePoint, true, w, hit);
    if (!face) return 0;
    OSIVector3 p, n, up;
    // Uses the same SurfaceAt as the dab, so the circle tilts with the surface normal; unlike
    // RadialCircle it needs no box centre.
    SurfaceAt(c->viewMatrix, face, w, p, n);
    OrthogonalUp(n, up);
    SurfaceCircle(out, p, n, up, e->EffectiveRadius());
    return 1;
}

void ToolsBrushNormal::ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab,
                                const OSIVector3&, bool front) {
    SculptNormalDab(mesh, m, dab, front, Reach());
}

ToolsBrushSmudge::ToolsBrushSmudge() {
    InitOrThrow("toSG"_4cc, 3202, kNames, 2);
}

void ToolsBrushSmudge::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab,
                                const OSIVector3& start, bool front) {
    // The dab is the end of the movement and start its beginning; swapping them would reverse the
    // drag. The other brushes here ignore start.
    SculptSmudgeDab(mesh, dab, start, front, Reach());
}
