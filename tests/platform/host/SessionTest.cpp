// One scripted session run on both back ends: overlapping windows, a click that raises the
// window behind, a press held and released, hovering, and a modal window refusing a click.
// Each run saves a screenshot read back from what the back end shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/platform/support/DeskFixture.h"

namespace {

constexpr uint32_t kRed = 0x00D03020, kGreen = 0x0030B040, kYellow = 0x00E0C030;
constexpr uint32_t kDeskGrey = 0x00303030;

class SessionTest : public DeskTest {
protected:
    void SetUp() override {}

    std::string ShotPath(const std::string& name) {
        const char* build = std::getenv("QV_BUILD_DIR");
        const std::filesystem::path dir =
            std::filesystem::path(build ? build : ".") / "screenshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    void RunSession(const std::string& shotName) {
        RecordingWindow* a = MakeWindow(100, 120, 300, 200, 0, kRed);
        RecordingWindow* b = MakeWindow(250, 220, 300, 200, 1, kGreen);
        Drain();
        ASSERT_EQ(OSIWindow::GetFront(false), b);

        // Click on the part of A that B does not cover: A comes to the front.
        MoveMouse(150, 170);
        HostInputButton(VK_LBUTTON, true);
        Pump(1);
        ASSERT_EQ(OSIWindow::GetFront(false), a);
        Pump(3); // held still
        HostInputButton(VK_LBUTTON, false);
        Pump(1);
        EXPECT_EQ(a->MouseCodes(), std::vector<int16_t>({2, 4, 3, 3, 5}));
        Drain();

        // Hover from A into the part of B that A does not cover.
        a->calls.clear();
        b->calls.clear();
        MoveMouse(500, 400);
        EXPECT_EQ(a->Names(), std::vector<std::string>({"Leave"}));
        EXPECT_EQ(b->Names(), std::vector<std::string>({"Enter", "Moved"}));

        // A modal window in front refuses a click on B, with a beep.
        RecordingWindow* m = MakeWindow(600, 450, 250, 150, 2 | OSIWindow::kModal, kYellow);
        Drain();
        const int beeps = HostBeepCount();
        b->calls.clear();
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_TRUE(b->MouseCodes().empty());
        EXPECT_EQ(OSIWindow::GetFront(false), m);

        HostPixels shown;
        ASSERT_TRUE(HostReadScreen(&shown));
        ASSERT_GE(shown.width, 900);
        ASSERT_GE(shown.height, 650);
        EXPECT_EQ(shown.At(10, 10) & 0xFFFFFF, kDeskGrey);
        EXPECT_EQ(shown.At(300, 250) & 0xFFFFFF, kRed);   // A over B
        EXPECT_EQ(shown.At(500, 400) & 0xFFFFFF, kGreen); // B alone
        EXPECT_EQ(shown.At(700, 500) & 0xFFFFFF, kYellow);
        const std::string path = ShotPath(shotName);
        ASSERT_TRUE(HostSaveScreenPng(path));
        std::ifstream png(path, std::ios::binary);
        char sig[8] = {};
        png.read(sig, 8);
        EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    }
};

TEST_F(SessionTest, HeadlessScriptedSession) {
    StartDesk(HostBackendKind::kHeadless);
    ASSERT_TRUE(started_);
    RunSession("headless-session.png");
}

// ctest runs this one under xvfb-run with QV_SDL_SESSION set (tests/CMakeLists.txt).
TEST_F(SessionTest, SdlScriptedSession) {
    if (!std::getenv("QV_SDL_SESSION")) GTEST_SKIP() << "runs as the xvfb-run session test";
    StartDesk(HostBackendKind::kSdl);
    if (!started_) GTEST_SKIP() << "no display: the SDL2 back end could not open one";
    RunSession("sdl-session.png");
}

} // namespace
