// Degenerate drawings extruded as the polygon import extrudes an EPS outline (its points centred
// on their mean in floats, the import dialog's opening settings): many identical triangles, many
// triangles each a hair right of the last or up and right of it, long chains of nested squares,
// diamonds, triangles or crossed quadrilaterals, triangles fanned about one shared corner, a mix
// of these, and one path of many identical curves; some turned by 45 degrees or mirrored, and
// plates with many holes in a row, a column, two columns and along a diagonal. Each solid is the
// one the rules give (the box-tree searches turned off), the one the program made before these
// shapes were made fast (a digest of the vertex and face lists, in order), closed, and its front
// cap covers what the contours enclose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "tests/geometry/outline/ImportedOutlineSupport.h"

namespace outlinetest {
namespace {

std::vector<Path> StackedTriangles(int count) {
    return std::vector<Path>(size_t(count), Path{{0, 0}, {{1, 0}, {1, 1}}});
}

std::vector<Path> OverlappingTriangles(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double x = k * 1e-4;
        paths.push_back({{x, 0}, {{1 + x, 0}, {1 + x, 1}}});
    }
    return paths;
}

// Their long sides all lie on one line.
std::vector<Path> DiagonalTriangles(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double d = k * 1e-4;
        paths.push_back({{d, d}, {{1 + d, d}, {1 + d, 1 + d}}});
    }
    return paths;
}

// Each square inside the last: every first corner lies inside all the larger squares.
std::vector<Path> ConcentricSquares(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double a = k, b = 2.0 * count - k;
        paths.push_back({{a, a}, {{b, a}, {b, b}, {a, b}}});
    }
    return paths;
}

// The same nesting with slanted sides: each diamond's edges reach past the corners of the
// smaller ones.
std::vector<Path> ConcentricDiamonds(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double r = count - k;
        paths.push_back({{-r, 0}, {{0, -r}, {r, 0}, {0, r}}});
    }
    return paths;
}

// Crossed quadrilaterals, each inside the last.
std::vector<Path> NestedBowTies(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double a = k, b = 2.0 * count - k;
        paths.push_back({{a, a}, {{b, b}, {b, a}, {a, b}}});
    }
    return paths;
}

// Nested squares with a small triangle in each ring between one and the next, and a fan in
// the middle.
std::vector<Path> MixedNesting(int count) {
    std::vector<Path> paths = ConcentricSquares(count);
    const double n = count;
    for (int k = 0; k < count; ++k)
        paths.push_back({{k + 0.25, n + 0.5 * (k % 3)}, {{k + 0.75, n}, {k + 0.5, n + 1}}});
    for (int k = 0; k < count; ++k) {
        const double a = double(k) / count, b = a + 0.5;
        paths.push_back({{n, n},
                         {{n + 0.5 * std::cos(a), n + 0.5 * std::sin(a)},
                          {n + 0.5 * std::cos(b), n + 0.5 * std::sin(b)}}});
    }
    return paths;
}

// Each inside the last, scaled about a point inside them all.
std::vector<Path> NestedTriangles(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double r = count - k;
        paths.push_back({{-r, -r}, {{r, -r}, {0, r}}});
    }
    return paths;
}

// A plate with unit square holes at the places `at` gives.
std::vector<Path> Plate(int holes, const std::function<XY(int)>& at) {
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    std::vector<Path> paths(1);
    for (int k = 0; k < holes; ++k) {
        const XY p = at(k);
        paths.push_back({p, {{p.x + 1, p.y}, {p.x + 1, p.y + 1}, {p.x, p.y + 1}}});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + 1), y1 = std::max(y1, p.y + 1);
    }
    paths[0] = {{x0 - 1, y0 - 1}, {{x1 + 1, y0 - 1}, {x1 + 1, y1 + 1}, {x0 - 1, y1 + 1}}};
    return paths;
}

// A plate whose lower side runs through a grid of small triangles: those above it lie inside.
std::vector<Path> PlateOverGrid() {
    std::vector<Path> paths{{{0, 40}, {{100, 40}, {100, 100}, {0, 100}}}};
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const double x = 20 + 6 * i, y = 31 + 2 * j;
            paths.push_back({{x, y}, {{x + 1, y}, {x + 1, y + 1}}});
        }
    return paths;
}

