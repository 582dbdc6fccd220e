// Labels, user items and group frames: drawing, captions and the press that is a change.
#include <gtest/gtest.h>

#include "tests/fixtures/TemplateWindowFixture.h"

namespace {

constexpr uint32_t kBack = 0xA0A0A0, kDark = 0x646464, kLight = 0xDCDCDC;

class StaticWindow : public OSIWindow {
public:
    StaticWindow() : OSIWindow(700, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    void ControlChanged(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    std::vector<std::pair<int16_t, int32_t>> heard;
};

class StaticControlsTest : public TemplateWindowTest<StaticWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        // The titled group catches clicks, even on the label drawn inside it later in the chain.
        PutTemplate(box_, 700,
                    "title \"Static\"\nposition 100 200\nsize 200 260\nflags 0x483\n"
                    "control \"GRUP\" id 1 flags 0x10 rect 10 10 90 200 title \"Options\" "
                    "params 0 0 0\n"
                    "control \"GRUP\" id 2 flags 0x0 rect 100 10 150 200 title \"\" params 0 0 0\n"
                    "control \"TEXT\" id 3 flags 0x10 rect 160 10 180 200 title \"Label\" "
                    "params 0 0 0\n"
                    "control \"USER\" id 4 flags 0x10 rect 120 30 140 60 title params 0 0 0\n"
                    "control \"TEXT\" id 5 flags 0x10 rect 40 30 60 100 title \"Inside\" "
                    "params 0 0 0\n");
        Open(new StaticWindow);
    }
    void Click(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        HostInputButton(VK_LBUTTON, true);
        Pump(3);
        HostInputMouseMove(200 + h + 3, 100 + v);
        Pump(3);
        HostInputButton(VK_LBUTTON, false);
        Pump(3);
    }
};

TEST_F(StaticControlsTest, GroupFrameWithAndWithoutCaption) {
    // Captioned: the top edge 7 pixels down, open over the caption.
    EXPECT_EQ(At(10, 17), kDark);
    EXPECT_EQ(At(10, 10), kBack);
    EXPECT_EQ(At(14, 17), kDark);
    EXPECT_EQ(At(17, 17), kBack); // inside the gap
    EXPECT_EQ(At(190, 17), kDark);
    // Without a caption: the top edge on the control's top, unbroken.
    for (int h : {10, 17, 60, 197})
        EXPECT_EQ(At(h, 100), kDark) << h;
    EXPECT_EQ(At(17, 101), kLight);
    OSIString caption;
    w_->GetControl(1)->GetValue(4, 2, &caption);
    EXPECT_EQ(caption.Std(), "Options");
    w_->GetControl(1)->SetValue(4, 2, nullptr); // keeps the caption
    w_->GetControl(1)->GetValue(4, 2, &caption);
    EXPECT_EQ(caption.Std(), "Options");
}

TEST_F(StaticControlsTest, PressesAreChangesAtOnceWithoutTracking) {
    struct {
        int h, v;
        int32_t id;
    } clicks[] = {
        {50, 170, 3}, // label
        {40, 130, 4}, // user item
        {50, 50, 1},  // the group is earlier in the chain than the label inside it
    };
    for (const auto& c : clicks) {
        w_->heard.clear();
        Click(c.h, c.v);
        const std::vector<std::pair<int16_t, int32_t>> expected = {{kOSIControlPressed, c.id},
                                                                   {kOSIControlChanged, c.id}};
        EXPECT_EQ(w_->heard, expected) << c.id;
        EXPECT_EQ(gOSIEvent.trackedControl, nullptr);
    }
    // The group without 0x10 is not hit: the press goes past it.
    w_->heard.clear();
    Click(150, 110);
    EXPECT_TRUE(w_->heard.empty());
}

TEST_F(StaticControlsTest, LabelTextChangesOnlyByTitle) {
    OSIControl* label = w_->GetControl(3);
    const int32_t seven = 7;
    label->SetValue(2, 1, &seven);
    int32_t v = -1;
    label->GetValue(2, 1, &v);
    EXPECT_EQ(v, 0);
    OSIString text("Changed");
    label->SetValue(4, 2, &text);
    OSIString out;
    label->GetValue(4, 2, &out);
    EXPECT_EQ(out.Std(), "Changed");
    // The user item draws nothing: its area keeps the window's background.
    EXPECT_EQ(At(45, 130), kBack);
}

TEST_F(StaticControlsTest, LabelIsEngravedAtTheMiddle) {
    // Black text somewhere in the label's rows 165..178 and a light shadow pixel below-right
    // of some black one; nothing painted left of the label.
    bool black = false, shadow = false;
    for (int v = 160; v < 185; ++v)
        for (int h = 10; h < 60; ++h) {
            if (At(h, v) == 0) {
                black = true;
                if (At(h + 1, v + 1) == kLight) shadow = true;
            }
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(shadow);
    for (int v = 160; v < 180; ++v)
        EXPECT_EQ(At(9, v), kBack);
}

} // namespace
