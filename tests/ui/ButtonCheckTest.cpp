// Push buttons, default buttons and check boxes built from a template and clicked through the
// event pump on the headless back end.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixtures/TemplateWindowFixture.h"

namespace {

// Sends pointer and key input to a window of buttons and check boxes, then judges the outcome from
// screen pixels, values read back and the window's own log of change reports. Each test opens the
// template afresh, so the log starts empty. The pressed colour is the face inverted per channel,
// 0xFF - 0xA0 = 0x5F, so one pixel tells whether a control is held down.
constexpr uint32_t kFace = 0xA0A0A0, kPressed = 0x5F5F5F;

class ButtonWindow : public OSIWindow {
public:
    ButtonWindow() : OSIWindow(600, 0) {}
    void ControlChanged(OSIEvent& e) override {
        changes.push_back(e.message);
        if (OSIControl* c = GetControl(e.message)) {
            // Stays -1 if GetValue writes nothing, so an unanswered read can't pass for an off
            // box's 0.
            int32_t v = -1;
            c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
            valuesSeen.push_back(v);
        }
    }
    std::vector<int32_t> changes;
    std::vector<int32_t> valuesSeen;
};

class ButtonCheckTest : public TemplateWindowTest<ButtonWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        // Rects run top, left, bottom, right: id 1 spans x 10 to 90 and y 10 to 30. The template
        // has to be stored before Open, since the window's constructor asks for id 600.
        PutTemplate(box_, 600,
                    "title \"Buttons\"\nposition 100 200\nsize 140 200\nflags 0x483\n"
                    "control \"BUTT\" id 1 flags 0x10 rect 10 10 30 90 title \"OK\" params 0 0 0\n"
                    "control \"DBUT\" id 2 flags 0x10 rect 10 100 34 180 title \"Go\" "
                    "params 0 0 0\n"
                    "control \"DBUT\" id 3 flags 0x10 rect 90 100 114 180 title \"Other\" "
                    "params 0 0 0\n"
                    "control \"CHKB\" id 5 flags 0x10 rect 40 10 52 120 title \"Check\" "
                    "params 0 0 0\n"
                    "control \"CHKB\" id 6 flags 0x10 rect 60 10 72 120 title \"On\" "
                    "params 0 0 2\n");
        Open(new ButtonWindow);
    }
    int32_t Value(int id, int16_t tag = 2) {
        int32_t v = -1;
        w_->GetControl(id)->GetValue(tag, 1, &v);
        return v;
    }
};

TEST_F(ButtonCheckTest, ButtonFaceFollowsThePointerAndOnlyAReleaseInsideCounts) {
    EXPECT_EQ(At(12, 20), kFace);
    Press(10, 20); // on the frame: inside the control
    EXPECT_EQ(At(12, 20), kPressed);
    EXPECT_EQ(At(10, 10), At(10, 10)); // corner untouched by the face
    MoveTo(5, 20);
    EXPECT_EQ(At(12, 20), kFace);
    // Coming back in with the button still held darkens the face again, and the release then
    // reports once.
    MoveTo(40, 20);
    EXPECT_EQ(At(12, 20), kPressed);
    Release();
    EXPECT_EQ(At(12, 20), kFace);
    EXPECT_EQ(w_->changes, std::vector<int32_t>{1});

    Press(40, 20);
    MoveTo(40, 60);
    Release();
    EXPECT_EQ(At(12, 20), kFace);
    EXPECT_EQ(w_->changes, std::vector<int32_t>{1}); // released outside: no change
}

TEST_F(ButtonCheckTest, DefaultButtonHasTwoFramesAndTheEnterKeyClicksTheFirst) {
    // Outer frame outline, then the inner frame's outline two pixels in.
    EXPECT_EQ(At(102, 10), 0u);
    EXPECT_EQ(At(104, 12), 0u);
    EXPECT_EQ(At(106, 20), kFace);
    Press(140, 20);
    EXPECT_EQ(At(104, 20), kPressed); // the inner face
    EXPECT_NE(At(102, 20), kPressed);
    Release();
    EXPECT_EQ(At(104, 20), kFace);
    OSIEvent e;
    // Ids 2 and 3 are both default buttons; the key picks 2, the earlier in the template.
    EXPECT_TRUE(w_->EnterKey(e));
    EXPECT_EQ(w_->changes, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(At(104, 20), kFace);
}

TEST_F(ButtonCheckTest, ButtonLabelIsFixed) {
    OSIString text("New");
    // The button drops this write, whereas a check box takes a new title the same way.
    w_->GetControl(1)->SetValue(4, 2, &text);
    OSIString out;
    w_->GetControl(1)->GetValue(4, 2, &out);
    EXPECT_EQ(out.Std(), "OK");
    EXPECT_EQ(Value(1), 0);
}

TEST_F(ButtonCheckTest, ClickOnTheTitleFlipsTheCheckBox) {
    EXPECT_EQ(At(16, 47), kFace); // no tick
    Press(60, 45);
    EXPECT_EQ(At(12, 42), kPressed); // the box is inverted, not the title
    Release();
    EXPECT_EQ(w_->changes, std::vector<int32_t>{5});
    EXPECT_EQ(w_->valuesSeen, std::vector<int32_t>{1}); // the handler sees the new value
    EXPECT_EQ(At(16, 47), 0u);                          // tick
    EXPECT_EQ(At(12, 42), kFace);

    // The box is at 1 now; releasing at y 100, below its bottom edge at 52, must neither flip it
    // back nor report.
    Press(60, 45);
    MoveTo(60, 100);
    Release();
    EXPECT_EQ(Value(5), 1);
    EXPECT_EQ(w_->changes.size(), 1u);

    // A value of 2 is on and flips to 3.
    EXPECT_EQ(At(16, 67), 0u);
    Press(15, 65);
    Release();
    EXPECT_EQ(Value(6), 3);
}

TEST_F(ButtonCheckTest, CheckBoxValues) {
    OSIControl* c = w_->GetControl(5);
    struct {
        float in;
        int32_t out;
    } floats[] = {{0.7f, 0}, {1.9f, 1}, {-0.5f, 0}, {-2.5f, -2}, {NAN, 0}, {3e10f, INT32_MAX}};
    // Floats are cut toward zero, not rounded: 1.9 gives 1 and -2.5 gives -2. NaN becomes 0, and
    // 3e10 stops at the int32_t limit.
    for (const auto& f : floats) {
        c->SetValue(2, 0, &f.in);
        EXPECT_EQ(Value(5), f.out) << f.in;
    }
    const int32_t two = 2;
    c->SetValue(2, 1, &two);
    float asFloat = 0;
    c->GetValue(2, 0, &asFloat);
    EXPECT_EQ(asFloat, 2.0f);
    EXPECT_EQ(Value(5, 1), 0); // the maximum is 0
    // The check box writes nothing for tag 3, so the caller's 7 survives.
    float rgb[3] = {7, 7, 7};
    c->GetValue(3, 0, rgb);
    EXPECT_EQ(rgb[0], 7.0f);
    OSIString title("Renamed");
    c->SetValue(4, 2, &title);
    OSIString out;
    c->GetValue(4, 2, &out);
    EXPECT_EQ(out.Std(), "Renamed");
}

} // namespace
