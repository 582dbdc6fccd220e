// Mesh-to-wax conversion: the inside test along -z through the source's face tree and the
// sampling of the grid points.
#include "geometry/volume/MeshToWax.h"

#include <utility>

#include "geometry/volume/Wax.h"
#include "scene/object/BoxTree.h"
#include "scene/object/Object.h"

namespace {
// The scratch words hold vertex pointers only after SortFaceCornersByY has run, and only until
// something else uses them.
const OSIVector3& Corner(const MeshFace* f, int slot) {
    return reinterpret_cast<const MeshVertex*>(f->work[slot])->position;
}

// The mean inside value of the k^3 sub-samples centred in the cells of the box of side `cell`
// around p.
float SampleVoxel(Object* source, const OSIVector3& p, const OSIVector3& cell, int32_t k) {
    float sum = 0.0f;
    // Samples sit at the centres of the sub-boxes, not on their borders: for a cell of side 1 and
    // k = 4 the offsets from p are -0.375, -0.125, 0.125 and 0.375.
    const float step[3] = {cell.x / float(k), cell.y / float(k), cell.z / float(k)};
    for (int32_t j = 0; j < k; ++j) {
        for (int32_t l = 0; l < k; ++l) {
            for (int32_t i = 0; i < k; ++i) {
                const OSIVector3 q{p.x - 0.5f * cell.x + (float(i) + 0.5f) * step[0],
                                   p.y - 0.5f * cell.y + (float(j) + 0.5f) * step[1],
                                   p.z - 0.5f * cell.z + (float(l) + 0.5f) * step[2]};
                sum += PointInsideMesh(source, q);
            }
        }
    }
    return sum / float(k * k * k);
}
} // namespace

bool WaxConversionSizeAccepted(const WaxConversionSize& s) {
    const int32_t n[3] = {s.nx, s.ny, s.nz};
    for (int32_t axis : n) {
        // The minimum also keeps the divisions by n - 1 in FillWaxField away from zero.
        if (axis < kWaxConvertMinGrid) return false;
    }
    return Wax::GridSizeUsable(n) && s.k >= 1 && s.k <= kWaxConvertMaxSamples;
}

void SortFaceCornersByY(Object* source) {
    for (MeshFace* f = source->faces; f; f = f->next) {
        MeshVertex* c[3] = {f->corner[0].vertex, f->corner[1].vertex, f->corner[2].vertex};
        if (!c[0] || !c[1] || !c[2]) {
            f->work[0] = 0; // skipped by the inside test
            continue;
        }
        // Three comparisons sort the corners: the first two against each other, the third against
        // the higher of them, then the middle against the lowest. Heights 2, 3, 1 give lo 2 and hi
        // 3 with mid 1, and the last swap makes it 1, 2, 3. The strict tests keep equal heights in
        // corner order.
        MeshVertex* lo = c[0];
        MeshVertex* t = c[1];
        if (c[1]->position.y < c[0]->position.y) std::swap(lo, t);
        MeshVertex* mid = c[2];
        MeshVertex* hi = t;
        if (!(c[2]->position.y < t->position.y)) std::swap(mid, hi);
        if (mid->position.y < lo->position.y) std::swap(lo, mid);
        f->work[0] = reinterpret_cast<uintptr_t>(lo);
        f->work[1] = reinterpret_cast<uintptr_t>(mid);
        f->work[2] = reinterpret_cast<uintptr_t>(hi);
    }
}

bool RayCrossesFace(const OSIVector3& p, const OSIVector3& a, const OSIVector3& b,
                    const OSIVector3& c) {
    // The half-open range also rejects a triangle of constant y, so c.y - a.y is not zero below.
    if (p.y < a.y || !(p.y < c.y)) return false;
    // At height p.y the triangle is a segment: L is its end on the long edge a-c, S its end on a-b
    // or b-c. For a (0,0,0), b (4,2,0), c (0,4,0) and p (1,1,5), L has x = 0 and S has x = 2; p.x
    // lies between them and z = 0 is below 5, so the face counts.
    const float tl = (p.y - a.y) / (c.y - a.y);
    const float xL = a.x + (c.x - a.x) * tl, zL = a.z + (c.z - a.z) * tl;
    float xS, zS;
    // Each branch divides by a height above zero: here b.y > p.y >= a.y, in the other c.y > p.y >=
    // b.y.
    if (p.y < b.y) {
        const float ts = (p.y - a.y) / (b.y - a.y);
        xS = a.x + (b.x - a.x) * ts;
        zS = a.z + (b.z - a.z) * ts;
    } else {
        const float ts = (p.y - b.y) / (c.y - b.y);
        xS = b.x + (c.x - b.x) * ts;
        zS = b.z + (c.z - b.z) * ts;
    }
    float z;
    // Either end may be the left one. When both have the same x the range is empty, so the
    // division by their distance is not reached.
    if (xS <= xL) {
        if (!(xS <= p.x && p.x < xL)) return false;
        z = zS + (zL - zS) * (p.x - xS) / (xL - xS);
    } else {
        if (!(xL <= p.x && p.x < xS)) return false;
        z = zL + (zS - zL) * (p.x - xL) / (xS - xL);
    }
    return z < p.z;
}

