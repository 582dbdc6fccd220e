// The number box (NEDI) and the slider with a number box (SLID) on the headless back end:
// values read from typed text, values printed by the program, the groove's geometry, dragging
// and the change reports the window gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlEdit.h"
#include "ui/controls/OSIControlSlider.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

class NumberWindow : public OSIWindow {
public:
    explicit NumberWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlChanged(OSIEvent& e) override {
        float v = -1;
        if (e.control) e.control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        changes.push_back({e.message, v});
    }
    struct Change {
        int32_t id;
        float value;
    };
    std::vector<Change> changes;
};

// Content at (200, 100). Number boxes with ranges 0-10, 0-100, 1-5, -10-10 and 0.25-0.75;
// sliders 155 pixels wide with ranges 0-1 (value 0.5), 0-100 and 0-0.
const char* kNumberTemplate =
    "title \"Numbers\"\nposition 100 200\nsize 200 300\nflags 0x483\n"
    "control \"NEDI\" id 1 flags 0x30 rect 10 10 30 80 title \"12.5\" params 0 10000 0\n"
    "control \"NEDI\" id 2 flags 0x30 rect 10 90 30 160 title \"\" params 0 100000 0\n"
    "control \"NEDI\" id 3 flags 0x30 rect 10 170 30 240 title \"abc\" params 1000 5000 0\n"
    "control \"NEDI\" id 4 flags 0x30 rect 40 10 60 80 title \"-2.9\" params -10000 10000 0\n"
    "control \"NEDI\" id 5 flags 0x30 rect 40 90 60 160 title \"nan\" params 250 750 0\n"
    "control \"SLID\" id 10 flags 0x30 rect 70 0 90 155 title \"x\" params 0 1000 500\n"
    "control \"SLID\" id 11 flags 0x30 rect 100 0 120 155 title \"\" params 0 100000 0\n"
    "control \"SLID\" id 12 flags 0x30 rect 130 0 150 155 title \"\" params 0 0 777\n";

class NumberControlsTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        PutTemplate(box_, 610, kNumberTemplate);
        w = new NumberWindow(610);
        Drain();
    }

    OSIControlNumEdit* Num(int id) { return dynamic_cast<OSIControlNumEdit*>(w->GetControl(id)); }
    OSIControlSlider* Slider(int id) { return dynamic_cast<OSIControlSlider*>(w->GetControl(id)); }
    HostWindow* Field(OSIControl* c) {
        return static_cast<OSIControlTextEntry*>(c)->GetEdit()->GetHandle();
    }
    std::string Shown(OSIControl* c) { return HostGetWindowText(Field(c)); }
    float Float(OSIControl* c, int16_t tag = OSIControl::kTagValue) {
        float v = -99;
        c->GetValue(tag, OSIControl::kFormatFloat, &v);
        return v;
    }
    int32_t Int(OSIControl* c) {
        int32_t v = -99;
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    // Clicks into the control's field, which takes the focus; its text is then replaced.
    void TypeInto(OSIControl* c, const std::string& text) {
        const HostRect r = HostGetWindowRect(Field(c));
        HostInputMouseMove(r.left + 2, r.top + 4);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
        HostSendMessage(Field(c), EM_SETSEL, 0, -1);
        for (char ch : text) {
            HostInputText(std::string(1, ch));
            Drain();
        }
    }
    // Press, optional drag, release at content points of the window.
    void Drag(int h0, int v0, int h1, int v1) {
        HostInputMouseMove(200 + h0, 100 + v0);
        HostInputButton(VK_LBUTTON, true);
        Pump(3);
        // While the press is tracked the pump polls the pointer; queued input waits.
        HostInputMouseMove(200 + h1, 100 + v1);
        Pump(2);
        HostInputButton(VK_LBUTTON, false);
        Pump(2);
        Drain();
    }

    NumberWindow* w = nullptr;
};

