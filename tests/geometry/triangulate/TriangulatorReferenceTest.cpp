// The triangulator against a plain leftmost-vertex cutter written here from the rules: every
// step walks the whole ring for the leftmost corner, shrinks the triangle with a full pass over
// the ring per step and cuts it off as an ear or by two diagonals, pending rings first in, first
// out. Random star-shaped polygons, polygons on a coarse lattice (many equal x), stars, combs and
// spirals, keyhole polygons with holes, 3 to 5,000 corners: the triangle lists must be identical.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/triangulate/PolygonEarIndex.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/geometry/triangulate/TriangulateTestSupport.h"

namespace triangtest {
namespace {

using Tri = std::array<int, 3>;

// Squared distance from p to the segment a-b, as the nearness rule states it.
double SegDist2(P2 a, P2 b, P2 p) {
    const double dx = b.x - a.x, dy = b.y - a.y, qx = p.x - a.x, qy = p.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const auto d2 = [](P2 u, P2 w) {
        return (w.x - u.x) * (w.x - u.x) + (w.y - u.y) * (w.y - u.y);
    };
    if (len2 <= 1e-30) return d2(a, p);
    const double t = (dx * qx + dy * qy) / len2;
    if (t < 0.0) return d2(a, p);
    if (t > 1.0) return d2(b, p);
    return d2({(1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y}, p);
}

// Scan-line rule: corners sorted by y; y_A <= y < y_T; x between the two crossings, ends included.
bool InTriangle(P2 a, P2 b, P2 c, P2 p) {
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    if (p.y < a.y || p.y >= c.y) return false;
    double x1 = a.x + (c.x - a.x) * (p.y - a.y) / (c.y - a.y);
    double x2 = p.y < b.y ? a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)
                          : b.x + (c.x - b.x) * (p.y - b.y) / (c.y - b.y);
    if (x2 < x1) std::swap(x1, x2);
    return x1 <= p.x && p.x <= x2;
}

// The plain cutter over the polygon's points in chain order (chain order: the last point added
// first). Corners are indices into `vertexOf` / `next`; vertex marks live in `marked`.
std::vector<Tri> ReferenceCut(const std::vector<P2>& chain) {
    const int n = int(chain.size());
    std::vector<int> vertexOf(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        vertexOf[size_t(i)] = i, next[size_t(i)] = (i + 1) % n;
    std::vector<char> marked(static_cast<size_t>(n), 0);
    const auto x = [&](int c) { return chain[size_t(vertexOf[size_t(c)])].x; };
    const auto at = [&](int c) { return chain[size_t(vertexOf[size_t(c)])]; };
    const auto isMarked = [&](int c) { return marked[size_t(vertexOf[size_t(c)])] != 0; };
    const auto mark = [&](int c, bool on) { marked[size_t(vertexOf[size_t(c)])] = on; };

    std::vector<Tri> out;
    std::vector<int> queue{0};
    for (size_t q = 0; q < queue.size(); ++q) {
        int ring = queue[q];
        while (ring >= 0) {
            const int c0 = ring;
            int k = c0;
            do {
                mark(k, false);
                k = next[size_t(k)];
            } while (k != c0);
            int p = c0;
            double m = x(c0);
            k = c0;
            do {
                const int v = next[size_t(k)];
                if (x(v) <= m && x(v) < x(next[size_t(v)])) p = k, m = x(v);
                k = next[size_t(k)];
            } while (k != c0);
            const int v = next[size_t(p)];
            int nn = next[size_t(v)];
            const double a = std::fabs((at(v).y - at(p).y) * (x(nn) - x(v)));
            const double b = std::fabs((at(nn).y - at(v).y) * (x(v) - x(p)));
            const bool pSide = b >= a;
            mark(p, true), mark(v, true), mark(nn, true);
            for (;;) {
                int best = -1;
                double bestX = std::numeric_limits<double>::infinity();
                int c = v;
                do {
                    if (!isMarked(c)) {
                        const P2 qq = at(c);
                        const bool inside = SegDist2(at(p), at(v), qq) <= 1e-10 ||
                                            SegDist2(at(v), at(nn), qq) <= 1e-10 ||
                                            SegDist2(at(nn), at(p), qq) <= 1e-10 ||
                                            InTriangle(at(p), at(v), at(nn), qq);
                        if (!inside)
                            mark(c, true);
                        else if (qq.x <= bestX)
                            best = c, bestX = qq.x;
                    }
                    c = next[size_t(c)];
                } while (c != v);
                if (best < 0) break;
                if (pSide) {
                    mark(p, true);
                    p = best;
                } else {
                    mark(nn, true);
                    nn = best;
                }
            }
            const int first = pSide ? v : p, second = pSide ? nn : v, third = pSide ? p : nn;
            out.push_back(
                {vertexOf[size_t(first)], vertexOf[size_t(third)], vertexOf[size_t(second)]});
            if (next[size_t(second)] == third) {
                if (next[size_t(third)] == first) {
                    ring = -1;
                } else {
                    next[size_t(first)] = third;
                    ring = third;
                }
            } else if (next[size_t(third)] == first) {
                next[size_t(third)] = second;
                ring = third;
            } else {
                const int copy = int(vertexOf.size());
                vertexOf.push_back(vertexOf[size_t(third)]);
                next.push_back(next[size_t(third)]);
                next[size_t(first)] = copy;
                queue.push_back(copy);
                next[size_t(third)] = second;
                ring = third;
            }
        }
    }
    return out;
}

// The triangulator's faces as indices into `points` (in the order they were added).
std::vector<Tri> Ours(const std::vector<P2>& points) {
    VertexPool pool;
    std::vector<MeshVertex*> vs = pool.AddAll(points);
    PolygonTriangulator t;
    for (MeshVertex* v : vs)
        t.AddVertex(v);
    FaceList faces;
    EXPECT_EQ(t.TriangulatePlanar(&faces.head), 0);
    std::unordered_map<const MeshVertex*, int> index;
    for (size_t i = 0; i < vs.size(); ++i)
        index[vs[i]] = int(i);
    std::vector<Tri> out;
    for (MeshFace* f : faces.Table()) {
        Tri tri{};
        for (int k = 0; k < 3; ++k)
            tri[size_t(k)] = index.at(C(f, k));
        out.push_back(tri);
    }
    return out;
}

// The reference faces of a polygon given as indices into `points` in the order added.
std::vector<Tri> ReferenceFaces(const std::vector<P2>& points, const std::vector<int>& added) {
    std::vector<P2> chain;
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        chain.push_back(points[size_t(*it)]);
    std::vector<Tri> faces = ReferenceCut(chain);
    for (Tri& t : faces)
        for (int& i : t)
            i = added[added.size() - 1 - size_t(i)];
    return faces;
}

void ExpectSameAsReference(const std::vector<P2>& points, const std::string& what) {
    SCOPED_TRACE(what + ", " + std::to_string(points.size()) + " corners");
    // The chain runs newest first: the reference cuts the points in reverse.
    const std::vector<P2> chain(points.rbegin(), points.rend());
    std::vector<Tri> expected = ReferenceCut(chain);
    for (Tri& t : expected)
        for (int& i : t)
            i = int(points.size()) - 1 - i;
    const std::vector<Tri> got = Ours(points);
    ASSERT_EQ(got.size(), points.size() - 2);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "face " << i;
}

// A star-shaped polygon around a random centre: sorted random angles, random radii.
std::vector<P2> RandomStarShaped(int n, std::mt19937& rng, double lattice) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(u(rng) * 2.0 * M_PI);
    std::sort(angles.begin(), angles.end());
    const double cx = u(rng) * 10.0 - 5.0, cy = u(rng) * 10.0 - 5.0;
    std::vector<P2> p;
    for (double a : angles) {
        const double r = 5.0 + 45.0 * u(rng);
        P2 q{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (lattice > 0.0)
            q = {std::round(q.x / lattice) * lattice, std::round(q.y / lattice) * lattice};
        p.push_back(q);
    }
    return p;
}

// A keyhole polygon: an outline and `holes` small holes, each wound the other way and joined to
// the outline by a bridge walked there and back (its two ends doubled as separate vertices).
std::vector<P2> Keyhole(int n, int holes, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<P2> outline;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = 100.0 * (0.9 + 0.1 * u(rng));
        outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::vector<P2> p = outline;
    for (int h = 0; h < holes; ++h) {
        // A hole on the ray at angle a, bridged from the outline corner at that angle.
        const int at = (h * n) / std::max(1, holes);
        const double a = 2.0 * M_PI * at / n;
        const int m = 3 + int(u(rng) * 12.0);
        std::vector<P2> hole;
        for (int i = 0; i < m; ++i) {
            const double b = -2.0 * M_PI * i / m + M_PI + a; // clockwise, starting nearest the rim
            hole.push_back(
                {40.0 * std::cos(a) + 8.0 * std::cos(b), 40.0 * std::sin(a) + 8.0 * std::sin(b)});
        }
        std::vector<P2> piece;
        piece.push_back(outline[size_t(at)]);
        piece.insert(piece.end(), hole.begin(), hole.end());
        piece.push_back(hole.front());
        // Insert after the (doubled) outline corner.
        const auto where = std::find_if(p.begin(), p.end(), [&](const P2& q) {
            return q.x == outline[size_t(at)].x && q.y == outline[size_t(at)].y;
        });
        p.insert(where + 1, piece.begin(), piece.end());
    }
    return p;
}

TEST(TriangulatorReferenceTest, IdenticalTrianglesOnEveryShape) {
    std::mt19937 rng(20261215);
    for (int n : {3, 4, 5, 9, 23, 24, 25, 40, 111, 400, 1500, 5000}) {
        ExpectSameAsReference(RandomStarShaped(n, rng, 0.0), "star-shaped");
        ExpectSameAsReference(RandomStarShaped(n, rng, 2.0), "on a lattice");
        ExpectSameAsReference(StarPolygon(n, rng), "star");
        if (n >= 8) {
            ExpectSameAsReference(CombPolygon(n), "comb");
            // Turned, the teeth come one at a time into the shrinking triangle.
            std::vector<P2> turned = CombPolygon(n);
            for (P2& p : turned)
                p = {p.x * std::cos(0.3) - p.y * std::sin(0.3),
                     p.x * std::sin(0.3) + p.y * std::cos(0.3)};
            ExpectSameAsReference(turned, "turned comb");
            ExpectSameAsReference(SpiralPolygon(n & ~1), "spiral");
        }
        if (n >= 12) {
            for (int holes : {1, 3})
                ExpectSameAsReference(Keyhole(n, holes, rng), std::to_string(holes) + " holes");
        }
    }
}

// Circles cut from the left: the ends of a growing chord take a new neighbour at every cut (so
// the search for the leftmost corner must not keep one entry per cut), and on a small circle
// whose corners lie closer together than the nearness tolerance reaches, every triangle takes
// many passes, each finding corners near a long side.
TEST(TriangulatorReferenceTest, CirclesPlainAndDenserThanTheTolerance) {
    for (int n : {100, 1000, 3000}) {
        ExpectSameAsReference(CirclePolygon(n, 100.0), "circle");
        // Corners 2e-5 apart: an arc of ~450 of them strays less than 1e-5 from its chord.
        ExpectSameAsReference(CirclePolygon(n, n * 2e-5 / (2.0 * M_PI)), "dense circle");
        // Written to six decimals, as a text file carries it: runs of corners in line within
        // the rounding, and the passes of a triangle keep one side while the other two turn.
        std::vector<P2> written = CirclePolygon(n, n * 2.0944e-5 / (2.0 * M_PI));
        for (P2& p : written)
            p = {std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6};
        ExpectSameAsReference(written, "dense circle to six decimals");
    }
}

// The index screens the vertices of a run of cells two or four at a time: runs of every length
// modulo four, on both widths.
TEST(TriangulatorReferenceTest, VertexScreenOnBothWidths) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "four lanes" : "two lanes");
        CutPolygonIndexedOnWideVectorsForTesting(wide);
        std::mt19937 rng(1234);
        for (int n : {24, 25, 26, 27, 101, 1002}) {
            ExpectSameAsReference(RandomStarShaped(n, rng, 0.0), "star-shaped");
            ExpectSameAsReference(RandomStarShaped(n, rng, 2.0), "on a lattice");
            ExpectSameAsReference(StarPolygon(n, rng), "star");
            ExpectSameAsReference(CombPolygon(n), "comb");
            ExpectSameAsReference(SpiralPolygon(n & ~1), "spiral");
            ExpectSameAsReference(Keyhole(n, 2, rng), "2 holes");
        }
    }
    CutPolygonIndexedOnWideVectorsForTesting(true);
}