float PointInsideMesh(Object* source, const OSIVector3& p) {
    static const BoxTree* stack[kBoxTreeStackSize];
    const BoxTree* root = source->FaceTree();
    if (!root) return 0.0f;
    bool inside = false;
    int32_t top = 0;
    stack[top++] = root;
    while (top > 0) {
        const BoxTree* node = stack[--top];
        const OSIBox3& b = node->box;
        // Only x and y are tested, as the ray runs along z; faces in a box above the point are
        // turned down later by RayCrossesFace.
        if (!(b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y)) continue;
        // The tree is at most kBoxTreeMaxDepth deep, so two pushes per level fit.
        if (node->first && top < kBoxTreeStackSize) stack[top++] = node->first;
        if (node->second && top < kBoxTreeStackSize) stack[top++] = node->second;
        for (const MeshFace* f = node->faces; f; f = f->chain) {
            if (!f->work[0]) continue;
            // Only the parity of the crossings matters, so the order in which the nodes are walked
            // does not.
            if (RayCrossesFace(p, Corner(f, 0), Corner(f, 1), Corner(f, 2))) inside = !inside;
        }
    }
    return inside ? 1.5f : 0.0f;
}

OSIErr FillWaxField(Wax* wax, Object* source, const WaxConversionSize& s,
                    WaxConversionProgress* progress, OSIVector3* centre) {
    if (OSIErr err = source->BuildFaceTree(0)) return err;
    const BoxTree* root = source->FaceTree();
    // Must come before the first sample, since PointInsideMesh reads the sorted corners from the
    // scratch words.
    SortFaceCornersByY(source);
    OSIBox3 bounds{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    if (root) bounds = root->box;
    const OSIVector3 extent{bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y,
                            bounds.max.z - bounds.min.z};
    // The Wax becomes a cube of the source's longest side, so the shape is not stretched; the
    // floor of 0.01 keeps the cells from shrinking to nothing for a source without extent.
    float m = extent.x;
    if (extent.y > m) m = extent.y;
    if (extent.z > m) m = extent.z;
    if (m <= 0.01f) m = 0.01f;
    *centre = OSIVector3{(bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f,
                         (bounds.min.z + bounds.max.z) * 0.5f};
    // Grid point i of an axis lies at lo + i * cell, as the Wax places it when it polygonises
    // its cube of side m; each inner point samples the cell-sized box around it.
    const OSIVector3 lo{centre->x - 0.5f * m, centre->y - 0.5f * m, centre->z - 0.5f * m};
    const OSIVector3 cell{m / float(s.nx - 1), m / float(s.ny - 1), m / float(s.nz - 1)};
    if (progress) progress->Start((s.nz - 2) * (s.ny - 2));
    FieldGrid* g = wax->grid;
    // The outer layer is left as it is, outside, so the surface closes within the grid.
    for (int32_t y = 1; y < s.ny - 1; ++y) {
        for (int32_t z = 1; z < s.nz - 1; ++z) {
            for (int32_t x = 1; x < s.nx - 1; ++x) {
                const OSIVector3 p{lo.x + float(x) * cell.x, lo.y + float(y) * cell.y,
                                   lo.z + float(z) * cell.z};
                // Added to the -1 of a new grid, a mean between 0 and 1.5 gives -1 to 0.5, so a
                // point becomes solid once two thirds of its samples are inside. With k = 4 that
                // takes 43 of 64: 1.5 * 43 / 64 is just over 1.
                g->Values()[g->Index(x, y, z)] += SampleVoxel(source, p, cell, s.k);
            }
            if (progress) progress->StepProgress();
        }
    }
    wax->size = OSIVector3{m, m, m};
    // Dropped only now, because every sample walks this tree.
    source->FreeFaceTree();
    return kOSINoErr;
}
