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

namespace {

constexpr int32_t kNames = 202;
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

// Runs `weigh` on every vertex the frame set in the engine can reach, in list order: those
// the dab grid answers, else all of them; the grid is told of each vertex that moved.
template <class Weigh>
void ForEachInReach(Object* mesh, MeshDabIndex* reach, const BrushStroke& e, Weigh&& weigh) {
    static std::vector<MeshVertex*> reached; // the user-interface thread's
    const auto visit = [&](MeshVertex* v) {
        const OSIVector3 before = v->viewPosition;
        weigh(v);
        if (reach && std::memcmp(&before, &v->viewPosition, sizeof before) != 0) reach->Moved(v);
    };
    if (reach && reach->VerticesInReach(e, reached)) {
        for (MeshVertex* v : reached)
            visit(v);
        return;
    }
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        visit(v);
}

// The view-aligned frame at the pick's hit point.
bool ViewAlignedFrame(BrushStroke& e, Object* mesh, const OSIVector3& dab, bool front,
                      MeshDabIndex* reach) {
    float w[2];
    OSIVector3 hit{};
    if (!BasicMeshBrushTool::PickFaceInView(mesh, dab, front, w, hit, reach)) return false;
    e.SetCenter(hit);
    e.SetAxisX(1, 0, 0);
    e.SetAxisY(0, 1, 0);
    e.SetAxisZ(0, 0, 1);
    return true;
}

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
    if (cylindric) out.d.y = 0.0f;
    Vector3Normalize(out.d);
    OrthogonalUp(out.d, out.up);
    return true;
}

} // namespace

float RadialTravel(const OSIVector3& s, const OSIVector3& centre, const OSIVector3& d, float w) {
    float t = -10.0f * w;
    // The signed distance from the plane through the centre square to D (for the cylindric
    // brush, D level: the plane through the vertical axis).
    const float h = (s.x - centre.x) * d.x + (s.y - centre.y) * d.y + (s.z - centre.z) * d.z;
    if (t < 0.0f) t = std::max(t, -std::max(h, 0.0f));
    if (t > 0.0f && h < 0.0f) t = std::min(t, -h);
    return t;
}

OSIVector3 SculptBoundsCentre(Object* mesh, const OSIMatrix& m) {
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
    MeshFace* face = BasicMeshBrushTool::PickFaceInView(mesh, dab, front, w, hit, reach);
    if (!face) return;
    RadialFrame f;
    RadialFrameAt(m, face, w, cylindric, centre, f);
    OSIVector3 b;
    if (cylindric)
        f.d.Cross(b, f.up);
    else
        f.up.Cross(b, f.d);
    Vector3Normalize(b);
    e->SetCenter(f.point);
    e->SetAxisZ(f.d);
    e->SetAxisY(f.up);
    e->SetAxisX(b);
    ForEachInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float wt = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (wt == 0.0f) return;
        v->scratch = 1;
        const float t = RadialTravel(v->viewPosition, centre, f.d, wt);
        v->viewPosition.x += t * f.d.x;
        v->viewPosition.y += t * f.d.y;
        v->viewPosition.z += t * f.d.z;
    });
}

void SculptPlanarDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        v->scratch = 1;
        v->viewPosition.z += front ? -10.0f * w : 10.0f * w;
    });
}

void SculptPinchDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        const float a = std::fabs(w);
        v->scratch = 1;
        v->viewPosition.x = (1.0f - a) * v->viewPosition.x + a * dab.x;
        v->viewPosition.y = (1.0f - a) * v->viewPosition.y + a * dab.y;
    });
}

void SculptSmoothDab(Object* mesh, const OSIVector3& dab, bool front, MeshDabIndex* reach) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !ViewAlignedFrame(*e, mesh, dab, front, reach)) return;
    ForEachInReach(mesh, reach, *e, [&](MeshVertex* v) {
        const float w = e->StrengthAt(v->viewPosition) * MaskWeightOf(v->colour);
        if (w == 0.0f) return;
        v->scratch = 1;
        OSIVector3 t{0, 0, 0};
        int32_t n = 0;
        for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
            const MeshFace* f = RingFace(h);
            for (const MeshCorner& k : f->corner) {
                t.x += k.vertex->viewPosition.x;
                t.y += k.vertex->viewPosition.y;
                t.z += k.vertex->viewPosition.z;
            }
            ++n;
        }
        if (n == 0) return; // a vertex of no face has no neighbourhood: it stays
        const float a = std::fabs(w);
        const OSIVector3& s = v->viewPosition;
        const OSIVector3 mean{(t.x / float(n) - s.x) * 0.5f, (t.y / float(n) - s.y) * 0.5f,
                              (t.z / float(n) - s.z) * 0.5f};
        v->viewPosition = {(1.0f - a) * s.x + a * mean.x, (1.0f - a) * s.y + a * mean.y,
                           (1.0f - a) * s.z + a * mean.z};
    });
}

