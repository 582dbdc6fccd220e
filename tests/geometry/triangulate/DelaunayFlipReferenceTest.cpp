// The Delaunay flips against a plain version written here from the rules: vertex face rings as
// lists walked from the newest entry, whole passes over the list from its head. Fans around one
// hub, triangulated stars, combs and spirals, cocircular and collinear corners, a fan that runs
// out of the work budget, random lists with repeated corners and edges held by three faces, and
// a list flipped without memory for the tables: the faces' corners, neighbour links and flags
// and the status must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/geometry/triangulate/TriangulateTestSupport.h"

namespace triangtest {
namespace {

struct RefFace {
    std::array<int, 3> v;
    std::array<int, 3> link{-1, -1, -1}; // neighbour face * 4 + its edge, -1 on a border
    uint32_t flags = 0;
};

struct RefResult {
    int status = 0;
    bool outOfBudget = false; // stopped with edge bits left
    std::vector<RefFace> faces;
};

double Cross(P2 u, P2 w) {
    return u.x * w.y - u.y * w.x;
}
P2 Minus(P2 a, P2 b) {
    return {a.x - b.x, a.y - b.y};
}
bool Apart(double s1, double s2) {
    return s1 != 0.0 && s2 != 0.0 && (s1 > 0.0) != (s2 > 0.0);
}

// The edge of face g joining a (at corner j) and b, the other corners looked at in order; -1
// when b is not there.
int Shared(const RefFace& g, int j, int b) {
    for (int o = 0; o < 3; ++o) {
        if (o == j || g.v[size_t(o)] != b) continue;
        return o == (j + 1) % 3 ? j : o;
    }
    return -1;
}

RefResult ReferenceFlips(const std::vector<P2>& pts, std::vector<RefFace> faces) {
    RefResult r;
    // Rings: the newest entry first.
    std::vector<std::vector<std::pair<int, int>>> ring(pts.size());
    for (int f = 0; f < int(faces.size()); ++f)
        for (int k = 0; k < 3; ++k) {
            auto& list = ring[size_t(faces[size_t(f)].v[size_t(k)])];
            list.insert(list.begin(), {f, k});
        }
    for (int f = 0; f < int(faces.size()); ++f) {
        for (int k = 0; k < 3; ++k) {
            const int a = faces[size_t(f)].v[size_t(k)], b = faces[size_t(f)].v[size_t(k + 1) % 3];
            int link = -1;
            if (a != b) {
                for (auto [g, j] : ring[size_t(a)]) {
                    if (g == f) continue;
                    const int e = Shared(faces[size_t(g)], j, b);
                    if (e < 0) continue;
                    if (link >= 0 && link / 4 != g) {
                        r.status = kErrEdgeSharedByThree;
                        r.faces = faces;
                        return r;
                    }
                    if (link < 0) link = g * 4 + e;
                }
            }
            faces[size_t(f)].link[size_t(k)] = link;
        }
    }
    const auto at = [&](int vertex) { return pts[size_t(vertex)]; };
    const auto findLink = [&](const RefFace& f, int u, int w) {
        for (int k = 0; k < 3; ++k) {
            const int a = f.v[size_t(k)], b = f.v[size_t(k + 1) % 3];
            if ((a == u && b == w) || (a == w && b == u)) return f.link[size_t(k)];
        }
        return -1;
    };
    const auto relink = [&](int outer, int to) {
        if (outer >= 0) faces[size_t(outer / 4)].link[size_t(outer % 4)] = to;
    };
    const auto flipEdge = [&](int fi, int e) {
        RefFace& f = faces[size_t(fi)];
        const uint32_t bit = 0x10000000u << e;
        if (!(f.flags & bit)) return;
        const int across = f.link[size_t(e)];
        if (across < 0) {
            f.flags &= ~bit;
            return;
        }
        const int gi = across / 4;
        RefFace& g = faces[size_t(gi)];
        const int a = f.v[size_t(e)], b = f.v[size_t(e + 1) % 3], c = f.v[size_t(e + 2) % 3];
        const int d = g.v[size_t(across % 4 + 2) % 3];
        const P2 pa = at(a), pb = at(b), pc = at(c), pd = at(d);
        const auto len2 = [](P2 p, P2 q) {
            return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
        };
        bool flip =
            len2(pa, pb) > len2(pc, pd) &&
            Apart(Cross(Minus(pd, pc), Minus(pa, pc)), Cross(Minus(pd, pc), Minus(pb, pc))) &&
            Apart(Cross(Minus(pb, pa), Minus(pc, pa)), Cross(Minus(pb, pa), Minus(pd, pa)));
        if (flip) {
            // The rule's in-circle test of (c, a, b, d), as the rules state it.
            const P2 u = Minus(pa, pc), w = Minus(pb, pc), q = Minus(pd, pc);
            const double t1 = Cross(u, q) * (w.x * w.x + w.y * w.y);
            const double t2 = Cross(w, q) * (u.x * u.x + u.y * u.y);
            const double t3 = Cross(u, w) * (q.x * q.x + q.y * q.y);
            flip = t3 < 0.0 ? t2 + t3 > t1 : t2 + t3 < t1;
        }
        if (!flip) {
            f.flags &= ~bit;
            return;
        }
        const int ca = findLink(f, c, a), bc = findLink(f, b, c);
        const int ad = findLink(g, a, d), db = findLink(g, d, b);
        f.v = {c, a, d};
        f.link = {ca, ad, gi * 4 + 0};
        g.v = {c, d, b};
        g.link = {fi * 4 + 2, db, bc};
        relink(ca, fi * 4 + 0);
        relink(ad, fi * 4 + 1);
        relink(db, gi * 4 + 1);
        relink(bc, gi * 4 + 2);
        f.flags = (f.flags & ~0x70000000u) | 0x30000000u;
        g.flags = (g.flags & ~0x70000000u) | 0x60000000u;
    };
    long budget = 0;
    for (RefFace& f : faces) {
        f.flags |= 0x70000000u;
        budget += 30;
    }
    bool pending = !faces.empty();
    while (pending && budget >= 0) {
        for (int f = 0; f < int(faces.size()) && budget >= 0; ++f) {
            if (!(faces[size_t(f)].flags & 0x70000000u)) continue;
            for (int e = 0; e < 3; ++e)
                flipEdge(f, e);
            --budget;
        }
        pending = false;
        for (const RefFace& f : faces)
            pending = pending || (f.flags & 0x70000000u) != 0;
    }
    r.outOfBudget = pending;
    for (RefFace& f : faces)
        f.flags &= ~0x70000000u;
    r.faces = faces;
    return r;
}

// Runs the real flips on a list of the faces and reads them back as the reference gives them:
// corners and links as indices, flags (links only when the status is 0: they are only partly
// written when the build fails).
RefResult RealFlips(const std::vector<P2>& pts, const std::vector<RefFace>& input,
                    bool failFirstAllocation = false) {
    VertexPool pool;
    const std::vector<MeshVertex*> vs = pool.AddAll(pts);
    FaceList list;
    MeshFace** tail = &list.head;
    for (const RefFace& rf : input) {
        MeshFace* f = FaceListAllocate(1);
        for (int k = 0; k < 3; ++k)
            f->corner[k].vertex = vs[size_t(rf.v[size_t(k)])];
        f->flags = rf.flags;
        f->next = nullptr;
        *tail = f;
        tail = &f->next;
    }
    if (failFirstAllocation) allocfail::FailAt(0);
    RefResult r;
    r.status = DelaunayFlipFaces(list.head);
    allocfail::Disarm();
    const std::vector<MeshFace*> got = list.Table();
    std::unordered_map<const MeshVertex*, int> vertexIndex;
    for (size_t i = 0; i < vs.size(); ++i)
        vertexIndex[vs[i]] = int(i);
    std::unordered_map<const MeshFace*, int> faceIndex;
    for (size_t i = 0; i < got.size(); ++i)
        faceIndex[got[i]] = int(i);
    for (const MeshFace* f : got) {
        RefFace& out = r.faces.emplace_back();
        for (int k = 0; k < 3; ++k) {
            out.v[size_t(k)] = vertexIndex.at(C(f, k));
            const uintptr_t l = EdgeNeighbourLink(f, k);
            if (l && !r.status)
                out.link[size_t(k)] =
                    faceIndex.at(reinterpret_cast<MeshFace*>(l & ~uintptr_t(3))) * 4 + int(l & 3);
        }
        out.flags = f->flags;
    }
    return r;
}

// The first `count` faces of two results agree: corners, flags and (with status 0) links.
void ExpectSameFaces(const RefResult& got, const RefResult& expected, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const RefFace& g = got.faces[i];
        const RefFace& e = expected.faces[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(g.v[size_t(k)], e.v[size_t(k)]) << "face " << i << " corner " << k;
        EXPECT_EQ(g.flags, e.flags) << "face " << i;
        for (int k = 0; k < 3 && !got.status; ++k)
            EXPECT_EQ(g.link[size_t(k)], e.link[size_t(k)]) << "face " << i << " edge " << k;
        if (::testing::Test::HasFailure()) return;
    }
}

// Runs the real flips on the same list and compares everything with the reference, which it
// returns.
RefResult ExpectSameAsReference(const std::vector<P2>& pts, const std::vector<RefFace>& input,
                                const std::string& what, bool failFirstAllocation = false) {
    SCOPED_TRACE(what + ", " + std::to_string(input.size()) + " faces");
    const RefResult expected = ReferenceFlips(pts, input);
    const RefResult got = RealFlips(pts, input, failFirstAllocation);
    EXPECT_EQ(got.status, expected.status);
    if (got.status != expected.status) return expected;
    EXPECT_EQ(got.faces.size(), expected.faces.size());
    if (got.faces.size() != expected.faces.size()) return expected;
    ExpectSameFaces(got, expected, got.faces.size());
    return expected;
}

// The triangulator's faces of a polygon as index triples.
std::vector<RefFace> Triangulated(const std::vector<P2>& pts) {
    VertexPool pool;
    const std::vector<MeshVertex*> vs = pool.AddAll(pts);
    PolygonTriangulator t;
    for (MeshVertex* v : vs)
        t.AddVertex(v);
    FaceList faces;
    EXPECT_EQ(t.TriangulatePlanar(&faces.head), 0);
    std::unordered_map<const MeshVertex*, int> index;
    for (size_t i = 0; i < vs.size(); ++i)
        index[vs[i]] = int(i);
    std::vector<RefFace> out;
    for (MeshFace* f : faces.Table())
        out.push_back({{index.at(C(f, 0)), index.at(C(f, 1)), index.at(C(f, 2))}});
    return out;
}

TEST(DelaunayFlipReferenceTest, TriangulatedPolygonsAndFans) {
    std::mt19937 rng(5);
    for (int n : {12, 200, 2000}) {
        const std::vector<P2> star = StarPolygon(n, rng), comb = CombPolygon(n),
                              spiral = SpiralPolygon(n);
        ExpectSameAsReference(star, Triangulated(star), "star");
        ExpectSameAsReference(comb, Triangulated(comb), "comb");
        ExpectSameAsReference(spiral, Triangulated(spiral), "spiral");
        // A fan of thin triangles from one hub of an ellipse, listed from either end.
        std::vector<P2> ellipse;
        for (int i = 0; i < n; ++i)
            ellipse.push_back(
                {10.0 * std::cos(2.0 * M_PI * i / n), 3.0 * std::sin(2.0 * M_PI * i / n)});
        std::vector<RefFace> fan, reversed;
        for (int i = 1; i + 1 < n; ++i)
            fan.push_back({{0, i, i + 1}});
        reversed.assign(fan.rbegin(), fan.rend());
        ExpectSameAsReference(ellipse, fan, "fan");
        ExpectSameAsReference(ellipse, reversed, "fan listed backwards");
    }
}

// Random faces over a few points. With any corners: repeated corners (faces such as (a, b, a)
// that meet an edge twice), faces listed twice over the same corners, and edges held by three
// faces; other flag bits set on entry stay. With three distinct corners in every face:
// overlapping and folded lists, some with a vertex pair held by three faces.
TEST(DelaunayFlipReferenceTest, RandomLists) {
    struct Kind {
        const char* what;
        bool distinct;
        unsigned seed;
        int rounds, points, pointSpread, faces, faceSpread;
    };
    const Kind kinds[] = {{"any corners", false, 11, 300, 4, 5, 1, 6},
                          {"distinct corners", true, 23, 400, 5, 8, 2, 9}};
    for (const Kind& kind : kinds) {
        std::mt19937 rng(kind.seed);
        std::uniform_real_distribution<double> u(-10.0, 10.0);
        int failed = 0, done = 0, flipped = 0;
        for (int round = 0; round < kind.rounds; ++round) {
            const int points = kind.points + round % kind.pointSpread;
            std::vector<P2> pts;
            for (int i = 0; i < points; ++i)
                pts.push_back({u(rng), u(rng)});
            std::uniform_int_distribution<int> pick(0, points - 1);
            std::vector<RefFace> faces;
            const int count = kind.faces + round % kind.faceSpread;
            while (int(faces.size()) < count) {
                RefFace f{{pick(rng), pick(rng), pick(rng)}};
                f.flags = uint32_t(round % 3 == 0 ? 0x5 : 0);
                if (!kind.distinct || (f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[2] != f.v[0]))
                    faces.push_back(f);
            }
            const RefResult r = ExpectSameAsReference(
                pts, faces, std::string(kind.what) + ", round " + std::to_string(round));
            if (HasFailure()) return;
            (r.status ? failed : done)++;
            for (size_t i = 0; i < faces.size() && !r.status; ++i)
                flipped += r.faces[i].v != faces[i].v;
        }
        // Both outcomes occur, and flips too.
        EXPECT_GT(failed, 10) << kind.what;
        EXPECT_GT(done, 10) << kind.what;
        EXPECT_GT(flipped, 10) << kind.what;
    }
}

// Cocircular and collinear corners (no flip may happen on them), a fan that runs out of the
// work budget, and a triangulation with one more face on an inner edge.
TEST(DelaunayFlipReferenceTest, DegenerateCornersBudgetAndThreeFaces) {
    // The whole-number points of a circle, fanned from one: every quadrilateral is exactly
    // cocircular.
    std::vector<P2> circle;
    for (int x = -65; x <= 65; ++x) {
        for (int y = -65; y <= 65; ++y)
            if (x * x + y * y == 65 * 65) circle.push_back({double(x), double(y)});
    }
    std::sort(circle.begin(), circle.end(), [](P2 p, P2 q) {
        return std::atan2(p.y, p.x) < std::atan2(q.y, q.x);
    });
    std::vector<RefFace> circleFan;
    for (int i = 1; i + 1 < int(circle.size()); ++i)
        circleFan.push_back({{0, i, i + 1}});
    // A grid of unit squares, each split along one diagonal or the other.
    std::vector<P2> grid;
    std::vector<RefFace> gridFaces;
    std::mt19937 rng(3);
    for (int y = 0; y <= 6; ++y)
        for (int x = 0; x <= 6; ++x)
            grid.push_back({double(x), double(y)});
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int a = y * 7 + x, b = a + 1, c = a + 8, d = a + 7;
            if (rng() % 2)
                gridFaces.push_back({{a, b, c}}), gridFaces.push_back({{a, c, d}});
            else
                gridFaces.push_back({{a, b, d}}), gridFaces.push_back({{b, c, d}});
        }
    }
    // Quadrilaterals whose other diagonal is shorter but meets a corner: a corner on the shared
    // edge, a shared corner on the other diagonal; and a face of three corners on a line.
    const std::vector<P2> lines = {{0, -3}, {0, 3},  {-1, 0}, {0, 0},  {10, 0},   {10, 5},
                                   {9, 0},  {11, 0}, {20, 0}, {21, 0}, {20.5, 0}, {20.5, -1}};
    const std::vector<RefFace> lineFaces = {{{0, 1, 2}},  {{1, 0, 3}},  {{4, 5, 6}},
                                            {{5, 4, 7}},  {{8, 9, 10}}, {{9, 8, 11}},
                                            {{8, 11, 2}}, {{11, 9, 7}}};
    struct Row {
        const char* what;
        const std::vector<P2>& pts;
        std::vector<RefFace> faces;
    };
    const Row rows[] = {
        {"cocircular fan", circle, circleFan},
        {"cocircular grid", grid, gridFaces},
        {"collinear corners", lines, lineFaces},
    };
    for (const Row& row : rows) {
        const RefResult r = ExpectSameAsReference(row.pts, row.faces, row.what);
        EXPECT_EQ(r.status, 0) << row.what;
        for (size_t i = 0; i < row.faces.size() && row.faces.size() == r.faces.size(); ++i)
            EXPECT_EQ(r.faces[i].v, row.faces[i].v) << row.what << ": face " << i << " flipped";
    }

