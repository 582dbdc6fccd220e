// Windows built from templates: their controls drawn, clicked, tracked, focused and resized
// through the event pump on the headless back end.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/windows/OSIControlLayer.h"
#include "tests/platform/support/DeskFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

// One callback as the window received it: the event code, and the control id or -1.
struct Heard {
    int16_t what;
    int32_t message;
};

// Logs the window's callbacks in one list, so tests can check their order across kinds. A mouse
// event that reaches the window itself is stored with -1, which is no control id in the template.
class TemplateWindow : public OSIWindow {
public:
    explicit TemplateWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    void ControlChanged(OSIEvent& e) override {
        heard.push_back({e.what, e.message});
        // A change has to arrive while drawing is open on the window, so each test that causes one
        // checks this as well.
        EXPECT_GT(GetDrawNesting(), 0);
    }
    void MouseEvent(OSIEvent& e) override { heard.push_back({e.what, -1}); }
    std::vector<Heard> heard;
};

// Numbers are written vertical first: size 120 160 is 120 high and 160 wide, and a rect is top,
// left, bottom, right. The flags separate the cases: 0x30 can be clicked and focused (ids 1 and
// 3), 0x0 can do neither (id 2), and 0x15 can be clicked but not focused and moves with the
// window's size (id 4).
const char* kTemplate =
    "name \"Controls\"\ntitle \"With controls\"\nposition 100 200\nsize 120 160\n"
    "minsize 0 0\nmaxsize 0 0\nflags 0x1C483\n"
    "control \"PROB\" id 1 flags 0x30 rect 10 10 30 90 title \"One\" params 0 0 0\n"
    "control \"PRBT\" id 2 flags 0x0 rect 40 10 60 90 title \"Label\" params 0 0 0\n"
    "control \"PRBD\" id 3 flags 0x30 rect 70 10 90 90 title \"Default\" params 0 0 0\n"
    "control \"PROB\" id 4 flags 0x15 rect 100 100 110 110 title \"\" params 0 0 0\n";

class WindowControlsTest : public DeskTest {
protected:
    // The probe codes must be registered before a window is built, because a template with an
    // unregistered kind makes the constructor throw.
    void SetUp() override {
        DeskTest::SetUp();
        OSIInstallControls();
        RegisterProbeKinds();
        PutTemplate(box_, 500, kTemplate);
    }
    void TearDown() override {
        DeskTest::TearDown();
        UnregisterProbeKinds();
    }
    ProbeControl* Control(OSIWindow* w, int id) { return Probe(w->GetControl(id)); }
    // Drops the top byte so that colours compare as 0xRRGGBB; a probe's blue reads 0x0000FF.
    static uint32_t ScreenAt(int x, int y) { return HostScreen().At(x, y) & 0xFFFFFF; }
    // Press at content point (h, v) of a window whose content starts at (200, 100).
    void Press(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        HostInputButton(VK_LBUTTON, true);
        Drain();
    }
    // Sends no move, so the button goes up wherever the pointer was last put.
    void Release() {
        HostInputButton(VK_LBUTTON, false);
        Pump(3);
    }

    ResourceSandbox box_;
};

TEST_F(WindowControlsTest, WindowTakesItsHeaderAndControlsFromTheTemplate) {
    auto* w = new TemplateWindow(500);
    EXPECT_EQ(w->GetSize().h, 160);
    EXPECT_EQ(w->GetSize().v, 120);
    EXPECT_EQ(w->GetContentOrigin().h, 200);
    EXPECT_EQ(w->GetContentOrigin().v, 100);
    EXPECT_EQ(w->GetTitle().Std(), "With controls");
    // The run-time bits of the template are cleared; constructed is set by the window.
    EXPECT_EQ(w->GetFlags(), 0x10483u);
    EXPECT_TRUE(w->IsVisible());
    ASSERT_TRUE(Control(w, 2));
    EXPECT_EQ(w->GetControl(9), nullptr);
    // The first control that can take the focus has it.
    EXPECT_EQ(w->GetFocusedControl(), w->GetControl(1));
    // Activated on taking the focus (and again with the window that is shown).
    ASSERT_FALSE(Control(w, 1)->activations.empty());
    EXPECT_TRUE(Control(w, 1)->activations.front());
    EXPECT_TRUE(Control(w, 3)->activations.empty());

    // The three points lie in control 1 (v 10 to 30), in control 2 (v 40 to 60) and on bare
    // content at (5, 5), which shows the erased background.
    Drain();
    // The default Draw erases the content and draws every control, the unclickable one too.
    EXPECT_EQ(ScreenAt(200 + 20, 100 + 20), 0x0000FFu);
    EXPECT_EQ(ScreenAt(200 + 20, 100 + 50), 0x0000FFu);
    EXPECT_EQ(ScreenAt(200 + 5, 100 + 5), 0xA0A0A0u);
    EXPECT_GE(Control(w, 2)->draws, 1);
    delete w;
}