TEST(TriangulatorReferenceTest, DegenerateLargePolygons) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // All on one vertical line, all on one horizontal line, random points (self-crossing), one
    // point repeated in separate vertices, and tiny offsets at the nearness tolerance.
    std::vector<std::vector<P2>> cases(5);
    for (int i = 0; i < 60; ++i) {
        cases[0].push_back({3.0, double((i * 37) % 60)});
        cases[1].push_back({double((i * 17) % 60), -2.0});
        cases[2].push_back({u(rng) * 50.0, u(rng) * 50.0});
        cases[3].push_back(i % 5 ? P2{u(rng), u(rng)} : P2{0.25, 0.25});
        cases[4].push_back({std::cos(i * 0.1) * 10.0 + (i % 3) * 1e-6, std::sin(i * 0.1) * 10.0});
    }
    for (size_t i = 0; i < cases.size(); ++i)
        ExpectSameAsReference(cases[i], "degenerate case " + std::to_string(i));
}

// Shapes that stress the search index rather than the cutting: every corner on one point or on
// two, runs along a slanted line, corners just inside and just outside the nearness tolerance of
// the chords the cuts make (near the origin and far from it), and one dense cluster beside a few
// far corners; stars whose x range is too narrow or too wide to divide into buckets.
TEST(TriangulatorReferenceTest, IndexEdgeCases) {
    const auto chords = [](double d, double offset) {
        // A regular 30-gon, then a detour through corners each d beyond the chord between two
        // corners of the 30-gon one apart, on the side away from the corner between them.
        std::vector<P2> p;
        const auto at = [&](int i) {
            const double a = 2.0 * M_PI * i / 30.0;
            return P2{offset + 10.0 * std::cos(a), offset + 10.0 * std::sin(a)};
        };
        for (int i = 0; i < 30; ++i)
            p.push_back(at(i));
        for (int i = 29; i > 0; --i) {
            const P2 a = at(i - 1), b = at(i + 1), v = at(i);
            const P2 mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
            const double len = std::hypot(v.x - mid.x, v.y - mid.y);
            p.push_back({mid.x - d * (v.x - mid.x) / len, mid.y - d * (v.y - mid.y) / len});
        }
        return p;
    };
    std::mt19937 rng(314);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    struct Case {
        const char* name;
        std::vector<P2> points;
    };
    std::vector<Case> cases = {
        {"one point", std::vector<P2>(40, P2{2.5, -1.0})},
        {"two points", {}},
        {"slanted runs", {}},
        {"just inside the tolerance", chords(0.9e-5, 0.0)},
        {"just outside the tolerance", chords(1.1e-5, 0.0)},
        {"on the chords", chords(0.0, 0.0)},
        {"just inside, far out", chords(0.9e-5, 1e4)},
        {"just outside, far out", chords(1.1e-5, 1e4)},
        {"cluster and far corners", {}},
        {"tiny star", {}},
        {"huge star", {}},
    };
    for (int i = 0; i < 40; ++i)
        cases[1].points.push_back(i % 2 ? P2{1.0, 1.0} : P2{-3.0, 0.5});
    for (int i = 0; i < 70; ++i) {
        const double t = (i * 29) % 70;
        cases[2].points.push_back(i % 7 ? P2{t, 0.5 * t} : P2{t, 0.5 * t + (i % 2 ? 1.0 : -1.0)});
    }
    for (int i = 0; i < 200; ++i) {
        const double r = i % 25 ? 1e-3 : 1e3;
        cases[8].points.push_back({r * u(rng), r * u(rng)});
    }
    for (const P2& p : StarPolygon(60, rng)) {
        cases[9].points.push_back({p.x * 1e-320, p.y * 1e-320});
        cases[10].points.push_back({p.x * 1e306, p.y * 1e306});
    }
    for (const Case& c : cases)
        ExpectSameAsReference(c.points, c.name);
}

