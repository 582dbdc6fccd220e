// Simple slider: range from the record, pointer mapping, fill and caption.
#include <gtest/gtest.h>

#include "tests/fixtures/TemplateWindowFixture.h"

namespace {

constexpr int L = 10, T = 10, R = 114;

class SliderWindow : public OSIWindow {
public:
    SliderWindow() : OSIWindow(960, 0) {}
    void ControlChanged(OSIEvent& e) override { changes.push_back(e.message); }
    std::vector<int32_t> changes;
};

class SimpleSliderTest : public TemplateWindowTest<SliderWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        PutTemplate(box_, 960,
                    "title \"Sliders\"\nposition 100 200\nsize 200 300\nflags 0x483\n"
                    "control \"SLDR\" id 1 flags 0x10 rect 10 10 26 114 title \"Size ^0\" "
                    "params 0 1000 2500\n"
                    "control \"SLDR\" id 2 flags 0x10 rect 40 10 56 13 title \"\" "
                    "params -1000 1000 0\n"
                    "control \"SLDR\" id 3 flags 0x10 rect 70 10 86 60 title \"\" "
                    "params 500 500 500\n");
        Open(new SliderWindow);
    }
    float Value(int id) {
        float v = -99;
        w_->GetControl(id)->GetValue(2, 0, &v);
        return v;
    }
    std::pair<bool, bool> Track(int id, int16_t what, int h) {
        OSIEvent e;
        e.what = what;
        e.where.Set(h, T + 5);
        bool keep = false, changed = false;
        w_->BeginDraw();
        w_->GetControl(id)->Track(&e, &keep, &changed);
        w_->EndDraw();
        return {keep, changed};
    }
};

TEST_F(SimpleSliderTest, RecordValueIsBroughtIntoRange) {
    EXPECT_EQ(Value(1), 1.0f);
    int32_t i = -1;
    w_->GetControl(1)->GetValue(1, 1, &i);
    EXPECT_EQ(i, 0); // tags 0 and 1 give 0
}

TEST_F(SimpleSliderTest, PointerMapsOntoTheInnerArea) {
    EXPECT_EQ(Track(1, kOSIMouseDown, L + 52), std::make_pair(true, true));
    EXPECT_EQ(Value(1), 0.5f);
    // The fill: raised box 50 pixels from L+2, grey after it.
    EXPECT_EQ(At(L + 4, T + 12), 0xC8C8C8u);
    EXPECT_EQ(At(L + 2 + 49, T + 12), 0x646464u); // the fill's right edge
    EXPECT_EQ(At(R - 4, T + 12), 0x828282u);
    EXPECT_EQ(Track(1, kOSIMouseHeld, L + 52), std::make_pair(true, false));
    Track(1, kOSIMouseDragged, L + 1);
    EXPECT_EQ(Value(1), 0.0f);
    Track(1, kOSIMouseDragged, R - 1);
    EXPECT_EQ(Value(1), 1.0f);
    EXPECT_EQ(Track(1, kOSIMouseUp, R - 1), std::make_pair(false, false));
}

TEST_F(SimpleSliderTest, ValuesSetByTheWindow) {
    OSIControl* s = w_->GetControl(1);
    const int32_t three = 3;
    w_->BeginDraw();
    s->SetValue(2, 1, &three);
    w_->EndDraw();
    EXPECT_EQ(Value(1), 1.0f);               // read back in range
    EXPECT_EQ(At(R - 5, T + 12), 0xC8C8C8u); // full fill
    const float small = 0.9f;
    s->SetValue(2, 0, &small);
    int32_t i = -1;
    s->GetValue(2, 1, &i);
    EXPECT_EQ(i, 0);
    const float five = 5;
    s->SetValue(0, 0, &five);
    i = -1;
    s->GetValue(0, 1, &i);
    EXPECT_EQ(i, 0);
    i = 7;
    s->GetValue(3, 1, &i);
    s->GetValue(4, 1, &i);
    EXPECT_EQ(i, 7);
}

TEST_F(SimpleSliderTest, DegenerateSliders) {
    // Too narrow for an inner area: the pointer cannot move the value off the minimum.
    Track(2, kOSIMouseDown, L + 2);
    EXPECT_EQ(Value(2), -1.0f);
    // An empty range: a press sets that number.
    Track(3, kOSIMouseDown, L + 30);
    EXPECT_EQ(Value(3), 0.5f);
}

TEST_F(SimpleSliderTest, DragReportsEveryMove) {
    HostInputMouseMove(200 + L + 30, 100 + T + 5);
    HostInputButton(VK_LBUTTON, true);
    Pump(3);
    HostInputMouseMove(200 + L + 40, 100 + T + 5);
    Pump(3);
    HostInputButton(VK_LBUTTON, false);
    Pump(3);
    // The press and the move each report; the pump's first pass after a press counts as a
    // move too, so there may be one more.
    EXPECT_GE(w_->changes.size(), 2u);
    EXPECT_LE(w_->changes.size(), 3u);
    EXPECT_NEAR(Value(1), 0.38f, 1e-6);
}

} // namespace
