// Wax mesh and editing display: the counted two-pass mesh build, the whole-volume polygoniser
// of editing mode, and the shading, tinting, drawing and bounds of its cells.
#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/TextureMapping.h"
#include "geometry/volume/Wax.h"
#include "platform/draw/OSIContext.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"

namespace {
// Fill pass over one slice: a mesh vertex for each crossing the cell owns, then its triangles
// through the edge table. Vertices and faces are taken in list order.
void FillSlice(PolygonizerCell* slice, int32_t cells, MeshVertex** vertex, MeshFace** face) {
    for (PolygonizerCell* c = slice; c < slice + cells; ++c) {
        const uint8_t head = c->row->bytes[0];
        for (int k = 0; k < 3; ++k) {
            if (!(head & (kCaseEdge5 << k)) || !*vertex) continue;
            PolygonizerEdgeVertex& e = c->edge[k];
            (*vertex)->position = {e.x, e.y, e.z};
            e.vertex = *vertex;
            *vertex = (*vertex)->next;
        }
        const uint8_t* t = c->row->Triangles();
        for (int i = 0; i < c->row->TriangleCount() && *face; ++i, t += 3) {
            for (int k = 0; k < 3; ++k)
                (*face)->corner[k].vertex = Polygonizer::EdgeVertex(c, t[k])->vertex;
            *face = (*face)->next;
        }
    }
}

// The texture projection the flag word names; the planar one stands in for the projections
// this build does not have yet.
void ApplyMapping(Object* object) {
    MapPlanar(object, nullptr);
}

float DocumentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}
} // namespace

void Wax::Regenerate() {
    if (!grid) return;
    FreeFaceTree();
    FreeEdgeList();
    FreeGeometry();
    // A grid flat on some axis holds no cell.
    if (grid->nx < 2 || grid->ny < 2 || grid->nz < 2) return;
    Polygonizer* p = Polygonizer::Create(grid->nx - 1, grid->ny - 1, grid->nz - 1, 2);
    if (!p) {
        DocumentReportError(kOSIErrMemory);
        return;
    }
    p->SetExtent(-size.x / 2, -size.y / 2, -size.z / 2, size.x / 2, size.y / 2, size.z / 2);
    const int32_t start[3] = {0, 0, 0};
    const int32_t end[3] = {grid->nx - 1, grid->ny - 1, grid->nz - 1};
    p->SetCellRange(start, end);
    const int64_t layer = p->LayerSize();
    const float* values = grid->Values();
    int32_t nv = 0, nt = 0;
    for (int64_t y = 0; p->CountNextSlice(values + y * layer, values + (y + 1) * layer, &nv, &nt);
         ++y) {
    }
    if (nv == 0 || nt == 0) {
        delete p;
        return;
    }
    if (!AddVertices(nv) || !AddFaces(nt)) {
        FreeGeometry();
        delete p;
        DocumentReportError(kOSIErrMemory);
        return;
    }
    p->ResetCells();
    p->SetCellRange(start, end);
    MeshVertex* vertex = vertices;
    MeshFace* face = faces;
    for (int64_t y = 0;; ++y) {
        PolygonizerCell* slice = p->NextSlice(values + y * layer, values + (y + 1) * layer);
        if (!slice) break;
        FillSlice(slice, p->GetSliceCellCount(), &vertex, &face);
    }
    delete p;
    BuildVertexFaceRings();
    SmoothMeshVertices(this);
    ApplyMapping(this);
    ComputeFaceNormals();
    ComputeVertexNormals();
}

OSIErr Wax::BeginEditing() {
    if (!FindKeyFrameAt(DocumentTime())) return kOSINoErr;
    if (!grid) return kOSIErrOpen;
    if (polygonizer) return kOSINoErr;
    if (grid->nx < 2 || grid->ny < 2 || grid->nz < 2) return kOSIErrOpen;
    polygonizer = Polygonizer::Create(grid->nx - 1, grid->ny - 1, grid->nz - 1, grid->ny - 1);
    if (!polygonizer) {
        EndEditing();
        return kOSIErrMemory;
    }
    // The mesh's own extent, so the surface stays where the mesh was when editing starts.
    polygonizer->SetExtent(-size.x / 2, -size.y / 2, -size.z / 2, size.x / 2, size.y / 2,
                           size.z / 2);
    polygonizer->PolygonizeAll(grid->Values());
    return kOSINoErr;
}

OSIErr Wax::EndEditing() {
    delete polygonizer;
    polygonizer = nullptr;
    Regenerate();
    return kOSINoErr;
}

void Wax::ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind) {
    tinted = 0;
    if (!polygonizer) return ComputeDisplayColours(light, view, kind);
    OSIMatrix m = view;
    m.Invert();
    OSIVector3 l = MatrixTransformPoint(m, light);
    const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    if (len > 0.0f) l.Scale(l, 1.0f / len);
    const float direction[3] = {l.x, l.y, l.z};
    polygonizer->ShadeCells(direction);
}

void Wax::Tint(const OSIFloatColor& colour) {
    tinted = 1;
    tintColour[0] = 0.88f * colour.r;
    tintColour[1] = 0.88f * colour.g;
    tintColour[2] = 0.88f * colour.b;
    if (!polygonizer) TintVertexColours(colour);
}

template <class Visit> void Wax::ForEachEditCorner(Visit visit) {
    PolygonizerCell* cells = polygonizer->GetCells();
    const int32_t n = polygonizer->GetCellCount();
    for (PolygonizerCell* c = cells; c < cells + n; ++c) {
        const uint8_t* t = c->row->Triangles();
        for (int i = 0; i < c->row->TriangleCount() * 3; ++i)
            visit(*Polygonizer::EdgeVertex(c, t[i]));
    }
}

void Wax::Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags) {
    if (!polygonizer) return DrawMesh(context, view, flags);
    // The cells are in object space: draw them through the view, then put the context's
    // matrix back for whatever is drawn next.
    OSIMatrix saved;
    context->GetMatrix(&saved);
    context->MultMatrix(view);
    context->Begin(OSIContext::kTriangles);
    ForEachEditCorner([&](const PolygonizerEdgeVertex& e) {
        const float g = e.shadeWeight > 0.0f ? e.shadeSum / e.shadeWeight : 0.0f;
        if (tinted == 0)
            context->Color(g, g, g, 1.0f);
        else
            context->Color(0.1f * g + tintColour[0], 0.1f * g + tintColour[1],
                           0.1f * g + tintColour[2], 1.0f);
        context->Vertex(e.x, e.y, e.z);
    });
    context->End();
    context->LoadMatrix(saved);
}

void Wax::GetBounds(const OSIMatrix* matrix, OSIBox3* box) {
    *box = OSIBox3{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    if (!polygonizer) return ComputeBounds(matrix, box);
    OSIMatrix m;
    if (matrix)
        m = *matrix;
    else
        m.SetIdentity();
    bool first = true;
    ForEachEditCorner([&](const PolygonizerEdgeVertex& e) {
        const OSIVector3 p = MatrixTransformPoint(m, OSIVector3{e.x, e.y, e.z});
        if (first)
            box->Set(p, p);
        else
            box->Extend(p);
        first = false;
    });
}