// Three ways to fail: 499 was never written, 501 has an unknown kind after four good records, and
// 502 holds only three zero bytes. Each must throw an int, delete the probes built so far and
// leave the desk as the front window.
TEST_F(WindowControlsTest, MissingOrDamagedTemplatesBuildNoWindow) {
    PutTemplate(box_, 501,
                std::string(kTemplate) +
                    "control \"ZZZZ\" id 5 flags 0x0 rect 0 0 1 1 title params 0 0 0\n");
    box_.PutProgramResource("WIND", 502, {0, 0, 0});
    for (uint16_t id : {499, 501, 502}) {
        ProbesAlive() = 0;
        EXPECT_THROW(new TemplateWindow(id), int) << id;
        EXPECT_EQ(ProbesAlive(), 0) << id;
        EXPECT_EQ(OSIWindow::GetFront(false), desk) << id;
    }
}

TEST_F(WindowControlsTest, PressTracksTheControlUntilTheRelease) {
    auto* w = new TemplateWindow(500);
    Drain();
    Press(20, 20);
    ASSERT_FALSE(w->heard.empty());
    EXPECT_EQ(w->heard[0].what, kOSIControlPressed);
    EXPECT_EQ(w->heard[0].message, 1);
    ProbeControl* c = Control(w, 1);
    ASSERT_FALSE(c->codes.empty());
    EXPECT_EQ(c->codes[0], kOSIMouseDown);
    // Content point (30, 25), still inside control 1. The probe asks to keep tracking for every
    // code but the release, so the move reaches it as a drag.
    HostInputMouseMove(230, 125);
    Pump(3);
    Release();
    ASSERT_GE(c->codes.size(), 3u);
    EXPECT_NE(std::find(c->codes.begin(), c->codes.end(), kOSIMouseDragged), c->codes.end());
    EXPECT_EQ(c->codes.back(), kOSIMouseUp);
    // Only the release reports a change; tracking has ended.
    EXPECT_EQ(w->heard.back().what, kOSIControlChanged);
    EXPECT_EQ(w->heard.back().message, 1);
    EXPECT_EQ(gOSIEvent.trackedControl, nullptr);
    EXPECT_EQ(gOSIEvent.trackedWindow, nullptr);

    // A press on the label, which the mouse cannot hit, goes to the window itself.
    w->heard.clear();
    Press(20, 50);
    Release();
    ASSERT_FALSE(w->heard.empty());
    EXPECT_EQ(w->heard[0].what, kOSIMouseDown);
    EXPECT_EQ(w->heard[0].message, -1);
    delete w;
}

