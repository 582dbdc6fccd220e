// The area and whole-mesh mask tools.
#include "tools/sculpt/MaskTools.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/views/WorkSpaceWindow.h"
#include "geometry/mesh/MeshHelpers.h"
#include "scene/document/Undo.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/MaskBrushes.h"

namespace {
constexpr int32_t kNames = 201;
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

int16_t Pixel(float v) {
    // Clamped before the conversion, since a float outside the int16_t range has no defined
    // result: 40000 becomes 32767. The fraction is cut off.
    return int16_t(std::clamp(v, -32768.0f, 32767.0f));
}

OSIWindow* ViewOf(ToolContext* c) {
    // A window of another kind, or none, makes the cast null; the drag then leaves both band and
    // end point unchanged.
    auto* window = dynamic_cast<WorkSpaceWindow*>(c->window);
    if (!window || !window->GetView()) return nullptr;
    return window->GetView();
}
} // namespace

int32_t MaskToolAccepts(Object* object) {
    return Tool::AcceptsKeyedMesh(object);
}

// ---- Area tools ----

int32_t MaskArea::AcceptsObject(Object* object) {
    return MaskToolAccepts(object);
}

int32_t MaskArea::MouseDown(ToolContext* c) {
    // The area is kept twice: the band in window pixels for drawing, and the two points in plane
    // coordinates for choosing vertices. Both start with no extent, so a press without a drag
    // describes a single point.
    band.top = band.bottom = Pixel(c->currentPoint.y);
    band.left = band.right = Pixel(c->currentPoint.x);
    startPoint = endPoint = c->currentPlanePoint;
    return 0;
}

int32_t MaskArea::MouseDrag(ToolContext* c) {
    OSIWindow* view = ViewOf(c);
    if (!view) return 0;
    view->BeginDraw();
    // The derived tools draw by inverting, so drawing the old band a second time removes it. This
    // must come before the band changes, or the old outline would stay on screen.
    DrawArea(view, band);
    band.right = Pixel(c->currentPoint.x);
    band.bottom = Pixel(c->currentPoint.y);
    endPoint = c->currentPlanePoint;
    DrawArea(view, band);
    view->EndDraw();
    return 0;
}

int32_t MaskArea::MouseUp(ToolContext* c) {
    if (!c->object) return 0;
    // The backup has to precede ApplyArea, which overwrites the mask bytes in place. The end point
    // used is the one from the last drag.
    MeshBackupVertices(c->object);
    ApplyArea(c->object, c->viewMatrix, startPoint, endPoint);
    (void)RecordVertexColourChange(c->object);
    return kRedraw;
}

void MaskArea::DrawArea(OSIWindow*, const OSIRect&) {}
void MaskArea::ApplyArea(Object*, const OSIMatrix&, OSIVector3&, OSIVector3&) {}

namespace {
// The band's rectangle with its corners in order.
OSIRect Sorted(const OSIRect& b) {
    OSIRect r;
    // Dragging up or left puts right before left or bottom before top. Only this copy is ordered;
    // the band keeps its fixed corner in left and top, so the drag can go on moving the other one.
    r.Set(std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
          std::max(b.top, b.bottom));
    return r;
}
} // namespace

void MaskRectTool::DrawArea(OSIWindow* view, const OSIRect& b) {
    view->InvertRect(Sorted(b));
}

void MaskRectTool::ApplyArea(Object* mesh, const OSIMatrix& m, OSIVector3& start, OSIVector3& end) {
    // Each axis is ordered by itself: a drag from (30, 5) to (10, 20) becomes (10, 5) to (30, 20).
    // The references are the tool's own points, so they stay swapped until the next press sets
    // them again.
    if (start.x > end.x) std::swap(start.x, end.x);
    if (start.y > end.y) std::swap(start.y, end.y);
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        const OSIVector3 p = MatrixTransformPoint(m, v->position);
        // Edges are included and depth is not tested, so vertices on the far side of the mesh
        // change along with the visible ones.
        if (start.x <= p.x && p.x <= end.x && start.y <= p.y && p.y <= end.y)
            v->colour = WithMask(v->colour, weight_);
    }
}

