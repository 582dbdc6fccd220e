/*
 * Pins down the edge rules of 16-bit points and rectangles: which borders count as inside, what is
 * empty, how halves round and where sums wrap. R and P build the values, with sides in the order
 * left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include "platform/types/OSIPoint.h"

namespace {
OSIRect R(int l, int t, int r, int b) {
    OSIRect x;
    x.Set(l, t, r, b);
    return x;
}
OSIPoint P(int h, int v) {
    OSIPoint p;
    p.Set(h, v);
    return p;
}
}  // namespace

TEST(PointRect, InRectExcludesBottomAndRight) {
    const OSIRect r = R(0, 0, 10, 10);
    EXPECT_TRUE(P(0, 0).InRect(r));
    EXPECT_FALSE(P(0, 10).InRect(r));
    EXPECT_FALSE(P(10, 0).InRect(r));
    EXPECT_TRUE(P(9, 9).InRect(r));
}

TEST(PointRect, EmptyOnlyWhenBothSidesZero) {
    EXPECT_TRUE(R(0, 0, 0, 0).IsEmpty());
    // Zero width with a height of 35 is not empty.
    EXPECT_FALSE(R(5, 5, 5, 40).IsEmpty());
}

TEST(PointRect, CenterClipInside) {
    OSIRect r = R(0, 0, 5, 5);
    // Half of 5 rounds down to 2, so the left side is 10 - 2 = 8.
    r.CenterOn(P(10, 10));
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.top, 8);

    OSIRect c = R(0, 0, 10, 10);
    // Without overlap the result collapses to a point on the clip's near corner.
    c.ClipTo(R(20, 20, 30, 30));
    EXPECT_EQ(c, R(20, 20, 20, 20));

    OSIRect partly = R(-5, 2, 15, 8);
    partly.ClipTo(R(0, 0, 10, 10));
    EXPECT_EQ(partly, R(0, 2, 10, 8));

    EXPECT_TRUE(R(1, 2, 3, 4).IsInside(R(1, 2, 3, 4)));
    EXPECT_FALSE(R(0, 2, 3, 4).IsInside(R(1, 2, 3, 4)));
}

TEST(PointRect, ArithmeticWrapsAt16Bits) {
    OSIPoint a;
    a.v = 32767;
    a.h = 0;
    OSIPoint b;
    b.v = 1;
    b.h = 0;
    // 32768 wraps to -32768; the difference below still fits.
    EXPECT_EQ((a + b).v, -32768);
    EXPECT_EQ((b - a).v, -32766);
    OSIRect r = R(0, 0, 10, 20);
    EXPECT_EQ(r.GetSize().h, 10);
    EXPECT_EQ(r.GetSize().v, 20);
    r.Inset(2, 3);
    EXPECT_EQ(r, R(2, 3, 8, 17));
    r.Offset(-2, 1);
    EXPECT_EQ(r, R(0, 4, 6, 18));
}
