// Contour tessellator: squares in either winding, holes, islands in holes, separate outlines,
// dropped short contours, the order of bridging, a hole whose nearest vertex on the left is
// hidden behind a wall of the outline, a wall far along a bridge's line, and many contours and
// long rings searched through box trees giving what the searches along the chain and round the
// ring give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/PlaneBoxTree.h"
#include "tests/geometry/triangulate/TriangulateTestSupport.h"

namespace triangtest {
namespace {

struct Output {
    MeshVertex* vertices = nullptr;
    FaceList faces;
    ~Output() { VertexListFree(&vertices); }
    std::vector<MeshVertex*> Vertices() const { return VertexListTable(vertices); }
};

std::vector<P2> Square(double x0, double y0, double size, bool clockwise = false) {
    std::vector<P2> p = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise) std::reverse(p.begin(), p.end());
    return p;
}

// Tessellates the contours; every point is tagged with its running number.
void Tessellate(const std::vector<std::vector<P2>>& contours, Output* out) {
    ContourTessellator* t = ContourTessellator::Create();
    ASSERT_NE(t, nullptr);
    uint32_t tag = 0;
    for (const auto& c : contours) {
        t->BeginContour();
        for (const P2& p : c)
            t->AddPoint(p.x, p.y, 2.5, tag++);
        t->EndContour();
    }
    t->Tessellate(&out->vertices, &out->faces.head);
    EXPECT_EQ(t->Status(), 0);
    delete t;
}

// Area covered by the faces, each counted once: all must be counter-clockwise.
double CoveredArea(const Output& out) {
    double sum = 0.0;
    for (MeshFace* f : out.faces.Table()) {
        EXPECT_GE(Area2(f), 0.0);
        sum += 0.5 * std::fabs(Area2(f));
    }
    return sum;
}

TEST(ContourTessellatorTest, SquareInEitherWinding) {
    for (bool clockwise : {false, true}) {
        Output out;
        Tessellate({Square(0, 0, 2, clockwise)}, &out);
        ASSERT_EQ(out.Vertices().size(), 4u);
        ASSERT_EQ(out.faces.Count(), 2u);
        EXPECT_DOUBLE_EQ(CoveredArea(out), 4.0);
        // Vertices keep the order and tags they were added in, and their position and z.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(out.Vertices()[i]->colour, uint32_t(i));
            EXPECT_EQ(out.Vertices()[i]->position.z, 2.5f);
        }
    }
}

TEST(ContourTessellatorTest, HolesAndIslands) {
    {
        // A square with a square hole: one outline of eight faces.
        Output out;
        Tessellate({Square(0, 0, 4), Square(1, 1, 2)}, &out);
        EXPECT_EQ(out.Vertices().size(), 8u);
        EXPECT_EQ(out.faces.Count(), 8u);
        EXPECT_DOUBLE_EQ(CoveredArea(out), 12.0);
    }
    {
        // An island in the hole is filled on its own: 8 + 2 faces.
        Output out;
        Tessellate({Square(1, 1, 6, true), Square(0, 0, 8), Square(3, 3, 2)}, &out);
        EXPECT_EQ(out.faces.Count(), 10u);
        EXPECT_DOUBLE_EQ(CoveredArea(out), 64.0 - 36.0 + 4.0);
    }
    {
        // Two separate squares: two outlines, the larger one first.
        Output out;
        Tessellate({Square(0, 0, 1), Square(5, 0, 3)}, &out);
        std::vector<MeshVertex*> v = out.Vertices();
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[0]->colour, 4u);
        EXPECT_EQ(v[4]->colour, 0u);
        EXPECT_DOUBLE_EQ(CoveredArea(out), 10.0);
    }
    {
        // A contour of two points is dropped with its vertices.
        Output out;
        Tessellate({{{0, 0}, {5, 5}}, Square(0, 0, 1)}, &out);
        EXPECT_EQ(out.Vertices().size(), 4u);
        EXPECT_EQ(out.faces.Count(), 2u);
    }
}

TEST(ContourTessellatorTest, HolesBridgeInOrderOfTheirSmallestX) {
    // Two holes side by side: the right one's nearest vertex on its left belongs to the left hole.
    Output out;
    Tessellate({Square(0, 0, 10), Square(6, 4, 2), Square(2, 4, 2)}, &out);
    // One ring: 12 corners and both ends of two bridges.
    EXPECT_EQ(out.faces.Count(), 4u + 4u + 4u + 2u * 2u - 2u);
    EXPECT_DOUBLE_EQ(CoveredArea(out), 100.0 - 8.0);
}

