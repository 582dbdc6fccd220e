// Implicit-surface polygoniser: the slice walk that codes each cell from its far corner and its
// neighbours' codes, places the crossings it owns, counts for exact allocation, and shades the
// cells for drawing while a volume is edited.
#include "geometry/volume/Polygonizer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/types/OSICreate.h"

Polygonizer* Polygonizer::Create(int32_t nx, int32_t ny, int32_t nz, int32_t ringSize) {
    return OSICreate<Polygonizer>(nx, ny, nz, ringSize);
}

Polygonizer::Polygonizer(int32_t nx, int32_t ny, int32_t nz, int32_t ringSize)
    : ring_(ringSize), nx_(nx), ny_(ny), nz_(nz) {
    if (nx < 1 || ny < 1 || nz < 1 || ringSize < 1) throw std::bad_alloc();
    const int64_t n = int64_t(ringSize) * nz * nx;
    // Layers are indexed in 32 bits; a field beyond that is refused.
    if (int64_t(nx + 1) * (nz + 1) > INT32_MAX || n > INT32_MAX) throw std::bad_alloc();
    codes_.assign(size_t(n), 0);
    // The cells start without values: a crossing is written only where its cell's code says the
    // cell owns it, so read an edge only after checking the code.
    cells_ = std::make_unique_for_overwrite<PolygonizerCell[]>(size_t(n));
}

// Needed before a second pass, since the first slice takes its lower neighbours from the ring.
// With a ring of 2 and three slices, slot 1 still holds slice 1, and the new slice 0 would read it
// as the slice below. The crossings can stay, as the codes decide which count.
void Polygonizer::ResetCells() {
    std::fill(codes_.begin(), codes_.end(), int16_t(0));
}

void Polygonizer::SetExtent(float minX, float minY, float minZ, float maxX, float maxY,
                            float maxZ) {
    min_[0] = minX;
    min_[1] = minY;
    min_[2] = minZ;
    max_[0] = maxX;
    max_[1] = maxY;
    max_[2] = maxZ;
}

// Starts a pass. The cell size is derived here from the extent, so SetExtent has to come first;
// changing the extent later has no effect on the cell size until this is called again.
void Polygonizer::SetCellRange(const int32_t start[3], const int32_t end[3]) {
    const int32_t n[3] = {nx_, ny_, nz_};
    for (int a = 0; a < 3; ++a) {
        // A range outside the cells would walk past the array: keep it inside.
        start_[a] = start[a] < 0 ? 0 : (start[a] > n[a] ? n[a] : start[a]);
        // An end below the start gives an empty range, not a negative one. With 10 cells, start 12
        // and end 15 both become 10, and the first slice call returns null.
        end_[a] = end[a] < start_[a] ? start_[a] : (end[a] > n[a] ? n[a] : end[a]);
        cell_[a] = (max_[a] - min_[a]) / float(n[a]);
    }
    current_ = start_[1];
}

void Polygonizer::PolygonizeAll(const float* values) {
    const int32_t start[3] = {0, 0, 0};
    const int32_t end[3] = {nx_, ny_, nz_};
    SetCellRange(start, end);
    const int64_t layer = LayerSize();
    for (int64_t y = 0;; ++y) {
        // The null at the end of the range is what stops the loop; that last call returns before
        // it reads either layer.
        if (!NextSlice(values + y * layer, values + (y + 1) * layer)) break;
    }
}

PolygonizerCell* Polygonizer::NextSlice(const float* lower, const float* upper) {
    return Walk<false>(lower, upper, nullptr, nullptr);
}

PolygonizerCell* Polygonizer::CountNextSlice(const float* lower, const float* upper,
                                             int32_t* vertexCount, int32_t* triangleCount) {
    return Walk<true>(lower, upper, vertexCount, triangleCount);
}

