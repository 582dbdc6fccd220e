// Plain pop-up menu: column layout, placement, rows and hit testing, highlight by inversion,
// choosing by drag or by click, auto-scroll, and lists that cannot make a menu.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/OSIClock.h"
#include "platform/types/OSIStringList.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {

// Top left corner of the menus on the screen. A menu has a border of 2 at the top and bottom, 14
// per row and 8 per separator; the offsets from T below are built from these.
constexpr int L = 100, T = 100;

// The first character of an item is its mark digit and the text after its last '#' is the suffix;
// what lies between is the label. "---" is a separator. For "0Save#Ctrl+S" the label is "Save" and
// the suffix "Ctrl+S".
std::unique_ptr<OSIStringList> List(std::vector<const char*> items) {
    auto list = std::make_unique<OSIStringList>();
    for (const char* s : items)
        list->Append(OSIString(s));
    return list;
}

class PopUpMenuTest : public InterfaceTest {
protected:
    // The hook refers to the fixture and, in several tests, to locals that are gone by now, so it
    // is removed before the rest is torn down.
    void TearDown() override {
        HostSetPumpHook(nullptr);
        InterfaceTest::TearDown();
    }
    // One step per poll; a script that runs out keeps clicking so no loop can hang.
    void Script(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        step_ = 0;
        HostSetPumpHook([this] {
            // Past the last step the hook idles for 400 polls before it clicks, which leaves a
            // loop room to end by itself. step_ keeps counting, so a test can tell how many polls
            // a loop took.
            if (step_ < steps_.size())
                steps_[step_]();
            else if (step_ > steps_.size() + 400)
                HostInputButton(VK_LBUTTON, step_ % 2 == 0);
            ++step_;
        });
    }
    // Walks all children of the desk, whatever they are, so it is compared with a count taken
    // before the menu opens.
    int Windows() {
        int n = 0;
        for (HostWindow* w = HostGetTopChild(desk->GetHandle()); w; w = HostGetNextSibling(w))
            ++n;
        return n;
    }
    std::vector<std::function<void()>> steps_;
    size_t step_ = 0;
};

TEST_F(PopUpMenuTest, ColumnsAndSizeFollowTheItems) {
    struct Case {
        std::vector<const char*> items;
        int mark;
        bool suffix;
        int height;
    };
    // One item with mark digit 1 widens the mark column from 12 to 16 for the whole menu. Likewise
    // the suffix column appears as soon as one item has text after its '#'. An item without '#' is
    // all label.
    const Case cases[] = {
        {{"0Window Info...#", "---", "0Button#"}, 12, false, 14 + 8 + 14 + 4},
        {{"0Plain#", "1Marked#"}, 16, false, 14 + 14 + 4},
        {{"0Save#Ctrl+S", "0Close#"}, 12, true, 14 + 14 + 4},
        {{"0No hash"}, 12, false, 14 + 4},
    };
    for (const Case& c : cases) {
        auto list = List(c.items);
        OSIPoint at;
        at.Set(L, T);
        OSIPopUpMenu menu(at, list.get(), 0);
        EXPECT_EQ(menu.MarkWidth(), c.mark);
        // Together with the check for 0 below, this allows a suffix column to be either absent or
        // wider than 12, and nothing between.
        EXPECT_EQ(menu.SuffixWidth() > 12, c.suffix);
        if (!c.suffix) {
            EXPECT_EQ(menu.SuffixWidth(), 0);
        }
        EXPECT_GT(menu.LabelWidth(), 12);
        const OSIPoint size = menu.GetSize();
        EXPECT_EQ(size.v, c.height);
        EXPECT_EQ(size.h, menu.MarkWidth() + menu.LabelWidth() + menu.SuffixWidth());
        // Braces take v first and then h, while Set takes h first and then v. The constructor can
        // change the point it is given; here the menu fits, so the point stays.
        EXPECT_EQ(at, (OSIPoint{T, L}));
        EXPECT_TRUE(menu.IsVisible());
    }
}

