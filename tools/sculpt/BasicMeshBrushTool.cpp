// The mesh brush base: acceptance, view-space projection, face picking and brush steps.
#include "tools/sculpt/BasicMeshBrushTool.h"

#include <vector>

#include "app/prefs/Preferences.h"
#include "geometry/mesh/ScanLine.h"
#include "palettes/brush/BrushStroke.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/MeshDabIndex.h"

namespace {

// The front-most (or back-most) face under the point among those `forEachFace` hands out (in
// list order), else the ring face of the nearest vertex that has a face.
template <typename Corner, typename Faces>
MeshFace* Pick(Object* mesh, const OSIVector3& point, bool front, float weights[2], OSIVector3& hit,
               Corner corner, Faces&& forEachFace) {
    // The probe's depth starts beyond all expected geometry, so the first covering face wins.
    // ScanTriangle then moves it to each nearer (or, for the back, farther) surface, and the last
    // face accepted is the answer. On equal depths the earlier face stays.
    OSIVector3 probe{point.x, point.y, front ? -1.0e10f : 1.0e10f};
    MeshFace* picked = nullptr;
    OSIVector3 pickedCorners[3]{};
    forEachFace([&](MeshFace* f) {
        const OSIVector3 v[3] = {corner(f->corner[0].vertex), corner(f->corner[1].vertex),
                                 corner(f->corner[2].vertex)};
        if (BasicMeshBrushTool::ScanTriangle(v[0], v[1], v[2], probe, front)) {
            picked = f;
            pickedCorners[0] = v[0];
            pickedCorners[1] = v[1];
            pickedCorners[2] = v[2];
        }
    });
    if (picked) {
        const OSIVector3* k = pickedCorners;
        // Corners 0, 1 and 2 carry (0, 0), (1, 0) and (0, 1), so interpolating at the point yields
        // the weights of corners 1 and 2. Corner 0 has the rest, 1 - u - v, which is the order
        // TrianglePoint expects.
        const float a[4] = {k[0].x, k[0].y, 0.0f, 0.0f}, b[4] = {k[1].x, k[1].y, 1.0f, 0.0f},
                    c[4] = {k[2].x, k[2].y, 0.0f, 1.0f};
        float at[4] = {point.x, point.y, 0.0f, 0.0f};
        BasicMeshBrushTool::InterpolateTriangle(a, b, c, at);
        weights[0] = at[2];
        weights[1] = at[3];
        hit = {point.x, point.y, probe.z};
        return picked;
    }
    // No face covers the point, so the nearest vertex stands in. Distance is squared and measured
    // in x and y only; depth and `front` play no part. With the limit of 1.0e10, a vertex 100000
    // units away or more is not taken.
    MeshVertex* nearest = nullptr;
    float best = 1.0e10f;
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        // A vertex of no face has no ring face to return.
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
    // The full weight goes to the nearest vertex's own corner: k = 1 gives (1, 0), k = 2 gives (0,
    // 1), and k = 0 gives (0, 0), which leaves everything to corner 0.
    weights[0] = k == 1 ? 1.0f : 0.0f;
    weights[1] = k == 2 ? 1.0f : 0.0f;
    // The hit keeps the pointer's x and y and takes only its depth from the vertex, so a brush
    // centred there stays under the pointer.
    hit = {point.x, point.y, corner(nearest).z};
    return RingFace(nearest->firstFace);
}

// Every face of the mesh in list order.
auto AllFaces(Object* mesh) {
    // The mesh pointer is captured by value because the returned function runs after this call has
    // ended.
    return [mesh](auto&& scan) {
        for (MeshFace* f = mesh->faces; f; f = f->next)
            scan(f);
    };
}

} // namespace

int32_t BasicMeshBrushTool::AcceptsObject(Object* object) {
    return AcceptsKeyedMesh(object);
}

void BasicMeshBrushTool::ProjectVertices(Object* mesh, const OSIMatrix& m) {
    const OSIMatrix copy = m;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->viewPosition = MatrixTransformPoint(copy, v->position);
}

void BasicMeshBrushTool::UnprojectVertices(Object* mesh, const OSIMatrix& m) {
    // The inversion is done on a copy, so the caller's matrix stays usable for further projection.
    OSIMatrix inverse = m;
    if (!inverse.Invert()) return; // a flat view: positions stay as they were
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        if (v->scratch) v->position = MatrixTransformPoint(inverse, v->viewPosition);
}

MeshFace* BasicMeshBrushTool::PickFaceProjected(Object* mesh, const OSIVector3& point, bool front,
                                             float weights[2], OSIVector3& hit,
                                             MeshDabIndex* reach) {
    // Reads the stored view positions, so ProjectVertices must have run with the current matrix,
    // and again after any change to object positions.
    const auto view = [](const MeshVertex* v) { return v->viewPosition; };
    if (reach && reach->Built()) {
        // Static, so its storage is reused from pick to pick and the lambda below needs no
        // capture. If none of these faces covers the point, Pick still searches all the mesh's
        // vertices, not only those near the grid cell.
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
    // Transforms the corners on the fly, so it neither needs nor changes viewPosition. That costs
    // three transforms per face, but suits callers that have not projected the mesh.
    return Pick(
        mesh, point, front, weights, hit,
        [&m](const MeshVertex* v) { return MatrixTransformPoint(m, v->position); }, AllFaces(mesh));
}

bool BasicMeshBrushTool::ScanTriangle(const OSIVector3& a, const OSIVector3& b,
                                      const OSIVector3& c, OSIVector3& point, bool front) {
    float z = 0.0f, unused = 0.0f;
    if (!ScanLineInterpolate({a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, point.x, point.y,
                             z, unused))
        return false;
    // The test is strict and point.z carries over between calls. With front and point.z at
    // -1.0e10, a surface at 5 is taken and sets 5; later ones at 3 or at 5 are refused.
    if (front ? z > point.z : z < point.z) {
        point.z = z;
        return true;
    }
    return false;
}

void BasicMeshBrushTool::InterpolateTriangle(const float a[4], const float b[4], const float c[4],
                                             float point[4]) {
    // Set before the scan, so a point outside still gets weights that add up to about 1 with
    // corner 0's share.
    point[2] = point[3] = 0.3333f;
    float p = 0.0f, q = 0.0f;
    if (ScanLineInterpolate({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]},
                            {c[0], c[1], c[2], c[3]}, point[0], point[1], p, q)) {
        point[2] = p;
        point[3] = q;
    }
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
    // Done before the checks, so the caller's matrix is defined even when 0 is returned.
    out.SetIdentity();
    BrushStroke* e = TheBrushStroke();
    if (!BrushCircleWanted() || !e) return 0;
    const float r = e->EffectiveRadius();
    out.Translate(c->currentPlanePoint.x, c->currentPlanePoint.y, 0.0f);
    out.Scale(r, r, 1.0f);
    return 1;
}

