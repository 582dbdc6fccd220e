// The wax brushes: the cursor ray against the polygoniser's triangles, the kernels and the
// repolygonising of the touched box.
#include "tools/wax/WaxBrushes.h"

#include <algorithm>
#include <cmath>

#include "app/tools/ToolRegistry.h"
#include "app/tools/ToolViewRay.h"
#include "geometry/volume/EditCells.h"
#include "geometry/volume/Wax.h"
#include "palettes/wax/WaxPalette.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"

namespace {
// Sculpts a Wax by changing its field grid around the point under the cursor. The base class does
// the stroke: it finds the point, hands it to the brush's ApplyKernel in grid coordinates and
// limits how often that happens. Each kernel changes a sphere of samples and passes the box it
// gets back to Repolygonize. The keyframe is written on mouse up, so the grid runs ahead of it
// during a stroke. AcceptsObject must have passed the object first, since the later steps use the
// grid and polygoniser without checks.
constexpr int32_t kNames = 211;
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

float Now() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

// Written as !(v > 0) so that zero and negative sizes fail; isfinite rejects NaN and infinity.
bool UsableSize(const OSIVector3& s) {
    for (float v : {s.x, s.y, s.z})
        if (!std::isfinite(v) || !(v > 0.0f)) return false;
    return true;
}

// An unchecked cast that relies on AcceptsObject.
Wax& TheWax(ToolContext* c) {
    return *static_cast<Wax*>(c->object);
}

// A reading that is not finite counts as 1, which keeps NaN out of the grid. A pressure of 0
// passes and scales the kernel's amount to 0.
float Pressure(const ToolContext* c) {
    const float p = c->tablet.pressure;
    return std::isfinite(p) ? p : 1.0f;
}
} // namespace

int32_t BasicWaxBrushTool::AcceptsObject(Object* object) {
    if (!object || !object->FindKeyFrameAt(Now())) return 0;
    if (object->GetType() != "WAX "_4cc) return 0;
    const auto* w = static_cast<Wax*>(object);
    // The mapping into the grid divides by the size.
    return w->polygonizer && w->grid && UsableSize(w->size) ? 1 : 0;
}

// Read again by every kernel call, so a palette change during a stroke counts from the next
// application.
float BasicWaxBrushTool::Strength() {
    const WaxPalette* p = WaxPalette::Get();
    return p ? p->strength : WaxPalette::kStartStrength;
}

float BasicWaxBrushTool::Size() {
    const WaxPalette* p = WaxPalette::Get();
    return p ? p->size : WaxPalette::kStartSize;
}

// Maps -size/2 to sample 0 and size/2 to the last sample. With size 10 and 65 samples, -5 gives 0,
// 0 gives 32 and 5 gives 64. Nothing is clamped, so a point outside the object lands outside the
// grid.
OSIVector3 BasicWaxBrushTool::ObjectToGrid(const Wax& wax, const OSIVector3& p) {
    const FieldGrid& g = *wax.grid;
    const OSIVector3& s = wax.size;
    return {(p.x + s.x / 2) * float(g.nx - 1) / s.x, (p.y + s.y / 2) * float(g.ny - 1) / s.y,
            (p.z + s.z / 2) * float(g.nz - 1) / s.z};
}

bool BasicWaxBrushTool::CursorRay(ToolContext* c, OSIRay* ray) {
    return ToolViewRay(c->viewMatrix, c->currentPlanePoint, ray);
}

// Walks the editing triangles once and keeps two candidates: the nearest true hit, and for a
// cursor beside the wax the point on the ray where it passes closest to a triangle.
bool BasicWaxBrushTool::FindSurfacePoint(ToolContext* c, OSIVector3& grid, float& depth) {
    OSIRay ray;
    if (!CursorRay(c, &ray)) return false;
    Wax& wax = TheWax(c);
    float bestHit = 100000.0f, bestMiss = 100000.0f;
    bool hit = false, miss = false;
    OSIVector3 point{0.0f, 0.0f, 0.0f}, fallback{0.0f, 0.0f, 0.0f};
    // Only what lies in front of the near plane counts: what the view draws is what is hit.
    ForEachEditTriangle(*wax.polygonizer, [&](const PolygonizerEdgeVertex& a,
                                              const PolygonizerEdgeVertex& b,
                                              const PolygonizerEdgeVertex& e) {
        float t = 0.0f, distance = 0.0f;
        ray.DistanceToTriangle({a.x, a.y, a.z}, {b.x, b.y, b.z}, {e.x, e.y, e.z}, t, distance);
        // Written this way round, the test drops a NaN as well as a triangle behind the near
        // plane.
        if (!(t >= 0.0f)) return;
        // A distance of exactly 0 means the ray goes through the triangle. Hits compete by t,
        // misses by their distance from the ray.
        if (distance == 0.0f) {
            if (t < bestHit) {
                bestHit = t;
                ray.PointAt(point, t);
                hit = true;
            }
        } else if (distance < bestMiss) {
            bestMiss = distance;
            ray.PointAt(fallback, t);
            miss = true;
        }
    });
    // With neither candidate the point stays at the origin, the middle of the object.
    if (!hit && miss) point = fallback;
    // Projected onto the ray rather than taken from t, because the origin used as a last resort
    // has no t.
    depth = (point.x - ray.origin.x) * ray.direction.x + (point.y - ray.origin.y) * ray.direction.y +
            (point.z - ray.origin.z) * ray.direction.z;
    grid = ObjectToGrid(wax, point);
    return true;
}

