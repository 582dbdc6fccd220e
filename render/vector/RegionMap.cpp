/*
 * Keeps a raster of 32-bit cells with a two-bit edge map beside it, and converts between cells and
 * outlines in both directions. The Find methods compare each cell with its upper and left
 * neighbours and emit lattice edges, whose vertices are shared through a list searched from its
 * newest end. FillOutline goes the other way, toggling bit 0 along a region's vertical steps and
 * turning the marks into filled runs. The dirty rectangle records where that bit may be set, so
 * the next fill can undo the last one.
 */
#include "render/vector/RegionMap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/vector/FillRegions.h"
#include "render/vector/VectorFace.h"

// ---- Lattice records ----

LatticeVertex* FindOrAddLatticeVertex(int32_t x, int32_t y, LatticeVertex** vertices) {
    for (LatticeVertex* v = *vertices; v; v = v->next) {
        // New vertices go to the front, so the search can stop once it is more than one row above
        // y. That holds only while edges are added in rising row order; in another order an
        // existing vertex could be missed and added twice.
        if (v->y < y - 1) break;
        if (v->x == x && v->y == y) return v;
    }
    auto* v = new (std::nothrow) LatticeVertex;
    if (!v) return nullptr;
    v->x = x;
    v->y = y;
    v->next = *vertices;
    *vertices = v;
    return v;
}

LatticeEdge* AddLatticeEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LatticeEdge** edges,
                            LatticeVertex** vertices) {
    auto* e = new (std::nothrow) LatticeEdge;
    if (!e) return nullptr;
    // Linked before its vertices are found, so that after a failure the list still owns the edge
    // and can free it, though an end may then be null.
    e->next = *edges;
    *edges = e;
    e->a = FindOrAddLatticeVertex(x1, y1, vertices);
    if (!e->a) return nullptr;
    e->b = FindOrAddLatticeVertex(x2, y2, vertices);
    return e->b ? e : nullptr;
}

// Builds the list of edges at each vertex. The heads are cleared in a separate pass because edges
// share vertices, and clearing while linking would cut off edges already entered. Both ends of
// each edge must be set.
void LinkLatticeEdges(LatticeEdge* first) {
    for (LatticeEdge* e = first; e; e = e->next) {
        if (e->a) e->a->firstEdge = nullptr;
        if (e->b) e->b->firstEdge = nullptr;
    }
    for (LatticeEdge* e = first; e; e = e->next) {
        e->used = 0;
        e->nextAtA = e->a->firstEdge;
        e->a->firstEdge = e;
        e->nextAtB = e->b->firstEdge;
        e->b->firstEdge = e;
    }
}

// Vertices are not freed along with the edges; they have their own list.
void FreeLatticeEdges(LatticeEdge** head) {
    for (LatticeEdge* e = *head; e;) {
        LatticeEdge* next = e->next;
        delete e;
        e = next;
    }
    *head = nullptr;
}

void FreeLatticeVertices(LatticeVertex** head) {
    for (LatticeVertex* v = *head; v;) {
        LatticeVertex* next = v->next;
        delete v;
        v = next;
    }
    *head = nullptr;
}

// The centre word wins when nothing is more frequent. With four cells of A, four like the centre
// and one other, the centre stays; with five of A against four it becomes A.
uint32_t MajorityOf9(const uint32_t w[9]) {
    int32_t bestCount = 0;
    uint32_t best = w[0];
    int32_t centreCount = 0;
    for (int i = 0; i < 9; ++i) {
        int32_t n = 0;
        for (int j = 0; j < 9; ++j)
            n += w[j] == w[i];
        if (w[i] == w[4]) centreCount = n;
        if (n > bestCount) { // the earliest occurrence holds on ties
            bestCount = n;
            best = w[i];
        }
    }
    return centreCount >= bestCount ? w[4] : best;
}

// ---- The map ----