TEST_F(PopUpMenuTest, LabelStopsBeforeTheLastHashAndMinimumWidthWidens) {
    // Only the last '#' divides an item: "0A#B#" has the label "A#B" and an empty suffix, "0A#B"
    // the label "A" and the suffix "B".
    auto a = List({"0A#B#"});
    auto b = List({"0A#B"});
    OSIPoint at;
    at.Set(L, T);
    OSIPopUpMenu ma(at, a.get(), 0);
    // The third argument is the least total width; the columns of this short item come to less, so
    // the menu is exactly 300 wide.
    OSIPopUpMenu mb(at, b.get(), 300);
    EXPECT_GT(ma.LabelWidth(), mb.LabelWidth()); // "A#B" against "A"
    EXPECT_EQ(ma.SuffixWidth(), 0);
    EXPECT_GT(mb.SuffixWidth(), 12);
    EXPECT_EQ(mb.GetSize().h, 300);
}

TEST_F(PopUpMenuTest, MenuNearTheBottomRisesAndStaysAtTheRightEdge) {
    auto list = List({"0One#", "0Two#", "0Three#"});
    OSIPoint at;
    // Three rows make h = 3 * 14 + 4 = 46. The menu has to end at 768 - 24 = 744, so it moves up
    // from 760 to 698, and the constructor writes that back into the point. The horizontal
    // position is not adjusted.
    at.Set(1010, 760);
    OSIPopUpMenu menu(at, list.get(), 0);
    const int h = menu.GetSize().v;
    EXPECT_EQ(at.v, 768 - 24 - h);
    EXPECT_EQ(at.h, 1010);
    OSIPoint origin;
    // The menu's own (0, 0) maps to the point handed back, so that point is where the window
    // really stands and not just a wish.
    menu.LocalToGlobal(origin);
    EXPECT_EQ(origin, at);
}

TEST_F(PopUpMenuTest, FindItemSkipsSeparatorsAndEdges) {
    auto list = List({"0Window Info...#", "---", "0Button#"});
    OSIPoint at;
    at.Set(L, T);
    OSIPopUpMenu menu(at, list.get(), 0);
    const int w = menu.GetSize().h;
    struct Case {
        int h, v, choice;
    };
    // Down the menu, row 0 covers 2 to 15, the separator 16 to 23 and row 1 24 to 37; the values
    // on each side of these limits are tried. Across it, the outermost columns 0 and w - 1 belong
    // to no row.
    const Case cases[] = {{5, 2, 0},      {5, 15, 0},    {5, 16, -1}, {5, 23, -1},
                          {5, 24, 1},     {5, 37, 1},    {5, 38, -1}, {0, 5, -1},
                          {w - 1, 5, -1}, {w - 2, 5, 0}, {5, 1, -1},  {-3, 5, -1}};
    for (const Case& c : cases) {
        OSIPoint p;
        p.Set(c.h, c.v);
        EXPECT_EQ(menu.FindItem(p), c.choice) << c.h << "," << c.v;
    }
}

TEST_F(PopUpMenuTest, InvertingARowTwiceRestoresItAndStrayNumbersDoNothing) {
    auto list = List({"0Alpha#", "---", "0Beta#"});
    OSIPoint at;
    at.Set(L, T);
    OSIPopUpMenu menu(at, list.get(), 0);
    const int w = menu.GetSize().h;
    // The sample is near the right end of the row, clear of the label, so it shows plain
    // background. Beta's row starts at 2 + 14 + 8 = 24, and 12 more is still inside it.
    const uint32_t before = ScreenAt(L + w - 4, T + 24 + 12);
    EXPECT_EQ(before, 0xA0A0A0u);
    menu.BeginDraw();
    // The argument is a choice number, which leaves out the separator: 1 is Beta, although Beta is
    // item 2 of the list. Inversion complements each colour byte, 0xA0 to 0x5F.
    menu.InvertItem(1);
    menu.EndDraw();
    EXPECT_EQ(ScreenAt(L + w - 4, T + 24 + 12), 0x5F5F5Fu); // grey 95
    EXPECT_EQ(ScreenAt(L + 1, T + 24 + 12), 0xA0A0A0u);     // column 1 stays
    menu.BeginDraw();
    // The leading 1 undoes the highlight. The others match no row, since the choices are just 0
    // and 1; had one of them inverted Beta again, the pixel below would show it.
    for (int32_t n : {1, -1, 2, 99, -5})
        menu.InvertItem(n);
    menu.EndDraw();
    EXPECT_EQ(ScreenAt(L + w - 4, T + 24 + 12), before);
    EXPECT_EQ(ScreenAt(L + w - 4, T + 2 + 12), 0xA0A0A0u);
}

