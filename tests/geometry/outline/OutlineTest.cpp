// Outline records: building with running numbers, dropping small and clockwise contours,
// orientation by nesting (through the box tree as by testing every pair), reading modulo the
// count, and the half-open containment rule.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/triangulate/PlaneBoxTree.h"
#include "tests/geometry/outline/OutlineTestSupport.h"

namespace outlinetest {
namespace {

TEST(OutlineTest, BuildingNumbersPointsAndRejectsPointsWithoutContour) {
    std::unique_ptr<Outline> o(Outline::Create());
    EXPECT_EQ(o->AddPoint(1, 2), kOSIErrOpen);
    ASSERT_EQ(o->BeginContour(), 0);
    o->SetSegmentKind(kSegmentQuadratic);
    ASSERT_EQ(o->AddPoint(1, 2), 0);
    ASSERT_EQ(o->AddPoint(3, 4), 0);
    o->SetSegmentKind(kSegmentLine);
    ASSERT_EQ(o->BeginContour(), 0);
    ASSERT_EQ(o->AddPoint(5, 6), 0);
    const auto cs = Contours(*o);
    ASSERT_EQ(cs.size(), 2u);
    const auto first = Points(cs[0]);
    EXPECT_EQ(first[1].kind, kSegmentQuadratic);
    EXPECT_EQ(first[1].index, 1);
    EXPECT_EQ(first[1].y, 4.0);
    EXPECT_EQ(cs[1]->PointAt(0).index, 2);
    EXPECT_EQ(cs[1]->PointAt(0).kind, kSegmentLine);
    // Reading one past the end wraps to the first point.
    EXPECT_EQ(cs[0]->PointAt(2).x, 1.0);
    EXPECT_EQ(cs[0]->PointAt(-1).x, 3.0);
}

TEST(OutlineTest, ContoursGrowPastTheirFirstReservation) {
    std::unique_ptr<Outline> o(Outline::Create());
    ASSERT_EQ(o->BeginContour(), 0);
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(o->AddPoint(i, -i), 0);
    const OutlineContour* c = o->FirstContour();
    ASSERT_EQ(c->Count(), 2500);
    EXPECT_EQ(c->PointAt(2499).y, -2499.0);
    EXPECT_EQ(c->PointAt(1500).index, 1500);
}

TEST(OutlineTest, DroppingContours) {
    {
        // Contours of two points go; one quadratic segment (three points) stays.
        std::unique_ptr<Outline> o(Outline::Create());
        for (int n : {2, 3, 1, 2}) {
            ASSERT_EQ(o->BeginContour(), 0);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(o->AddPoint(i, i * i), 0);
        }
        o->DropSmallContours();
        const auto cs = Contours(*o);
        ASSERT_EQ(cs.size(), 1u);
        EXPECT_EQ(cs[0]->Count(), 3);
        // The last contour went too: a new one follows the one that stayed.
        ASSERT_EQ(o->BeginContour(), 0);
        ASSERT_EQ(o->AddPoint(7, 7), 0);
        const auto grown = Contours(*o);
        ASSERT_EQ(grown.size(), 2u);
        EXPECT_EQ(grown[0], cs[0]);
        EXPECT_EQ(grown[1]->PointAt(0).x, 7.0);
    }
    {
        // A clockwise first contour goes too; a flat one (area sum 0) counts as counter-clockwise.
        std::vector<XY> cw = Square(0, 0, 1);
        std::reverse(cw.begin(), cw.end());
        std::unique_ptr<Outline> o = Polygons({cw, Square(5, 5, 1), {{0, 0}, {1, 1}, {2, 2}}});
        const auto before = Contours(*o);
        o->DropNegativeContours();
        const auto after = Contours(*o);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0], before[1]);
        EXPECT_EQ(o->FirstContour(), before[1]);
        EXPECT_EQ(after[1], before[2]);
        // A contour that is not in the outline is left alone.
        std::unique_ptr<OutlineContour> stray(OutlineContour::Create());
        o->RemoveContour(stray.get());
        EXPECT_EQ(Contours(*o).size(), 2u);
    }
}

