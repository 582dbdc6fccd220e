// Window geometry: frame kinds, sizes, placement and part hit-testing.
#include <gtest/gtest.h>

#include "tests/platform/support/DeskFixture.h"

namespace {

// Checks how a window's content relates to its frame, how MoveTo adjusts a requested corner, and
// which part FindPart reports for a point. The windows are built from flags whose low bits choose
// the kind, are never shown, and are read back at once with no passes run. Sizes and positions are
// those of the content, with the frame lying around it. MoveTo writes the corner it used back into
// its argument, so it needs a named point.
class GeometryTest : public DeskTest {
protected:
    OSIWindow* Make(uint32_t flags) { return new OSIWindow(0, flags); }
    static OSIPoint P(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        return p;
    }
};

TEST_F(GeometryTest, SetSizeAddsTheFrameOfEachKind) {
    // Kind 0 adds 2 columns and 22 rows (21 above the content, 1 below), kind 1 adds 2 and 16,
    // kind 2 adds 2 and 2, and kind 3 adds nothing.
    struct Case {
        uint32_t kind;
        int outerW, outerH;
    } cases[] = {{0, 102, 72}, {1, 102, 66}, {2, 102, 52}, {3, 100, 50}};
    for (const Case& c : cases) {
        OSIWindow* w = Make(c.kind);
        w->SetSize(P(100, 50));
        const HostRect outer = HostGetWindowRect(w->GetHandle());
        EXPECT_EQ(outer.Width(), c.outerW) << "kind " << c.kind;
        EXPECT_EQ(outer.Height(), c.outerH) << "kind " << c.kind;
        EXPECT_EQ(w->GetSize(), P(100, 50)) << "kind " << c.kind;
        const OSIRect frame = w->GetFrameRect();
        EXPECT_EQ(frame.right - frame.left, c.outerW);
        EXPECT_EQ(frame.bottom - frame.top, c.outerH);
        delete w;
    }
}

TEST_F(GeometryTest, ContentToFrameAndBackIsIdentity) {
    for (uint32_t kind = 0; kind < 8; ++kind) {
        OSIWindow* w = Make(kind);
        OSIRect r;
        r.Set(10, 20, 110, 70);
        const OSIRect start = r;
        w->ContentToFrame(r);
        // Kinds 3 to 7 have no frame, so both conversions leave the rectangle as it is.
        if (kind < 3)
            EXPECT_NE(r, start);
        else
            EXPECT_EQ(r, start);
        w->FrameToContent(r);
        EXPECT_EQ(r, start) << "kind " << kind;
        delete w;
    }
}

TEST_F(GeometryTest, PlainWindowIsHundredSquareWithItsFrameAndTitled) {
    OSIWindow* w = Make(0 | OSIWindow::kCloseBox | OSIWindow::kClosePressed |
                        OSIWindow::kZOrderAllowed | OSIWindow::kRunTimeMark | 0x100);
    const HostRect outer = HostGetWindowRect(w->GetHandle());
    EXPECT_EQ(outer.Width(), 100);
    EXPECT_EQ(outer.Height(), 100);
    EXPECT_EQ(w->GetSize(), P(98, 78));
    EXPECT_EQ(w->GetTitle(), OSIString("Quelvaris Pro"));
    // The pressed, z-order and run-time bits passed in are dropped, kConstructed is added, and
    // 0x100 survives.
    EXPECT_EQ(w->GetFlags(), OSIWindow::kCloseBox | OSIWindow::kConstructed | 0x100u);
    EXPECT_EQ(w->GetControls(), nullptr);
    EXPECT_FALSE(w->IsVisible());
}

TEST_F(GeometryTest, MoveToKeepsFramesOffTheTopRows) {
    OSIWindow* k0 = Make(0);
    OSIPoint p = P(50, 10);
    k0->MoveTo(p);
    // Kind 0 has 21 frame rows above its content, so content at 23 puts the frame's top on row 2;
    // the requested 10 would have put it at -11.
    EXPECT_EQ(p, P(50, 23));
    EXPECT_EQ(k0->GetContentOrigin(), P(50, 23));
    EXPECT_EQ(k0->GetFrameRect().top, 2);
    OSIWindow* k3 = Make(3);
    p = P(50, 10);
    k3->MoveTo(p);
    EXPECT_EQ(p, P(50, 10));
    EXPECT_EQ(k3->GetContentOrigin(), P(50, 10));
    OSIWindow* k2 = Make(2);
    p = P(50, 0);
    k2->MoveTo(p);
    EXPECT_EQ(p, P(50, 4));
    EXPECT_EQ(k2->GetFrameRect().top, 3);
}

TEST_F(GeometryTest, MoveToCentresOnTheScreen) {
    OSIWindow* w = Make(3);
    w->SetSize(P(200, 100));
    // A horizontal value of -32000 asks for centring: (1024 - 200) / 2 = 412. The vertical value
    // then picks the rule: 0 gives the middle, (768 - 100) / 2 = 334, and 1 leaves a third of the
    // free height above, 668 / 3 = 222.
    OSIPoint p = P(-32000, 0);
    w->MoveTo(p);
    EXPECT_EQ(p, P(412, 334));
    p = P(-32000, 1);
    w->MoveTo(p);
    EXPECT_EQ(p, P(412, 222));
    EXPECT_EQ(w->GetContentOrigin(), P(412, 222));
    p = P(-32000, 7); // left at the origin, then the top rule
    w->MoveTo(p);
    EXPECT_EQ(p, P(0, 3));
}

TEST_F(GeometryTest, FindPartOnAKindZeroWindowWithCloseBox) {
    OSIWindow* w = Make(0 | OSIWindow::kCloseBox);
    w->SetSize(P(100, 50));
    OSIPoint at = P(200, 200);
    w->MoveTo(at);
    // Part 1 is the content, 2 the close box, 4 the frame and 0 outside. Offsets count from the
    // content's corner: the box spans columns 12 to 25 and ends at row -6, while -21 is the
    // frame's top row and -22 is already outside.
    struct Case {
        int dh, dv;
        int16_t part;
    } cases[] = {{12, -15, 2}, {25, -6, 2}, {26, -15, 4}, {11, -15, 4}, {12, -5, 4}, {0, 0, 1},
                 {99, 49, 1},  {-1, 0, 4},  {100, 50, 4}, {0, -22, 0},  {101, 0, 0}, {0, -21, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(w->FindPart(P(200 + c.dh, 200 + c.dv)), c.part) << c.dh << "," << c.dv;
}

TEST_F(GeometryTest, GrowCornerIsAnL) {
    OSIWindow* w = Make(3 | OSIWindow::kGrowCorner);
    w->SetSize(P(100, 100));
    OSIPoint at = P(300, 300);
    w->MoveTo(at);
    // Part 3 needs both offsets to be at least 90 and one of them at least 95. So (91, 96) is in
    // the corner, (94, 94) falls in the notch of the L, and (89, 99) is too far left.
    struct Case {
        int h, v;
        int16_t part;
    } cases[] = {{91, 96, 3}, {96, 91, 3}, {91, 94, 1}, {99, 99, 3}, {90, 99, 3},
                 {95, 90, 3}, {95, 89, 1}, {94, 94, 1}, {89, 99, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(w->FindPart(P(300 + c.h, 300 + c.v)), c.part) << c.h << "," << c.v;
}

TEST_F(GeometryTest, NoCloseBoxOrGrowCornerWithoutTheirFlags) {
    for (uint32_t kind : {0u, 1u}) {
        OSIWindow* w = Make(kind);
        w->SetSize(P(100, 100));
        OSIPoint at = P(300, 300);
        w->MoveTo(at);
        // The scan reaches past the frame on all sides: kind 0 covers rows -21 to 100 and columns
        // -1 to 100.
        for (int v = -25; v < 105; ++v)
            for (int h = -5; h < 105; ++h) {
                const int16_t part = w->FindPart(P(300 + h, 300 + v));
                ASSERT_NE(part, 2);
                ASSERT_NE(part, 3);
            }
        delete w;
    }
    OSIWindow* k2 = Make(2 | OSIWindow::kCloseBox);
    k2->SetSize(P(100, 100));
    OSIPoint at = P(300, 300);
    k2->MoveTo(at);
    EXPECT_EQ(k2->FindPart(P(300 + 15, 300 - 1)), 4); // kinds without a title have no box
}

TEST_F(GeometryTest, GlobalAndLocalConvert) {
    OSIWindow* w = Make(1);
    OSIPoint at = P(40, 60);
    w->MoveTo(at);
    OSIPoint p = P(45, 70);
    w->GlobalToLocal(p);
    EXPECT_EQ(p, P(5, 10));
    w->LocalToGlobal(p);
    EXPECT_EQ(p, P(45, 70));
}

TEST_F(GeometryTest, MovesAndResizesReachTheWindow) {
    struct Tracker : OSIWindow {
        Tracker() : OSIWindow(0, 0) {}
        void Moved(OSIEvent*) override { ++moved; }
        void Resized(OSIEvent*) override { ++resized; }
        int moved = 0, resized = 0;
    };
    auto* t = new Tracker;
    OSIPoint at = P(200, 200);
    t->MoveTo(at);
    // No pass has run, so MoveTo must call Moved before it returns; SetSize is held to the same
    // for Resized.
    EXPECT_EQ(t->moved, 1);
    EXPECT_EQ(t->resized, 0);
    t->SetSize(P(50, 50));
    EXPECT_EQ(t->resized, 1);
    EXPECT_EQ(t->moved, 1);
    EXPECT_EQ(t->GetStoredFrame(), t->GetFrameRect());
}

} // namespace
