// Contour tessellator: squares in either winding, holes, islands in holes, separate outlines,
// dropped short contours, the order of bridging, and a hole whose nearest vertex on the left is
// hidden behind a wall of the outline.
#include <gtest/gtest.h>

#include "geometry/triangulate/ContourTessellator.h"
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

} // namespace
} // namespace triangtest