TEST(OutlineTest, OrientationByNesting) {
    std::vector<XY> outer = Square(0, 0, 10), middle = Square(2, 2, 6), inner = Square(4, 4, 2);
    const auto reversed = [](std::vector<XY> p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    struct Row {
        std::vector<std::vector<XY>> contours;
        std::vector<bool> reversedAfter; // compared with the contour as given
    };
    const Row rows[] = {
        {{outer, middle}, {false, true}},
        {{reversed(outer), reversed(middle)}, {true, false}},
        {{outer, middle, inner}, {false, true, false}},
    };
    for (const Row& r : rows) {
        std::unique_ptr<Outline> o = Polygons(r.contours);
        std::vector<bool> ccwBefore;
        for (OutlineContour* c : Contours(*o))
            ccwBefore.push_back(c->IsCounterClockwise());
        o->OrientByNesting();
        const auto cs = Contours(*o);
        for (size_t i = 0; i < cs.size(); ++i) {
            EXPECT_EQ(cs[i]->IsCounterClockwise() != ccwBefore[i], r.reversedAfter[i]) << i;
            // Even depth runs counter-clockwise, odd depth clockwise.
            EXPECT_EQ(cs[i]->IsCounterClockwise(), i % 2 == 0) << i;
        }
    }
}

// Whether each contour runs counter-clockwise once oriented by nesting, testing every pair and
// through the trees.
std::vector<std::vector<bool>> OrientedBothWays(const std::vector<std::vector<XY>>& contours) {
    std::vector<std::vector<bool>> ccw;
    for (bool trees : {false, true}) {
        PlaneBoxSearchesForTesting(trees);
        std::unique_ptr<Outline> o = Polygons(contours);
        o->OrientByNesting();
        ccw.emplace_back();
        for (OutlineContour* c : Contours(*o))
            ccw.back().push_back(c->IsCounterClockwise());
    }
    return ccw;
}

// Many contours go through a box tree of the contours' boxes: the same orientations as testing
// every contour against every other, for 20 nests of 1 to 5 squares given in both windings,
// squares overlapping their neighbours and repeated ones, and points on the half-open rule's
// edges (a square whose first corner lies on another's bottom or left side, and a row of squares
// side by side, their first corners on one level).
TEST(OutlineTest, OrientationByNestingThroughTheTree) {
    std::vector<std::vector<XY>> contours;
    std::vector<bool> even; // expected at an even depth
    for (int i = 0; i < 20; ++i) {
        const double x = 30.0 * (i % 5), y = 30.0 * (i / 5);
        for (int d = 0; d <= i % 5; ++d) {
            std::vector<XY> sq = Square(x + 2 * d, y + 2 * d, 20 - 4 * d);
            if ((i + d) % 3 == 0) std::reverse(sq.begin(), sq.end());
            contours.push_back(sq);
            even.push_back(d % 2 == 0);
        }
    }
    const size_t nested = contours.size();
    contours.push_back(Square(15, 10, 20)); // overlapping two nests, and again
    contours.push_back(Square(15, 10, 20));
    contours.push_back(Square(40, 30, 5)); // first corner on a bottom side
    contours.push_back(Square(30, 40, 5)); // first corner on a left side
    for (int k = 0; k < 12; ++k)           // each first corner on the right side of the one before
        contours.push_back(Square(200 + 4 * k, 0, 4));
    const std::vector<std::vector<bool>> ccw = OrientedBothWays(contours);
    EXPECT_EQ(ccw[1], ccw[0]);
    for (size_t i = 0; i < nested; ++i)
        EXPECT_EQ(ccw[1][i], bool(even[i])) << i;
}

// Contours whose sides share lines over ranges that overlap, meet end to end and nest, with
// first points on those lines at other sides' ends and within them: through the tree (where
// the sides of one line on a grid of few bits count as one) as by testing every pair, on whole
// numbers, on a fine grid of a power of two and off any grid.
TEST(OutlineTest, OrientationByNestingWithSidesOnOneLine) {
    std::vector<std::vector<XY>> drawn;
    uint32_t seed = 12345;
    const auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % range);
    };
    for (int k = 0; k < 60; ++k) {
        const double a = next(24), b = a + 1 + next(12);
        switch (k % 4) {
        case 0: // a bow tie across y = x
            drawn.push_back({{a, a}, {b, b}, {b, a}, {a, b}});
            break;
        case 1: // a triangle with a side on y = x, the other way round
            drawn.push_back({{b, b}, {a, a}, {b, a}});
            break;
        case 2: // a square with a side on x = 30
            drawn.push_back({{30, a}, {40, a}, {40, b}, {30, b}});
            break;
        default: // a triangle with a side on y = 2x + 1/2, first point within another's side
            drawn.push_back(
                {{a + 0.5, 2 * a + 1.5}, {a, 2 * a + 0.5}, {b + 3, 2 * a + 0.5}, {b, 2 * b + 0.5}});
            break;
        }
    }
    for (const double scale : {1.0, std::ldexp(1.0, -40), 0.1}) {
        std::vector<std::vector<XY>> contours = drawn;
        for (auto& c : contours)
            for (XY& p : c)
                p.x *= scale, p.y *= scale;
        const std::vector<std::vector<bool>> ccw = OrientedBothWays(contours);
        EXPECT_EQ(ccw[1], ccw[0]) << scale;
    }
}

TEST(OutlineTest, ContainmentIsHalfOpen) {
    std::unique_ptr<Outline> o(Outline::Create());
    ASSERT_EQ(o->BeginContour(), 0);
    // A diamond with a horizontal top edge.
    for (XY p : std::vector<XY>{{0, 0}, {4, 2}, {3, 4}, {1, 4}, {-4, 2}})
        ASSERT_EQ(o->AddPoint(p.x, p.y), 0);
    const OutlineContour* c = o->FirstContour();
    const auto at = [](double x, double y) {
        OutlinePoint p;
        p.x = x, p.y = y;
        return p;
    };
    EXPECT_TRUE(c->ContainsPoint(at(0, 1)));
    // Level with the vertices (4, 2) and (-4, 2): each counted once.
    EXPECT_TRUE(c->ContainsPoint(at(0, 2)));
    EXPECT_FALSE(c->ContainsPoint(at(5, 2)));
    // Level with the horizontal top edge: that edge does not count; the sides decide.
    EXPECT_FALSE(c->ContainsPoint(at(2, 4)));
    EXPECT_FALSE(c->ContainsPoint(at(0, -0.5)));
    EXPECT_TRUE(c->ContainsPoint(at(2, 3.9)));
}

} // namespace
} // namespace outlinetest
