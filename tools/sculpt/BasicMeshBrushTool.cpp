// The mesh brush base: acceptance, view-space projection, face picking and brush steps.
#include "tools/sculpt/BasicMeshBrushTool.h"

#include <vector>

#include "app/prefs/Preferences.h"
#include "app/tools/TaskRecording.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/BasicMeshBrushEdit.h"
#include "tools/sculpt/BrushStepRecord.h"
#include "tools/sculpt/MeshDabIndex.h"

namespace {

// The scan-line test of one projected triangle: inside when low.y <= y < high.y and
// left <= x < right; then z is raised (front) or lowered to the surface's when nearer.
bool ScanTriangle(OSIVector3 a, OSIVector3 b, OSIVector3 c, OSIVector3& point, bool front,
                  float* zOut) {
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    const float y = point.y;
    if (!(a.y <= y && y < c.y)) return false;
    const float t1 = (y - a.y) / (c.y - a.y);
    float x1 = a.x + (c.x - a.x) * t1, z1 = a.z + (c.z - a.z) * t1;
    float x2, z2;
    if (y < b.y) {
        const float t = (y - a.y) / (b.y - a.y);
        x2 = a.x + (b.x - a.x) * t;
        z2 = a.z + (b.z - a.z) * t;
    } else {
        const float t = (y - b.y) / (c.y - b.y);
        x2 = b.x + (c.x - b.x) * t;
        z2 = b.z + (c.z - b.z) * t;
    }
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(z1, z2);
    }
    if (!(x1 <= point.x && point.x < x2)) return false;
    const float z = z1 + (z2 - z1) * (point.x - x1) / (x2 - x1);
    if (zOut) *zOut = z;
    if (front ? z > point.z : z < point.z) {
        point.z = z;
        return true;
    }
    return false;
}

// Barycentric weights of corners 1 and 2 at (x, y) by the same scan-line rule; 1/3 each when
// the point is outside.
void FaceWeights(const OSIVector3 v[3], float x, float y, float weights[2]) {
    weights[0] = weights[1] = 0.3333f;
    const float ex = v[1].x - v[0].x, ey = v[1].y - v[0].y;
    const float fx = v[2].x - v[0].x, fy = v[2].y - v[0].y;
    const float det = ex * fy - ey * fx;
    if (det == 0.0f) return;
    const float px = x - v[0].x, py = y - v[0].y;
    weights[0] = (px * fy - py * fx) / det;
    weights[1] = (ex * py - ey * px) / det;
}

// The front-most (or back-most) face under the point among those `forEachFace` hands out (in
// list order), else the ring face of the nearest vertex that has a face.
template <typename Corner, typename Faces>
MeshFace* Pick(Object* mesh, const OSIVector3& point, bool front, float weights[2], OSIVector3& hit,
               Corner corner, Faces&& forEachFace) {
    OSIVector3 probe{point.x, point.y, front ? -1.0e10f : 1.0e10f};
    MeshFace* picked = nullptr;
    OSIVector3 pickedCorners[3]{};
    forEachFace([&](MeshFace* f) {
        const OSIVector3 v[3] = {corner(f->corner[0].vertex), corner(f->corner[1].vertex),
                                 corner(f->corner[2].vertex)};
        if (ScanTriangle(v[0], v[1], v[2], probe, front, nullptr)) {
            picked = f;
            pickedCorners[0] = v[0];
            pickedCorners[1] = v[1];
            pickedCorners[2] = v[2];
        }
    });
    if (picked) {
        FaceWeights(pickedCorners, point.x, point.y, weights);
        hit = {point.x, point.y, probe.z};
        return picked;
    }
    MeshVertex* nearest = nullptr;
    float best = 1.0e10f;
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        if (!v->firstFace) continue;
        const OSIVector3 p = corner(v);
        const float d = (p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y);
        if (d < best) {
            best = d;
            nearest = v;
        }
    }
    if (!nearest) return nullptr;
    const int k = RingCorner(nearest->firstFace);
    weights[0] = k == 1 ? 1.0f : 0.0f;
    weights[1] = k == 2 ? 1.0f : 0.0f;
    hit = {point.x, point.y, corner(nearest).z};
    return RingFace(nearest->firstFace);
}

// Every face of the mesh in list order.
auto AllFaces(Object* mesh) {
    return [mesh](auto&& scan) {
        for (MeshFace* f = mesh->faces; f; f = f->next)
            scan(f);
    };
}

