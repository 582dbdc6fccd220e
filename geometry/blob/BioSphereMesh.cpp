// BioSphere field sampling and mesh generation: the lattice over the element bounds, the slab
// and grid fills, the mesh built through a two-layer slab, and the editing mode that keeps a
// whole grid and polygoniser and shows their cells.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/blob/BioSphere.h"
#include "geometry/volume/EditCells.h"
#include "geometry/volume/FieldMesh.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"

namespace {
// Samples the summed element fields on a lattice and turns them into triangles along two routes.
// Regenerate builds the ordinary mesh while holding two lattice layers at a time; Repolygonize
// fills a whole grid and keeps its cells while editing. Both first update the elements and
// elementBounds, since SampleRow and LatticeExtent place their points from those bounds. The
// presence of editPolygonizer decides whether shading, tinting, drawing and bounds use the editing
// cells or the ordinary mesh.
float DocumentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

void BioSphere::UpdateElements() {
    for (OvalElement* e = elements; e; e = e->next)
        e->Update();
}

void BioSphere::ComputeElementBounds() {
    bool any = false;
    OSIBox3 box{};
    for (const OvalElement* e = elements; e; e = e->next) {
        OSIBox3 b;
        if (!e->GetBounds(&b)) continue; // a non-finite element has no place
        // The first usable box starts the union; merging into the zeroed box would always pull the
        // origin into the bounds.
        if (!any) {
            box = b;
            any = true;
            continue;
        }
        if (b.min.x < box.min.x) box.min.x = b.min.x;
        if (b.min.y < box.min.y) box.min.y = b.min.y;
        if (b.min.z < box.min.z) box.min.z = b.min.z;
        if (b.max.x > box.max.x) box.max.x = b.max.x;
        if (b.max.y > box.max.y) box.max.y = b.max.y;
        if (b.max.z > box.max.z) box.max.z = b.max.z;
    }
    if (any) elementBounds = box;
}

std::vector<BioSphere::Influence> BioSphere::Influences() const {
    std::vector<Influence> all;
    for (const OvalElement* e = elements; e; e = e->next) {
        OSIBox3 box;
        if (e->IsDegenerate() || !e->GetBounds(&box)) continue; // evaluates to 0 everywhere
        // The box holds the ellipsoid for a unit direction; a shorter one stretches the field
        // by 1 / length. A little margin keeps rounding on the safe side.
        const OSIVector3& d = e->direction;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float grow = (length < 1.0f ? 1.0f / length : 1.0f) * 1.001f;
        // Half the x width serves all three axes. For a box 2 wide and a direction of length 0.5,
        // grow is 2 x 1.001 = 2.002 and half is 2.002 + 0.001 = 2.003.
        const float half = 0.5f * (box.max.x - box.min.x) * grow + 1e-3f;
        const OSIVector3& c = e->centre;
        box.Set({c.x - half, c.y - half, c.z - half}, {c.x + half, c.y + half, c.z + half});
        all.push_back({e, box});
    }
    return all;
}

void BioSphere::SampleRow(const std::vector<Influence>& all, std::vector<const Influence*>& scratch,
                          int32_t y, int32_t z, float* row) const {
    const OSIVector3& lo = elementBounds.min;
    OSIVector3 e;
    elementBounds.max.Subtract(e, lo);
    // The outermost samples are border, so n samples leave n - 2 steps across the bounds, with a
    // sample in the middle of each. With 8 samples over 0..6 the step is 1 and samples 1 to 6 lie
    // at 0.5 to 5.5. A size of 2 would divide by zero.
    const float stepX = e.x / float(gridSize[0] - 2);
    const float py = lo.y + (float(y) - 0.5f) * (e.y / float(gridSize[1] - 2));
    const float pz = lo.z + (float(z) - 0.5f) * (e.z / float(gridSize[2] - 2));
    std::vector<const Influence*>& active = scratch;
    // The caller passes the same vector for each row, so its storage is reused rather than
    // allocated again.
    active.clear();
    for (const Influence& in : all) {
        // y and z are fixed along a row, so this test is made once per element here and just x is
        // left for the inner loop.
        if (py < in.box.min.y || py > in.box.max.y || pz < in.box.min.z || pz > in.box.max.z)
            continue;
        active.push_back(&in);
    }
    for (int32_t x = 1; x < gridSize[0] - 1; ++x) {
        const OSIVector3 p{lo.x + (float(x) - 0.5f) * stepX, py, pz};
        // A sample that no element reaches stays at -1, the value FillFieldSlab gives the border
        // layers.
        float v = -1.0f;
        for (const Influence* in : active) {
            if (p.x < in->box.min.x || p.x > in->box.max.x) continue;
            v += in->element->Evaluate(p);
        }
        row[x] = v;
    }
}

void BioSphere::LatticeExtent(float extent[6]) const {
    // Half a step beyond the bounds on each side: lattice point j then lies on sample j, so
    // the mesh is the surface of the field where it is, not shrunk towards the centre.
    const float* lo = &elementBounds.min.x;
    const float* hi = &elementBounds.max.x;
    for (int a = 0; a < 3; ++a) {
        // With 8 samples over 0..6, half is 0.5 and the extent runs from -0.5 to 6.5. Its 7 cells
        // are then 1 wide, and lattice point 1 falls on 0.5, exactly where SampleRow puts sample
        // 1.
        const float half = 0.5f * (hi[a] - lo[a]) / float(gridSize[a] - 2);
        extent[a] = lo[a] - half;
        extent[3 + a] = hi[a] + half;
    }
}

void BioSphere::FillFieldSlab(int32_t y, float* layer) const {
    const int32_t nx = gridSize[0], ny = gridSize[1], nz = gridSize[2];
    if (y <= 0 || y >= ny - 1) {
        std::fill(layer, layer + int64_t(nx) * nz, -1.0f);
        return;
    }
    const std::vector<Influence> all = Influences();
    std::vector<const Influence*> scratch;
    // The border rows and the first and last value of each row are not written here; they keep the
    // -1 that Regenerate put in the slab.
    for (int32_t z = 1; z < nz - 1; ++z) {
        float* row = layer + int64_t(z) * nx;
        SampleRow(all, scratch, y, z, row);
        for (int32_t x = 1; x < nx - 1; ++x)
            row[x] = Clamp(row[x], -1.0f, 1.0f);
    }
}

void BioSphere::FillFieldGrid() {
    if (!editGrid) return;
    UpdateElements();
    ComputeElementBounds();
    // Repolygonize rebuilds a grid made for another lattice size before it fills.
    if (editGrid->nx != gridSize[0] || editGrid->ny != gridSize[1] || editGrid->nz != gridSize[2])
        return;
    const std::vector<Influence> all = Influences();
    std::vector<const Influence*> scratch;
    for (int32_t y = 1; y < editGrid->ny - 1; ++y)
        for (int32_t z = 1; z < editGrid->nz - 1; ++z) {
            float* row = editGrid->Values() + editGrid->Index(0, y, z);
            SampleRow(all, scratch, y, z, row);
            for (int32_t x = 1; x < editGrid->nx - 1; ++x)
                row[x] = row[x] > 1.0f ? 1.0f : row[x];
        }
}

void BioSphere::Regenerate() {
    UpdateElements();
    ComputeElementBounds();
    // Without elements there is no surface, so the old mesh and what was built from it are freed.
    if (!elements) {
        FreeFaceTree();
        FreeEdgeList();
        FreeGeometry();
        return;
    }
    const int32_t nx = gridSize[0], nz = gridSize[2];
    std::vector<float> slab;
    try {
        slab.assign(size_t(2) * size_t(nx) * size_t(nz), -1.0f);
    } catch (const std::bad_alloc&) {
        FreeGeometry();
        DocumentReportError(kOSIErrMemory);
        return;
    }
    float extent[6];
    LatticeExtent(extent);
    const int64_t layer = int64_t(nx) * nz;
    const OSIErr err = BuildFieldMesh(this, gridSize, extent, [&](int32_t y) {
        // Layers take turns in the two halves of the slab, so the previous layer stays valid
        // beside the new one: layer 5 overwrites layer 3 while layer 4 remains. This relies on
        // layers being requested in ascending order.
        float* l = slab.data() + (y % 2) * layer;
        FillFieldSlab(y, l);
        return static_cast<const float*>(l);
    });
    // Also on a render thread: reported, never thrown.
    if (err) DocumentReportError(err);
}

void BioSphere::DropEditing() {
    delete editPolygonizer;
    editPolygonizer = nullptr;
    delete editGrid;
    editGrid = nullptr;
}

OSIErr BioSphere::MakeEditing() {
    DropEditing();
    editGrid = FieldGrid::Create(gridSize[0], gridSize[1], gridSize[2]);
    // Cells lie between samples, so each axis has one fewer: 8 samples make 7 cells.
    editPolygonizer =
        Polygonizer::Create(gridSize[0] - 1, gridSize[1] - 1, gridSize[2] - 1, gridSize[1] - 1);
    // Grid and polygoniser exist together or not at all; if one allocation fails, the other is
    // dropped.
    if (!editGrid || !editPolygonizer) {
        DropEditing();
        return kOSIErrMemory;
    }
    return kOSINoErr;
}

OSIErr BioSphere::BeginEditing() {
    // Without a key at the document time this succeeds but does not start editing, so callers
    // learn the outcome from IsEditing.
    if (!FindKeyFrameAt(DocumentTime())) return kOSINoErr;
    if (editGrid && editPolygonizer) return kOSINoErr;
    if (OSIErr err = MakeEditing()) return err;
    Repolygonize();
    return kOSINoErr;
}

OSIErr BioSphere::EndEditing() {
    DropEditing();
    Regenerate();
    return kOSINoErr;
}

void BioSphere::Repolygonize() {
    if (!editGrid || !editPolygonizer) return;
    if (editGrid->nx != gridSize[0] || editGrid->ny != gridSize[1] || editGrid->nz != gridSize[2]) {
        // The lattice size changed while editing: new grid and cells for it.
        if (MakeEditing()) {
            DocumentReportError(kOSIErrMemory);
            return;
        }
    }
    // Must come before LatticeExtent, which reads the elementBounds refreshed here; the other
    // order would place the new field on the old extent.
    FillFieldGrid();
    float extent[6];
    LatticeExtent(extent);
    editPolygonizer->SetExtent(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
    editPolygonizer->PolygonizeAll(editGrid->Values());
}

void BioSphere::ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind) {
    // Shading cancels a tint, so Tint has to be called after it to show.
    tinted = 0;
    if (!editPolygonizer) return ComputeDisplayColours(light, view, kind);
    ShadeEditCells(*editPolygonizer, light, view);
}

void BioSphere::Tint(const OSIFloatColor& colour) {
    // While editing, the colour is just remembered for Draw to apply to the cells; otherwise the
    // mesh's vertex colours are tinted right away.
    tinted = 1;
    tintColour[0] = 0.88f * colour.r;
    tintColour[1] = 0.88f * colour.g;
    tintColour[2] = 0.88f * colour.b;
    if (!editPolygonizer) TintVertexColours(colour);
}

void BioSphere::Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags) {
    if (!editPolygonizer) return DrawMesh(context, view, flags);
    DrawEditCells(*editPolygonizer, context, view, tinted != 0, tintColour);
}

void BioSphere::GetBounds(const OSIMatrix* matrix, OSIBox3* box) {
    if (!editPolygonizer) {
        *box = OSIBox3{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        return ComputeBounds(matrix, box);
    }
    EditCellBounds(*editPolygonizer, matrix, box);
}