// Every point moved by the map.
std::vector<Path> Mapped(std::vector<Path> paths, const std::function<XY(XY)>& map) {
    for (Path& p : paths) {
        p.start = map(p.start);
        for (XY& q : p.points)
            q = map(q);
    }
    return paths;
}

std::vector<Path> Turned(std::vector<Path> paths) {
    return Mapped(std::move(paths), [](XY p) {
        return XY{(p.x - p.y) * M_SQRT1_2, (p.x + p.y) * M_SQRT1_2};
    });
}

std::vector<Path> Mirrored(std::vector<Path> paths) {
    return Mapped(std::move(paths), [](XY p) { return XY{-p.x, p.y}; });
}

std::vector<Path> IdenticalCurves(int count) {
    Path p{{0, 0}, {}, true};
    for (int k = 0; k < count; ++k)
        p.points.insert(p.points.end(), {{1, 2}, {3, 4}, {5, 6}});
    return {p};
}

// The solids are closed where the drawing is a single path; where contours coincide or
// overlap, some cap triangles fold over others, yet every edge still joins two faces. The
// front cap encloses what the contours enclose as the cap takes them: stacked triangles cancel
// in pairs, each overlapping triangle comes in whole as an outline or a hole, and a single path
// keeps its own area.
TEST(DegenerateOutlineTest, SolidsStayWhatTheRulesMake) {
    struct Row {
        const char* what;
        std::vector<Path> paths;
        uint64_t digest; // made by the program before the searches of these shapes
        bool closed;
        std::function<void(double)> checkCap;
    };
    const auto area = [](double expected) {
        return [expected](double cap) { EXPECT_NEAR(cap, expected, 1e-6); };
    };
    const auto wholeTriangles = [](double cap) {
        EXPECT_NEAR(cap / 0.5, std::round(cap / 0.5), 1e-4);
    };
    // Nested contours alternate between outlines and holes: the sum of their areas with
    // alternating signs, the points being rounded to floats about their mean.
    const auto alternating = [](int count, const std::function<double(int)>& areaOf) {
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
            sum += k % 2 ? -areaOf(k) : areaOf(k);
        return [sum](double cap) { EXPECT_NEAR(cap, sum, 1e-5 * sum); };
    };
    const auto squares = [&](int count) {
        return alternating(count, [count](int k) { return std::pow(2.0 * (count - k), 2); });
    };
    const auto diamonds = [&](int count) {
        return alternating(count, [count](int k) { return 2.0 * std::pow(count - k, 2); });
    };
    // The flattened path's own area.
    const auto pathArea = [](int count) {
        std::unique_ptr<Outline> o = Imported(IdenticalCurves(count));
        EXPECT_EQ(o->FlattenAll(double(kFlattenPresetAngle[2]) * 3.14159 / 180.0,
                                kFlattenPresetTolerance[2]),
                  0);
        return std::fabs(0.5 * o->FirstContour()->AreaSum());
    };
    const Row rows[] = {
        {"16 stacked triangles", StackedTriangles(16), 0x056d5431f6bef301, false, area(0.0)},
        {"33 stacked triangles", StackedTriangles(33), 0x72a4748c4944ec45, false, area(0.5)},
        {"60 overlapping triangles", OverlappingTriangles(60), 0xd43e98d02b23372b, false,
         wholeTriangles},
        {"1,000 overlapping triangles", OverlappingTriangles(1000), 0x6d70f063a78fa2b9, false,
         wholeTriangles},
        {"50 diagonally overlapping triangles", DiagonalTriangles(50), 0xc1d7f48aa17d8636, false,
         wholeTriangles},
        {"150 diagonally overlapping triangles", DiagonalTriangles(150), 0x8e9c89cee8ddc2a0, false,
         wholeTriangles},
        {"400 diagonally overlapping triangles", DiagonalTriangles(400), 0xe8ed54e7e634862a, false,
         wholeTriangles},
        {"1,000 diagonally overlapping triangles", DiagonalTriangles(1000), 0xbc1c3628f6a35095,
         false, wholeTriangles},
        {"40 concentric squares", ConcentricSquares(40), 0x6271a8d3ce7783c5, true, squares(40)},
        {"300 concentric squares", ConcentricSquares(300), 0xb7ee87d791d1bb05, true, squares(300)},
        {"200 concentric diamonds", ConcentricDiamonds(200), 0x85daedeb87de2865, true,
         diamonds(200)},
        {"200 nested bow ties", NestedBowTies(200), 0x81394b517b3ad835, true, nullptr},
        {"60 triangles fanned about one corner", FannedTriangles(60), 0x7e4d2c533b9dad6a, false,
         nullptr},
        {"400 triangles fanned about one corner", FannedTriangles(400), 0xfe806ce2a3bbb18d, false,
         nullptr},
        {"100 nested squares with triangles in the rings and a fan", MixedNesting(100),
         0x0d8805619c045405, false, nullptr},
        {"one path of 20 identical curves", IdenticalCurves(20), 0xe01cec3054474da9, true,
         area(pathArea(20))},
        {"one path of 90 identical curves", IdenticalCurves(90), 0x64ce2e9aa2f815dd, true,
         area(pathArea(90))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const double capArea = ExpectSolid(r.paths, r.digest, r.closed);
        if (r.checkCap && !std::isnan(capArea)) r.checkCap(capArea);
    }
}

// The shapes above turned and mirrored, and plates with many holes laid out in a row, a column,
// two columns and along a diagonal: nested contours whose sides reach past the first points of
// the smaller ones, and holes sharing the levels of their first points or their smallest x.
TEST(DegenerateOutlineTest, TurnedMirroredAndHoledSolidsStayWhatTheRulesMake) {
    struct Row {
        const char* what;
        std::vector<Path> paths;
        uint64_t digest; // made by the program before the searches of these layouts
        bool closed;
    };
    const auto row = [](int k) { return XY{2.0 * k, 0}; };
    const auto column = [](int k) { return XY{0, 2.0 * k}; };
    const auto columns = [](int k) { return XY{2.0 * (k % 2), 2.0 * (k / 2)}; };
    const auto diagonal = [](int k) { return XY{2.0 * k, 2.0 * k}; };
    const Row rows[] = {
        {"200 concentric squares turned", Turned(ConcentricSquares(200)), 0x69900b7691337dc9, true},
        {"200 concentric diamonds mirrored", Mirrored(ConcentricDiamonds(200)), 0x7966915f09279465,
         true},
        {"200 nested triangles", NestedTriangles(200), 0x00dc9e26bc2ba0e7, true},
        {"600 nested bow ties turned", Turned(NestedBowTies(600)), 0x9d05c732501f71b3, false},
        {"200 nested triangles turned", Turned(NestedTriangles(200)), 0xce7930a18b55f225, true},
        {"200 nested triangles mirrored", Mirrored(NestedTriangles(200)), 0x3c3cf1490532d745, true},
        {"300 overlapping triangles turned", Turned(OverlappingTriangles(300)), 0x3d1efdd4fb50ecc2,
         false},
        {"300 overlapping triangles mirrored", Mirrored(OverlappingTriangles(300)),
         0xb33402abc532ea40, false},
        {"150 diagonally overlapping triangles mirrored", Mirrored(DiagonalTriangles(150)),
         0xda62b33386f6d086, false},
        {"200 triangles fanned, mirrored", Mirrored(FannedTriangles(200)), 0x9e249f54357cf890,
         false},
        {"a plate with 200 holes in a row", Plate(200, row), 0x5c4cf5fbd09c0abd, true},
        {"a plate with 200 holes in a column", Plate(200, column), 0x38766309ef2359fd, true},
        {"a plate with 200 holes in two columns", Plate(200, columns), 0x985a7d01eb337bc4, true},
        {"a plate with 200 holes along a diagonal", Plate(200, diagonal), 0xe5b3438ecff1da25, true},
        {"a plate with 200 holes in two columns, turned", Turned(Plate(200, columns)),
         0x9d83f98324560cee, true},
        {"a plate whose lower side runs through a grid of triangles", PlateOverGrid(),
         0xdf65206fc4fd8e28, true},
        {"a plate with 200 holes in a column, mirrored", Mirrored(Plate(200, column)),
         0xa420fe543ede6710, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        (void)ExpectSolid(r.paths, r.digest, r.closed);
    }
}

} // namespace
} // namespace outlinetest
