// Field surface to object mesh: the counted two-pass extraction into the Object's vertex and
// face lists, each crossing one vertex shared by every triangle that uses it; or, for a field
// held whole, the slab-parallel extraction copied into the lists in the same order.
#include "geometry/volume/FieldMesh.h"

#include <memory>
#include <new>
#include <vector>

#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/TextureMapping.h"
#include "geometry/volume/Polygonizer.h"
#include "geometry/volume/PolygonizerSlabs.h"
#include "scene/object/Object.h"

namespace {
// One slice of the fill pass: a mesh vertex for each crossing a cell owns, then its triangles
// through the edge table; vertices and faces are taken in list order.
void FillSlice(Polygonizer& p, PolygonizerCell* slice, MeshVertex** vertex, MeshFace** face) {
    for (PolygonizerCell* c = slice; c < slice + p.GetSliceCellCount(); ++c) {
        const PolygonizerCaseRow* row = p.Row(c);
        const uint8_t head = row->bytes[0];
        if (head == 0) continue;
        for (int k = 0; k < 3; ++k) {
            if (!(head & (kCaseEdge5 << k)) || !*vertex) continue;
            PolygonizerEdgeVertex& e = c->edge[k];
            (*vertex)->position = {e.x, e.y, e.z};
            e.vertex = *vertex;
            *vertex = (*vertex)->next;
        }
        const uint8_t* t = row->Triangles();
        for (int i = 0; i < row->TriangleCount() && *face; ++i, t += 3) {
            for (int k = 0; k < 3; ++k)
                (*face)->corner[k].vertex = p.EdgeVertex(c, t[k])->vertex;
            *face = (*face)->next;
        }
    }
}

// What every field mesh gets once its lists are filled.
void FinishFieldMesh(Object* object) {
    object->BuildVertexFaceRings();
    SmoothMeshVertices(object);
    MapByRecordedKind(object, nullptr);
    object->ComputeFaceNormals();
    object->ComputeVertexNormals();
}
} // namespace

OSIErr BuildFieldMesh(Object* object, const int32_t counts[3], const float extent[6],
                      const FieldLayerSource& layer) {
    object->FreeFaceTree();
    object->FreeEdgeList();
    object->FreeGeometry();
    if (counts[0] < 2 || counts[1] < 2 || counts[2] < 2) return kOSINoErr;
    std::unique_ptr<Polygonizer> p(
        Polygonizer::Create(counts[0] - 1, counts[1] - 1, counts[2] - 1, 2));
    if (!p) return kOSIErrMemory;
    p->SetExtent(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
    const int32_t start[3] = {0, 0, 0};
    const int32_t end[3] = {counts[0] - 1, counts[1] - 1, counts[2] - 1};
    p->SetCellRange(start, end);
    int32_t nv = 0, nt = 0;
    const float* below = layer(0);
    for (int32_t y = 1; y < counts[1]; ++y) {
        const float* above = layer(y);
        (void)p->CountNextSlice(below, above, &nv, &nt);
        below = above;
    }
    if (nv == 0 || nt == 0) return kOSINoErr;
    if (!object->AddVertices(nv) || !object->AddFaces(nt)) {
        object->FreeGeometry();
        return kOSIErrMemory;
    }
    p->ResetCells();
    p->SetCellRange(start, end);
    MeshVertex* vertex = object->vertices;
    MeshFace* face = object->faces;
    below = layer(0);
    for (int32_t y = 1; y < counts[1]; ++y) {
        const float* above = layer(y);
        if (PolygonizerCell* slice = p->NextSlice(below, above))
            FillSlice(*p, slice, &vertex, &face);
        below = above;
    }
    FinishFieldMesh(object);
    return kOSINoErr;
}

OSIErr BuildFieldMeshOfValues(Object* object, const int32_t counts[3], const float extent[6],
                              const float* values) {
    object->FreeFaceTree();
    object->FreeEdgeList();
    object->FreeGeometry();
    FieldSurface s;
    if (OSIErr err = PolygonizeFieldSlabs(values, counts, extent, &s)) return err;
    const size_t nv = s.points.size() / 3, nt = s.triangles.size() / 3;
    if (nv == 0 || nt == 0) return kOSINoErr;
    if (nv > size_t(INT32_MAX) || nt > size_t(INT32_MAX)) return kOSIErrMemory;
    std::vector<MeshVertex*> table;
    try {
        table.resize(nv);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    if (!object->AddVertices(int32_t(nv)) || !object->AddFaces(int32_t(nt))) {
        object->FreeGeometry();
        return kOSIErrMemory;
    }
    size_t i = 0;
    for (MeshVertex* v = object->vertices; v && i < nv; v = v->next, ++i) {
        v->position = {s.points[3 * i], s.points[3 * i + 1], s.points[3 * i + 2]};
        table[i] = v;
    }
    i = 0;
    for (MeshFace* f = object->faces; f && i < nt; f = f->next, ++i) {
        for (int k = 0; k < 3; ++k)
            f->corner[k].vertex = table[s.triangles[3 * i + size_t(k)]];
    }
    FinishFieldMesh(object);
    return kOSINoErr;
}