OSIErr RegionMapSize(int32_t width, int32_t height, int32_t scale, int32_t* cellsWide,
                     int32_t* cellsHigh) {
    // Multiplied in 64 bits, so that large sizes are rejected by the limits instead of
    // overflowing. The outputs are written only on success.
    const int64_t w = int64_t(width) * scale, h = int64_t(height) * scale;
    if (width < 1 || height < 1 || scale < 1 || w > kRegionMapMaxSide || h > kRegionMapMaxSide)
        return kOSIErrMemory;
    // Two bits per cell, rounded up to whole bytes: 5 cells need 10 bits and take 2 bytes.
    const int64_t stride = (2 * w + 7) / 8;
    if (w * h * 4 + stride * h > kRegionMapMemoryBudget) return kOSIErrMemory;
    *cellsWide = int32_t(w);
    *cellsHigh = int32_t(h);
    return kOSINoErr;
}

std::unique_ptr<RegionMap> NewRegionMap(int32_t width, int32_t height, int32_t scale,
                                        OSIErr* status) {
    auto fail = [&] {
        if (status) *status = kOSIErrMemory;
        return nullptr;
    };
    int32_t w = 0, h = 0;
    if (RegionMapSize(width, height, scale, &w, &h) != kOSINoErr) return fail();
    std::unique_ptr<RegionMap> map(new (std::nothrow) RegionMap);
    if (!map) return fail();
    map->width = w;
    map->height = h;
    map->scale = scale;
    map->edgeStride = (2 * w + 7) / 8;
    // Neither array is initialised, so the cells and the edge map must be cleared or written
    // before they are read.
    map->cells.reset(new (std::nothrow) uint32_t[size_t(w) * size_t(h)]);
    map->edges.reset(new (std::nothrow) uint8_t[size_t(map->edgeStride) * size_t(h)]);
    if (!map->cells || !map->edges) return fail();
    if (status) *status = kOSINoErr;
    return map;
}

// Width and height keep their values although the buffers are gone, so no cell may be read or
// written after this.
void RegionMap::Free() {
    cells.reset();
    edges.reset();
}

// Leaves the edge map alone; that has its own clearing method.
void RegionMap::Clear() {
    std::fill_n(cells.get(), size_t(width) * size_t(height), 0u);
    dirty = OSIRect{};
}

// Covers the whole map rather than the dirty rectangle, so bits set by other means go too. Colours
// and the remaining flag bits survive.
void RegionMap::ClearInsideBits() {
    uint32_t* c = cells.get();
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        c[i] &= ~1u;
    dirty = OSIRect{};
}

void RegionMap::ClearEdgeMap() {
    std::memset(edges.get(), 0, size_t(edgeStride) * size_t(height));
}

void RegionMap::MarkBackground() {
    uint32_t* c = cells.get();
    // Only a word that is entirely 0 is replaced; a cell holding nothing but a flag bit is left as
    // it is.
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        if (c[i] == 0) c[i] = kRegionBackground;
}

// Coordinates beyond the map repeat the nearest border cell, so the frame border itself never
// shows up as a difference.
uint32_t RegionMap::GetCellClamped(int32_t x, int32_t y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return cells[size_t(y) * size_t(width) + size_t(x)];
}

void RegionMap::GetCellBytes(int32_t x, int32_t y, int32_t* flags, int32_t* r, int32_t* g,
                             int32_t* b) const {
    // Outside the map the outputs keep their old values, so the caller has to preset them.
    if (!Inside(x, y)) return;
    const uint32_t w = GetCell(x, y);
    *flags = int32_t(w & 255);
    *r = int32_t(w >> 24);
    *g = int32_t((w >> 16) & 255);
    *b = int32_t((w >> 8) & 255);
}

void RegionMap::GetCellParts(int32_t x, int32_t y, uint32_t* value, uint32_t* flags) const {
    const uint32_t w = GetCell(x, y);
    *value = w & ~3u;
    *flags = w & 3u;
}

void RegionMap::SetEdgeBits(int32_t x, int32_t y, uint32_t value) {
    if (!Inside(x, y)) return;
    // Four cells share a byte: x = 6 falls in byte 1 at a shift of 4. Bits are only added, so
    // marks build up until ClearEdgeMap.
    edges[size_t(y) * size_t(edgeStride) + size_t(x / 4)] |= uint8_t((value & 3u) << (2 * (x % 4)));
}

