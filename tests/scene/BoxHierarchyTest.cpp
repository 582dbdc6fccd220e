// The box hierarchy's walks against a slab test of every item's box: both visit every item the
// ray meets and nothing else, nearest-first finds the nearest entry, first-in-order the least
// accepted item; on random boxes, on boxes that nest at every power of two of the float range and
// on boxes growing end to end across it, which make the tree as deep as that range rather than
// log4 of the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "scene/object/BoxHierarchy.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPad = 1e-5f; // as the scene queries widen the objects' boxes

using Item = BoxHierarchy::Item;

// An item of the box [lo, hi], widened as the scene queries widen theirs.
Item Padded(const float lo[3], const float hi[3]) {
    float size = 0.0f;
    for (int a = 0; a < 3; ++a)
        size = std::max({size, std::fabs(lo[a]), std::fabs(hi[a])});
    Item item{};
    for (int a = 0; a < 3; ++a) {
        item.lo[a] = lo[a] - kPad * size;
        item.hi[a] = hi[a] + kPad * size;
    }
    item.originPad = kPad;
    return item;
}

// The slab test of one item's widened box in the walk's own float steps: whether the ray meets
// it, and where it comes in.
bool Meets(const BoxHierarchy::Ray& r, const Item& item, float* entry) {
    const float pad = item.originPad * r.originScale;
    float t0 = 0.0f, t1 = kInf;
    for (int a = 0; a < 3; ++a) {
        const float lo = item.lo[a] - pad, hi = item.hi[a] + pad;
        const float ta = ((r.negative[a] ? hi : lo) - r.o[a]) * r.inv[a];
        const float tb = ((r.negative[a] ? lo : hi) - r.o[a]) * r.inv[a];
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
    }
    *entry = t0;
    return t0 <= t1 && t0 < kInf;
}

struct Ray3 {
    float o[3], d[3];
};

// Every walk of the tree over `items` along each ray against the slab test of every item.
void CheckWalks(const std::vector<Item>& items, const std::vector<Ray3>& rays) {
    BoxHierarchy tree;
    tree.Build(items, 1);
    for (size_t r = 0; r < rays.size(); ++r) {
        SCOPED_TRACE(::testing::Message() << "ray " << r);
        const BoxHierarchy::Ray ray(rays[r].o, rays[r].d);
        std::set<uint32_t> met;
        float nearest = kInf;
        int64_t nearestItem = -1;
        for (uint32_t i = 0; i < items.size(); ++i) {
            float entry = 0.0f;
            if (!Meets(ray, items[i], &entry)) continue;
            met.insert(i);
            if (entry < nearest) {
                nearest = entry;
                nearestItem = i;
            }
        }

        // Without a limit every met item, each once.
        std::multiset<uint32_t> visited;
        const float unlimited = kInf;
        tree.WalkNearestFirst(ray, &unlimited, [&](uint32_t item, float) { visited.insert(item); });
        EXPECT_EQ(std::set<uint32_t>(visited.begin(), visited.end()), met);
        EXPECT_EQ(visited.size(), met.size());

        // Lowering the limit to the best entry so far still ends at the nearest.
        float limit = kInf;
        int64_t best = -1;
        float bestEntry = kInf;
        tree.WalkNearestFirst(ray, &limit, [&](uint32_t item, float entry) {
            if (entry < bestEntry || (entry == bestEntry && int64_t(item) < best)) {
                bestEntry = entry;
                best = item;
                limit = entry;
            }
        });
        EXPECT_EQ(bestEntry, nearest);
        EXPECT_EQ(best < 0, nearestItem < 0);

        // The least met item of those accepted.
        for (const uint32_t every : {1u, 3u, 7u}) {
            int64_t least = -1;
            for (const uint32_t i : met)
                if (i % every == every - 1) {
                    least = i;
                    break;
                }
            EXPECT_EQ(
                tree.FirstInOrder(ray, [&](uint32_t item) { return item % every == every - 1; }),
                least)
                << "every " << every;
        }
    }
}

TEST(BoxHierarchyTest, WalksMeetWhatEveryBoxMeets) {
    std::mt19937 rng(87);
    std::uniform_real_distribution<float> at(-10, 10), size(0.01f, 3), unit(-1, 1);
    for (const int count : {1, 2, 5, 60, 1000}) {
        SCOPED_TRACE(::testing::Message() << count << " items");
        std::vector<Item> items;
        for (int i = 0; i < count; ++i) {
            float lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = at(rng);
                hi[a] = lo[a] + size(rng);
            }
            items.push_back(Padded(lo, hi));
        }
        std::vector<Ray3> rays;
        for (int k = 0; k < 200; ++k)
            rays.push_back(
                {{3 * at(rng), 3 * at(rng), 3 * at(rng)}, {unit(rng), unit(rng), unit(rng)}});
        rays.push_back({{0, 0, 0}, {1, 0, 0}}); // along an axis: infinite reciprocals
        CheckWalks(items, rays);
    }
}

// Boxes [0, 2 x 2^i] on one axis, i = -149 ... 0, on each axis in turn: every split leaves one box
// apart from the rest, so the tree is one level a box deep.
TEST(BoxHierarchyTest, BoxesNestedAcrossTheFloatRangeAreAllWalked) {
    std::vector<Item> items;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = -149; i <= 0; ++i) {
            const float lo[3] = {0, 0, 0};
            float hi[3] = {0, 0, 0};
            hi[axis] = 2 * std::ldexp(1.0f, i);
            items.push_back(Padded(lo, hi));
        }
    ASSERT_EQ(items.size(), 450u);
    const std::vector<Ray3> rays = {{{0, 0, 0}, {1, 1, 1}},
                                    {{-1, -1, -1}, {1, 1, 1}},
                                    {{1e-30f, 0, 0}, {-1, 0, 0}},
                                    {{3, 0, 0}, {-1, 1e-3f, 0}}};
    CheckWalks(items, rays);
}

// Boxes [r^i, r^(i+1)] end to end along one axis, r = 2.01 and i = -125 ... 126, on each axis in
// turn, seen from the origin: as above every split leaves the largest box apart (r above 2 keeps
// the next box's centre below the middle of the spread), but here the rest lies nearer along
// the rays that run out through the chain, so nearest-first goes down first while each level's
// other slots wait, far past the fixed part of its stack.
TEST(BoxHierarchyTest, BoxesGrowingAlongALineAreAllWalkedNearestFirst) {
    std::vector<Item> items;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = -125; i <= 126; ++i) {
            float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
            lo[axis] = float(std::pow(2.01, i));
            hi[axis] = float(std::pow(2.01, i + 1));
            items.push_back(Padded(lo, hi));
        }
    ASSERT_EQ(items.size(), 756u);
    ASSERT_TRUE(std::isfinite(items.back().hi[2]));
    const std::vector<Ray3> rays = {{{0, 0, 0}, {1, 0, 0}},
                                    {{0, 0, 0}, {0, 1, 0}},
                                    {{0, 0, 0}, {0, 0, 1}},
                                    {{0, 0, 0}, {1, 1, 1}},
                                    {{1e-30f, 0, 0}, {1, 1e-3f, 0}}};
    CheckWalks(items, rays);
}

} // namespace