    // A fan of thin triangles in a flat ellipse needs more flips than the budget allows.
    const int n = 1500;
    std::vector<P2> ellipse;
    for (int i = 0; i < n; ++i)
        ellipse.push_back({10.0 * std::cos(2.0 * M_PI * i / n), 3.0 * std::sin(2.0 * M_PI * i / n)});
    std::vector<RefFace> fan;
    for (int i = 1; i + 1 < n; ++i)
        fan.push_back({{0, i, i + 1}});
    EXPECT_TRUE(ExpectSameAsReference(ellipse, fan, "fan out of budget").outOfBudget);

    // One more face on an inner edge of a triangulated star: nothing changes.
    const std::vector<P2> star = StarPolygon(60, rng);
    std::vector<RefFace> faces = Triangulated(star);
    for (RefFace& f : faces)
        f.flags = 0x50000001u;
    const auto holds = [](const RefFace& f, int v) {
        return std::count(f.v.begin(), f.v.end(), v) != 0;
    };
    bool added = false;
    for (size_t i = 0; i < faces.size() && !added; ++i) {
        for (size_t j = i + 1; j < faces.size() && !added; ++j) {
            const int a = faces[i].v[0], b = faces[i].v[1];
            if (!holds(faces[j], a) || !holds(faces[j], b)) continue;
            int x = 0;
            while (holds(faces[i], x) || holds(faces[j], x))
                ++x;
            faces.push_back({{b, a, x}, {-1, -1, -1}, 0x50000001u});
            added = true;
        }
    }
    ASSERT_TRUE(added);
    const RefResult r = ExpectSameAsReference(star, faces, "edge of three faces");
    EXPECT_EQ(r.status, kErrEdgeSharedByThree);
}

