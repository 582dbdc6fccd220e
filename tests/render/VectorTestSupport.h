// Helpers of the vector tracer tests: region maps drawn as character pictures, the lattice edges
// and chains as sets of points, the fill pass on a coloured map, and an even-odd inside test of
// the test's own over any boundary segments.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/vector/EdgeChains.h"
#include "render/vector/FillRegions.h"
#include "render/vector/RegionMap.h"

namespace vectortest {

// '.' background, any other character a colour of its own (its code in every channel unless
// the test sets the word itself).
inline uint32_t ColourOf(char c) {
    if (c == '.') return kRegionBackground;
    const uint32_t v = uint32_t(uint8_t(c));
    return (v << 24) | (((v * 7) & 255) << 16) | (((v * 13) & 255) << 8) | 0xFF;
}

inline std::unique_ptr<RegionMap> MapOf(const std::vector<std::string>& rows, int32_t scale = 1) {
    const int32_t h = int32_t(rows.size()), w = int32_t(rows[0].size());
    std::unique_ptr<RegionMap> map = NewRegionMap(w, h, 1);
    EXPECT_NE(map, nullptr);
    map->scale = scale;
    map->Clear();
    map->ClearEdgeMap();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            map->SetCell(x, y, ColourOf(rows[size_t(y)][size_t(x)]), 0);
    return map;
}

using Seg = std::tuple<int32_t, int32_t, int32_t, int32_t>;

inline std::set<Seg> EdgeSet(const LatticeEdge* e) {
    std::set<Seg> s;
    for (; e; e = e->next)
        s.insert({e->a->x, e->a->y, e->b->x, e->b->y});
    return s;
}

inline std::vector<std::pair<int32_t, int32_t>> Points(const EdgeChain* c) {
    std::vector<std::pair<int32_t, int32_t>> p;
    for (const LatticeVertex* v : c->points)
        p.emplace_back(v->x, v->y);
    return p;
}

inline int32_t CountChains(const EdgeChain* c) {
    int32_t n = 0;
    for (; c; c = c->next)
        ++n;
    return n;
}

inline int32_t CountRegions(const FillRegion* r) {
    int32_t n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

// The fill pass on a coloured map up to the nesting (no simplification).
struct FillTrace {
    LatticeEdge* edges = nullptr;
    LatticeVertex* vertices = nullptr;
    EdgeChain* chains = nullptr;
    FillRegion* regions = nullptr;

    explicit FillTrace(RegionMap& map) {
        EXPECT_EQ(map.FindColourEdges(&edges, &vertices), 0);
        LinkLatticeEdges(edges);
        EXPECT_EQ(BuildEdgeChains(&edges, &chains), 0);
        LinkEdgeChains(chains);
        EXPECT_EQ(BuildFillRegions(&chains, &regions), 0);
        NestFillRegions(regions);
    }
    ~FillTrace() {
        FreeFillRegions(&regions);
        FreeEdgeChains(&chains);
        FreeLatticeEdges(&edges);
        FreeLatticeVertices(&vertices);
    }
    FillTrace(const FillTrace&) = delete;
    FillTrace& operator=(const FillTrace&) = delete;
};

// Even-odd test of the cell centre against the boundary segments of the region's chains (any
// segment direction and length).
inline bool InsideBoundary(const FillRegion& r, int32_t x, int32_t y) {
    const double px = x + 0.5, py = y + 0.5;
    bool inside = false;
    for (const BoundaryChain& bc : r.chains)
        for (size_t i = 0; i + 1 < bc.chain->points.size(); ++i) {
            const double ax = bc.chain->points[i]->x, ay = bc.chain->points[i]->y;
            const double bx = bc.chain->points[i + 1]->x, by = bc.chain->points[i + 1]->y;
            if ((ay > py) == (by > py)) continue;
            const double cx = ax + (py - ay) * (bx - ax) / (by - ay);
            if (cx > px) inside = !inside;
        }
    return inside;
}

} // namespace vectortest