TEST_F(NumberControlsTest, TheNumberBoxReadsItsTextClampedAndLeavesTheTextAlone) {
    struct Case {
        int id;
        float asFloat;
        int32_t asInt;
        const char* shown;
    };
    const Case cases[] = {
        {1, 10.0f, 10, "12.5"}, // above the maximum
        {3, 1.0f, 1, "abc"},    // not a number: 0, below the minimum
        {4, -2.9f, -2, "-2.9"}, // truncated toward zero
        {5, 0.25f, 0, "nan"},   // not a number either
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Float(Num(c.id)), c.asFloat) << c.id;
        EXPECT_EQ(Int(Num(c.id)), c.asInt) << c.id;
        EXPECT_EQ(Shown(Num(c.id)), c.shown) << c.id;
    }
    // The range in thousandths, read back through tags 0 and 1.
    EXPECT_FLOAT_EQ(Float(Num(5), OSIControl::kTagMinimum), 0.25f);
    EXPECT_FLOAT_EQ(Float(Num(5), OSIControl::kTagMaximum), 0.75f);
    // Colour and title are not the number box's: the caller's buffers stay.
    OSIString title("untouched");
    Num(1)->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &title);
    EXPECT_EQ(title.Std(), "untouched");
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(NumberControlsTest, TypingIntoTheNumberBoxReportsEachCharacter) {
    TypeInto(Num(2), "34");
    ASSERT_EQ(w->changes.size(), 2u);
    EXPECT_EQ(w->changes[0].id, 2);
    EXPECT_FLOAT_EQ(w->changes[0].value, 3.0f);
    EXPECT_FLOAT_EQ(w->changes[1].value, 34.0f);
    EXPECT_EQ(w->GetFocusedControl(), Num(2));
}

TEST_F(NumberControlsTest, NumbersSetByTheProgramArePrintedSelectedAndNotReported) {
    const float quarter = 0.25f, big = 99.0f;
    const int32_t seven = 7;
    Num(1)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &quarter);
    EXPECT_EQ(Shown(Num(1)), "0.250");
    EXPECT_EQ(uint32_t(HostSendMessage(Field(Num(1)), EM_GETSEL, 0, 0)), 5u << 16);
    Num(1)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &seven);
    EXPECT_EQ(Shown(Num(1)), "7");
    Num(1)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &big);
    EXPECT_EQ(Shown(Num(1)), "99.000");
    EXPECT_FLOAT_EQ(Float(Num(1)), 10.0f);
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(NumberControlsTest, TheSliderLaysOutItsGrooveAndNumberBox) {
    OSIControlSlider* s = Slider(10); // top 70, left 0, bottom 90, right 155
    EXPECT_EQ(s->Groove().left, 0);
    EXPECT_EQ(s->Groove().top, 76);
    EXPECT_EQ(s->Groove().right, 100);
    EXPECT_EQ(s->Groove().bottom, 85);
    const HostRect field = HostGetWindowRect(Field(s));
    EXPECT_EQ(field.left, 200 + 107);
    EXPECT_EQ(field.right, 200 + 153);
    EXPECT_EQ(field.top, 100 + 72);
    EXPECT_EQ(field.bottom, 100 + 88);
    // Range 0-1 at 0.5: 48 of the 96 inner pixels are filled.
    EXPECT_EQ(s->Fill(), 48);
    EXPECT_EQ(Shown(s), "0.500");
    // The raised bar ends at the fill, the grey 130 track follows; the number box's frame
    // starts at 105 with a dark line.
    EXPECT_EQ(ScreenAt(200 + 2 + 46, 100 + 79), 0xC8C8C8u); // the bar's right edge is dark
    EXPECT_EQ(ScreenAt(200 + 2 + 48, 100 + 79), 0x828282u);
    EXPECT_EQ(ScreenAt(200 + 105, 100 + 80), 0x646464u);
    EXPECT_EQ(ScreenAt(200 + 103, 100 + 80), 0xA0A0A0u); // the gap stays background
    // A slider whose range is empty holds 0 with an empty bar.
    EXPECT_EQ(Slider(12)->Fill(), 0);
    EXPECT_FLOAT_EQ(Float(Slider(12)), 0.0f);
}