uint32_t RegionMap::GetEdgeBits(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return 0;
    return (edges[size_t(y) * size_t(edgeStride) + size_t(x / 4)] >> (2 * (x % 4))) & 3u;
}

// Filters in place through copies of three rows, each with one extra cell at both ends, because
// the row above has already been overwritten when the next one is computed. If the buffer cannot
// be had, the map is unchanged.
OSIErr RegionMap::MajorityFilter() {
    const size_t rowWords = size_t(width) + 2;
    std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[3 * rowWords]);
    if (!buffer) return kOSIErrMemory;
    auto load = [&](uint32_t* into, int32_t y) {
        for (int32_t x = -1; x <= width; ++x)
            into[x + 1] = GetCellClamped(x, y);
    };
    uint32_t* rows[3] = {&buffer[0], &buffer[rowWords], &buffer[2 * rowWords]};
    load(rows[0], -1);
    load(rows[1], 0);
    load(rows[2], 1);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* out = Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t w[9] = {rows[0][x], rows[0][x + 1], rows[0][x + 2],
                                   rows[1][x], rows[1][x + 1], rows[1][x + 2],
                                   rows[2][x], rows[2][x + 1], rows[2][x + 2]};
            out[x] = MajorityOf9(w);
        }
        // Only the pointers rotate. The row two below is still unfiltered when it is loaded for
        // the next window, and past the bottom the last row is repeated.
        std::rotate(rows, rows + 1, rows + 3);
        load(rows[2], y + 2);
    }
    return kOSINoErr;
}

void RegionMap::MarkRegionEdges() {
    // Faces count as one region when their flags agree above the low byte, so differences within
    // that byte make no edge.
    auto key = [&](uint32_t word) { return faces[FaceWordIndex(word)].flags & ~0xFFu; };
    for (int32_t y = 1; y < height; ++y)
        for (int32_t x = 1; x < width; ++x) {
            const uint32_t c = GetCell(x, y);
            if (!c) continue;
            const uint32_t k = key(c);
            const uint32_t above = GetCell(x, y - 1), left = GetCell(x - 1, y);
            // Bit 0 stands for the upper side of the cell and bit 1 for its left side, the same
            // meaning FindEdges gives them. Empty neighbours are passed over here.
            if (above && key(above) != k) SetEdgeBits(x, y, 1);
            if (left && key(left) != k) SetEdgeBits(x, y, 2);
        }
}

namespace {

template <class Read, class Differ>
OSIErr FindEdges(const RegionMap& map, Read read, Differ differ, bool edgeMap, LatticeEdge** edges,
                 LatticeVertex** vertices) {
    // Runs one past the last row and column so that the lower and right borders are examined too.
    // A single cell differing from its surroundings gives its top and left at (0,0), its right
    // side at (1,0) and its bottom at (0,1). Rows must rise for the vertex search. On failure the
    // partial lists stay with the caller to free.
    for (int32_t y = 0; y <= map.height; ++y)
        for (int32_t x = 0; x <= map.width; ++x) {
            const uint32_t c = read(x, y);
            uint32_t bits = 0;
            if (differ(c, read(x, y - 1))) bits |= 1;
            if (differ(c, read(x - 1, y))) bits |= 2;
            if (edgeMap) bits |= map.GetEdgeBits(x, y);
            if ((bits & 1) && !AddLatticeEdge(x, y, x + 1, y, edges, vertices))
                return kOSIErrMemory;
            if ((bits & 2) && !AddLatticeEdge(x, y, x, y + 1, edges, vertices))
                return kOSIErrMemory;
        }
    return kOSINoErr;
}

} // namespace

OSIErr RegionMap::FindColourEdges(LatticeEdge** e, LatticeVertex** v) {
    return FindEdges(
        *this, [&](int32_t x, int32_t y) { return GetCellOrOutside(x, y); },
        [](uint32_t a, uint32_t b) { return a != b; }, true, e, v);
}