MaskRectMask::MaskRectMask() : MaskRectTool(0) {
    InitOrThrow("maMR"_4cc, 3104, kNames, 4);
    buttonAdvance.Set(-32, 56);
}

MaskRectUnMask::MaskRectUnMask() : MaskRectTool(255) {
    InitOrThrow("maUR"_4cc, 3103, kNames, 3);
    buttonAdvance.Set(32, 0);
}

void MaskOvalTool::DrawArea(OSIWindow* view, const OSIRect& b) {
    view->InvertOval(Sorted(b));
}

void MaskOvalTool::ApplyArea(Object* mesh, const OSIMatrix& m, OSIVector3& start, OSIVector3& end) {
    if (start.x > end.x) std::swap(start.x, end.x);
    if (start.y > end.y) std::swap(start.y, end.y);
    // Also keeps the division for k below from having a zero divisor.
    if (!(start.y < end.y)) return; // no height: nothing inside
    const OSIVector3 c{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f,
                       (start.z + end.z) * 0.5f};
    const float a = (end.x - start.x) * 0.5f;
    // Scaling y turns the ellipse into a circle of radius a, so one distance decides. For x 0..40
    // and y 0..20, a is 20 and k is 2: a vertex at (20, 19) lies 18 from the centre and is inside.
    const float k = (end.x - start.x) / (end.y - start.y); // stretches y to x
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        const double dx = double(q.x - c.x), dy = double((q.y - c.y) * k);
        const float dist = float(std::sqrt(dx * dx + dy * dy));
        // Strict, so the outline itself is left out, unlike the rectangle's edges, and an area of
        // no width changes nothing.
        if (dist < a) v->colour = WithMask(v->colour, weight_);
    }
}

MaskOvalUnMask::MaskOvalUnMask() : MaskOvalTool(255) {
    InitOrThrow("maUO"_4cc, 3105, kNames, 5);
    buttonAdvance.Set(32, 0);
}

MaskOvalMask::MaskOvalMask() : MaskOvalTool(0) {
    InitOrThrow("maMO"_4cc, 3106, kNames, 6);
    buttonAdvance.Set(-32, 56);
}

// ---- Whole-mesh tools ----

int32_t MaskWholeMesh::AcceptsObject(Object* object) {
    return MaskToolAccepts(object);
}

int32_t MaskWholeMesh::MouseDown(ToolContext* c) {
    if (!c->object) return 0;
    // The whole job is done at the press: backup first, then every vertex, then one undo record.
    // Weights are replaced in place, so a rule that reads neighbours sees the new values of
    // vertices earlier in the list.
    MeshBackupVertices(c->object);
    for (MeshVertex* v = c->object->vertices; v; v = v->next)
        v->colour = WithMask(v->colour, NewWeight(v, v->colour >> 24));
    (void)RecordVertexColourChange(c->object);
    return kRedraw;
}

MaskAllUnMask::MaskAllUnMask() {
    InitOrThrow("maUA"_4cc, 3107, kNames, 7);
    buttonAdvance.Set(32, 0);
}

MaskAllMask::MaskAllMask() {
    InitOrThrow("maMA"_4cc, 3108, kNames, 8);
    buttonAdvance.Set(-32, 56);
}

MaskInvertMask::MaskInvertMask() {
    InitOrThrow("maIN"_4cc, 3109, kNames, 9);
}

MaskSmoothMask::MaskSmoothMask() {
    InitOrThrow("maSM"_4cc, 3110, kNames, 10);
}

uint32_t MaskSmoothMask::NewWeight(const MeshVertex* v, uint32_t a) {
    float mean = 0.0f;
    if (!MaskRingMean(v, &mean)) return a; // no face ring: the weight stays
    // Takes the neighbours' mean outright, with no share of the old weight, unlike the smoothing
    // brush. A mean of 127.5 becomes 127.
    return uint32_t(std::clamp(int32_t(mean), 0, 255));
}