TEST_F(NumberControlsTest, PressingAndDraggingTheGrooveSetsTheValue) {
    OSIControlSlider* s = Slider(10);
    Drag(50, 80, 50, 80);
    EXPECT_EQ(s->Fill(), 50);
    EXPECT_FLOAT_EQ(Float(s), 50.0f / 96.0f);
    EXPECT_EQ(Shown(s), "0.521");
    ASSERT_FALSE(w->changes.empty());
    EXPECT_EQ(w->changes[0].id, 10);
    EXPECT_EQ(w->GetFocusedControl(), s);

    Drag(10, 80, 400, 10); // beyond the right end
    EXPECT_EQ(s->Fill(), 96);
    EXPECT_FLOAT_EQ(Float(s), 1.0f);
    Drag(10, 80, -50, 80); // beyond the left end
    EXPECT_EQ(s->Fill(), 0);
    EXPECT_FLOAT_EQ(Float(s), 0.0f);
    Drag(105, 80, 105, 80); // the number box's frame counts as past the groove
    EXPECT_FLOAT_EQ(Float(s), 1.0f);
    EXPECT_EQ(Shown(s), "1.000");
}

TEST_F(NumberControlsTest, HoldingStillAfterThePressReportsNothingMore) {
    HostInputMouseMove(200 + 30, 100 + 80);
    HostInputButton(VK_LBUTTON, true);
    Pump(3);
    // The press, and the pump's first tracking step, which counts as a move.
    const size_t pressed = w->changes.size();
    EXPECT_LE(pressed, 2u);
    Pump(6);
    EXPECT_EQ(w->changes.size(), pressed);
    HostInputButton(VK_LBUTTON, false);
    Pump(2);
    Drain();
    EXPECT_EQ(w->changes.size(), pressed);
    for (const auto& c : w->changes)
        EXPECT_FLOAT_EQ(c.value, 30.0f / 96.0f);
}

TEST_F(NumberControlsTest, TypingIntoTheSliderKeepsTheTextAndClampsTheValue) {
    OSIControlSlider* s = Slider(11); // range 0-100
    TypeInto(s, "150");
    ASSERT_EQ(w->changes.size(), 3u);
    EXPECT_FLOAT_EQ(w->changes[0].value, 1.0f);
    EXPECT_FLOAT_EQ(w->changes[1].value, 15.0f);
    EXPECT_FLOAT_EQ(w->changes[2].value, 100.0f);
    EXPECT_EQ(s->Fill(), 96);
    EXPECT_EQ(Shown(s), "150");
}

TEST_F(NumberControlsTest, SliderValuesSetByTheProgramAreShownUnclamped) {
    OSIControlSlider* s = Slider(10);
    const float two = 2.0f;
    const int32_t three = 3;
    w->BeginDraw();
    s->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &two);
    w->EndDraw();
    EXPECT_EQ(Shown(s), "2.000");
    EXPECT_EQ(s->Fill(), 96);
    EXPECT_FLOAT_EQ(Float(s), 1.0f);
    EXPECT_FLOAT_EQ(s->RawValue(), 2.0f);
    s->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &three);
    EXPECT_EQ(Shown(s), "3.000");
    // A new range changes neither the fill nor the text until the value is set again.
    const float ten = 10.0f;
    s->SetValue(OSIControl::kTagMaximum, OSIControl::kFormatFloat, &ten);
    EXPECT_EQ(s->Fill(), 96);
    EXPECT_FLOAT_EQ(Float(s), 3.0f);
    EXPECT_FLOAT_EQ(Float(s, OSIControl::kTagMaximum), 10.0f);
    EXPECT_TRUE(w->changes.empty());
}

} // namespace