// The other palettes' settings a brush step carries: the paint colour, the morph-target
// selection and the height-image settings. A replay keeps the user's values first and puts
// them back at the step's end.
void RecordPaletteSettings(BrushStepHeader& h) {
    if (const ColorPalette* colours = ColorPalette::Get()) h.colour = colours->GetColor();
    if (const MorphTargetsPalette* morph = MorphTargetsPalette::Get())
        h.targetSelection = morph->selection;
    if (const ReliefworksImagePalette* relief = ReliefworksImagePalette::Get()) {
        h.channelMask = relief->channelMask;
        h.brightness = relief->brightness;
        h.contrast = relief->contrast;
    }
}

void ReplayPaletteSettings(const BrushStepHeader& h) {
    if (ColorPalette* colours = ColorPalette::Get()) {
        colours->SaveColor();
        colours->color = h.colour;
    }
    if (MorphTargetsPalette* morph = MorphTargetsPalette::Get()) {
        morph->SaveSelection();
        morph->selection = h.targetSelection;
    }
    if (ReliefworksImagePalette* relief = ReliefworksImagePalette::Get()) {
        relief->SaveSettings();
        relief->channelMask = h.channelMask;
        relief->brightness = h.brightness;
        relief->contrast = h.contrast;
        relief->RebuildHeightImage();
    }
}

void RestorePaletteSettings() {
    if (ColorPalette* colours = ColorPalette::Get()) colours->RestoreColor();
    if (MorphTargetsPalette* morph = MorphTargetsPalette::Get()) morph->RestoreSelection();
    if (ReliefworksImagePalette* relief = ReliefworksImagePalette::Get()) relief->RestoreSettings();
}

} // namespace

int32_t BasicMeshBrushTool::AcceptsObject(Object* object) {
    return AcceptsKeyedMesh(object);
}

void BasicMeshBrushTool::VerticesToView(Object* mesh, const OSIMatrix& m) {
    const OSIMatrix copy = m;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->viewPosition = MatrixTransformPoint(copy, v->position);
}

void BasicMeshBrushTool::VerticesFromView(Object* mesh, const OSIMatrix& m) {
    OSIMatrix inverse = m;
    if (!inverse.Invert()) return; // a flat view: positions stay as they were
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        if (v->scratch) v->position = MatrixTransformPoint(inverse, v->viewPosition);
}

MeshFace* BasicMeshBrushTool::PickFaceInView(Object* mesh, const OSIVector3& point, bool front,
                                             float weights[2], OSIVector3& hit,
                                             MeshDabIndex* reach) {
    const auto view = [](const MeshVertex* v) { return v->viewPosition; };
    if (reach && reach->Built()) {
        static std::vector<MeshFace*> under; // the user-interface thread's
        reach->FacesUnder(point.x, point.y, under);
        return Pick(mesh, point, front, weights, hit, view, [](auto&& scan) {
            for (MeshFace* f : under)
                scan(f);
        });
    }
    return Pick(mesh, point, front, weights, hit, view, AllFaces(mesh));
}

MeshFace* BasicMeshBrushTool::PickFace(Object* mesh, const OSIMatrix& m, const OSIVector3& point,
                                       bool front, float weights[2], OSIVector3& hit) {
    return Pick(
        mesh, point, front, weights, hit,
        [&m](const MeshVertex* v) { return MatrixTransformPoint(m, v->position); }, AllFaces(mesh));
}

OSIVector3 BasicMeshBrushTool::TrianglePoint(const MeshFace* face, float u, float v) {
    const OSIVector3& p0 = face->corner[0].vertex->position;
    const OSIVector3& p1 = face->corner[1].vertex->position;
    const OSIVector3& p2 = face->corner[2].vertex->position;
    const float w = 1.0f - u - v;
    return {w * p0.x + u * p1.x + v * p2.x, w * p0.y + u * p1.y + v * p2.y,
            w * p0.z + u * p1.z + v * p2.z};
}

bool BasicMeshBrushTool::BrushCircleWanted() {
    return gPreferences.BPRW != 0;
}

int32_t BasicMeshBrushTool::FlatBrushCircle(ToolContext* c, OSIMatrix& out) {
    out.SetIdentity();
    BrushStroke* e = TheBrushStroke();
    if (!BrushCircleWanted() || !e) return 0;
    const float r = e->EffectiveRadius();
    out.Translate(c->currentPlanePoint.x, c->currentPlanePoint.y, 0.0f);
    out.Scale(r, r, 1.0f);
    return 1;
}

// ---- Recorded steps ----