TEST_F(PopUpMenuTest, DragOntoAnItemAndReleaseChoosesItAfterABlink) {
    auto list = List({"0Window Info...#", "---", "0Button#"});
    HostInputMouseMove(L - 10, T - 10);
    HostInputButton(VK_LBUTTON, true);
    uint32_t highlighted = 0;
    // T + 30 is inside Button, whose row runs from T + 24 to T + 37. The empty step gives the menu
    // a poll to react before the pixel is read, on the row's last line and in the mark column,
    // where no label is drawn.
    Script({[] {}, [] { HostInputMouseMove(L + 20, T + 30); }, [] {},
            [&] { highlighted = ScreenAt(L + 3, T + 37); },
            [] { HostInputButton(VK_LBUTTON, false); }});
    OSIPoint at;
    at.Set(L, T);
    const int before = Windows();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OSIPopUpMenu::Run(at, list.get(), 0), 1);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_EQ(highlighted, 0x5F5F5Fu);
    // Run does not return until the chosen row has finished blinking, at least 4 * 66 = 264 ms.
    EXPECT_GE(ms, 4 * 66);        // the blink
    EXPECT_EQ(Windows(), before); // the menu is gone
    EXPECT_EQ(list->Count(), 3);
}

TEST_F(PopUpMenuTest, QuickClickOpensThenTheNextClickChooses) {
    auto list = List({"0Alpha#", "0Beta#", "0Gamma#"});
    // With the button up and the pointer outside, the first phase ends without a choice and the
    // menu stays open for a second click. T + 2 + 28 + 3 is in the third row, so the result is 2.
    HostInputMouseMove(L - 10, T - 10); // the opening press is already released
    Script({[] { HostInputMouseMove(L + 20, T + 2 + 28 + 3); }, [] {},
            [] { HostInputButton(VK_LBUTTON, true); }, [] {},
            [] { HostInputButton(VK_LBUTTON, false); }});
    OSIPoint at;
    at.Set(L, T);
    EXPECT_EQ(OSIPopUpMenu::Run(at, list.get(), 0), 2);
}

// Input arrives in bursts: a release followed by a move away, or a whole click, can come in
// one pass of the loop. The choice is the row where the button came up.
TEST_F(PopUpMenuTest, InputBetweenTwoPassesCountsWhereItHappened) {
    {
        auto list = List({"0Alpha#", "0Beta#", "0Gamma#"});
        HostInputMouseMove(L + 20, T + 5);
        HostInputButton(VK_LBUTTON, true);
        // The release and the move to (1000, 700) are in one step, so both are queued before the
        // loop looks again. Asking for the pointer's position at that moment would give the later
        // point, outside the menu, and lose the choice.
        Script({[] {}, [] { HostInputMouseMove(L + 20, T + 2 + 28 + 3); }, [] {},
                [] {
                    HostInputButton(VK_LBUTTON, false);
                    HostInputMouseMove(1000, 700);
                }});
        OSIPoint at;
        at.Set(L, T);
        EXPECT_EQ(OSIPopUpMenu::Run(at, list.get(), 0), 2) << "released on Gamma, then moved off";
    }
    {
        auto list = List({"0Alpha#", "0Beta#", "0Gamma#"});
        HostInputMouseMove(L - 10, T - 10); // the opening press is already released
        // Here the button is up before and after the step, so comparing its state between two
        // polls would miss the click. It has to be found in the queued events, with the position
        // of the release.
        Script({[] { HostInputMouseMove(L + 20, T + 2 + 14 + 3); }, [] {},
                [] {
                    HostInputButton(VK_LBUTTON, true);
                    HostInputButton(VK_LBUTTON, false);
                    HostInputMouseMove(1000, 700);
                }});
        OSIPoint at;
        at.Set(L, T);
        EXPECT_EQ(OSIPopUpMenu::Run(at, list.get(), 0), 1) << "a whole click on Beta in one pass";
    }
}

