// Wax mesh and editing display: the mesh from the grid, the whole-volume polygoniser
// of editing mode, and the shading, tinting, drawing and bounds of its cells.
#include "geometry/volume/EditCells.h"
#include "geometry/volume/FieldMesh.h"
#include "geometry/volume/Wax.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"

namespace {
// Gives a wax two displays and picks one by whether polygonizer is set: the inherited mesh
// functions without it, the edit-cell functions with it. BeginEditing creates the polygoniser from
// the grid; EndEditing deletes it and rebuilds the mesh. Tint must follow ShadeVertices, which
// clears the tint flag that Draw passes on for cells.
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
    // This method returns nothing, so a failed build is reported here.
    const OSIErr err = BuildFieldMeshOfValues(this, counts, extent, grid->Values());
    if (err) DocumentReportError(err);
}

OSIErr Wax::BeginEditing() {
    // Having no key is not an error: the call succeeds without a polygoniser, so callers must ask
    // IsEditing whether editing began.
    if (!FindKeyFrameAt(DocumentTime())) return kOSINoErr;
    if (!grid) return kOSIErrOpen;
    if (polygonizer) return kOSINoErr;
    if (grid->nx < 2 || grid->ny < 2 || grid->nz < 2) return kOSIErrOpen;
    // n values along an axis bound n - 1 cells, so 4 values give 3 cells. The last argument covers
    // all the y slices.
    polygonizer = Polygonizer::Create(grid->nx - 1, grid->ny - 1, grid->nz - 1, grid->ny - 1);
    if (!polygonizer) {
        // Nothing is left to delete here, but the call still rebuilds the ordinary mesh.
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
    // Cleared before the rebuild, so the object already counts as not editing while its mesh is
    // made.
    polygonizer = nullptr;
    Regenerate();
    return kOSINoErr;
}

void Wax::ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind) {
    tinted = 0;
    if (!polygonizer) return ComputeDisplayColours(light, view, kind);
    ShadeEditCells(*polygonizer, light, view);
}

void Wax::Tint(const OSIFloatColor& colour) {
    tinted = 1;
    // A red of 0.5 is kept as 0.44. While editing, the colour is only stored here and applied at
    // the next Draw.
    tintColour[0] = 0.88f * colour.r;
    tintColour[1] = 0.88f * colour.g;
    tintColour[2] = 0.88f * colour.b;
    if (!polygonizer) TintVertexColours(colour);
}

void Wax::Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags) {
    if (!polygonizer) return DrawMesh(context, view, flags);
    DrawEditCells(*polygonizer, context, view, tinted != 0, tintColour);
}

void Wax::GetBounds(const OSIMatrix* matrix, OSIBox3* box) {
    if (!polygonizer) {
        *box = OSIBox3{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        return ComputeBounds(matrix, box);
    }
    EditCellBounds(*polygonizer, matrix, box);
}
