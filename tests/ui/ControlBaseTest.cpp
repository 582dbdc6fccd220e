/*
 * Exercises the behaviour controls share, without opening a window: lookup by id and point, focus
 * order, resizing, default values and ownership. Most tests link probe controls into a chain and
 * call its head, which passes the work along to the controls after it. The ownership tests instead
 * watch a shared count of live controls, which has to be reset before each of them.
 */
#include <gtest/gtest.h>

#include "tests/ui/support/ControlFixture.h"

namespace {

// Takes left, top, right, bottom, not the top-first order of the window templates.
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

// A chain of probes without an owner window, from (id, flags, rect) triples.
struct Chain {
    // Only the head is held by the unique_ptr; the other controls hang from it through SetNext and
    // are deleted with it.
    explicit Chain(std::initializer_list<std::tuple<int, int, OSIRect>> specs) {
        OSIControl* last = nullptr;
        for (const auto& [id, flags, rect] : specs) {
            auto* c = new ProbeControl(nullptr, rect, OSIString("t"), flags, 0, 0, 0);
            c->SetId(id);
            if (!last)
                head.reset(c);
            else
                last->SetNext(c);
            last = c;
        }
    }
    // i must be below the number of controls, as the walk doesn't check for the end of the chain.
    OSIControl* At(int i) const {
        OSIControl* c = head.get();
        while (i-- > 0)
            c = c->GetNext();
        return c;
    }
    std::unique_ptr<OSIControl> head;
};

TEST(ControlBase, FindByIdAndFindAtWalkTheChain) {
    // The second overlaps the first; the third is not clickable.
    Chain c({{1, 0x10, R(0, 0, 20, 20)}, {2, 0x10, R(10, 10, 30, 30)}, {3, 0, R(0, 0, 50, 50)}});
    int32_t id = 3;
    EXPECT_EQ(c.head->FindById(&id), c.At(2));
    id = 9;
    EXPECT_EQ(c.head->FindById(&id), nullptr);
    // The third rect covers all four points, so the two null results also show that a control
    // without 0x10 is passed over.
    const OSIPoint overlap = P(15, 15), second = P(25, 25), edge = P(20, 5), third = P(40, 40);
    EXPECT_EQ(c.head->FindAt(&overlap), c.At(0)); // the earlier control gets the click
    EXPECT_EQ(c.head->FindAt(&second), c.At(1));
    EXPECT_EQ(c.head->FindAt(&edge), nullptr); // right edge excluded
    EXPECT_EQ(c.head->FindAt(&third), nullptr);
}

TEST(ControlBase, NextFocusableNeedsBothFlags) {
    Chain c({{1, 0x30, R(0, 0, 1, 1)},
             {2, 0x20, R(0, 0, 1, 1)},
             {3, 0x10, R(0, 0, 1, 1)},
             {4, 0x30, R(0, 0, 1, 1)}});
    // passed starts at 0 for every search, so no search inherits the progress of the one before.
    auto next = [&](OSIControl* after) {
        int16_t passed = 0;
        return c.head->NextFocusable(after, &passed);
    };
    EXPECT_EQ(next(nullptr), c.At(0));
    EXPECT_EQ(next(c.At(0)), c.At(3));
    EXPECT_EQ(next(c.At(3)), nullptr);
    EXPECT_EQ(next(c.At(1)), nullptr); // not focusable itself: nothing is ever passed
}

TEST(ControlBase, WindowResizedFollowsTheFlags) {
    // 0x01 shifts the control sideways and 0x04 up or down, keeping its size. 0x02 and 0x08
    // stretch the right and bottom edges, but only without the matching move flag: 0x03 with a
    // delta of 20 turns 10..30 into 30..50, while 0x02 alone gives 10..50.
    struct Case {
        int flags;
        OSIPoint delta;
        OSIRect expected;
    } cases[] = {
        {0x03, P(20, 0), R(30, 10, 50, 20)},  // moves, does not stretch
        {0x02, P(20, 0), R(10, 10, 50, 20)},  // right edge follows
        {0x0C, P(0, -10), R(10, 0, 30, 10)},  // moves up
        {0x08, P(0, -10), R(10, 10, 30, 10)}, // bottom follows
        {0x05, P(5, 6), R(15, 16, 35, 26)},   {0x30, P(5, 6), R(10, 10, 30, 20)},
    };
    for (const Case& k : cases) {
        // The second control starts at left 0, so afterwards its left equals the horizontal delta.
        Chain c({{1, k.flags, R(10, 10, 30, 20)}, {2, 0x01, R(0, 0, 5, 5)}});
        c.head->WindowResized(&k.delta);
        EXPECT_EQ(c.head->Rect(), k.expected) << k.flags;
        EXPECT_EQ(c.At(1)->Rect().left, k.delta.h) << "passed on to the next control";
    }
}

TEST(ControlBase, MoveToKeepsTheSize) {
    Chain c({{1, 0, R(10, 10, 30, 20)}});
    const OSIPoint p = P(-5, 100);
    c.head->MoveTo(&p);
    EXPECT_EQ(c.head->Rect(), R(-5, 100, 15, 110));
    OSIRect out;
    EXPECT_EQ(c.head->GetRect(&out), &out);
    EXPECT_EQ(out, R(-5, 100, 15, 110));
}

TEST(ControlBase, BaseValuesAreZeroesAndTheTitle) {
    // The base's GetValue, reached through a kind that does not replace it.
    Chain c({{1, 0, R(0, 0, 1, 1)}});
    OSIControl* base = c.head.get();
    int32_t i = 5;
    base->GetValue(2, 1, &i);
    EXPECT_EQ(i, 0);
    float f = 5;
    base->GetValue(0, 0, &f);
    EXPECT_EQ(f, 0.0f);
    float rgb[3] = {1, 1, 1};
    base->GetValue(3, 0, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);
    OSIString s;
    base->GetValue(4, 2, &s);
    EXPECT_EQ(s.Std(), "t");
    // Set back to 5 so that an unknown tag, 7 or -1, is seen to leave the output alone.
    i = 5;
    base->GetValue(7, 1, &i);
    base->GetValue(-1, 1, &i);
    EXPECT_EQ(i, 5);
}

TEST(ControlBase, BaseTakesGroupMembersAndPagesAndFreesThem) {
    // Plain base behaviour: what is handed over is deleted at once (no leak under ASan).
    struct Plain : OSIControl {
        Plain() : OSIControl(nullptr, OSIRect(), OSIString(), 0) { ++ProbesAlive(); }
        ~Plain() override { --ProbesAlive(); }
        void Draw() override {}
    };
    ProbesAlive() = 0;
    Plain owner;
    owner.AddToGroup(new Plain);
    owner.AttachControls(new Plain);
    // The one left is owner itself; both controls handed over are already gone, so a caller must
    // not keep pointers to them.
    EXPECT_EQ(ProbesAlive(), 1);
    bool keep = true, changed = true;
    // The flags go in as true to prove that the base clears them.
    owner.Track(nullptr, &keep, &changed);
    EXPECT_FALSE(keep);
    EXPECT_FALSE(changed);
    changed = true;
    owner.Key(nullptr, &changed);
    EXPECT_FALSE(changed);
}

TEST(ControlBase, LongChainsAreDeletedWithoutRecursion) {
    ProbesAlive() = 0;
    auto* head = new ProbeControl(nullptr, OSIRect(), OSIString(), 0, 0, 0, 0);
    OSIControl* last = head;
    for (int i = 0; i < 200000; ++i) {
        last->SetNext(new ProbeControl(nullptr, OSIRect(), OSIString(), 0, 0, 0, 0));
        last = last->GetNext();
    }
    // Deleting the head frees all 200,001 controls. A destructor that called itself for each next
    // control would need a stack frame per control and could overflow the stack.
    delete head;
    EXPECT_EQ(ProbesAlive(), 0);
}

} // namespace