TEST_F(PopUpMenuTest, ReleaseOnASeparatorOrOutsideChoosesNothing) {
    // T + 19 is on the separator, which covers T + 16 to T + 23; T - 30 is above the menu.
    for (int v : {T + 2 + 14 + 3, T - 30}) {
        auto list = List({"0Alpha#", "---", "0Beta#"});
        HostInputMouseMove(L + 20, T + 5);
        HostInputButton(VK_LBUTTON, true);
        const float start = OSIGetSeconds();
        bool moved = false;
        step_ = 0;
        // The pointer moves once, and the button comes up after 0.6 seconds. A quicker release
        // without a choice would start the second phase instead of ending the menu.
        HostSetPumpHook([&] {
            if (!moved) HostInputMouseMove(L + 20, v);
            moved = true;
            if (OSIGetSeconds() - start > 0.6f) HostInputButton(VK_LBUTTON, false);
            if (++step_ > 1000) HostInputButton(VK_LBUTTON, step_ % 2 == 0);
        });
        OSIPoint at;
        at.Set(L, T);
        EXPECT_EQ(OSIPopUpMenu::Run(at, list.get(), 0), -1);
        // This hook refers to variables of the loop body, so it must be gone before they are.
        HostSetPumpHook(nullptr);
        EXPECT_LT(step_, 1000u);
    }
}

// The session's end asked for while the menu is open, held over a row or open after a quick
// click: the loop lets go at the next poll with nothing chosen and the menu is gone. (Without
// the request the script would go on clicking, over Beta.)
TEST_F(PopUpMenuTest, TheSessionsEndClosesTheMenuWithNothingChosen) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "after a quick click");
        auto list = List({"0Alpha#", "0Beta#", "0Gamma#"});
        // Pressed over Beta, or opened by a click beside the menu and then moved over Beta.
        HostInputMouseMove(held ? L + 20 : L - 10, held ? T + 2 + 14 + 3 : T - 10);
        if (held) HostInputButton(VK_LBUTTON, true);
        size_t asked = 0;
        // The request comes in step 2, so asked is 2 and the loop must be over before step_
        // reaches 12, long before the clicking at the end of the script could begin.
        Script({[] { HostInputMouseMove(L + 20, T + 2 + 14 + 3); }, [] {},
                [&] {
                    HostRequestSessionEnd();
                    asked = step_;
                }});
        OSIPoint at;
        at.Set(L, T);
        const int before = Windows();
        EXPECT_EQ(OSIPopUpMenu::Run(at, list.get(), 0), -1);
        EXPECT_LT(step_, asked + 10) << "polls after the request";
        EXPECT_EQ(Windows(), before);
        // The menu only notices the request and leaves it standing, so the code that opened the
        // menu can still see it and end the session.
        EXPECT_TRUE(HostTakeSessionEnd());
        // The next pass needs a clean start: the hook refers to asked, the button is still down in
        // the held case, and unread input would reach the next menu.
        HostSetPumpHook(nullptr);
        HostInputButton(VK_LBUTTON, false);
        OSIFlushMouseAndKeyInput();
    }
}

TEST_F(PopUpMenuTest, MissingOrEmptyListBuildsNothing) {
    const int before = Windows();
    OSIStringList empty;
    OSIPoint at;
    at.Set(L, T);
    // Both lists are turned down with -1 before a window is made, so the script hook is not needed
    // here.
    EXPECT_EQ(OSIPopUpMenu::Run(at, nullptr, 0), -1);
    EXPECT_EQ(OSIPopUpMenu::Run(at, &empty, 0), -1);
    EXPECT_EQ(Windows(), before);
}

