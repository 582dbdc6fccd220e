// The edit field on the SDL2 back end under a virtual X display, typed into with xdotool: real
// key and text events reach the field through SDL's text input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/OutsideTools.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlEdit.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

class EditSessionTest : public InterfaceTest {
protected:
    // The SDL back end instead of the headless one; skipped without a display.
    void SetUp() override {
        if (!std::getenv("QV_SDL_SESSION")) GTEST_SKIP() << "runs as the xvfb-run session test";
        StartDesk(HostBackendKind::kSdl);
        if (!started_) GTEST_SKIP() << "no display: the SDL2 back end could not open one";
        LoadInterface();
        OSIInstallControls();
    }
    void TearDown() override {
        if (started_) InterfaceTest::TearDown();
    }
    // Runs xdotool, then pumps until the text is what is wanted or two seconds have passed.
    bool Drive(const std::vector<std::string>& command, OSIControl* box,
               const std::string& wanted) {
        int status = -1;
        RunProgram(Join({"xdotool"}, command), &status);
        if (status != 0) return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        OSIString text;
        while (std::chrono::steady_clock::now() < end) {
            Pump(1);
            box->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
            if (text.Std() == wanted) return true;
        }
        std::string said;
        for (const std::string& word : command)
            said += (said.empty() ? "" : " ") + word;
        ADD_FAILURE() << "after \"" << said << "\" the field holds \"" << text.Std() << "\"";
        return false;
    }
};

// ctest runs this one under xvfb-run with QV_SDL_SESSION set (tests/CMakeLists.txt).
TEST_F(EditSessionTest, SdlKeysAndTextReachTheField) {
    PutTemplate(box_, 650,
                "title \"Typing\"\nposition 200 300\nsize 80 200\nflags 0x483\n"
                "control \"EDIT\" id 1 flags 0x30 rect 10 10 30 190 title \"\" params 0 0 0\n");
    auto* w = new OSIWindow(650, 0);
    Drain();
    auto* box = dynamic_cast<OSIControlEdit*>(w->GetControl(1));
    ASSERT_TRUE(box);
    const HostRect field = HostGetWindowRect(box->GetEdit()->GetHandle());
    ASSERT_TRUE(Drive({"mousemove", std::to_string(field.left + 5), std::to_string(field.top + 5),
                       "click", "1", "type", "Abc 12"},
                      box, "Abc 12"));
    ASSERT_TRUE(Drive({"key", "BackSpace", "Home"}, box, "Abc 1"));
    ASSERT_TRUE(Drive({"type", "x"}, box, "xAbc 1"));
    ASSERT_TRUE(Drive({"key", "shift+End", "ctrl+x"}, box, "x"));
    ASSERT_TRUE(Drive({"key", "ctrl+v", "ctrl+v"}, box, "xAbc 1Abc 1"));
    Drain();
    Pump(3); // painted and shown
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/sdl-edit-session.png"));
    delete w;
}

} // namespace