TEST(ContourTessellatorTest, BridgeNeverCrossesTheOutline) {
    // A thin wall hangs from the top between the hole and a spike from the left side whose tip
    // is the nearest vertex on the hole's left; the bridge must go round the wall.
    const std::vector<P2> outline = {{0, 0},  {10, 0}, {10, 10}, {4.4, 10},  {4.2, 1},
                                     {4, 10}, {0, 10}, {0, 5},   {3.9, 4.5}, {0, 4}};
    const std::vector<P2> hole = Square(5, 4, 1);
    Output out;
    Tessellate({outline, hole}, &out);
    const double expected = 0.5 * PolygonArea2(outline) - 1.0;
    EXPECT_EQ(out.faces.Count(), outline.size() + hole.size());
    EXPECT_NEAR(CoveredArea(out), expected, 1e-9);
}

std::string Described(const Output& out);

// The hole's leftmost corner h, the outline's corner c nearest on its left and an outline edge
// s-t beyond h (the tip of a notch) lie on one line but for the last bits of their coordinates.
// The edge is far from the bridge c-h, yet the side tests alone, rounded, find the two crossing.
// The cap is the one made with the notch's tip moved off the line by a millionth.
TEST(ContourTessellatorTest, AWallFarAlongTheBridgesLineDoesNotBlockIt) {
    const P2 c{-13.985083572814149, -22.109163785055344}, h{93.296043611345141, 220.2725692478198};
    const std::vector<P2> hole = {h, {h.x + 0.2, h.y - 0.3}, {h.x + 0.3, h.y - 0.1}};
    const auto faces = [&](double off) {
        const P2 s{93.573194506384255 + off, 220.89874009458839};
        const P2 t{98.597980295406856 + off, 232.25130805905044};
        const std::vector<P2> outline = {c, {c.x, -300}, {300, -300}, {300, 210},  {120, 210},
                                         s, t,           {120, 400},  {-300, 600}, {-300, c.y}};
        Output out;
        Tessellate({outline, hole}, &out);
        const std::string all = Described(out);
        return all.substr(all.find('|'));
    };
    EXPECT_EQ(faces(0.0), faces(1e-6));
}

TEST(ContourTessellatorTest, RandomStarsWithHoles) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        std::vector<P2> outer = StarPolygon(8 + round * 5, rng);
        // Small square holes well inside the inner radius (25) of the star.
        std::vector<std::vector<P2>> contours = {outer};
        double holes = 0.0;
        for (int h = 0; h < round % 4; ++h) {
            contours.push_back(Square(-18.0 + 12.0 * h, -3.0 + h, 5.0, h % 2));
            holes += 25.0;
        }
        Output out;
        Tessellate(contours, &out);
        const double expected = 0.5 * PolygonArea2(outer) - holes;
        EXPECT_NEAR(CoveredArea(out), expected, 1e-9 * expected) << round;
    }
}

// Many contours of equal area keep their chain order (the newest contour first), however many.
TEST(ContourTessellatorTest, EqualAreasKeepTheirOrder) {
    for (int n : {3, 40}) {
        std::vector<std::vector<P2>> squares;
        for (int i = 0; i < n; ++i)
            squares.push_back(Square(2.0 * i, 0, 1));
        Output out;
        Tessellate(squares, &out);
        const std::vector<MeshVertex*> v = out.Vertices();
        ASSERT_EQ(v.size(), size_t(4 * n));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(v[size_t(4 * i)]->colour, uint32_t(4 * (n - 1 - i))) << n << " squares";
    }
}

// The vertices (tag, x, y) and the faces (their corners' tags) as text, in list order.
std::string Described(const Output& out) {
    std::string s;
    for (MeshVertex* v : out.Vertices())
        s += std::to_string(v->colour) + ":" + std::to_string(v->work[0]) + "," +
             std::to_string(v->work[1]) + " ";
    s += "|";
    for (MeshFace* f : out.faces.Table())
        s += " " + std::to_string(C(f, 0)->colour) + "-" + std::to_string(C(f, 1)->colour) + "-" +
             std::to_string(C(f, 2)->colour);
    return s;
}