void BasicMeshBrushTool::WriteStepHeader(ToolContext* c) {
    OSIFile* f = RecordingStream();
    BrushStroke* e = TheBrushStroke();
    if (!f || !e || !e->brush) return;
    BrushStepHeader h;
    h.tool = id;
    for (int i = 0; i < Brush::kPoints; ++i) {
        h.profile[2 * i] = e->brush->points[i][0];
        h.profile[2 * i + 1] = e->brush->points[i][1];
    }
    h.segments = e->brush->segments;
    h.depthMode = e->depthMode;
    h.symmetry = e->symmetry;
    h.spacing = e->spacing;
    h.lineStroke = e->lineStroke;
    RecordPaletteSettings(h);
    h.start = c->currentPlanePoint;
    RecordResult(h.Write(*f));
}

void BasicMeshBrushTool::WriteRecord(OSIType tag, ToolContext* c) {
    OSIFile* f = RecordingStream();
    BrushStroke* e = TheBrushStroke();
    if (!f || !e) return;
    BrushStepContinue r;
    r.tag = tag;
    for (int i = 0; i < 16; ++i)
        r.viewMatrix[i] = c->viewMatrix[i];
    r.tiltH = e->tiltActive ? e->tiltH : 0.0f;
    r.tiltV = e->tiltActive ? e->tiltV : 0.0f;
    r.effectiveStrength = e->effectiveStrength;
    r.brushSize = e->size;
    r.point = c->currentPlanePoint;
    RecordResult(r.Write(*f));
}

void BasicMeshBrushTool::WriteStepContinue(ToolContext* c) {
    WriteRecord(kContinueTag, c);
}

void BasicMeshBrushTool::WriteStepEnd(ToolContext* c) {
    WriteRecord(kEndTag, c);
}

OSIErr BasicMeshBrushTool::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    // The editor lives on its own until it is closed; a step it cannot open was reported.
    (void)BasicMeshBrushEdit::Create(taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReplayStep(OSIFile* f, int32_t, ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e || !e->brush) return 1;
    BrushStepHeader h;
    if (OSIErr err = h.ReadPayload(*f)) return err;
    // Settings the engine cannot run are refused before anything is replaced: a symmetry out
    // of range would never end its dab sequence.
    if (!BrushStroke::ValidSymmetry(h.symmetry) || !BrushStroke::ValidDepthMode(h.depthMode) ||
        !BrushStroke::ValidSpacing(h.spacing))
        return 1;
    e->SetReplaying(true);
    e->SaveSettings();
    ReplayPaletteSettings(h);
    for (int i = 0; i < Brush::kPoints; ++i) {
        e->brush->points[i][0] = h.profile[2 * i];
        e->brush->points[i][1] = h.profile[2 * i + 1];
    }
    e->brush->segments = h.segments;
    e->brush->BuildTable();
    e->depthMode = h.depthMode;
    e->symmetry = h.symmetry;
    e->spacing = h.spacing;
    e->lineStroke = h.lineStroke ? 1 : 0;
    c->currentPlanePoint = c->previousPlanePoint = c->startPlanePoint = h.start;
    c->hasTimes = 0;
    (void)MouseDown(c);
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReadContinue(OSIFile* f, ToolContext* c) {
    BrushStroke* e = TheBrushStroke();
    if (!e) return 1;
    BrushStepContinue r;
    if (OSIErr err = r.ReadPayload(*f)) return err;
    if (!BrushStroke::ValidSize(r.brushSize)) return 1;
    for (int i = 0; i < 16; ++i)
        c->viewMatrix.m[i] = r.viewMatrix[i];
    e->tiltH = r.tiltH;
    e->tiltV = r.tiltV;
    e->effectiveStrength = r.effectiveStrength;
    e->size = r.brushSize;
    c->currentPlanePoint = r.point;
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReplayContinue(OSIFile* f, int32_t, ToolContext* c) {
    if (OSIErr err = ReadContinue(f, c)) return err;
    (void)MouseDrag(c);
    c->previousPlanePoint = c->currentPlanePoint;
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReplayEnd(OSIFile* f, int32_t, ToolContext* c) {
    if (OSIErr err = ReadContinue(f, c)) return err;
    (void)MouseUp(c);
    c->previousPlanePoint = c->currentPlanePoint;
    if (BrushStroke* e = TheBrushStroke()) {
        e->RestoreSettings();
        e->SetReplaying(false);
    }
    RestorePaletteSettings();
    return kOSINoErr;
}
