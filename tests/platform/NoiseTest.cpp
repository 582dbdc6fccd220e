#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#include "platform/draw/OSINoise.h"

namespace {
// The C standard's example rand()/srand(), written out here so the table is checked against
// the generator itself rather than against numbers copied from the code under test.
struct StandardExampleRand {
    uint32_t next;
    int operator()() {
        next = next * 1103515245u + 12345u;
        return int((next / 65536) % 32768);
    }
};

std::vector<float> ExpectedTable() {
    StandardExampleRand rand{792489};
    const float scale = 1.0f / 32767.0f;
    std::vector<float> t(32768);
    for (float& v : t)
        v = float(rand()) * scale;
    return t;
}

class Noise : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(OSIInitNoise(), 0); }
    static void TearDownTestSuite() { EXPECT_EQ(OSIFreeNoise(), 0); }
    void SetUp() override { OSINoiseResetRandom(); }
    const std::vector<float> table = ExpectedTable();
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F(Noise, TableIsTheStandardExampleGeneratorSeeded792489) {
    for (int i = 0; i < 32768; ++i)
        ASSERT_EQ(OSINoiseNextRandom(), table[i]) << "entry " << i;
    EXPECT_EQ(OSINoiseNextRandom(), table[0]); // the 32769th call starts again
    EXPECT_EQ(table[0], float(StandardExampleRand{792489}()) / 32767.0f);
}

TEST_F(Noise, SequenceRepeatsAfter32768CallsAndOnReset) {
    std::vector<float> first(40);
    for (float& v : first)
        v = OSINoiseNextRandom();
    for (int i = 40; i < 32768; ++i)
        OSINoiseNextRandom();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(OSINoiseNextRandom(), first[i]) << i;

    OSINoiseResetRandom();
    EXPECT_EQ(OSINoiseNextRandom(), first[0]);
    EXPECT_EQ(OSINoiseNextRandom(), first[1]);
    // Starting again keeps the tables and only rewinds.
    ASSERT_EQ(OSIInitNoise(), 0);
    EXPECT_EQ(OSINoiseNextRandom(), first[0]);
}

TEST_F(Noise, SharedSequenceLosesNoStepAcrossThreads) {
    constexpr int kThreads = 4;
    std::vector<std::vector<float>> got(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&got, t] {
            got[t].reserve(32768);
            for (int i = 0; i < 32768; ++i)
                got[t].push_back(OSINoiseNextRandom());
        });
    for (std::thread& w : workers)
        w.join();

    // Every entry was handed out exactly kThreads times, and the position is back at 0.
    std::map<float, int> want, seen;
    for (float v : table)
        want[v] += kThreads;
    for (const auto& g : got)
        for (float v : g)
            ++seen[v];
    EXPECT_EQ(seen, want);
    EXPECT_EQ(OSINoiseNextRandom(), table[0]);
}

