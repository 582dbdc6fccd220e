// The desk with framed windows of every titled and bordered kind and a tool tip, run on both
// back ends; each run saves a screenshot read back from what the back end shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIToolTip.h"
#include "platform/types/OSIColor.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

float gNow = 0;
float FakeClock() {
    return gNow;
}

// A panel with a bevel and a line of text, naming itself in a tool tip.
class PanelWindow : public OSIWindow {
public:
    PanelWindow(uint32_t flags, const char* label) : OSIWindow(0, flags), label_(label) {}
    void Draw(OSIEvent&) override {
        const OSIPoint size = GetSize();
        OSIRect all;
        all.Set(0, 0, size.h, size.v);
        DrawPanel(all, true);
        OSIColor c;
        c.Set(230, 230, 230);
        SetForeColor(c);
        DrawString(10, 12, label_, 0);
        DrawString(10, 32, "Bold label", 2);
        DrawString(10, 52, "Large label", 1);
    }
    void GetToolTip(OSIEvent&, OSIString& text) override { text = label_; }

private:
    OSIString label_;
};

class FrameSessionTest : public InterfaceTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        OSISetClockSource(nullptr);
        if (started_) InterfaceTest::TearDown();
    }

    void Start(HostBackendKind kind) {
        StartDesk(kind);
        if (!started_) return;
        LoadInterface();
    }

    PanelWindow* Place(uint32_t flags, const char* title, int h, int v, int width, int height) {
        auto* w = new PanelWindow(flags, title);
        w->SetTitle(title);
        OSIPoint size, at;
        size.Set(width, height);
        w->SetSize(size);
        at.Set(h, v);
        w->MoveTo(at);
        w->Show(true);
        return w;
    }

    void Run(const std::string& shotName) {
        OSISetClockSource(FakeClock);
        OSIEnableToolTips(1);
        PanelWindow* big = Place(0 | OSIWindow::kCloseBox, "Scene Objects", 120, 140, 340, 220);
        PanelWindow* small = Place(1 | OSIWindow::kCloseBox, "Brush", 520, 180, 220, 160);
        PanelWindow* border = Place(2, "Border only", 300, 420, 260, 120);
        Drain();

        // Rest the pointer over the border-only window for longer than the delay.
        gNow = 1;
        MoveMouse(330, 440);
        Pump(2);
        EXPECT_EQ(OSIToolTipWindow::Current(), nullptr);
        gNow = 2;
        Pump(2);
        OSIToolTipWindow* tip = OSIToolTipWindow::Current();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Text(), OSIString("Border only"));
        Drain();

        const OSIRect f = big->GetFrameRect();
        EXPECT_EQ(ScreenAt(f.left, f.top), 0u); // black border
        // The tip's top-left corner is 16 pixels below the pointer, its margin yellow.
        EXPECT_EQ(tip->GetContentOrigin(), (OSIPoint{456, 330}));
        EXPECT_EQ(ScreenAt(331, 457), 0x00FFFF00u);
        (void)small;
        (void)border;

        const char* build = std::getenv("QV_BUILD_DIR");
        const std::filesystem::path dir =
            std::filesystem::path(build ? build : ".") / "screenshots";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(HostSaveScreenPng((dir / shotName).string()));
    }
};

TEST_F(FrameSessionTest, HeadlessFramesAndToolTip) {
    Start(HostBackendKind::kHeadless);
    ASSERT_TRUE(started_);
    Run("headless-frames.png");
}

// ctest runs this one under xvfb-run with QV_SDL_SESSION set (tests/CMakeLists.txt).
TEST_F(FrameSessionTest, SdlFramesAndToolTip) {
    if (!std::getenv("QV_SDL_SESSION")) GTEST_SKIP() << "runs as the xvfb-run frames test";
    Start(HostBackendKind::kSdl);
    if (!started_) GTEST_SKIP() << "no display: the SDL2 back end could not open one";
    Run("sdl-frames.png");
}

} // namespace
