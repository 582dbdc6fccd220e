// The preferences window: the working copy, the desk's backdrop preview, the defaults button,
// Cancel and the close box putting the desk back, and what OK stores.
#include <algorithm>

#include "app/infowin/InfoControls.h"
#include "app/prefs/PreferencesWindow.h"
#include "platform/draw/OSIContext.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
// Each test starts from a known backdrop and opens the real window over it. Control changes are
// driven through the helpers, then a button or the close box ends the session. The tests compare
// three states: the window's working copy, what the desk shows, and the global gPreferences, which
// must not change before OK.
class PreferencesWindowTest : public InfoWindowTest {
protected:
    void SetUp() override {
        InfoWindowTest::SetUp();
        // Saved before the lines below overwrite it, since gPreferences is global and would carry
        // one test's values into the next.
        saved_ = gPreferences;
        gPreferences.WALL = 0x33669904; // the solid colour
        gPreferences.GRAD = 0;
        gPreferences.BPRW = 0;
        // Pushes the values to the desk, so a later check that the desk went back has a known
        // starting state.
        gPreferences.Apply();
    }
    void TearDown() override {
        gPreferences = saved_;
        InfoWindowTest::TearDown();
    }
    PreferencesWindow* Open() {
        PreferencesWindow* w = PreferencesWindow::Create();
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Acts as a user would: the value is set first, then the window is notified so it reads the
    // new one. The ASSERT leaves only this helper when the control is missing, so the calling test
    // runs on.
    static void Choose(OSIWindow* w, int32_t id, int32_t value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        OSINotifyControlChanged(w, c);
    }
    static void SetColour(OSIWindow* w, int32_t id, float r, float g, float b) {
        const float rgb[3] = {r, g, b};
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
        OSINotifyControlChanged(w, c);
    }
    Preferences saved_;
};
} // namespace

TEST_F(PreferencesWindowTest, BackdropPreviewFollowsTheChoiceAndCancelPutsItBack) {
    PreferencesWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // The menu shows the low byte of WALL, here 0x04; the upper three bytes are the colour.
    // Choosing 2 below therefore turns 0x33669904 into 0x33669902.
    EXPECT_EQ(InfoInt(w, 300), 4);
    Choose(w, 300, 2);
    EXPECT_EQ(desk->GetBackground(), 0x33669902u) << "the desk shows pattern 2 at once";
    Choose(w, 301, 1);
    EXPECT_EQ(desk->GetGradient(), 1);
    Shot("preferences.png");
    Press(w, PreferencesWindow::kCancel);
    // The window is looked for only after the pump, which lets the pending close run.
    Pump();
    EXPECT_EQ(dynamic_cast<PreferencesWindow*>(OSIWindow::GetFront(false)), nullptr);
    EXPECT_EQ(desk->GetBackground(), 0x33669904u);
    EXPECT_EQ(desk->GetGradient(), 0);
    EXPECT_EQ(gPreferences.WALL, 0x33669904u);
}

TEST_F(PreferencesWindowTest, DefaultsPreviewedThenCancelledLeaveEverything) {
    // Differs from the default of 7, so the test can tell the reset working copy from the
    // untouched global value.
    gPreferences.SNAP = 2.5f;
    PreferencesWindow* w = Open();
    ASSERT_NE(w, nullptr);
    Press(w, PreferencesWindow::kDefaults);
    EXPECT_EQ(w->WorkingCopy().WALL, 0x14141404u);
    EXPECT_EQ(desk->GetBackground(), 0x14141404u);
    EXPECT_EQ(desk->GetGradient(), 1);
    EXPECT_FLOAT_EQ(w->WorkingCopy().SNAP, 7.0f);
    Press(w, PreferencesWindow::kCancel);
    Pump();
    EXPECT_EQ(desk->GetBackground(), 0x33669904u);
    EXPECT_FLOAT_EQ(gPreferences.SNAP, 2.5f);
    EXPECT_EQ(gPreferences.GRAD, 0);
}

TEST_F(PreferencesWindowTest, CloseBoxDoesNotKeepThePreview) {
    PreferencesWindow* w = Open();
    ASSERT_NE(w, nullptr);
    Choose(w, 300, 1);
    EXPECT_EQ(desk->GetBackground(), 0x33669901u);
    // The close is posted rather than done at once, so the desk is checked after the pump.
    OSIPostCloseWindow(w);
    Pump();
    EXPECT_EQ(desk->GetBackground(), 0x33669904u);
}

TEST_F(PreferencesWindowTest, OKStoresTheCopy) {
    // No control is touched for this path; it has to survive the trip into the working copy and
    // back at OK.
    ASSERT_EQ(gPreferences.PROJ.SetPath(std::string("/tmp/kept.cmf")), kOSINoErr);
    PreferencesWindow* w = Open();
    ASSERT_NE(w, nullptr);
    SetColour(w, 307, 1.0f, 0.5f, 0.0f);
    Choose(w, 501, 1); // brush circle: only collected at OK
    Choose(w, 202, 0); // no default mesh in new documents
    // The window is still open here, so the choice of 1 must not have reached the global yet.
    EXPECT_EQ(gPreferences.BPRW, 0);
    Press(w, PreferencesWindow::kOK);
    Pump();
    // Green 0.5 scales to 127.5 and is cut to 127 (0x7F), not rounded up to 128. The low byte 04
    // shows that a new colour leaves the pattern alone.
    EXPECT_EQ(gPreferences.WALL, 0xFF7F0004u); // red 255, green 127, blue 0, pattern kept
    EXPECT_EQ(gPreferences.BPRW, 1);
    EXPECT_EQ(gPreferences.NEWP, 2);
    EXPECT_EQ(gPreferences.PROJ.PathStd(), "/tmp/kept.cmf");
    EXPECT_EQ(desk->GetBackground(), 0xFF7F0004u);
}

TEST_F(PreferencesWindowTest, RendererMenuListsTheRenderers) {
    PreferencesWindow* w = Open();
    ASSERT_NE(w, nullptr);
    int32_t count = 0;
    w->GetControl(504)->GetValue(OSIControl::kTagMaximum, OSIControl::kFormatInt, &count);
    EXPECT_EQ(count, OSIContext::CountRenderers());
    Press(w, PreferencesWindow::kCancel);
    Pump();
}

TEST_F(PreferencesWindowTest, OKRebuildsTheViewsOnlyWhenTheirPreferencesChange) {
    new wstest::CameraRecord("C", log);
    // Opens the views before the loop, so that there is something to close and reopen; the log
    // entries this makes are cleared at the start of the first pass.
    WorkSpace::GetCurrent()->ShowWindows();
    for (bool viewsChange : {false, true}) {
        log.clear();
        PreferencesWindow* w = Open();
        ASSERT_NE(w, nullptr);
        // Flipping 0 and 1 gives OK a real change in both passes, since the first pass stores its
        // value. Only the second pass also flips WMEN, so a rebuild can be put down to that
        // preference.
        Choose(w, 501, 1 - gPreferences.BPRW);
        if (viewsChange) Choose(w, 303, 1 - gPreferences.WMEN);
        Press(w, PreferencesWindow::kOK);
        Pump();
        const bool closed = std::find(log.begin(), log.end(), "close:C") != log.end();
        const bool opened = std::find(log.begin(), log.end(), "open:C") != log.end();
        EXPECT_EQ(closed, viewsChange);
        EXPECT_EQ(opened, viewsChange);
    }
}