OSIErr RegionMap::FindOutlineEdges(LatticeEdge** e, LatticeVertex** v) {
    auto shader = [&](uint32_t w) { return faces[FaceWordIndex(w)].Mesh()->material; };
    return FindEdges(
        *this, [&](int32_t x, int32_t y) { return GetCell(x, y); },
        [&](uint32_t a, uint32_t b) {
            // The tests for 0 come before the material lookup, because an empty cell has no face
            // to look up. Neighbouring faces of one material give no edge unless the edge map
            // marks one.
            return a != b && (a == 0 || b == 0 || shader(a) != shader(b));
        },
        true, e, v);
}

// Clamped reading leaves the frame border without edges, and marks in the edge map are ignored.
OSIErr RegionMap::FindFaceEdges(LatticeEdge** e, LatticeVertex** v) {
    return FindEdges(
        *this, [&](int32_t x, int32_t y) { return GetCellClamped(x, y); },
        [](uint32_t a, uint32_t b) { return a != b; }, false, e, v);
}

// Flips bit 0 of the cell to the right of each vertical step, row by row. As this is a toggle, a
// chain walked in both directions cancels itself out. Horizontal steps do not matter for filling
// along rows.
void RegionMap::ToggleBoundary(const FillRegion& region) {
    for (const BoundaryChain& bc : region.chains) {
        const std::vector<LatticeVertex*>& p = bc.chain->points;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            const LatticeVertex* s = p[i];
            const LatticeVertex* t = p[i + 1];
            if (s->y == t->y) continue;
            const LatticeVertex* upper = s->y < t->y ? s : t;
            const int32_t rows = std::abs(t->y - s->y);
            for (int32_t r = 0; r < rows; ++r) {
                const int32_t y = upper->y + r;
                if (Inside(upper->x, y)) cells[size_t(y) * size_t(width) + size_t(upper->x)] ^= 1u;
                // Grows even for rows or columns outside the map, where no cell is flipped; users
                // of the rectangle cut it to the map.
                dirty.left = int16_t(std::min<int32_t>(dirty.left, upper->x));
                dirty.right = int16_t(std::max<int32_t>(dirty.right, upper->x));
                dirty.top = int16_t(std::min<int32_t>(dirty.top, y));
                dirty.bottom = int16_t(std::max<int32_t>(dirty.bottom, y + 1));
            }
        }
    }
}

OSIRect RegionMap::FillOutline(const FillRegion& region, OSIRect* out) {
    // Undoes the previous fill, whose marks would otherwise mix with the new toggles.
    for (int32_t y = std::max<int32_t>(dirty.top, 0); y < std::min<int32_t>(dirty.bottom, height);
         ++y) {
        uint32_t* row = Row(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] &= ~1u;
    }
    dirty = OSIRect{};
    // Starts the rectangle at a point of this region, so that the minima and maxima are not drawn
    // towards the values of the reset rectangle.
    if (!region.chains.empty() && !region.chains[0].chain->points.empty()) {
        const BoundaryChain& first = region.chains[0];
        const LatticeVertex* p =
            first.reversed ? first.chain->points.back() : first.chain->points.front();
        dirty.Set(p->x, p->y, p->x, p->y);
    }
    ToggleBoundary(region);
    // Only direct children are toggled: they cut holes, and anything nested deeper lies within
    // those holes. Without NestFillRegions there are no children and holes are filled over.
    for (const FillRegion* c = region.child; c; c = c->sibling)
        ToggleBoundary(*c);
    const int32_t top = std::max<int32_t>(dirty.top, 0),
                  bottom = std::min<int32_t>(dirty.bottom, height);
    const int32_t left = std::max<int32_t>(dirty.left, 0);
    // One past the right boundary, so that the closing mark is reached and removed.
    const int32_t end = std::min<int32_t>(dirty.right + 1, width);
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = Row(y);
        bool inside = false;
        // Marks at 2 and 5 leave cells 2, 3 and 4 set and clear 5. With a hole from 3 to 4 the
        // marks are 2, 3, 4 and 5, leaving 2 and 4. A closing mark at x = width was never written,
        // so that run simply ends with the row.
        for (int32_t x = left; x < end; ++x) {
            if (!inside) {
                if (row[x] & 1u) inside = true;
            } else if (row[x] & 1u) {
                row[x] &= ~1u;
                inside = false;
            } else {
                row[x] |= 1u;
            }
        }
    }
    if (out) *out = dirty;
    return dirty;
}
