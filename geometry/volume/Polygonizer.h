// Polygonizer: marching cubes over a scalar field, slice by slice along y, two field layers at a
// time, with a ring of cell slices. Each cell owns its far corner and the three edges that end
// there; the others belong to its left (x - 1), back (z - 1) and below (previous slice)
// neighbours, found by index with wrap-around, so triangles share their vertices without any
// lookup. The cells are kept as two parallel arrays: a 16-bit code per cell, the only thing a
// pass touches for the many cells away from the surface, and the crossings, touched only where
// the surface is. Memory: ring x nz x nx x 74 bytes, nothing allocated after construction; the
// crossings' pages are touched only where the surface passes.
// Field layers hold (nx + 1) x (nz + 1) floats, x fastest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/volume/PolygonizerCaseTable.h"

struct MeshVertex;

// A crossing of the zero level on a cell edge, in extent coordinates. Left unset until a pass
// places it: only crossings a cell's row flags are ever read, and the pages of cells away from
// the surface are then never touched.
struct PolygonizerEdgeVertex {
    // The shade sum while shading, or the mesh vertex made for the crossing while a mesh is
    // filled.
    union {
        float shadeSum;
        MeshVertex* vertex;
    };
    float x, y, z;
    float shadeWeight;
};

// The crossings a cell owns: on the x edge from (x,y+1,z+1), the z edge from (x+1,y+1,z) and
// the y edge from (x+1,y,z+1), each to the far corner (x+1,y+1,z+1). Valid while the cell's
// row flags them (kCaseEdge5, kCaseEdge7, kCaseEdge10).
struct PolygonizerCell {
    PolygonizerEdgeVertex edge[3];
};

// Pieces of the slice walk that every walk shares, so each places the same crossings bit for bit.
// A cell's code from its neighbours' codes: the corners it shares with the cell below, to the
// left and at the back; the caller adds 0x400 when the far corner is inside.
inline int PolygonizerSharedCorners(int below, int left, int back) {
    return ((below >> 4) & 0x0F0) | ((left & 0x400) << 1) | ((left >> 1) & 0x100) |
           ((back >> 1) & 0x200);
}
// Offset, in cells, from the cell's corner position to a crossing on the edge from a near end of
// value a to the far corner of value v: in -1 .. 0. Ends of one sign (a field that breaks the
// negative-border rule) give a point on the edge instead of a division by zero.
inline float PolygonizerCrossing(float a, float v) {
    float t = a / (a - v);
    if (!(t >= 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return t - 1.0f;
}
// Which cell owns a case-table edge's crossing, from the cell itself: one step to the left,
// back and below (with wrap-around) where flagged, and which of the owner's three crossings.
struct PolygonizerEdgeOwner {
    bool left, back, below;
    int edge;
};
inline constexpr PolygonizerEdgeOwner kPolygonizerEdgeOwners[12] = {
    {false, true, true, 0},  {false, false, true, 0},  {true, false, true, 1},
    {false, false, true, 1}, {false, true, false, 0},  {false, false, false, 0},
    {true, false, false, 1}, {false, false, false, 1}, {true, true, false, 2},
    {false, true, false, 2}, {false, false, false, 2}, {true, false, false, 2}};

class Polygonizer {
public:
    // Null when a count or the ring size is below 1, or memory runs out.
    static Polygonizer* Create(int32_t nx, int32_t ny, int32_t nz, int32_t ringSize);
    Polygonizer(int32_t nx, int32_t ny, int32_t nz, int32_t ringSize); // throws std::bad_alloc

    // Clears every code (every row becomes case 0).
    void ResetCells();
    // Positions of field point (0, 0, 0) and (nx, ny, nz).
    void SetExtent(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // Cells start..end (end exclusive) on each axis, kept within the cells; restarts the pass at
    // slice start y.
    void SetCellRange(const int32_t start[3], const int32_t end[3]);
    // Every slice over a whole field of (nx + 1) x (ny + 1) x (nz + 1) values.
    void PolygonizeAll(const float* values);
    // Processes the current slice from field layers y and y + 1; the first cell of its ring
    // slot (nz x nx cells follow), or null once the range is done (nothing is touched then).
    PolygonizerCell* NextSlice(const float* lower, const float* upper);
    // Codes only, adding the crossings this slice owns and its triangles to the counts.
    PolygonizerCell* CountNextSlice(const float* lower, const float* upper, int32_t* vertexCount,
                                    int32_t* triangleCount);

    PolygonizerCell* GetCells() { return cells_.get(); }
    int32_t GetCellCount() const { return int32_t(codes_.size()); }
    int32_t GetSliceCellCount() const { return nx_ * nz_; }
    int32_t LayerSize() const { return (nx_ + 1) * (nz_ + 1); }

    // Code bits of a cell: 0x400 far corner inside; 0x800 (x,y+1,z+1); 0x200 (x+1,y+1,z);
    // 0x100 (x,y+1,z); 0x0F0 the same four one layer down. The case index is code >> 4.
    int16_t Code(const PolygonizerCell* cell) const { return codes_[size_t(cell - cells_.get())]; }
    const PolygonizerCaseRow* Row(const PolygonizerCell* cell) const {
        return PolygonizerCaseTable() + (Code(cell) >> 4);
    }
    // The edge vertex that holds a case-table edge's crossing for this cell.
    PolygonizerEdgeVertex* EdgeVertex(PolygonizerCell* cell, int edge);

    // Per-vertex grey from the triangles around each crossing (ring of all slices only);
    // `light` is a unit vector in extent coordinates.
    void ShadeCells(const float light[3]);
    void ShadeCell(PolygonizerCell* cell, const float light[3]);

private:
    template <bool kCountOnly>
    PolygonizerCell* Walk(const float* lower, const float* upper, int32_t* vertexCount,
                          int32_t* triangleCount);
    // Neighbour indices, wrapping at the first column, row and ring slot.
    int64_t Left(int64_t i) const { return i % nx_ == 0 ? i + nx_ - 1 : i - 1; }
    int64_t Back(int64_t i) const {
        return (i / nx_) % nz_ == 0 ? i + int64_t(nz_ - 1) * nx_ : i - nx_;
    }
    int64_t Below(int64_t i) const {
        const int64_t slice = int64_t(nx_) * nz_;
        return i < slice ? i + int64_t(ring_ - 1) * slice : i - slice;
    }

    int32_t current_ = 0;
    int32_t ring_;
    int32_t nx_, ny_, nz_;
    int32_t start_[3] = {0, 0, 0};
    int32_t end_[3] = {0, 0, 0};
    float min_[3] = {0.0f, 0.0f, 0.0f};
    float max_[3] = {0.0f, 0.0f, 0.0f};
    float cell_[3] = {0.0f, 0.0f, 0.0f};
    std::vector<int16_t> codes_;
    std::unique_ptr<PolygonizerCell[]> cells_; // as many as codes_
};