// Long chains that close loops: each loop is cut off as it closes (its faces turned over), a
// vertex cut off with a loop counts as new when it comes again, and the rest is cut at the end.
TEST(TriangulatorReferenceTest, LoopsClosingInLongChains) {
    std::mt19937 rng(99);
    std::vector<P2> points = RandomStarShaped(300, rng, 0.0);
    // Added: 0..149, then 40 again (closes the loop 40..149), 60..99 (cut off before, so new),
    // 150..299, then 75 again (closes 75..99 + 150..299).
    std::vector<int> added;
    for (int i = 0; i < 150; ++i)
        added.push_back(i);
    added.push_back(40);
    for (int i = 60; i < 100; ++i)
        added.push_back(i);
    for (int i = 150; i < 300; ++i)
        added.push_back(i);
    added.push_back(75);

    std::vector<int> loop1, loop2, rest;
    for (int i = 149; i >= 40; --i)
        loop1.push_back(i);  // the chain from its head down to 40, in chain order
    std::vector<int> second; // the chain's vertices, newest first, when 75 comes again
    for (int i = 299; i >= 150; --i)
        second.push_back(i);
    for (int i = 99; i >= 75; --i)
        second.push_back(i);
    loop2 = second;
    for (int i = 0; i <= 40; ++i)
        rest.push_back(i);
    for (int i = 60; i <= 75; ++i)
        rest.push_back(i);
    // A loop's record receives its vertices in chain order, newest first.
    std::vector<Tri> expected;
    for (const std::vector<int>* loop : {&loop1, &loop2}) {
        for (Tri t : ReferenceFaces(points, *loop)) {
            std::swap(t[1], t[2]);
            expected.push_back(t);
        }
    }
    for (const Tri& t : ReferenceFaces(points, rest))
        expected.push_back(t);

    VertexPool pool;
    const std::vector<MeshVertex*> vs = pool.AddAll(points);
    std::unordered_map<const MeshVertex*, int> index;
    for (size_t i = 0; i < vs.size(); ++i)
        index[vs[i]] = int(i);
    struct Run {
        OSIErr status = 0, err = 0;
        std::vector<Tri> faces;
    };
    // On a thread of its own, so no store a thread keeps from an earlier run serves this one.
    auto run = [&](long failAt) {
        Run r;
        std::thread([&] {
            if (failAt >= 0) allocfail::FailAt(failAt);
            PolygonTriangulator t;
            for (int i : added)
                t.AddVertex(vs[size_t(i)]);
            FaceList faces;
            r.status = t.Status();
            r.err = t.TriangulatePlanar(&faces.head);
            allocfail::Disarm();
            for (MeshFace* f : faces.Table())
                r.faces.push_back({index.at(C(f, 0)), index.at(C(f, 1)), index.at(C(f, 2))});
        }).join();
        return r;
    };
    const Run whole = run(-1);
    ASSERT_EQ(whole.err, 0);
    ASSERT_EQ(whole.faces.size(), expected.size());
    for (size_t i = 0; i < whole.faces.size(); ++i)
        ASSERT_EQ(whole.faces[i], expected[i]) << "face " << i;

    // Short of memory at any one allocation: the vertex set and the indexed cutting give way
    // to walking, so the faces are the same, or adding a vertex fails and nothing comes back.
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        const Run r = run(n);
        if (!allocfail::Fired()) break;
        if (r.status) {
            EXPECT_EQ(r.status, kOSIErrMemory);
            EXPECT_EQ(r.err, kOSIErrMemory);
            EXPECT_TRUE(r.faces.empty());
        } else if (r.err == 0) {
            EXPECT_EQ(r.faces, expected);
        } else {
            // The faces of the list itself: the loops' faces come back.
            EXPECT_EQ(r.err, kOSIErrMemory);
            EXPECT_LE(r.faces.size(), expected.size());
        }
    }
}

} // namespace
} // namespace triangtest
