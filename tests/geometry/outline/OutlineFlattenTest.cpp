// Curve flattening: lines give start and midpoint, the quadratic example at three tolerances,
// straight and cubic curves at their minimum depth, plain contours untouched, and a last line
// closing over the first point.
#include <gtest/gtest.h>

#include "tests/geometry/outline/OutlineTestSupport.h"

namespace outlinetest {
namespace {

constexpr double kDefaultAngle = 0.034906555555555555;

// One contour of one segment run of the given kind.
std::unique_ptr<Outline> SegmentRun(int32_t kind, const std::vector<XY>& points) {
    std::unique_ptr<Outline> o(Outline::Create());
    EXPECT_EQ(o->BeginContour(), 0);
    o->SetSegmentKind(kind);
    for (const XY& p : points)
        EXPECT_EQ(o->AddPoint(p.x, p.y), 0);
    return o;
}

std::vector<XY> Flattened(Outline* o, double tolerance, double angle = kDefaultAngle) {
    EXPECT_EQ(o->FlattenAll(angle, tolerance), 0);
    std::vector<XY> out;
    for (const OutlinePoint& p : Points(o->FirstContour())) {
        EXPECT_EQ(p.kind, kSegmentPlain);
        out.push_back({p.x, p.y});
    }
    return out;
}

void ExpectPoints(const std::vector<XY>& got, const std::vector<XY>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
    }
}

TEST(OutlineFlattenTest, SquareOfLinesGivesCornersAndMidpoints) {
    std::unique_ptr<Outline> o = Polygons({Square(0, 0, 4)});
    ExpectPoints(Flattened(o.get(), 2.5),
                 {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}});
}

TEST(OutlineFlattenTest, QuadraticExample) {
    const std::vector<XY> curve = {{0, 0}, {50, 100}, {100, 0}};
    {
        std::unique_ptr<Outline> o = SegmentRun(kSegmentQuadratic, curve);
        ExpectPoints(Flattened(o.get(), 10.0), {{0, 0},
                                                {6.25, 11.71875},
                                                {12.5, 21.875},
                                                {25, 37.5},
                                                {37.5, 46.875},
                                                {50, 50},
                                                {62.5, 46.875},
                                                {75, 37.5},
                                                {87.5, 21.875},
                                                {93.75, 11.71875}});
    }
    {
        std::unique_ptr<Outline> o = SegmentRun(kSegmentQuadratic, curve);
        EXPECT_EQ(Flattened(o.get(), 2.5).size(), 28u);
    }
    {
        std::unique_ptr<Outline> o = SegmentRun(kSegmentQuadratic, curve);
        ExpectPoints(Flattened(o.get(), 100.0), {{0, 0}, {50, 50}});
    }
}

TEST(OutlineFlattenTest, MinimumDepths) {
    // A quadratic whose control lies on its chord: start and middle.
    std::unique_ptr<Outline> straight = SegmentRun(kSegmentQuadratic, {{0, 0}, {5, 5}, {10, 10}});
    ExpectPoints(Flattened(straight.get(), 0.001), {{0, 0}, {5, 5}});
    // A cubic under a tolerance larger than its half-chords: start and t = 0.25, 0.5, 0.75.
    std::unique_ptr<Outline> cubic = SegmentRun(kSegmentCubic, {{0, 0}, {0, 8}, {8, 8}, {8, 0}});
    ExpectPoints(Flattened(cubic.get(), 1000.0), {{0, 0}, {1.25, 4.5}, {4, 6}, {6.75, 4.5}});
    // A finer tolerance gives more points, never more than 256 per segment.
    std::unique_ptr<Outline> fine = SegmentRun(kSegmentCubic, {{0, 0}, {0, 8}, {8, 8}, {8, 0}});
    const size_t n = Flattened(fine.get(), 1e-9, 1e-9).size();
    EXPECT_GT(n, 4u);
    EXPECT_LE(n, 256u);
}

TEST(OutlineFlattenTest, PlainContoursAndOddLineRuns) {
    std::unique_ptr<Outline> plain = SegmentRun(kSegmentPlain, {{0, 0}, {1, 0}, {1, 1}});
    ExpectPoints(Flattened(plain.get(), 2.5), {{0, 0}, {1, 0}, {1, 1}});
    // Three line points: the third pairs with the first.
    std::unique_ptr<Outline> odd = SegmentRun(kSegmentLine, {{0, 0}, {4, 0}, {4, 4}});
    ExpectPoints(Flattened(odd.get(), 2.5), {{0, 0}, {2, 0}, {4, 4}, {2, 2}});
}

} // namespace
} // namespace outlinetest