TEST_F(WindowControlsTest, TabAndEnterKeys) {
    auto* w = new TemplateWindow(500);
    OSIEvent e;
    // Building the window already activated control 1; clearing the log leaves only what the Tab
    // key causes.
    Control(w, 1)->activations.clear();
    EXPECT_TRUE(w->TabKey(e));
    EXPECT_EQ(w->GetFocusedControl(), w->GetControl(3));
    EXPECT_EQ(Control(w, 1)->activations, std::vector<bool>{false});
    EXPECT_EQ(Control(w, 3)->activations, std::vector<bool>{true});
    EXPECT_TRUE(w->TabKey(e)); // id 4 is clickable but cannot take the focus: wrap
    EXPECT_EQ(w->GetFocusedControl(), w->GetControl(1));

    ProbeControl* def = Control(w, 3);
    // Enter looks for the control of this kind, not for the focused one: the focus is on control 1
    // here, yet control 3 gets the press and the release. The probe reports a change on the
    // release alone, hence one entry and no ControlPressed.
    def->SetKind("DBUT"_4cc);
    w->heard.clear();
    EXPECT_TRUE(w->EnterKey(e));
    EXPECT_EQ(def->codes, (std::vector<int16_t>{kOSIMouseDown, kOSIMouseUp}));
    ASSERT_EQ(w->heard.size(), 1u);
    EXPECT_EQ(w->heard[0].what, kOSIControlChanged);
    EXPECT_EQ(w->heard[0].message, 3);
    def->SetKind("PROB"_4cc);
    // With no control of that kind left, the key is not taken.
    EXPECT_FALSE(w->EnterKey(e));
    delete w;
}

// ControlKey returns true whether or not the control changed; the window hears of it only when Key
// sets its changed flag. EditChanged follows the same flag, but for the control it is given, even
// when the focus is elsewhere.
TEST_F(WindowControlsTest, KeysAndEditChangesReportChanges) {
    auto* w = new TemplateWindow(500);
    OSIEvent e;
    ProbeControl* focused = Control(w, 1);
    EXPECT_TRUE(w->ControlKey(e));
    EXPECT_TRUE(w->heard.empty());
    focused->keyChanges = true;
    EXPECT_TRUE(w->ControlKey(e));
    ASSERT_EQ(w->heard.size(), 1u);
    EXPECT_EQ(w->heard[0].message, 1);
    OSIGetControlLayer().EditChanged(w, w->GetControl(3), gOSIEvent);
    EXPECT_EQ(w->heard.size(), 1u); // control 3 reports no change
    Control(w, 3)->keyChanges = true;
    OSIGetControlLayer().EditChanged(w, w->GetControl(3), gOSIEvent);
    ASSERT_EQ(w->heard.size(), 2u);
    EXPECT_EQ(w->heard[1].message, 3);
    delete w;
}

TEST_F(WindowControlsTest, ControlsFollowTheWindowSize) {
    auto* w = new TemplateWindow(500);
    OSIPoint size;
    // The window grows from 160 by 120 to 180 by 130, so control 4 moves 20 right and 10 down,
    // from (100, 100) to (120, 110), and keeps its width of 10. Control 1 lacks the low flag bits
    // and stays put.
    size.Set(180, 130);
    w->SetSize(size);
    Drain();
    const OSIRect moved = w->GetControl(4)->Rect();
    EXPECT_EQ(moved.left, 120);
    EXPECT_EQ(moved.top, 110);
    EXPECT_EQ(moved.right - moved.left, 10);
    EXPECT_EQ(w->GetControl(1)->Rect().left, 10);
    delete w;
}

TEST_F(WindowControlsTest, DeletingTheFocusedControlClearsTheFocus) {
    auto* w = new TemplateWindow(500);
    // Built directly instead of from the template, so the test can delete it while the window
    // lives. Without the reset the window would go on holding a pointer to a deleted control.
    auto* loose = new ProbeControl(w, OSIRect(), OSIString(), 0x30, 0, 0, 0);
    w->SetFocusedControl(loose);
    delete loose;
    EXPECT_EQ(w->GetFocusedControl(), nullptr);
    delete w;
}

TEST_F(WindowControlsTest, SetValueAndNotifyRedrawsAndReports) {
    auto* w = new TemplateWindow(500);
    ProbeControl* c = Control(w, 4);
    const int before = c->draws;
    OSIControlSetValueAndNotify(c, 6, 2);
    EXPECT_EQ(c->value, 6);
    EXPECT_EQ(c->second, 2);
    // Exactly one draw, made during the call: no events are pumped between the two counts.
    EXPECT_EQ(c->draws, before + 1);
    ASSERT_EQ(w->heard.size(), 1u);
    EXPECT_EQ(w->heard[0].what, kOSIControlChanged);
    EXPECT_EQ(w->heard[0].message, 4);
    delete w;
}

} // namespace