// ---- Stroke ----

void SculptBrushTool::LayDabs(Object* mesh, const OSIMatrix& m) {
    BrushStroke* e = TheBrushStroke();
    OSIVector3 dab{}, previous{};
    bool front = true;
    BeginEvent(mesh, m);
    reach_.Clear();
    int32_t laid = 0;
    while (e->NextDab(dab, previous, front)) {
        // The first dab walks the whole mesh; a second one in the same event builds the grid.
        if (laid++ == 1) (void)reach_.Build(mesh, e->size);
        ApplyDab(mesh, m, dab, front);
    }
    reach_.Clear();
}

int32_t SculptBrushTool::MouseDown(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e) return 0;
    e->BeginStroke(*c);
    WriteStepHeader(c);
    return 0;
}

int32_t SculptBrushTool::MouseDrag(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    Object* mesh = c->object;
    if (!e || !mesh) return 0;
    ClearVertexFlags(mesh);
    VerticesToView(mesh, c->viewMatrix);
    if (!e->PrepareStrokeStep(*c)) return 0;
    LayDabs(mesh, c->viewMatrix);
    VerticesFromView(mesh, c->viewMatrix);
    RecomputeMeshNormals(mesh);
    WriteStepContinue(c);
    return kRedraw;
}

int32_t SculptBrushTool::MouseUp(ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    Object* mesh = c->object;
    if (!e || !mesh) return 0;
    ClearVertexFlags(mesh);
    VerticesToView(mesh, c->viewMatrix);
    e->PrepareStrokeStepContinuous(*c);
    LayDabs(mesh, c->viewMatrix);
    VerticesFromView(mesh, c->viewMatrix);
    RecomputeMeshNormals(mesh);
    (void)StoreVertexPositionsInKeyFrame(mesh); // beeps itself without a keyframe
    WriteStepEnd(c);
    return kRedraw;
}

// ---- Radial brushes ----

namespace {
int32_t RadialCircle(ToolContext* c, OSIMatrix& out, bool cylindric, bool wanted) {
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
    RadialFrameAt(c->viewMatrix, face, w, cylindric, SculptBoundsCentre(mesh, c->viewMatrix), f);
    const float r = e->EffectiveRadius();
    out.Translate(f.point.x, f.point.y, 0.0f);
    out.Scale(r, r, 1.0f);
    OSIMatrix look;
    look.SetIdentity();
    look.LookAt(0, 0, 0, f.d.x, f.d.y, f.d.z, f.up.x, f.up.y, f.up.z);
    if (look.Invert()) {
        OSIMatrix product;
        out.Multiply(product, look);
        out = product;
    }
    return 1;
}
} // namespace

ToolsBrushSpheric::ToolsBrushSpheric() {
    InitOrThrow("toSP"_4cc, 3205, kNames, 5);
}

void ToolsBrushSpheric::BeginEvent(Object* mesh, const OSIMatrix& m) {
    centre_ = SculptBoundsCentre(mesh, m);
}

int32_t ToolsBrushSpheric::BrushCircle(ToolContext* c, OSIMatrix& out) {
    return RadialCircle(c, out, false, BrushCircleWanted());
}

void ToolsBrushSpheric::ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab,
                                 bool front) {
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
                                   bool front) {
    SculptRadialDab(mesh, m, dab, front, true, centre_, Reach());
}

// ---- View-aligned brushes ----

ToolsBrushPlanar::ToolsBrushPlanar() {
    InitOrThrow("toBR"_4cc, 3200, kNames, 0);
}

void ToolsBrushPlanar::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab, bool front) {
    SculptPlanarDab(mesh, dab, front, Reach());
}

ToolsBrushPinch::ToolsBrushPinch() {
    InitOrThrow("toPI"_4cc, 3203, kNames, 3);
}

void ToolsBrushPinch::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab, bool front) {
    SculptPinchDab(mesh, dab, front, Reach());
}

ToolsBrushSmooth::ToolsBrushSmooth() {
    InitOrThrow("toSM"_4cc, 3201, kNames, 1);
}

void ToolsBrushSmooth::ApplyDab(Object* mesh, const OSIMatrix&, const OSIVector3& dab, bool front) {
    SculptSmoothDab(mesh, dab, front, Reach());
}
