// Scroll bars: thumb sizing, values, drawing and tracking with scripted event times.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixtures/TemplateWindowFixture.h"
#include "ui/controls/OSIControlScroll.h"

namespace {

constexpr int L = 10, T = 10;

class ScrollWindow : public OSIWindow {
public:
    ScrollWindow() : OSIWindow(950, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back(e.what); }
    void ControlChanged(OSIEvent& e) override { heard.push_back(e.what); }
    std::vector<int16_t> heard;
};

class ScrollBarTest : public TemplateWindowTest<ScrollWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        // A 112-pixel horizontal bar (track 100) and a 112-pixel vertical one, each showing
        // 50 of 200; a short bar; a bar that stretches with the window.
        PutTemplate(box_, 950,
                    "title \"Bars\"\nposition 100 200\nsize 200 300\nflags 0x483\n"
                    "control \"HSCR\" id 1 flags 0x10 rect 10 10 19 122 title \"\" "
                    "params 50 200 30\n"
                    "control \"VSCR\" id 2 flags 0x10 rect 30 200 142 209 title \"\" "
                    "params 50 200 30\n"
                    "control \"HSCR\" id 3 flags 0x10 rect 160 10 169 18 title \"\" "
                    "params 5 10 3\n"
                    "control \"HSCR\" id 4 flags 0x12 rect 180 10 189 122 title \"\" "
                    "params 50 200 75\n");
        Open(new ScrollWindow);
    }
    OSIControl* Bar(int id) { return w_->GetControl(id); }
    int32_t Value(int id, int16_t tag = 2) {
        int32_t v = -1;
        Bar(id)->GetValue(tag, 1, &v);
        return v;
    }
    void SetPosition(int id, int32_t p) { Bar(id)->SetValue(2, 1, &p); }
    // One Track call inside the window's drawing; returns {keep, changed}.
    std::pair<bool, bool> Track(int id, int16_t what, int h, int v, float when) {
        OSIEvent e;
        e.what = what;
        e.where.Set(h, v);
        e.when = when;
        bool keep = false, changed = false;
        w_->BeginDraw();
        Bar(id)->Track(&e, &keep, &changed);
        w_->EndDraw();
        return {keep, changed};
    }
};

TEST_F(ScrollBarTest, ThumbFollowsTheAmounts) {
    struct {
        int32_t visible, total, maxPosition;
    } cases[] = {
        {50, 200, 75},               // thumb 25
        {30, 0, 0},                  // total taken as 1: the thumb fills the track
        {0, 100, 100},               // no thumb
        {2000000000, 2100000000, 5}, // long contents do not overflow: thumb 95
    };
    for (const auto& c : cases) {
        Bar(1)->SetScrollRange(c.visible, c.total);
        SetPosition(1, 1000);
        EXPECT_EQ(Value(1), c.maxPosition) << c.visible << "/" << c.total;
    }
    // A bar shorter than its arrows has no track; the position stays 0.
    EXPECT_EQ(Value(3), 0);
}

TEST_F(ScrollBarTest, ValuesOfBothOrientations) {
    EXPECT_EQ(Value(1), 30);
    EXPECT_EQ(Value(2), 60); // (200 - 50) * 30 / 75
    EXPECT_EQ(Value(1, 0), 0);
    EXPECT_EQ(Value(2, 1), 0);
    int32_t untouched = 7;
    Bar(1)->GetValue(3, 1, &untouched);
    Bar(1)->GetValue(4, 1, &untouched);
    EXPECT_EQ(untouched, 7);
    const float f = 12.9f;
    Bar(1)->SetValue(2, 0, &f);
    EXPECT_EQ(Value(1), 12);
    const float nan = NAN;
    Bar(1)->SetValue(2, 0, &nan);
    EXPECT_EQ(Value(1), 0);
    Bar(2)->SetScrollRange(0, 2000000000);
    SetPosition(2, 100);
    EXPECT_EQ(Value(2), 2000000000);
}