TEST_F(PopUpMenuTest, HoldingBeyondAnEdgeScrollsInGatedSteps) {
    auto list = std::make_unique<OSIStringList>();
    for (int i = 0; i < 40; ++i)
        list->Append(OSIString(("0Item " + std::to_string(i) + "#").c_str()));
    OSIPoint at;
    at.Set(L, 10);
    OSIPopUpMenu menu(at, list.get(), 0);
    // Forty rows of 14 are 560 high, but only 500 fit; with the borders the window is 504. The
    // offset can therefore run from 0 to 560 - 500 = 60.
    EXPECT_EQ(menu.TotalHeight(), 560);
    EXPECT_EQ(menu.VisibleHeight(), 500);
    EXPECT_EQ(menu.GetSize().v, 504);
    const int m = 60;
    OSIEvent e;
    // Events go straight to the menu without the tracking loop, so the drawing bracket that the
    // loop would supply is opened here. The time is passed in as well, which makes the gate
    // independent of the real clock.
    auto send = [&](int16_t what, float when, int v) {
        e.what = what;
        e.when = when;
        e.where.Set(10, v);
        menu.BeginDraw();
        menu.MouseEvent(e);
        menu.EndDraw();
    };
    send(kOSIMouseDown, 10.0f, 250);
    struct Step {
        float when;
        int v, offset;
    };
    // The visible rows end at 502. At 506, slightly below, a step is 8; at 530 it is 20. A gap of
    // 0.05 seconds is too short for a step and 0.15 is enough. At the end 48 + 20 = 68 is cut to
    // 60, and at the start 60 - 48 = 12 is cut to 0 instead of going negative.
    const Step steps[] = {
        {10.05f, 520, 0},                       // inside the time gate
        {10.2f, 506, 8},                        // just below: 8
        {10.25f, 530, 8},                       // gated again
        {10.4f, 530, 28},                       // far below: 20
        {10.6f, 530, 48},      {10.8f, 530, m}, // clamped to the end
        {11.0f, 530, m},       {11.1f, 250, m}, // inside: nothing
        {11.3f, 0, m - 8},                      // just above
        {11.45f, -20, m - 28}, {11.6f, -20, m - 48}, {11.8f, -20, 0},
    };
    for (const Step& s : steps) {
        send(kOSIMouseHeld, s.when, s.v);
        EXPECT_EQ(menu.ScrollOffset(), s.offset) << s.when;
    }
    // Scrolling draws inside the bracket that is already open; each Begin must have its End, or
    // the count would not be back at 0.
    EXPECT_EQ(menu.GetDrawNesting(), 0);
    // Row 0 is back at the top.
    OSIPoint p;
    p.Set(20, 5);
    EXPECT_EQ(menu.FindItem(p), 0);
}

TEST_F(PopUpMenuTest, ScrolledRowsAreHitAtTheirNewPlace) {
    auto list = std::make_unique<OSIStringList>();
    for (int i = 0; i < 40; ++i)
        list->Append(OSIString(("0Item " + std::to_string(i) + "#").c_str()));
    OSIPoint at;
    at.Set(L, 10);
    OSIPopUpMenu menu(at, list.get(), 0);
    OSIEvent e;
    e.what = kOSIMouseDown;
    e.when = 1.0f;
    // 600 is below the visible rows. The press itself does not scroll: after it and one held event
    // the offset is 20, a single step.
    e.where.Set(10, 600);
    menu.BeginDraw();
    menu.MouseEvent(e);
    e.what = kOSIMouseHeld;
    e.when = 1.5f;
    menu.MouseEvent(e); // +20
    menu.EndDraw();
    ASSERT_EQ(menu.ScrollOffset(), 20);
    OSIPoint p;
    p.Set(10, 2);
    EXPECT_EQ(menu.FindItem(p), 1); // 2 + 20 = row 1 starts at 16, scrolled to -4
    p.Set(10, 500);
    EXPECT_EQ(menu.FindItem(p), 37); // row 37 starts at 2 + 518 - 20
}

} // namespace
