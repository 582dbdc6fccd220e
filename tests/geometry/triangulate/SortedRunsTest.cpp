// Sorted runs: items put in one at a time in rising, falling and random order with repeats,
// beside a base; every run sorted, few runs, the items all there, merged in the order put in
// among equals, and each item moved a few times however many come after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/triangulate/SortedRuns.h"

namespace {

size_t moves = 0;

struct Counted {
    int key = 0, put = 0; // put: the order it was put in
    Counted() = default;
    Counted(int k, int p) : key(k), put(p) {}
    Counted(const Counted& o) : key(o.key), put(o.put) { ++moves; }
    Counted(Counted&& o) noexcept : key(o.key), put(o.put) { ++moves; }
    Counted& operator=(const Counted& o) {
        key = o.key;
        put = o.put;
        ++moves;
        return *this;
    }
    Counted& operator=(Counted&& o) noexcept {
        key = o.key;
        put = o.put;
        ++moves;
        return *this;
    }
};

struct ByKey {
    bool operator()(const Counted& a, const Counted& b) const { return a.key < b.key; }
};

TEST(SortedRunsTest, RunsStaySortedAndFewAndMergeInTheOrderPut) {
    constexpr int kCount = 4096, kBase = 300;
    std::mt19937 rng(11);
    struct Case {
        const char* what;
        int (*key)(int i, std::mt19937& rng);
    };
    const Case cases[] = {
        {"rising", [](int i, std::mt19937&) { return i; }},
        {"falling", [](int i, std::mt19937&) { return -i; }},
        {"random with repeats", [](int, std::mt19937& r) { return int(r() % 97); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Counted> base;
        for (int i = 0; i < kBase; ++i)
            base.emplace_back(i * 13 % 97, i);
        std::sort(base.begin(), base.end(), ByKey());
        for (int i = 0; i < kBase; ++i)
            base[size_t(i)].put = i; // equal keys in base order
        SortedRuns<Counted, ByKey> runs;
        std::vector<int> keys;
        for (const Counted& b : base)
            keys.push_back(b.key);
        moves = 0;
        size_t unsorted = 0, tooMany = 0;
        for (int i = 0; i < kCount; ++i) {
            const int key = c.key(i, rng);
            keys.push_back(key);
            runs.Put(Counted(key, kBase + i), &base);
            size_t count = 0;
            runs.ForEachRun([&](const Counted* begin, const Counted* end) {
                ++count;
                unsorted += !std::is_sorted(begin, end, ByKey());
            });
            const double all = double(base.size() + runs.Items().size());
            tooMany += double(count) > std::log2(all) + 1.0;
        }
        EXPECT_EQ(unsorted, 0u);
        EXPECT_EQ(tooMany, 0u);
        // A sorted insert of each would move about kCount * kCount / 4 in the falling order.
        EXPECT_LT(moves, size_t(8 * kCount * 12)) << "moves";

        runs.MergeInto(&base);
        EXPECT_TRUE(runs.Empty());
        ASSERT_EQ(base.size(), keys.size());
        std::sort(keys.begin(), keys.end());
        size_t wrong = 0, outOfOrder = 0;
        for (size_t k = 0; k < base.size(); ++k) {
            wrong += base[k].key != keys[k];
            outOfOrder += k > 0 && base[k].key == base[k - 1].key && base[k].put < base[k - 1].put;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(outOfOrder, 0u);
    }
}

} // namespace
