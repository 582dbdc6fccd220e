// Outline grid: which coordinates it takes as exact, and that on such a grid a crossing reckoned
// in doubles as the containment tests reckon it falls on the side of a point's x the exact
// crossing does, for edges and points on and a unit beside each other, where a wider grid
// rounds across.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "geometry/outline/OutlineGrid.h"

namespace {

TEST(OutlineGridTest, TakesCoordinatesOnOneGridOfFewBits) {
    struct Row {
        std::vector<double> values;
        bool exact;
        int32_t unit;
    };
    const Row rows[] = {
        {{}, true, 0},
        {{0.0, -0.0}, true, 0},
        {{3.0, -100000.0, 0.5}, true, -1},
        {{std::ldexp(1.0, 24), 1.0}, true, 0},  // 25 bits
        {{std::ldexp(1.0, 25), 1.0}, false, 0}, // 26 bits
        {{std::ldexp(-1.0, 24), 1.0}, true, 0},
        {{std::ldexp(3.0, -200), std::ldexp(1.0, -220)}, true, -220},
        {{double(float(1e-4)), 1.0}, false, 0}, // a float's fine bits
        {{0.1}, false, 0},
        {{std::ldexp(1.0, -520)}, false, 0}, // products would leave the normal doubles
        {{std::ldexp(1.0, 520)}, false, 0},
        {{1.0, INFINITY}, false, 0},
        {{1.0, NAN}, false, 0},
    };
    for (const Row& r : rows) {
        OutlineGrid grid;
        for (double v : r.values)
            grid.Add(v);
        EXPECT_EQ(grid.Exact(), r.exact)
            << r.values.size() << " values, first " << (r.values.empty() ? 0.0 : r.values[0]);
        if (r.exact && !r.values.empty() && r.values[0] != 0.0) {
            EXPECT_EQ(grid.Unit(), r.unit);
            for (double v : r.values)
                EXPECT_EQ(std::ldexp(double(grid.Whole(v)), grid.Unit()), v);
        }
    }
}

// As the containment tests reckon a crossing: the edge from low to high at level y.
bool RoundedRight(double lowX, double lowY, double highX, double highY, double x, double y) {
    return lowX + (highX - lowX) * (y - lowY) / (highY - lowY) > x;
}

TEST(OutlineGridTest, CrossingsOnTheGridCompareExactly) {
    std::mt19937_64 random(7);
    for (const int32_t bits : {8, 16, 20, 24, 26, 28, 29, 32, 40}) {
        for (const int32_t unit : {-60, 0, 9}) {
            const int64_t limit = (int64_t(1) << (bits - 1)) - 1; // magnitude below 2^(bits-1)
            std::uniform_int_distribution<int64_t> any(-limit, limit);
            int64_t taken = 0, roundedAcross = 0;
            for (int trial = 0; trial < 4000; ++trial) {
                // Edges from long and shallow to steep, within the bits.
                const int64_t lowX = any(random) / 2, lowY = any(random) / 2;
                const int64_t span = std::max<int64_t>(1, limit / 2 >> (trial % bits));
                // A third of them a unit across, so that a crossing a step up the edge lies a
                // hair beside a whole x.
                const int64_t dx =
                    trial % 3 == 0 ? (trial % 2 ? 1 : -1)
                                   : std::uniform_int_distribution<int64_t>(-span, span)(random);
                const int64_t dy = std::uniform_int_distribution<int64_t>(
                    1, trial % 3 == 0 ? limit / 2 : span)(random);
                for (const int64_t t : {int64_t(0), int64_t(1), dy - 1, dy / 2}) {
                    // The exact crossing lowX + dx t / dy, and the points on its floor and
                    // ceiling and a unit either side.
                    const __int128 num = __int128(lowX) * dy + __int128(dx) * t;
                    const int64_t floor = int64_t(num >= 0 ? num / dy : -((-num + dy - 1) / dy));
                    for (const int64_t x : {floor - 1, floor, floor + 1, floor + 2}) {
                        const int64_t y = lowY + t;
                        const bool exact = num > __int128(x) * dy;
                        const auto at = [&](int64_t v) { return std::ldexp(double(v), unit); };
                        OutlineGrid grid;
                        for (int64_t v : {lowX, lowY, lowX + dx, lowY + dy, x, y})
                            grid.Add(at(v));
                        const bool rounded = RoundedRight(at(lowX), at(lowY), at(lowX + dx),
                                                          at(lowY + dy), at(x), at(y));
                        if (grid.Exact()) {
                            ++taken;
                            ASSERT_EQ(rounded, exact)
                                << bits << " bits, 2^" << unit << ": edge (" << lowX << ", " << lowY
                                << ") + (" << dx << ", " << dy << "), point (" << x << ", " << y
                                << ")";
                        } else if (rounded != exact) {
                            ++roundedAcross;
                        }
                    }
                }
            }
            // Grids of few bits are taken; wide ones are refused, and there the doubles do
            // round across the point.
            if (bits <= 26) {
                EXPECT_GT(taken, 0) << bits;
            }
            if (bits >= 32) {
                EXPECT_GT(roundedAcross, 0) << bits << " bits, 2^" << unit;
            }
        }
    }
}

} // namespace