TEST_F(Noise, Noise3ReadsTheLatticeAndWraps) {
    const auto T3 = [&](int i, int j, int k) {
        return table[(i & 31) * 1024 + (j & 31) * 32 + (k & 31)];
    };
    const int points[][3] = {{0, 0, 0}, {1, 2, 3}, {31, 0, 17}, {-1, -2, -3}, {40, 33, 100}};
    for (const auto& p : points)
        EXPECT_EQ(OSINoise3(float(p[0]), float(p[1]), float(p[2])), T3(p[0], p[1], p[2]))
            << p[0] << "," << p[1] << "," << p[2];
    EXPECT_EQ(OSINoise3(32, 0, 0), OSINoise3(0, 0, 0));
    EXPECT_EQ(OSINoise3(2.25f, 35.5f, -1.75f), OSINoise3(34.25f, 3.5f, 30.25f));
    // Between cells 31 and 0, half way, straight-line blend.
    EXPECT_EQ(OSINoise3(-0.5f, 0, 0), T3(31, 0, 0) + 0.5f * (T3(0, 0, 0) - T3(31, 0, 0)));
    // Huge whole numbers are multiples of 32: cell 0.
    EXPECT_EQ(OSINoise3(1e30f, -1e30f, 0), T3(0, 0, 0));
    for (float x : {0.1f, 7.9f, -13.3f, 1e7f + 0.5f}) {
        const float v = OSINoise3(x, x * 0.7f, -x);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST_F(Noise, TurbulenceSumsHalvingScales) {
    const float x = 1.5f, y = -2.25f, z = 7.75f;
    EXPECT_EQ(OSITurbulence3(x, y, z, 1, 1), 0.0f);
    EXPECT_EQ(OSITurbulence3(x, y, z, 0.5f, 1), 0.0f);
    EXPECT_EQ(OSITurbulence3(x, y, z, 1, 0.3f),
              OSINoise3(x, y, z) + OSINoise3(2 * x, 2 * y, 2 * z) * 0.5f);
    float four = 0;
    for (float s = 0.5f; s > 0.06f; s *= 0.5f)
        four += OSINoise3(x / s, y / s, z / s) * s;
    EXPECT_EQ(OSITurbulence3(x, y, z, 0.5f, 0.05f), four);
    EXPECT_EQ(OSITurbulence3(x, y, z, 0.5f, 0.05f), 0x1.a419c8p-2f);
}

TEST_F(Noise, TurbulenceWithNoPositiveMinimumEnds) {
    // Halving would reach 0 and never fall below these minimums, or never shrink at all.
    for (float minScale : {0.0f, -0.0f, -1.0f, -kInf, kNaN})
        EXPECT_EQ(OSITurbulence3(1, 2, 3, 1, minScale), 0.0f) << minScale;
    EXPECT_EQ(OSITurbulence3(1, 2, 3, kInf, 0.5f), 0.0f);
    EXPECT_EQ(OSITurbulence3(1, 2, 3, kNaN, 0.5f), 0.0f);
    // A very small positive minimum still ends, after about a hundred scales.
    const float tiny = OSITurbulence3(1, 2, 3, 1, 1e-30f);
    EXPECT_TRUE(std::isfinite(tiny));
    EXPECT_GT(tiny, OSITurbulence3(1, 2, 3, 1, 1e-3f));
}

TEST_F(Noise, ValueNoise2ReadsTheGridRowsFirst) {
    EXPECT_EQ(OSIValueNoise2(0.3f, 0.7f, 0), 0.0f);
    EXPECT_EQ(OSIValueNoise2(0.3f, 0.7f, -4), 0.0f);
    // One octave at half-cell coordinates lands on grid point (2x, 2y): the first coordinate
    // picks the row of 128.
    for (const auto& [i, j] : {std::pair{0, 0}, {3, 5}, {127, 1}, {60, 127}})
        EXPECT_EQ(OSIValueNoise2(i * 0.5f, j * 0.5f, 1), table[i * 128 + j] * 0.5f)
            << i << "," << j;
    // The grid repeats every 64 units once the first octave doubles the coordinates.
    EXPECT_EQ(OSIValueNoise2(64.375f, -3.5f, 6), OSIValueNoise2(0.375f, -3.5f, 6));
    EXPECT_EQ(OSIValueNoise2(0.375f, 60.5f, 6), OSIValueNoise2(0.375f, -3.5f, 6));
    for (float x = -20; x < 20; x += 1.37f) {
        const float v = OSIValueNoise2(x, x * 1.3f + 0.2f, 9);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f - 1.0f / 512);
    }
    // A huge octave count stops when the weights run out instead of looping on.
    EXPECT_EQ(OSIValueNoise2(0, 0, std::numeric_limits<int32_t>::max()), OSIValueNoise2(0, 0, 200));
}

TEST_F(Noise, BitNoise2ReadsTheBitGridColumnsFirst) {
    EXPECT_EQ(OSIBitNoise2(0.3f, 0.7f, 0), 0.0f);
    EXPECT_EQ(OSIBitNoise2(0.3f, 0.7f, -1), 0.0f);
    // One octave at a grid corner: fractions 0, so only the corner's bit counts, weighted
    // 32767 x 65535 >> 1. The bit of (column c, row r) is entry 2 (r x 128 + c) >= 0.5.
    const float corner = float((32767 * 65535) >> 1) / 2147483648.0f;
    for (const auto& [c, r] : {std::pair{0, 0}, {1, 0}, {0, 1}, {5, 9}, {127, 64}, {33, 100}}) {
        const bool bit = table[2 * (r * 128 + c)] >= 0.5f;
        EXPECT_EQ(OSIBitNoise2(c * 0.5f, r * 0.5f, 1), bit ? corner : 0.0f) << c << "," << r;
    }
    EXPECT_EQ(OSIBitNoise2(64.375f, -3.5f, 9), OSIBitNoise2(0.375f, -3.5f, 9));
    EXPECT_EQ(OSIBitNoise2(-127.625f, 60.5f, 9), OSIBitNoise2(0.375f, -3.5f, 9));
    for (float x = -20; x < 20; x += 1.37f) {
        const float v = OSIBitNoise2(x, 0.6f * x - 1, 9);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST_F(Noise, BitNoise2FixedPointWrapsInsteadOfOverflowing) {
    // Just below 0 the place in the tile rounds up to 128, i.e. 2^31 in 24-bit fixed point:
    // the same as place 0 once the word wraps.
    EXPECT_EQ(OSIBitNoise2(-1e-10f, 5.25f, 9), OSIBitNoise2(0, 5.25f, 9));
    EXPECT_EQ(OSIBitNoise2(5.25f, -1e-10f, 9), OSIBitNoise2(5.25f, 0, 9));
    // Octaves beyond the 32-bit word add nothing.
    EXPECT_EQ(OSIBitNoise2(0.3f, 0.7f, 1000), OSIBitNoise2(0.3f, 0.7f, 31));
    // Non-finite coordinates give some value in range, never a fault.
    for (float bad : {kInf, -kInf, kNaN}) {
        const float v = OSIBitNoise2(bad, 1, 9);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST_F(Noise, PinnedValuesOnEveryRunBuildAndThread) {
    // Computed once; later golden values of materials and skies depend on them.
    struct Pin {
        float x, y;
        int32_t octaves;
        float bit, value;
    };
    const Pin pins[] = {
        {0.3f, 0.7f, 9, 0x1.36061ep-1f, 0x1.16fe52p-1f},
        {12.34f, -5.67f, 9, 0x1.20d03ap-1f, 0x1.04a11cp-1f},
        {-100.5f, 33.25f, 6, 0x1.37fc58p-1f, 0x1.6027ap-1f},
        {1000.125f, 0.001f, 1, 0x1.7f3802p-2f, 0x1.de790cp-4f},
    };
    const auto check = [&pins] {
        int bad = 0;
        for (const Pin& p : pins) {
            bad += OSIBitNoise2(p.x, p.y, p.octaves) != p.bit;
            bad += OSIValueNoise2(p.x, p.y, p.octaves) != p.value;
        }
        bad += OSINoise3(1.5f, -2.25f, 7.75f) != 0x1.3be6d8p-1f;
        return bad;
    };
    for (const Pin& p : pins) {
        EXPECT_EQ(OSIBitNoise2(p.x, p.y, p.octaves), p.bit) << p.x << "," << p.y;
        EXPECT_EQ(OSIValueNoise2(p.x, p.y, p.octaves), p.value) << p.x << "," << p.y;
    }
    EXPECT_EQ(OSINoise3(1.5f, -2.25f, 7.75f), 0x1.3be6d8p-1f);

    // The same from worker threads reading the tables at once.
    std::vector<int> bad(4, -1);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&bad, &check, t] {
            int sum = 0;
            for (int i = 0; i < 200; ++i)
                sum += check();
            bad[t] = sum;
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));

    // And after the tables are freed and made again.
    EXPECT_EQ(OSIFreeNoise(), 0);
    EXPECT_EQ(OSIFreeNoise(), 0);
    ASSERT_EQ(OSIInitNoise(), 0);
    EXPECT_EQ(check(), 0);
}
