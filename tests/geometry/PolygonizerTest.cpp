// The polygoniser: the generated case table against the rows worked out by hand, the counting
// and filling passes on small fields, and re-polygonising a sub-range after an edit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "geometry/volume/FieldGrid.h"
#include "geometry/volume/Polygonizer.h"
#include "tests/geometry/VolumeTestSupport.h"

namespace geomtest {
namespace {

using Triangle = std::array<int, 3>;

// The directed outline of a set of triangles: the edges left after every edge that appears in
// both directions is cancelled. Two splits of the same polygons have the same outline.
std::multiset<std::pair<int, int>> Outline(const std::vector<Triangle>& tris) {
    std::multiset<std::pair<int, int>> edges;
    for (const Triangle& t : tris) {
        for (int k = 0; k < 3; ++k) {
            const std::pair<int, int> e{t[size_t(k)], t[size_t((k + 1) % 3)]};
            const auto back = edges.find({e.second, e.first});
            if (back != edges.end())
                edges.erase(back);
            else
                edges.insert(e);
        }
    }
    return edges;
}

std::vector<Triangle> RowTriangles(const PolygonizerCaseRow& row) {
    std::vector<Triangle> tris;
    for (int i = 0; i < row.TriangleCount(); ++i) {
        const uint8_t* t = row.Triangles() + 3 * i;
        tris.push_back({t[0], t[1], t[2]});
    }
    return tris;
}

TEST(PolygonizerCaseTableTest, HasTheRuleCountsAndTheHandWorkedRows) {
    const PolygonizerCaseRow* table = PolygonizerCaseTable();
    int total = 0;
    for (int i = 0; i < kPolygonizerCaseCount; ++i) {
        const PolygonizerCaseRow& row = table[i];
        EXPECT_EQ(row.bytes[0] & 0x80, 0) << i;
        EXPECT_LE(row.TriangleCount(), 5) << i;
        for (int b = 1 + 3 * row.TriangleCount(); b < 16; ++b)
            EXPECT_EQ(row.bytes[b], 0) << i;
        for (int b = 1; b < 1 + 3 * row.TriangleCount(); ++b)
            EXPECT_LT(row.bytes[b], 12) << i;
        total += row.TriangleCount();
    }
    EXPECT_EQ(total, 820);

    struct Sample {
        int index;
        uint8_t head;
        std::vector<Triangle> triangles;
    };
    const Sample samples[] = {
        {0, 0x00, {}},
        {1, 0x01, {{2, 0, 8}}},
        {2, 0x01, {{0, 3, 9}}},
        {3, 0x02, {{2, 3, 9}, {2, 9, 8}}},
        {4, 0x41, {{3, 1, 10}}},
        {64, 0x71, {{5, 7, 10}}},
        {65, 0x72, {{2, 0, 8}, {5, 7, 10}}},
        {105, 0x54, {{11, 1, 0}, {8, 11, 0}, {10, 5, 4}, {9, 10, 4}}},
        {127, 0x11, {{11, 5, 6}}},
        {128, 0x11, {{6, 5, 11}}},
        {190, 0x72, {{0, 2, 8}, {7, 5, 10}}},
        {254, 0x01, {{0, 2, 8}}},
        {255, 0x00, {}},
    };
    for (const Sample& s : samples) {
        const PolygonizerCaseRow& row = table[s.index];
        EXPECT_EQ(row.bytes[0], s.head) << s.index;
        // The split of a polygon into triangles is free; its outline and winding are not.
        EXPECT_EQ(Outline(RowTriangles(row)), Outline(s.triangles)) << s.index;
    }
}

// Runs the two passes of a one-shot extraction over a whole field: counts, then the crossings
// of every cell.
struct Extraction {
    int32_t vertices = 0, triangles = 0;
    std::vector<std::array<float, 3>> points;
};

Extraction Extract(const FieldGrid& g, float extent) {
    Extraction out;
    Polygonizer* p = Polygonizer::Create(g.nx - 1, g.ny - 1, g.nz - 1, 2);
    EXPECT_NE(p, nullptr);
    p->SetExtent(0, 0, 0, extent, extent, extent);
    const int32_t start[3] = {0, 0, 0};
    const int32_t end[3] = {g.nx - 1, g.ny - 1, g.nz - 1};
    p->SetCellRange(start, end);
    const int64_t layer = p->LayerSize();
    const float* v = g.Values();
    int slices = 0;
    while (p->CountNextSlice(v + slices * layer, v + (slices + 1) * layer, &out.vertices,
                             &out.triangles))
        ++slices;
    EXPECT_EQ(slices, g.ny - 1);
    p->ResetCells();
    p->SetCellRange(start, end);
    for (int y = 0;; ++y) {
        PolygonizerCell* slice = p->NextSlice(v + y * layer, v + (y + 1) * layer);
        if (!slice) break;
        for (PolygonizerCell* c = slice; c < slice + p->GetSliceCellCount(); ++c)
            for (int k = 0; k < 3; ++k)
                if (p->Row(c)->bytes[0] & (kCaseEdge5 << k))
                    out.points.push_back({c->edge[k].x, c->edge[k].y, c->edge[k].z});
    }
    EXPECT_EQ(p->NextSlice(v, v + layer), nullptr); // stays done until the range is set again
    delete p;
    return out;
}

TEST(PolygonizerTest, OnePointFieldsGiveAnOctahedron) {
    for (float value : {1.0f, 0.0f}) {
        FieldGrid* g = FieldGrid::Create(4, 4, 4);
        ASSERT_NE(g, nullptr);
        g->Values()[g->Index(1, 1, 1)] = value;
        const Extraction e = Extract(*g, 3.0f);
        EXPECT_EQ(e.vertices, 6) << value;
        EXPECT_EQ(e.triangles, 8) << value;
        ASSERT_EQ(e.points.size(), 6u);
        // Half-way to each of the six neighbours for 1.0; on the point itself for 0.0.
        const float expected = value > 0.0f ? 0.5f : 0.0f;
        for (const auto& q : e.points) {
            const float d = std::sqrt((q[0] - 1) * (q[0] - 1) + (q[1] - 1) * (q[1] - 1) +
                                      (q[2] - 1) * (q[2] - 1));
            EXPECT_FLOAT_EQ(d, expected);
        }
        delete g;
    }
}

TEST(PolygonizerTest, EmptyFieldWalksEverySliceAndFindsNothing) {
    FieldGrid* g = FieldGrid::Create(6, 5, 7);
    const Extraction e = Extract(*g, 1.0f);
    EXPECT_EQ(e.vertices, 0);
    EXPECT_EQ(e.triangles, 0);
    EXPECT_TRUE(e.points.empty());
    delete g;
}

TEST(PolygonizerTest, RefusesCountsItCannotHold) {
    EXPECT_EQ(Polygonizer::Create(0, 3, 3, 2), nullptr);
    EXPECT_EQ(Polygonizer::Create(3, 3, 3, 0), nullptr);
    EXPECT_EQ(Polygonizer::Create(70000, 3, 70000, 2), nullptr);
}

// Compares the codes and, where a row flags them, the crossings of two whole-volume
// polygonisers, bit for bit.
void ExpectSameCells(Polygonizer* a, Polygonizer* b) {
    ASSERT_EQ(a->GetCellCount(), b->GetCellCount());
    int differences = 0;
    for (int32_t i = 0; i < a->GetCellCount(); ++i) {
        const PolygonizerCell& ca = a->GetCells()[i];
        const PolygonizerCell& cb = b->GetCells()[i];
        if (a->Code(&ca) != b->Code(&cb)) ++differences;
        for (int k = 0; k < 3; ++k) {
            if (!(a->Row(&ca)->bytes[0] & (kCaseEdge5 << k))) continue;
            if (std::memcmp(&ca.edge[k].x, &cb.edge[k].x, 3 * sizeof(float)) != 0) ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(PolygonizerTest, SubRangeAfterAnEditEqualsAFullPass) {
    FieldGrid* g = FieldGrid::Create(24, 20, 22);
    FillBall(g, 6.0f);
    const int32_t cells[3] = {23, 19, 21};
    Polygonizer* live = Polygonizer::Create(cells[0], cells[1], cells[2], cells[1]);
    live->SetExtent(-10, -20, -30, 10, 20, 30);
    live->PolygonizeAll(g->Values());

    // The brushes' range: each returned box widened by one, end exclusive; here the union of
    // three dabs.
    int32_t s[3] = {cells[0], cells[1], cells[2]}, e[3] = {0, 0, 0};
    auto widen = [&](const int32_t lo[3], const int32_t hi[3]) {
        for (int a = 0; a < 3; ++a) {
            s[a] = std::min(s[a], lo[a] - 1);
            e[a] = std::max(e[a], hi[a] + 1);
        }
    };
    int32_t lo[3], hi[3];
    g->AddSphere({15.0f, 12.5f, 9.0f}, 4.0f, 0.9f, lo, hi);
    widen(lo, hi);
    g->SmoothSphere({8.0f, 9.0f, 14.0f}, 3.0f, 0.7f, lo, hi);
    widen(lo, hi);
    g->AddEllipsoid({12.0f, 10.0f, 11.0f}, {2.5f, 4.0f, 1.5f}, -0.5f, lo, hi);
    widen(lo, hi);
    live->SetCellRange(s, e);
    const int64_t layer = live->LayerSize();
    for (int64_t y = s[1];; ++y) {
        if (!live->NextSlice(g->Values() + y * layer, g->Values() + (y + 1) * layer)) break;
    }

    Polygonizer* fresh = Polygonizer::Create(cells[0], cells[1], cells[2], cells[1]);
    fresh->SetExtent(-10, -20, -30, 10, 20, 30);
    fresh->PolygonizeAll(g->Values());
    ExpectSameCells(live, fresh);
    delete live;
    delete fresh;
    delete g;
}

} // namespace
} // namespace geomtest