// Counting and filling share this walk, so lists allocated from the counts fit what the filling
// pass yields for the same field and range. Calls must hand over the layers in ascending y, as
// each slice builds on the codes of the one before.
template <bool kCountOnly>
PolygonizerCell* Polygonizer::Walk(const float* lower, const float* upper, int32_t* vertexCount,
                                   int32_t* triangleCount) {
    if (current_ >= end_[1]) return nullptr;
    const int32_t y = current_;
    const PolygonizerCaseRow* table = PolygonizerCaseTable();
    const int64_t sliceCells = int64_t(nx_) * nz_;
    const int64_t slot = int64_t(y % ring_) * sliceCells;
    // Adding ring_ - 1 steps back one slot without going negative: in a ring of 2, slice 0 is in
    // slot 0 and looks for the slice below in slot 1.
    const int64_t belowSlot = int64_t((y % ring_ + ring_ - 1) % ring_) * sliceCells;
    int16_t* codes = codes_.data();
    const int32_t stride = nx_ + 1;
    // Field points on the outer faces always read as outside, so the wrapped neighbours agree
    // with the corners they stand for even when a field breaks the negative-border rule.
    const bool topLayer = y == ny_ - 1;
    int32_t vertices = 0, triangles = 0;
    const float py = min_[1] + float(y + 1) * cell_[1];
    for (int32_t z = start_[2]; z < end_[2]; ++z) {
        const float pz = min_[2] + float(z + 1) * cell_[2];
        const bool outerRow = topLayer || z == nz_ - 1;
        // Row z + 1 of the upper layer, so that up[x + 1] is the cell's far corner and up[x] the
        // point to its left.
        const float* up = upper + int64_t(z + 1) * stride;
        const int64_t row = slot + int64_t(z) * nx_;
        const int64_t backRow = slot + int64_t(z == 0 ? nz_ - 1 : z - 1) * nx_;
        const int64_t belowRow = belowSlot + int64_t(z) * nx_;
        for (int32_t x = start_[0]; x < end_[0]; ++x) {
            const int32_t xl = x == 0 ? nx_ - 1 : x - 1;
            const int left = codes[row + xl];
            // Seven corners were already classified by the left, back and lower neighbours; only
            // the far corner is read from the field. This relies on the walk going up in x, z and
            // y.
            int code = PolygonizerSharedCorners(codes[belowRow + x], left, codes[backRow + x]);
            const float v = up[x + 1];
            if (v >= 0.0f && !outerRow && x != nx_ - 1) code |= 0x400;
            // Stored before the early exit below, because later neighbours need the code even when
            // this cell owns no crossing.
            codes[row + x] = int16_t(code);
            // The table is indexed without the low four bits of the code, so the far corner's
            // 0x400 counts as 0x40 in the row number.
            const uint8_t head = table[code >> 4].bytes[0];
            if constexpr (kCountOnly) {
                // Bits 4 to 6 of the head flag the owned crossings and the low four bits hold the
                // triangle count: a head of 0x53 adds two vertices and three triangles.
                vertices += ((head >> 4) & 1) + ((head >> 5) & 1) + ((head >> 6) & 1);
                triangles += head & 0x0F;
            } else {
                if ((head & 0x70) == 0) continue;
                PolygonizerCell& c = cells_[size_t(row + x)];
                // Multiplied, not accumulated, so a pass over a sub-range places every crossing
                // exactly where a whole pass does.
                const float px = min_[0] + float(x + 1) * cell_[0];
                // The three owned edges meet at the far corner and run along x, z and y. Offsets
                // are therefore added to the far corner's position, and each crossing is placed by
                // just one cell.
                if (head & kCaseEdge5) {
                    c.edge[0].x = px + cell_[0] * PolygonizerCrossing(up[x], v);
                    c.edge[0].y = py;
                    c.edge[0].z = pz;
                }
                if (head & kCaseEdge7) {
                    c.edge[1].x = px;
                    c.edge[1].y = py;
                    c.edge[1].z =
                        pz + cell_[2] * PolygonizerCrossing(upper[int64_t(z) * stride + x + 1], v);
                }
                if (head & kCaseEdge10) {
                    c.edge[2].x = px;
                    c.edge[2].y = py + cell_[1] * PolygonizerCrossing(
                                                      lower[int64_t(z + 1) * stride + x + 1], v);
                    c.edge[2].z = pz;
                }
            }
        }
    }
    // Added to the caller's totals, which must be set to zero before the first slice.
    if constexpr (kCountOnly) {
        *vertexCount += vertices;
        *triangleCount += triangles;
    }
    ++current_;
    // The slice stays valid only until its slot comes round again, ring_ slices later.
    return cells_.get() + slot;
}

// Finds the one stored copy of a crossing by stepping from the cell to its owner, up to one step
// each left, back and below. The owner's slice must still be in the ring, so a caller that looks
// below needs at least two slices.
PolygonizerEdgeVertex* Polygonizer::EdgeVertex(PolygonizerCell* cell, int edge) {
    const int64_t i = cell - cells_.get();
    PolygonizerCell* c = cells_.get();
    const PolygonizerEdgeOwner& o = kPolygonizerEdgeOwners[edge];
    int64_t owner = o.left ? Left(i) : i;
    if (o.back) owner = Back(owner);
    if (o.below) owner = Below(owner);
    return &c[owner].edge[o.edge];
}

void Polygonizer::ShadeCells(const float light[3]) {
    const int64_t n = int64_t(nx_) * ny_ * nz_;
    // With a ring shorter than the volume, only the cells the ring holds are shaded.
    for (int64_t i = 0; i < n && i < int64_t(codes_.size()); ++i)
        ShadeCell(&cells_[size_t(i)], light);
}

void Polygonizer::ShadeCell(PolygonizerCell* cell, const float light[3]) {
    const PolygonizerCaseRow* row = Row(cell);
    const int count = row->TriangleCount();
    if (count == 0) return;
    const uint8_t head = row->bytes[0];
    // Each cell clears its own crossings before adding to them. That works because owners come no
    // later in cell order than the cells using them; another order would wipe shades already
    // added.
    for (int k = 0; k < 3; ++k) {
        if (head & (kCaseEdge5 << k)) {
            cell->edge[k].shadeSum = 0.0f;
            cell->edge[k].shadeWeight = 0.0f;
        }
    }
    const uint8_t* e = row->Triangles();
    for (int t = 0; t < count; ++t, e += 3) {
        PolygonizerEdgeVertex* p[3] = {EdgeVertex(cell, e[0]), EdgeVertex(cell, e[1]),
                                       EdgeVertex(cell, e[2])};
        const float u[3] = {p[1]->x - p[0]->x, p[1]->y - p[0]->y, p[1]->z - p[0]->z};
        const float w[3] = {p[2]->x - p[0]->x, p[2]->y - p[0]->y, p[2]->z - p[0]->z};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                            u[0] * w[1] - u[1] * w[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area has no normal and adds neither shade nor weight.
        if (!(len > 0.0f)) continue;
        const float k = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / len;
        // Faces turned away from the light keep a base of 0.2, and the rest rise to 1.0 facing it:
        // a cosine of 0.5 gives 0.6.
        const float shade = k < 0.0f ? 0.2f : 0.2f + 0.8f * k;
        for (PolygonizerEdgeVertex* q : p) {
            q->shadeSum += shade;
            q->shadeWeight += 1.0f;
        }
    }
}