// Through the box trees (the contours an outline takes in, the vertices near a corner of a long
// ring, the vertices and edges near a bridge) and along the chain and round the ring as the rules
// state: the same vertices and faces in the same order, for separate shapes, nesting three deep,
// overlapping and repeated contours, long rings with and without holes, corners closer together
// than the nearness tolerance, a slot as narrow along corners in a line, outlines of many holes,
// degenerate shapes, and chains of nested contours.
TEST(ContourTessellatorTest, BoxTreesGiveWhatTheWalksGive) {
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, std::vector<std::vector<P2>>>> cases;
    {
        std::vector<std::vector<P2>> c;
        for (int i = 0; i < 300; ++i) {
            const double x = 2.0 * (i % 20), y = 2.0 * (i / 20);
            std::vector<P2> t = {{x, y}, {x + 1, y}, {x + 1, y + 1}};
            if (i % 3 == 0) std::reverse(t.begin(), t.end());
            c.push_back(t);
        }
        cases.push_back({"300 triangles", c});
    }
    {
        std::vector<std::vector<P2>> c;
        for (int i = 0; i < 30; ++i) {
            const double x = 20.0 * (i % 6), y = 20.0 * (i / 6);
            c.push_back(Square(x, y, 16, i % 2));
            c.push_back(Square(x + 3, y + 3, 10, i % 3 == 0));
            c.push_back(Square(x + 6, y + 6, 4));
            // Overlapping its neighbour, and a repeat of the island.
            if (i % 4 == 0) c.push_back(Square(x + 12, y + 12, 12));
            if (i % 5 == 0) c.push_back(Square(x + 6, y + 6, 4));
        }
        cases.push_back({"holes, islands, overlaps", c});
    }
    {
        std::vector<std::vector<P2>> c;
        for (int i = 0; i < 25; ++i)
            c.push_back(Square(-i, -i, 2.0 * i + 1, i % 2));
        cases.push_back({"25 nested squares", c});
    }
    cases.push_back({"circle of 2,000", {CirclePolygon(2000, 100.0)}});
    cases.push_back({"dense circle of 1,000", {CirclePolygon(1000, 1000 * 2e-5 / (2 * M_PI))}});
    {
        std::vector<std::vector<P2>> c = {StarPolygon(1500, rng)};
        for (int h = 0; h < 20; ++h)
            c.push_back(Square(-20.0 + 2.0 * h, -10.0 + (h % 5) * 4.0, 1.5, h % 2));
        cases.push_back({"star of 1,500 with 20 holes", c});
    }
    {
        // Every other corner of a star moved to 5e-6 (within the nearness tolerance) off the
        // line through its neighbours, alternately in and out.
        std::vector<P2> star = StarPolygon(1200, rng);
        for (size_t i = 1; i + 1 < star.size(); i += 2) {
            const P2 a = star[i - 1], b = star[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            const double off = (i % 4 == 1 ? 5e-6 : -5e-6) / len;
            star[i] = {0.5 * (a.x + b.x) - dy * off, 0.5 * (a.y + b.y) + dx * off};
        }
        cases.push_back({"star with corners at the tolerance", {star}});
    }
    {
        // A circle with a thin spike from its far side whose tip, 24 corners a hair apart,
        // lies 5e-6 inside the diagonal that would cut off the first corner: within the
        // nearness tolerance of it, so that corner is no ear.
        const std::vector<P2> circle = CirclePolygon(100, 100.0);
        const P2 a = circle[99], c = circle[1];
        const double dx = c.x - a.x, dy = c.y - a.y, len = std::hypot(dx, dy);
        const P2 tip{0.5 * (a.x + c.x) - dy / len * 5e-6, 0.5 * (a.y + c.y) + dx / len * 5e-6};
        std::vector<P2> ring(circle.begin(), circle.begin() + 51);
        for (int k = 0; k < 24; ++k)
            ring.push_back(
                {tip.x + dx / len * 1e-9 * (k - 12), tip.y + dy / len * 1e-9 * (k - 12)});
        ring.insert(ring.end(), circle.begin() + 51, circle.end());
        // Rotated so that the corner at circle[0] comes first round the ring.
        std::rotate(ring.begin(), ring.end() - 1, ring.end());
        cases.push_back({"spike tip at the tolerance of a diagonal", {ring}});
    }
    {
        // A square with a slot 5e-6 high cut in from its right side, 40 corners in a line along
        // each edge of the slot: every corner there is straight, and the other edge lies within
        // the nearness tolerance of it.
        const double h = 5e-6;
        std::vector<P2> ring = {{0, -10}, {41, -10}, {41, -h}};
        for (int x = 40; x >= 1; --x)
            ring.push_back({double(x), -h});
        for (int x = 1; x <= 41; ++x)
            ring.push_back({double(x), 0});
        ring.insert(ring.end(), {{41, 10}, {0, 10}});
        cases.push_back({"a slot at the tolerance along corners in a line", {ring}});
    }
    // Degenerate shapes: contours repeated or a hair apart, many of them on one level, and
    // rings through the same places again and again.
    {
        const std::vector<P2> t = {{0, 0}, {1, 0}, {1, 1}};
        cases.push_back({"120 identical triangles", std::vector<std::vector<P2>>(120, t)});
    }
    {
        std::vector<std::vector<P2>> c;
        for (int k = 0; k < 400; ++k) {
            const double x = k * 1e-4;
            c.push_back({{x, 0}, {1 + x, 0}, {1 + x, 1}});
        }
        cases.push_back({"400 triangles a hair apart", c});
    }
    {
        // Holes repeated, holes a hair apart and rows of holes on one level, in one square.
        std::vector<std::vector<P2>> c = {Square(-10, -10, 60)};
        for (int k = 0; k < 30; ++k)
            c.push_back(Square(0, 0, 4, k % 2));
        for (int k = 0; k < 30; ++k)
            c.push_back({{10 + k * 1e-4, 0}, {14 + k * 1e-4, 0}, {14 + k * 1e-4, 4}});
        for (int k = 0; k < 40; ++k)
            c.push_back({{1.2 * k, 20}, {1.2 * k + 1, 20}, {1.2 * k + 0.5, 21}});
        // Squares side by side: each first corner lies on the side of the one after, which is
        // taken in first.
        for (int k = 0; k < 20; ++k)
            c.push_back(Square(29 - 2.0 * k, 30, 2));
        cases.push_back({"square with 120 holes", c});
    }
    {
        std::vector<std::vector<P2>> c = {Square(0, 0, 100)};
        for (int i = 0; i < 300; ++i)
            c.push_back(Square(1 + 5.0 * (i % 19), 1 + 5.0 * (i / 19), 3, i % 2));
        cases.push_back({"square with 300 holes", c});
    }
    {
        // Corners on a small grid: contours sharing corners, edges in line and repeats.
        std::uniform_int_distribution<int> grid(0, 12);
        const auto corner = [&] { return P2{double(grid(rng)), double(grid(rng))}; };
        for (int n : {40, 70, 100, 130}) {
            std::vector<std::vector<P2>> c;
            for (int i = 0; i < n; ++i)
                c.push_back({corner(), corner(), corner()});
            cases.push_back({std::to_string(n) + " triangles on a small grid", c});
        }
    }
    {
        // Holes at whole coordinates, two in three on one level, bridged past one another.
        std::uniform_int_distribution<int> at(1, 95);
        std::vector<std::vector<P2>> c = {Square(0, 0, 100)};
        for (int i = 0; i < 120; ++i) {
            const double x = at(rng), y = i % 3 ? 50 : at(rng);
            c.push_back({{x, y}, {x + 0.5 + i % 2, y + (i % 3 ? 0.5 : 0.0)}, {x + 0.5, y + 1}});
        }
        cases.push_back({"square with 120 holes at whole coordinates", c});
    }
    {
        std::vector<P2> loops;
        for (int k = 0; k < 50; ++k)
            loops.insert(loops.end(), {{0, 0}, {3, 1}, {4, 4}, {1, 3}});
        std::vector<P2> twice;
        for (const P2& p : StarPolygon(150, rng))
            twice.insert(twice.end(), {p, p});
        cases.push_back({"a loop run 50 times", {loops}});
        cases.push_back({"a star with every corner twice", {twice}});
    }
    {
        // Chains of nested contours: each first point inside every larger contour, so only
        // whole stretches of the chain passed over at once keep the search short.
        std::vector<std::vector<P2>> squares, diamonds, rings;
        for (int k = 0; k < 300; ++k) {
            squares.push_back(Square(k, k, 2.0 * (300 - k), k % 3 == 0));
            const double r = 300 - k;
            diamonds.push_back({{r, 0}, {0, r}, {-r, 0}, {0, -r}});
            // Rings of two squares a hair apart with an island between, and a square across
            // the corner of the next ring.
            rings.push_back(Square(2 * k, 2 * k, 1200 - 4.0 * k));
            rings.push_back(Square(2 * k + 1e-9, 2 * k + 1e-9, 1200 - 4.0 * k - 2e-9));
            if (k % 7 == 0) rings.push_back(Square(2 * k + 0.5, 2 * k + 0.5, 1.0));
            if (k % 11 == 0) rings.push_back(Square(2 * k + 1.5, 2 * k + 1.5, 1.0, true));
        }
        cases.push_back({"300 nested squares", squares});
        cases.push_back({"300 nested diamonds", diamonds});
        cases.push_back({"nested rings with islands", rings});
        std::vector<std::vector<P2>> fan;
        for (int k = 0; k < 300; ++k) {
            const double a = k / 300.0, b = a + 0.5;
            fan.push_back({{0, 0},
                           {50 * std::cos(a), 50 * std::sin(a)},
                           {50 * std::cos(b), 50 * std::sin(b)}});
        }
        cases.push_back({"300 triangles fanned about one corner", fan});
    }
    {
        // Many bridges meeting at a corner of the outline, their corners there a hair apart in
        // direction: holes in a column right of a square's left side, a column of them turned
        // (bridges in no line of the grid), and a column with some holes close to the corner
        // beside a long side.
        const auto turned = [](std::vector<P2> c) {
            for (P2& p : c)
                p = {(p.x - p.y) * M_SQRT1_2, (p.x + p.y) * M_SQRT1_2};
            return c;
        };
        std::vector<std::vector<P2>> column = {Square(-1, -1, 402)}, slanted, near;
        slanted.push_back(turned(Square(-1, -1, 402)));
        near.push_back({{-1, -1}, {1e6, -1}, {1e6, 401}, {-1, 401}});
        for (int k = 0; k < 200; ++k) {
            column.push_back(Square(0, 2.0 * k, 1, k % 2));
            slanted.push_back(turned(Square(0, 2.0 * k, 1)));
            near.push_back(Square(0, k < 100 ? -0.99 + 1e-3 * k : 2.0 * k, 5e-4));
        }
        cases.push_back({"200 holes in a column", column});
        cases.push_back({"200 holes in a column, turned", slanted});
        cases.push_back({"200 holes in a column, half by a corner", near});
    }
    {
        // Triangles each a hair along a diagonal from the last, their first points on the side
        // they all share but for rounding: turned by 45 degrees with floats for coordinates (as
        // an import gives them), and with the sides shared along y = x in floats and in doubles.
        const auto rounded = [](double v, bool floats) { return floats ? double(float(v)) : v; };
        std::vector<std::vector<P2>> turned;
        for (int k = 0; k < 400; ++k) {
            const double x = k * 1e-3;
            std::vector<P2> t = {{x, 0}, {1 + x, 0}, {1 + x, 1}};
            for (P2& p : t)
                p = {double(float((p.x - p.y) * M_SQRT1_2 - 0.3)),
                     double(float((p.x + p.y) * M_SQRT1_2 - 0.7))};
            turned.push_back(t);
        }
        cases.push_back({"400 overlapping triangles turned, in floats", turned});
        std::vector<std::vector<P2>> turnedD;
        for (int k = 0; k < 400; ++k) {
            const double x = k * 1e-3;
            std::vector<P2> t = {{x, 0}, {1 + x, 0}, {1 + x, 1}};
            for (P2& p : t)
                p = {(p.x - p.y) * M_SQRT1_2 - 0.3, (p.x + p.y) * M_SQRT1_2 - 0.7};
            turnedD.push_back(t);
        }
        cases.push_back({"400 overlapping triangles turned, in doubles", turnedD});
        for (const bool floats : {true, false}) {
            std::vector<std::vector<P2>> diagonal;
            for (int k = 0; k < 400; ++k) {
                const double s0 = rounded(k * 1e-3 - 0.3, floats);
                const double s1 = rounded(1 + k * 1e-3 - 0.3, floats);
                diagonal.push_back({{s0, s0}, {s1, s0}, {s1, s1}});
            }
            cases.push_back({floats ? "400 triangles overlapping along a diagonal, in floats"
                                    : "400 triangles overlapping along a diagonal, in doubles",
                             diagonal});
        }
    }
    for (const auto& [what, contours] : cases) {
        SCOPED_TRACE(what);
        Output walked, searched;
        PlaneBoxSearchesForTesting(false);
        Tessellate(contours, &walked);
        PlaneBoxSearchesForTesting(true);
        Tessellate(contours, &searched);
        ASSERT_GT(walked.faces.Count(), 0u);
        EXPECT_EQ(Described(searched), Described(walked));
    }
}

} // namespace
} // namespace triangtest