bool BasicWaxBrushTool::PointAtDepth(ToolContext* c, OSIVector3& grid, float depth) {
    OSIRay ray;
    if (!CursorRay(c, &ray)) return false;
    OSIVector3 point;
    ray.PointAt(point, depth);
    grid = ObjectToGrid(TheWax(c), point);
    return true;
}

int32_t BasicWaxBrushTool::MouseDown(ToolContext* c) {
    // Set before the search, so the interval runs from the press even when no ray is found.
    lastApplyTime = c->currentTime;
    OSIVector3 g;
    if (!FindSurfacePoint(c, g, hitDepth)) return 0;
    ApplyKernel(c, g);
    return kRedraw;
}

int32_t BasicWaxBrushTool::MouseDrag(ToolContext* c) {
    // MouseStill comes here too, so a brush held still keeps working at this pace. After a press
    // at 1.00 s an event at 1.01 s does nothing and one at 1.03 s applies.
    if (c->currentTime - lastApplyTime < kApplyInterval) return 0;
    lastApplyTime = c->currentTime;
    const WaxPalette* palette = WaxPalette::Get();
    OSIVector3 g;
    // With keepDepth the stroke stays at the depth found last and does not climb onto wax it has
    // just added. Otherwise the surface is searched again and hitDepth is replaced.
    const bool found = palette && palette->keepDepth ? PointAtDepth(c, g, hitDepth)
                                                     : FindSurfacePoint(c, g, hitDepth);
    if (!found) return 0;
    ApplyKernel(c, g);
    return kRedraw;
}

int32_t BasicWaxBrushTool::MouseUp(ToolContext* c) {
    (void)StoreWaxGridInKeyFrame(c->object); // beeps itself without a keyframe now
    return kRedraw;
}

void BasicWaxBrushTool::Repolygonize(Wax& wax, const int32_t boxMin[3], const int32_t boxMax[3]) {
    Polygonizer& p = *wax.polygonizer;
    const int32_t start[3] = {boxMin[0] - 1, boxMin[1] - 1, boxMin[2] - 1};
    const int32_t end[3] = {boxMax[0] + 1, boxMax[1] + 1, boxMax[2] + 1};
    p.SetCellRange(start, end);
    // The kernels keep their boxes within 1 .. n - 2, so the first layer is never below 0;
    // the range kept inside the cells stops the walk before the last layer.
    const int64_t layer = p.LayerSize();
    const float* values = wax.grid->Values();
    // The field is fed as pairs of neighbouring y layers. A box from 4 to 9 is widened to 3 to 10,
    // so the walk starts with layers 3 and 4. The loop has no bound of its own and ends when
    // NextSlice returns false.
    for (int64_t y = std::max(start[1], 0);; ++y)
        if (!p.NextSlice(values + y * layer, values + (y + 1) * layer)) break;
}

WaxBrushMelt::WaxBrushMelt() {
    InitOrThrow("wxME"_4cc, 4000, kNames, 0);
}

void WaxBrushMelt::ApplyKernel(ToolContext* c, const OSIVector3& g) {
    Wax& wax = TheWax(c);
    int32_t lo[3], hi[3];
    // A negative amount takes wax away. Strength 0.5 at pressure 1 gives -0.1, and size 2 gives 18
    // for the sphere. AddSphere fills lo and hi, which Repolygonize needs.
    wax.grid->AddSphere(g, Size() * 9.0f, -(Strength() * 0.2f * Pressure(c)), lo, hi);
    Repolygonize(wax, lo, hi);
}

WaxBrushAdd::WaxBrushAdd() {
    InitOrThrow("wxAD"_4cc, 4001, kNames, 1);
}

void WaxBrushAdd::ApplyKernel(ToolContext* c, const OSIVector3& g) {
    Wax& wax = TheWax(c);
    int32_t lo[3], hi[3];
    // The same amount as in the melt brush with the opposite sign.
    wax.grid->AddSphere(g, Size() * 9.0f, Strength() * 0.2f * Pressure(c), lo, hi);
    Repolygonize(wax, lo, hi);
}

WaxBrushSmooth::WaxBrushSmooth() {
    InitOrThrow("wxSM"_4cc, 4002, kNames, 2);
}

void WaxBrushSmooth::ApplyKernel(ToolContext* c, const OSIVector3& g) {
    Wax& wax = TheWax(c);
    int32_t lo[3], hi[3];
    // The factors 0.2 and 5 cancel, so the smoothing amount is strength times pressure: 0.5 at
    // pressure 1 stays 0.5.
    wax.grid->SmoothSphere(g, Size() * 9.0f, Strength() * 0.2f * Pressure(c) * 5.0f, lo, hi);
    Repolygonize(wax, lo, hi);
}

void RegisterWaxTools() {
    RegisterToolClass<WaxBrushMelt>("wxME"_4cc);
    RegisterToolClass<WaxBrushAdd>("wxAD"_4cc);
    RegisterToolClass<WaxBrushSmooth>("wxSM"_4cc);
}
