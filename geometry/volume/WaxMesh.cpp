// Wax mesh and editing display: the mesh from the grid, the whole-volume polygoniser
// of editing mode, and the shading, tinting, drawing and bounds of its cells.
#include <cmath>

#include "geometry/volume/FieldMesh.h"
#include "geometry/volume/Wax.h"
#include "platform/draw/OSIContext.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"

namespace {
float DocumentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}
} // namespace

void Wax::Regenerate() {
    if (!grid) return;
    const int32_t counts[3] = {grid->nx, grid->ny, grid->nz};
    const float extent[6] = {-size.x / 2, -size.y / 2, -size.z / 2,
                             size.x / 2,  size.y / 2,  size.z / 2};
    const int64_t layer = int64_t(grid->nx) * grid->nz;
    const float* values = grid->Values();
    const OSIErr err =
        BuildFieldMesh(this, counts, extent, [&](int32_t y) { return values + y * layer; });
    if (err) DocumentReportError(err);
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
        const PolygonizerCaseRow* row = polygonizer->Row(c);
        const uint8_t* t = row->Triangles();
        for (int i = 0; i < row->TriangleCount() * 3; ++i)
            visit(*polygonizer->EdgeVertex(c, t[i]));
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
