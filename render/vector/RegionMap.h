// The vector tracer's grid: one 32-bit word per cell (a face reference, a packed colour, an
// inside mark or a fill owner, by the phase of the frame), two boundary bits per cell, and the
// passes that turn cell differences into lattice edges (unit steps along cell borders).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSITypes.h"

struct EdgeChain;
struct FillRegion;
struct VectorFace;

// The word of a cell no face covers once the faces are coloured (and of every cell outside).
constexpr uint32_t kRegionBackground = 0xFF000000u;
// Limits of a grid: cells a side (the dirty rectangle is 16-bit) and bytes of cells and edge map.
constexpr int32_t kRegionMapMaxSide = 32767;
constexpr int64_t kRegionMapMemoryBudget = int64_t(1) << 30;

// Face references in cells: the face's index in the frame's face table, shifted clear of the two
// flag bits (a zero word is no face).
inline uint32_t FaceWord(int32_t index) {
    return uint32_t(index + 1) << 2;
}
inline int32_t FaceWordIndex(uint32_t word) {
    return int32_t(word >> 2) - 1;
}

struct LatticeEdge;

// A lattice corner an edge touches; its incidence list holds lattice edges during edge work and
// chains once the chains are linked.
struct LatticeVertex {
    int32_t x = 0, y = 0;
    LatticeEdge* firstEdge = nullptr;
    EdgeChain* firstChain = nullptr;
    LatticeVertex* next = nullptr;
};

struct LatticeEdge {
    LatticeVertex* a = nullptr;
    LatticeVertex* b = nullptr;
    LatticeEdge* nextAtA = nullptr;
    LatticeEdge* nextAtB = nullptr;
    int32_t used = 0;
    LatticeEdge* next = nullptr;

    LatticeEdge* NextAt(const LatticeVertex* v) const { return v == a ? nextAtA : nextAtB; }
    LatticeVertex* Far(const LatticeVertex* v) const { return v == a ? b : a; }
};

// A new edge from (x1, y1) to (x2, y2) at the front of the edge list, its ends found or added in
// the vertex list; null when memory runs out (the edge then stays in the list when it was made).
LatticeEdge* AddLatticeEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LatticeEdge** edges,
                            LatticeVertex** vertices);
// The vertex at (x, y): the walk from the front stops at the first vertex more than one row
// above, as corners are added row by row. Null when memory runs out.
LatticeVertex* FindOrAddLatticeVertex(int32_t x, int32_t y, LatticeVertex** vertices);
// Threads every edge onto the incidence lists of its two ends and clears its used flag.
void LinkLatticeEdges(LatticeEdge* first);
void FreeLatticeEdges(LatticeEdge** head);
void FreeLatticeVertices(LatticeVertex** head);

// The majority of nine words (row-major, centre fifth): the most frequent, ties to the earliest,
// and the centre whenever it is as frequent as the winner.
uint32_t MajorityOf9(const uint32_t w[9]);

struct RegionMap {
    int32_t width = 0, height = 0, scale = 1;
    std::unique_ptr<uint32_t[]> cells;
    int32_t edgeStride = 0;
    std::unique_ptr<uint8_t[]> edges;
    OSIRect dirty;
    // The frame's face table the face words index (set by whoever rasterises into the map).
    const VectorFace* faces = nullptr;

    void Free();
    void Clear();
    void ClearInsideBits();
    void ClearEdgeMap();
    void MarkBackground();

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t GetCell(int32_t x, int32_t y) const {
        return Inside(x, y) ? cells[size_t(y) * size_t(width) + size_t(x)] : 0;
    }
    uint32_t GetCellOrOutside(int32_t x, int32_t y) const {
        return Inside(x, y) ? cells[size_t(y) * size_t(width) + size_t(x)] : kRegionBackground;
    }
    uint32_t GetCellClamped(int32_t x, int32_t y) const;
    // Flags byte, red, green and blue of a colour word; outputs untouched outside.
    void GetCellBytes(int32_t x, int32_t y, int32_t* flags, int32_t* r, int32_t* g,
                      int32_t* b) const;
    void GetCellParts(int32_t x, int32_t y, uint32_t* value, uint32_t* flags) const;
    void SetCell(int32_t x, int32_t y, uint32_t value, uint32_t flags) {
        if (Inside(x, y)) cells[size_t(y) * size_t(width) + size_t(x)] = value | flags;
    }
    uint32_t* Row(int32_t y) { return &cells[size_t(y) * size_t(width)]; }
    void SetEdgeBits(int32_t x, int32_t y, uint32_t value);
    uint32_t GetEdgeBits(int32_t x, int32_t y) const;

    // Outline mode 2: every cell becomes the majority of its unfiltered 3 x 3 block (borders
    // replicated); 257 when the row buffer cannot be had.
    [[nodiscard]] OSIErr MajorityFilter();
    // Boundaries between faces of different face regions into the edge map (rows and columns
    // from 1, faces against faces only).
    void MarkRegionEdges();
    // The lattice edges between cells that differ, by pass; 257 when memory runs out (what was
    // added stays in the lists).
    [[nodiscard]] OSIErr FindColourEdges(LatticeEdge** edges, LatticeVertex** vertices);
    [[nodiscard]] OSIErr FindOutlineEdges(LatticeEdge** edges, LatticeVertex** vertices);
    [[nodiscard]] OSIErr FindFaceEdges(LatticeEdge** edges, LatticeVertex** vertices);
    // Marks bit 0 in the cells inside the region's boundary less its direct children; returns
    // the rows [top, bottom) and columns [left, right) to read.
    OSIRect FillOutline(const FillRegion& region, OSIRect* out = nullptr);

private:
    void ToggleBoundary(const FillRegion& region);
};

// The size of a grid of (width x scale) by (height x scale) cells in 64 bits: 0 and the sides,
// or 257 when a side passes kRegionMapMaxSide, a side is below 1 or the memory passes the budget.
[[nodiscard]] OSIErr RegionMapSize(int32_t width, int32_t height, int32_t scale, int32_t* cellsWide,
                                   int32_t* cellsHigh);
// A map of (width x scale) by (height x scale) cells, contents undefined until cleared; null
// with 257 in *status when the grid is refused or memory runs out.
std::unique_ptr<RegionMap> NewRegionMap(int32_t width, int32_t height, int32_t scale,
                                        OSIErr* status = nullptr);
