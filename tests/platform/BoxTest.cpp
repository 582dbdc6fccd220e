// Bounding boxes in both precisions: extending, containment and overlap, touching faces included.
#include "platform/types/OSIBox.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Box comes first because it cannot be deduced from the arguments, while Corner can; both corners
// must therefore have the same type.
template <typename Box, typename Corner>
Box Make(Corner lo, Corner hi) {
    Box b;
    b.Set(lo, hi);
    return b;
}

// Exact comparison without tolerance, which suits bounds that are copied from input coordinates
// rather than computed.
template <typename Corner>
bool Same(const Corner& a, const Corner& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

TEST(Box, ExtendFromAPointSpansBothPoints) {
    std::mt19937 rng(9);
    // Whole numbers keep the midpoint below exact: -3 and 4 give 0.5, so rounding cannot push it
    // outside the box.
    std::uniform_int_distribution<int> any(-50, 50);
    for (int i = 0; i < 200; ++i) {
        OSIVector3 p{float(any(rng)), float(any(rng)), float(any(rng))};
        OSIVector3 q{float(any(rng)), float(any(rng)), float(any(rng))};
        // A box of zero size at p is the valid start for growing; both bounds already hold a real
        // point.
        OSIBox3 box = Make<OSIBox3>(p, p);
        box.Extend(q);
        EXPECT_TRUE(Same(box.min, OSIVector3{std::min(p.x, q.x), std::min(p.y, q.y),
                                             std::min(p.z, q.z)}));
        EXPECT_TRUE(Same(box.max, OSIVector3{std::max(p.x, q.x), std::max(p.y, q.y),
                                             std::max(p.z, q.z)}));
        OSIBox3 before = box;
        box.Extend({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2});  // already inside
        EXPECT_TRUE(Same(box.min, before.min) && Same(box.max, before.max));
    }
}

TEST(Box, InsideAndOverlapAgreeInBothPrecisions) {
    // Bounds are inclusive: equal boxes lie inside each other and a shared corner counts as
    // overlap. In "crossing" neither box holds a corner of the other, so a test of corners alone
    // would miss it.
    struct Case {
        const char* name;
        OSIVector3 aMin, aMax, bMin, bMax;
        bool aInsideB, bInsideA, overlap;
    } cases[] = {
        {"equal", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, true, true, true},
        {"nested", {0.25f, 0.25f, 0.25f}, {0.5f, 1, 0.5f}, {0, 0, 0}, {1, 1, 1}, true, false, true},
        {"shared face", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}, false, false, true},
        {"shared corner", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, false, false, true},
        {"apart on x", {0, 0, 0}, {1, 1, 1}, {1.001f, 0, 0}, {2, 1, 1}, false, false, false},
        {"apart on y", {0, 0, 0}, {1, 1, 1}, {0, -2, 0}, {1, -0.5f, 1}, false, false, false},
        {"apart on z", {0, 0, 0}, {1, 1, 1}, {0, 0, 3}, {1, 1, 4}, false, false, false},
        {"crossing", {0, 0, 0}, {2, 2, 2}, {1, -1, 1}, {3, 3, 1.5f}, false, false, true},
        {"sticking out on z", {0, 0, 0}, {1, 1, 1.5f}, {0, 0, 0}, {1, 1, 1}, false, true, true},
    };
    // Widening float to double is exact, so 1.001f leaves the same gap in both precisions and one
    // expected result serves for both.
    auto d = [](OSIVector3 v) { return OSIDoubleVector3{v.x, v.y, v.z}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OSIBox3 a = Make<OSIBox3>(c.aMin, c.aMax), b = Make<OSIBox3>(c.bMin, c.bMax);
        OSIDoubleBox3 da = Make<OSIDoubleBox3>(d(c.aMin), d(c.aMax));
        OSIDoubleBox3 db = Make<OSIDoubleBox3>(d(c.bMin), d(c.bMax));
        // The receiver is the inner box: "nested" has a within b, so a.IsInside(b) is true and the
        // reverse false.
        EXPECT_EQ(a.IsInside(b), c.aInsideB);
        EXPECT_EQ(b.IsInside(a), c.bInsideA);
        EXPECT_EQ(a.Overlaps(b), c.overlap);
        // Overlap must not depend on which box is asked.
        EXPECT_EQ(b.Overlaps(a), c.overlap);
        EXPECT_EQ(da.IsInside(db), c.aInsideB);
        EXPECT_EQ(db.IsInside(da), c.bInsideA);
        EXPECT_EQ(da.Overlaps(db), c.overlap);
        EXPECT_EQ(db.Overlaps(da), c.overlap);
    }
}

TEST(Box, SetKeepsAnInvertedBoxAsGiven) {
    OSIBox3 box = Make<OSIBox3>(OSIVector3{1, 1, 1}, OSIVector3{0, 0, 0});
    EXPECT_EQ(box.min.x, 1);
    EXPECT_EQ(box.max.x, 0);
    // Only the bound the point passes first moves.
    box.Extend({0.5f, 0.5f, 0.5f});
    // 0.5 is below min 1, so min moves; max stays 0 although 0.5 exceeds it. The box remains
    // inverted after one point, so an inverted box is no substitute for starting from a point.
    EXPECT_EQ(box.min.x, 0.5f);
    EXPECT_EQ(box.max.x, 0);
}
