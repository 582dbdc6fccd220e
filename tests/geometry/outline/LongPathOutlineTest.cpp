// Long paths and many contours extruded as the polygon import extrudes an EPS outline: a path
// in rows whose steps back cross the row before, triangles fanned about one corner, a spiral
// band, a comb, a long strip of points in a line, a self-crossing star and a drawing mixing
// them. Each solid is the one the rules give (the box-tree searches turned off) and the one the
// program made before the ear search and the path reading were made fast (a digest of the
// vertex and face lists, in order), and has no open edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/geometry/outline/ImportedOutlineSupport.h"

namespace outlinetest {
namespace {

// One path from the origin through `points` points in rows of `row`, each row one unit above the
// last and running left to right from x = 0.
std::vector<Path> Rows(int points, int row) {
    Path p{{0, 0}, {}};
    for (int k = 0; k < points; ++k)
        p.points.push_back({double(k % row), double(k / row)});
    return {p};
}

// A band wound `turns` times about the origin, out along one edge and back along the other,
// `points` points each way.
std::vector<XY> SpiralBand(int points, double turns) {
    std::vector<XY> band;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < points; ++i) {
            const double t = pass == 0 ? double(i) / points : 1.0 - double(i) / points;
            const double a = 2 * M_PI * turns * t, r = 2 + 10 * turns * t + (pass ? 4 : 0);
            band.push_back({r * std::cos(a), r * std::sin(a)});
        }
    }
    return band;
}

// A bar of `teeth` teeth one unit wide, 100 long, one unit apart.
std::vector<XY> Comb(int teeth) {
    std::vector<XY> comb{{0, 0}, {2.0 * teeth, 0}};
    for (int t = teeth - 1; t >= 0; --t)
        comb.insert(comb.end(),
                    {{2.0 * t + 1, 5}, {2.0 * t + 1, 105}, {2.0 * t, 105}, {2.0 * t, 5}});
    return comb;
}

// A strip one unit high with `points` points in a line along each long side.
std::vector<XY> Strip(int points) {
    std::vector<XY> strip;
    for (int i = 0; i < points; ++i)
        strip.push_back({double(i), 0});
    for (int i = points - 1; i >= 0; --i)
        strip.push_back({double(i), 1});
    return strip;
}

// The star of `points` points on a circle joining each to the one `step` further on.
std::vector<XY> Star(int points, int step) {
    std::vector<XY> star;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * double(i * step % points) / points;
        star.push_back({100 * std::cos(a), 100 * std::sin(a)});
    }
    return star;
}

// One path through the corners.
std::vector<Path> PathOf(const std::vector<XY>& corners, XY shift = {0, 0}) {
    Path p{{corners[0].x + shift.x, corners[0].y + shift.y}, {}};
    for (size_t i = 1; i < corners.size(); ++i)
        p.points.push_back({corners[i].x + shift.x, corners[i].y + shift.y});
    return {p};
}

std::vector<Path> Mix() {
    std::vector<Path> all = Rows(1500, 300);
    for (const std::vector<Path>& more :
         {FannedTriangles(200), PathOf(SpiralBand(400, 3), {150, 2}), PathOf(Comb(40), {-40, -20}),
          PathOf(Star(301, 150), {150, 2})})
        all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Twice the area the corners enclose, by the shoelace formula.
double ShoelaceArea(const std::vector<XY>& corners) {
    double sum = 0.0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const XY& a = corners[i];
        const XY& b = corners[(i + 1) % corners.size()];
        sum += a.x * b.y - a.y * b.x;
    }
    return std::fabs(0.5 * sum);
}

TEST(LongPathOutlineTest, SolidsStayWhatTheRulesMake) {
    struct Row {
        const char* what;
        std::vector<Path> paths;
        uint64_t digest; // made by the program before the ear search was made fast
        bool closed;
        double capArea; // a simple path's own area, else NaN (not checked)
    };
    const double any = std::nan("");
    const Row rows[] = {
        {"3,000 points in rows of 1,000", Rows(3000, 1000), 0xdc0b0ef32c3e6fd5, true, any},
        {"2,000 points in rows of 100", Rows(2000, 100), 0xacafe5b6e8ce568f, true, any},
        {"300 triangles fanned", FannedTriangles(300), 0x4d90edf190cb9ac6, false, any},
        {"1,000 triangles fanned", FannedTriangles(1000), 0x4921c98d72fd2e50, false, any},
        {"a spiral band of 2 x 1,500 points", PathOf(SpiralBand(1500, 6)), 0x21ef28f15942980e, true,
         ShoelaceArea(SpiralBand(1500, 6))},
        {"a comb of 300 teeth", PathOf(Comb(300)), 0x0677f37bc3573ab7, true,
         ShoelaceArea(Comb(300))},
        {"a strip of 2 x 2,000 points in lines", PathOf(Strip(2000)), 0x591649e1effe9919, true,
         ShoelaceArea(Strip(2000))},
        {"a star of 1,001 points, each joined to the 500th on", PathOf(Star(1001, 500)),
         0xd7890dd999b8842d, true, any},
        {"rows, a fan, a spiral, a comb and a star in one drawing", Mix(), 0x0500ad650ab24111,
         false, any},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const double capArea = ExpectSolid(r.paths, r.digest, r.closed);
        if (!std::isnan(r.capArea) && !std::isnan(capArea)) {
            EXPECT_NEAR(std::fabs(capArea), r.capArea, 1e-5 * r.capArea);
        }
    }
}

} // namespace
} // namespace outlinetest