// Without memory for the tables the flips run in the records, to the same result.
TEST(DelaunayFlipReferenceTest, NoMemoryForTheTables) {
    std::mt19937 rng(8);
    // Longer than any list whose tables are kept, so the tables must be allocated.
    const std::vector<P2> star = StarPolygon(17000, rng);
    const std::vector<RefFace> faces = Triangulated(star);
    ExpectSameAsReference(star, faces, "star, no memory", true);
    EXPECT_TRUE(allocfail::Fired());
}

// A list whose faces all have three distinct corners runs in tables; the same list with one
// more face on a point of its own, (x, x, x), runs in the records, and that face touches no
// other. Triangulated polygons with many flips: both runs agree on every face of the list.
TEST(DelaunayFlipReferenceTest, TablesAndRecordsAgree) {
    std::mt19937 rng(17);
    struct Row {
        const char* what;
        std::vector<P2> pts;
    };
    const Row rows[] = {{"star 40", StarPolygon(40, rng)},     {"star 300", StarPolygon(300, rng)},
                        {"star 3000", StarPolygon(3000, rng)}, {"comb 300", CombPolygon(300)},
                        {"spiral 300", SpiralPolygon(300)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<RefFace> faces = Triangulated(row.pts);
        std::vector<P2> pts = row.pts;
        pts.push_back({1e3, 1e3});
        std::vector<RefFace> withPoint = faces;
        const int x = int(pts.size()) - 1;
        withPoint.push_back({{x, x, x}});
        const RefResult tables = RealFlips(pts, faces);
        const RefResult records = RealFlips(pts, withPoint);
        ASSERT_EQ(tables.status, 0);
        ASSERT_EQ(records.status, 0);
        ASSERT_EQ(records.faces.size(), faces.size() + 1);
        ExpectSameFaces(records, tables, faces.size());
        int flipped = 0;
        for (size_t i = 0; i < faces.size(); ++i)
            flipped += tables.faces[i].v != faces[i].v;
        EXPECT_GT(flipped, int(faces.size()) / 20);
        EXPECT_EQ(records.faces.back().v, withPoint.back().v);
    }
}

} // namespace
} // namespace triangtest
