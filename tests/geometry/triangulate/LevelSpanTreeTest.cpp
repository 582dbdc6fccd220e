// Level span tree: the parity of the crossings right of a point against counting every edge,
// for long and short edges on shared heights, points on the heights, on edges and at their
// ends, edges put in between the counts, and the tree emptied; edges put in at once, ordered and
// numbered anew, with many in a node; thousands put in one at a time over the same heights;
// upright edges, which points at their own x never test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/triangulate/LevelSpanTree.h"

namespace {

struct Edge {
    double xl, yl, xh, yh; // the lower end first
};

double CrossingX(const Edge& e, double y) {
    return e.xl + (e.xh - e.xl) * (y - e.yl) / (e.yh - e.yl);
}

bool OddByAll(const std::vector<Edge>& edges, size_t count, double x, double y) {
    bool odd = false;
    for (size_t i = 0; i < count; ++i) {
        const Edge& e = edges[i];
        if (e.yl <= y && y < e.yh && CrossingX(e, y) > x) odd = !odd;
    }
    return odd;
}

TEST(LevelSpanTreeTest, ParityIsThatOfEveryEdge) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> level(0, 40);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    std::vector<Edge> edges;
    std::vector<double> heights;
    for (int i = 0; i < 600; ++i) {
        int a = level(rng), b = level(rng);
        if (a == b) continue;
        if (b < a) std::swap(a, b);
        // Long fanned edges from one corner and short ones anywhere.
        const bool fanned = i % 3 == 0;
        const Edge e{fanned ? 0.0 : u(rng), fanned ? 0.0 : 0.25 * a, u(rng), 0.25 * b};
        edges.push_back(e);
        heights.insert(heights.end(), {e.yl, e.yh});
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    LevelSpanTree tree;
    tree.Build(heights, 1e-9 * 50.0);
    size_t in = 0, mismatches = 0, checks = 0, exact = 0;
    const auto check = [&](double x, double y) {
        const bool got = tree.OddRight(x, y, [&](int32_t i) {
            ++exact;
            return CrossingX(edges[size_t(i)], y) > x;
        });
        mismatches += got != OddByAll(edges, in, x, y);
        ++checks;
    };
    for (const size_t batch : {1, 10, 100, 600}) {
        for (; in < std::min(batch, edges.size()); ++in) {
            const Edge& e = edges[in];
            tree.Insert(int32_t(in), e.xl, e.yl, e.xh, e.yh);
        }
        for (int q = 0; q < 300; ++q) {
            const Edge& e = edges[size_t(rng()) % in];
            const double y = q % 2 ? 0.25 * level(rng) : u(rng) * 0.1 + 5.0;
            check(u(rng), y);
            // On an edge, at its ends and on the heights.
            if (e.yl <= y && y < e.yh) check(CrossingX(e, y), y);
            check(e.xl, e.yl);
            check(e.xh, e.yh);
            check(e.xh, e.yl);
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << checks;
    // Most edges are counted without the exact test.
    EXPECT_LT(exact, checks * edges.size() / 20);
    tree.Clear();
    in = 0;
    for (double y = -1.0; y < 11.0; y += 0.125)
        check(0.0, y);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_FALSE(tree.OddRight(-100.0, 2.0, [](int32_t) { return true; }));
}

TEST(LevelSpanTreeTest, AppendedAndRenumberedCountAsEveryEdge) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> level(0, 16);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    std::vector<Edge> edges;
    std::vector<double> heights;
    for (int i = 0; i < 3000; ++i) {
        int a = level(rng), b = level(rng);
        if (a == b) continue;
        if (b < a) std::swap(a, b);
        // Nested crossed pairs meeting on one point, long fanned edges and short ones, so that
        // nodes hold many edges of very different widths.
        const double w = 1.0 + i % 97;
        const Edge e = i % 4 == 0   ? Edge{-w, 0.0, w, 4.0}
                       : i % 4 == 1 ? Edge{w, 0.0, -w, 4.0}
                       : i % 4 == 2 ? Edge{0.0, 0.0, u(rng), 0.25 * b}
                                    : Edge{u(rng), 0.25 * a, u(rng), 0.25 * b};
        edges.push_back(e);
        heights.insert(heights.end(), {e.yl, e.yh});
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    LevelSpanTree tree;
    tree.Build(heights, 1e-9 * 200.0);
    for (size_t i = 0; i < edges.size(); ++i)
        tree.Append(int32_t(i), edges[i].xl, edges[i].yl, edges[i].xh, edges[i].yh);
    tree.Order();
    const std::vector<int32_t> former = tree.Renumber(edges.size());
    ASSERT_EQ(former.size(), edges.size());
    std::vector<bool> seen(edges.size());
    for (const int32_t i : former)
        seen[size_t(i)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
    size_t mismatches = 0, checks = 0;
    const auto check = [&](double x, double y) {
        const bool got = tree.OddRight(
            x, y, [&](int32_t i) { return CrossingX(edges[size_t(former[size_t(i)])], y) > x; });
        mismatches += got != OddByAll(edges, edges.size(), x, y);
        ++checks;
    };
    for (int q = 0; q < 400; ++q) {
        const Edge& e = edges[size_t(rng()) % edges.size()];
        const double y = q % 2 ? 0.25 * level(rng) : u(rng) * 0.04 + 2.0;
        check(u(rng), y);
        check(0.0, y); // on the crossed pairs' meeting point at y = 2
        if (e.yl <= y && y < e.yh) check(CrossingX(e, y), y);
        check(e.xl, e.yl);
        check(e.xh, e.yl);
    }
    EXPECT_EQ(mismatches, 0u) << "of " << checks;
}

// A row of holes: thousands of edges over the same heights put in one at a time (all in the
// same nodes), counted between the puts and spanned, against every edge.
TEST(LevelSpanTreeTest, ManyEdgesPutInOneByOneOnTheSameHeightsCountAsEveryEdge) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 4000.0);
    std::vector<Edge> edges;
    for (int i = 0; i < 4000; ++i) {
        // Upright sides in no order, slanted ones, and some on a shared x.
        const double x = i % 5 == 0 ? 1000.0 : u(rng);
        const double lean = i % 3 == 0 ? 2.0 : 0.0;
        edges.push_back(i % 2 ? Edge{x, 0.0, x + lean, 1.0} : Edge{x + lean, 0.0, x, 1.0});
    }
    LevelSpanTree tree;
    tree.Build({0.0, 1.0}, 1e-9 * 4000.0);
    size_t in = 0, mismatches = 0, checks = 0, spanMismatches = 0;
    const auto check = [&](double x, double y) {
        const bool got =
            tree.OddRight(x, y, [&](int32_t i) { return CrossingX(edges[size_t(i)], y) > x; });
        mismatches += got != OddByAll(edges, in, x, y);
        ++checks;
    };
    std::uniform_int_distribution<int> batch(1, 40);
    while (in < edges.size()) {
        for (size_t end = std::min(edges.size(), in + size_t(batch(rng))); in < end; ++in)
            tree.Insert(int32_t(in), edges[in].xl, edges[in].yl, edges[in].xh, edges[in].yh);
        const Edge& e = edges[size_t(rng()) % in];
        check(u(rng), 0.5);
        check(1000.0, 0.25);
        check(e.xl, 0.0);
        check(CrossingX(e, 0.75), 0.75);
        std::vector<int32_t> spanning;
        tree.ForEachSpanning(0.5, [&](int32_t i) { spanning.push_back(i); });
        std::sort(spanning.begin(), spanning.end());
        spanMismatches += spanning.size() != in || (in > 0 && spanning.back() != int32_t(in - 1)) ||
                          std::adjacent_find(spanning.begin(), spanning.end()) != spanning.end();
    }
    EXPECT_EQ(mismatches, 0u) << "of " << checks;
    EXPECT_EQ(spanMismatches, 0u);
}

// Nested upright edges on one line, as the sides of nested contours whose first points lie on
// them, beside slanted ones through the line: points on the line count them without testing
// one, and points a hair either side count them as every edge does.
TEST(LevelSpanTreeTest, PointsOnUprightEdgesPassThemBy) {
    std::vector<Edge> edges;
    std::vector<double> heights;
    for (int k = 0; k < 400; ++k) {
        const double a = 0.5 * k, b = 400.0 - 0.25 * k;
        edges.push_back({0.0, a, 0.0, b});                          // on the line
        edges.push_back({k % 2 ? 3.0 : -3.0, a, 0.0, b});           // meeting it at the top
        if (k % 5 == 0) edges.push_back({-1.0 - k, a, 1.0 + k, b}); // through it
        if (k % 7 == 0) edges.push_back({0.5, a, 0.5, b});          // upright, right of it
    }
    for (const Edge& e : edges)
        heights.insert(heights.end(), {e.yl, e.yh});
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    for (const bool appended : {false, true}) {
        SCOPED_TRACE(appended ? "appended" : "inserted");
        LevelSpanTree tree;
        tree.Build(heights, 1e-9 * 800.0);
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            if (appended)
                tree.Append(int32_t(i), e.xl, e.yl, e.xh, e.yh);
            else
                tree.Insert(int32_t(i), e.xl, e.yl, e.xh, e.yh);
        }
        if (appended) tree.Order();
        size_t mismatches = 0, checks = 0, uprightTested = 0;
        for (double y = -0.5; y < 401.0; y += 0.375) {
            for (const double x : {0.0, -1e-9, 1e-9, 0.5, std::nextafter(0.5, 0.0)}) {
                const bool got = tree.OddRight(x, y, [&](int32_t i) {
                    const Edge& e = edges[size_t(i)];
                    if (e.xl == e.xh && e.xl == x) ++uprightTested;
                    return CrossingX(e, y) > x;
                });
                mismatches += got != OddByAll(edges, edges.size(), x, y);
                ++checks;
            }
        }
        EXPECT_EQ(mismatches, 0u) << "of " << checks;
        EXPECT_EQ(uprightTested, 0u);
    }
}

// Nested triangles, the slanted sides of each reaching past the first corners of all the
// smaller ones: ordered with their ends, a count at a corner tests a few edges of each node on
// its way, not every side whose x over the node reaches past it. With sides crossing them and
// sides on one line with others, the counts are still those of every edge.
TEST(LevelSpanTreeTest, NestedSlantedSidesOrderedWithTheirEndsTestAFewEach) {
    constexpr int kTriangles = 3000;
    for (const bool crossed : {false, true}) {
        SCOPED_TRACE(crossed ? "crossed" : "nested alone");
        std::vector<Edge> edges;
        std::vector<double> heights;
        for (int k = 0; k < kTriangles; ++k) {
            const double r = kTriangles - k;
            edges.push_back({-r, -r, 0.0, r});
            edges.push_back({r, -r, 0.0, r});
            if (crossed && k % 50 == 0) edges.push_back({-r, -r, r, r});
            if (crossed && k % 70 == 0) edges.push_back({r, -r, 0.5 * r, 0.0});
        }
        for (const Edge& e : edges)
            heights.insert(heights.end(), {e.yl, e.yh});
        std::sort(heights.begin(), heights.end());
        heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
        LevelSpanTree tree;
        tree.Build(heights, 1e-9 * kTriangles);
        for (size_t i = 0; i < edges.size(); ++i)
            tree.Append(int32_t(i), edges[i].xl, edges[i].yl, edges[i].xh, edges[i].yh);
        tree.Order([&](int32_t i) {
            const Edge& e = edges[size_t(i)];
            return LevelSpanTree::Ends{e.xl, e.yl, e.xh, e.yh};
        });
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(-kTriangles, kTriangles);
        size_t mismatches = 0, checks = 0, exact = 0;
        const auto check = [&](double x, double y) {
            const bool got = tree.OddRight(x, y, [&](int32_t i) {
                ++exact;
                return CrossingX(edges[size_t(i)], y) > x;
            });
            mismatches += got != OddByAll(edges, edges.size(), x, y);
            ++checks;
        };
        for (int k = 0; k < kTriangles; k += 7) {
            const double r = kTriangles - k;
            check(r, -r); // the first corner
            check(std::nextafter(r, 0.0), -r);
        }
        // Every side's x over a node holding it reaches past hundreds of corners; a count
        // meets about 15 nodes.
        if (!crossed) EXPECT_LT(exact, checks * 150) << "exact tests at the corners";
        for (int q = 0; q < 600; ++q) {
            const Edge& e = edges[size_t(rng()) % edges.size()];
            const double y = u(rng);
            check(u(rng), y);
            check(e.xl, e.yl);
            if (e.yl <= y && y < e.yh) check(CrossingX(e, y), y);
        }
        EXPECT_EQ(mismatches, 0u) << "of " << checks;
    }
}

} // namespace