TEST_F(ScrollBarTest, DrawnWithTrackThumbAndArrows) {
    // Thumb at 30, 25 long: x 46..71 on the horizontal bar.
    EXPECT_EQ(At(L + 6 + 10, T + 4), 0x828282u); // track before the thumb
    EXPECT_EQ(At(L + 6 + 40, T + 4), 0xC8C8C8u); // thumb
    EXPECT_EQ(At(L + 6 + 90, T + 4), 0x828282u); // track after
    EXPECT_EQ(At(L + 5, T + 4), 0u);             // black outline
    EXPECT_EQ(At(L + 1, T + 4), 0u);             // left arrow
}

TEST_F(ScrollBarTest, TrackPressCentresTheThumbThenDrags) {
    Bar(1)->SetScrollRange(20, 100); // thumb 20
    SetPosition(1, 0);
    EXPECT_EQ(Track(1, kOSIMouseDown, L + 56, T + 4, 0), std::make_pair(true, true));
    EXPECT_EQ(Value(1), 40);
    EXPECT_EQ(Track(1, kOSIMouseDragged, L + 61, T + 4, 0.1f), std::make_pair(true, true));
    EXPECT_EQ(Value(1), 45);
    EXPECT_EQ(Track(1, kOSIMouseHeld, L + 61, T + 4, 0.2f), std::make_pair(true, false));
    EXPECT_EQ(Track(1, kOSIMouseDragged, L + 500, T + 4, 0.3f), std::make_pair(true, true));
    EXPECT_EQ(Value(1), 80);
    EXPECT_EQ(Track(1, kOSIMouseUp, L + 500, T + 4, 0.4f), std::make_pair(false, false));
    // A press on the thumb reports a change though nothing moves.
    EXPECT_EQ(Track(1, kOSIMouseDown, L + 6 + 85, T + 4, 1), std::make_pair(true, true));
    EXPECT_EQ(Value(1), 80);
}

TEST_F(ScrollBarTest, ArrowsStepAndRepeat) {
    SetPosition(1, 0);
    EXPECT_EQ(Track(1, kOSIMouseDown, L + 1, T + 4, 0), std::make_pair(true, true));
    EXPECT_EQ(Value(1), 0); // already at the start, still a change
    Track(1, kOSIMouseUp, L + 1, T + 4, 0);

    const int right = L + 112 - 2;
    EXPECT_TRUE(Track(1, kOSIMouseDown, right, T + 4, 10).second);
    EXPECT_EQ(Value(1), 1);
    struct {
        float when;
        int h;
        int32_t expected;
    } steps[] = {
        {10.2f, right, 1},   // within the first delay
        {10.26f, right, 2},  // first repeat
        {10.27f, right, 2},  // too soon
        {10.30f, right, 3},  // more than 0.03 after the last step
        {10.40f, L + 50, 3}, // off the arrow: no step
        {10.50f, right, 4},  // back: steps again
    };
    for (const auto& s : steps) {
        Track(1, kOSIMouseHeld, s.h, T + 4, s.when);
        EXPECT_EQ(Value(1), s.expected) << s.when;
    }
}

TEST_F(ScrollBarTest, StretchingRecomputesTheThumb) {
    EXPECT_EQ(Value(4), 75);
    OSIPoint size;
    size.Set(300 - 50, 200); // the bar loses 50 pixels: track 50, thumb 12, maximum 38
    w_->SetSize(size);
    Drain();
    EXPECT_EQ(Bar(4)->Rect().right, 72);
    EXPECT_EQ(Value(4), 38);
}

TEST_F(ScrollBarTest, ClicksReachTheWindowAsChanges) {
    HostInputMouseMove(200 + L + 80, 100 + T + 4);
    HostInputButton(VK_LBUTTON, true);
    Pump(3);
    HostInputMouseMove(200 + L + 60, 100 + T + 4);
    Pump(3);
    HostInputButton(VK_LBUTTON, false);
    Pump(3);
    ASSERT_GE(w_->heard.size(), 3u);
    EXPECT_EQ(w_->heard[0], kOSIControlPressed);
    EXPECT_EQ(w_->heard[1], kOSIControlChanged);
    EXPECT_EQ(Value(1), (80 - 6 - 12) - 20); // centred under the press, then dragged back 20
}

} // namespace
