// The program's start-up on the headless screen with the compiled resources of this build.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/frame/AppFrame.h"
#include "app/prefs/Preferences.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/io/OSIFile.h"
#include "tests/fixtures/TempDir.h"

inline std::string BuiltProgramFolder() {
    return BuildDir() + "/Quelvaris";
}

// A desk made by the real start-up chain on a 1024 x 768 headless screen.
class AppDeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        OSISetUserResourceFolder(dir.File("user"));
        OSIStartOptions options;
        options.backend = HostBackendKind::kHeadless;
        options.width = 1024;
        options.height = 768;
        options.instanceName = "desk-test";
        options.programFolder = BuiltProgramFolder();
        ASSERT_EQ(OSIStartup("", options), OSIStartResult::kRun);
        ASSERT_EQ(OSIInitialize(frame), 0);
        ASSERT_EQ(frame.LoadErrorStrings(), 0);
        ASSERT_NE(frame.CreateDesk(), nullptr);
        desk = gAppDesk;
        // No start-up action: a test that starts the frame opens its own documents.
        startAction_ = gPreferences.ONST;
        gPreferences.ONST = 0;
        Paint();
    }
    void TearDown() override {
        gPreferences.ONST = startAction_;
        frame.Shutdown(false);
        frame.FreeErrorStrings();
        OSIShutdown(frame);
        HostShutdown();
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Carries out every pending repaint.
    void Paint() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            OSIUpdateWindow(w);
        OSIUpdateWindow(desk);
    }
    bool DeskHasUpdate() { return HostGetUpdateRect(desk->GetHandle(), nullptr); }
    // The message line says `before`, the path, then `after`: the path whole when the sentence
    // then fits the line, else as much of the path's end as fits after an ellipsis (0x85), its
    // file name at least. Which it is depends on the depth of the temporary folder.
    void ExpectMessageNames(const std::string& before, const std::string& path,
                            const std::string& after) {
        const auto fits = [this](const std::string& text) {
            return text.size() <= size_t(OSIString::kMax) &&
                   desk->MessageFits(OSIString(text.c_str()));
        };
        const std::string shown = desk->GetMessage().Std(), whole = before + path + after;
        if (fits(whole)) {
            EXPECT_EQ(shown, whole);
            return;
        }
        const std::string start = before + "\x85";
        ASSERT_GT(shown.size(), start.size() + after.size()) << shown;
        EXPECT_EQ(shown.substr(0, start.size()), start) << shown;
        EXPECT_EQ(shown.substr(shown.size() - after.size()), after) << shown;
        const std::string kept =
            shown.substr(start.size(), shown.size() - start.size() - after.size());
        ASSERT_LT(kept.size(), path.size()) << shown;
        EXPECT_EQ(path.substr(path.size() - kept.size()), kept) << shown;
        EXPECT_GE(kept.size(), path.size() - path.rfind('/')) << "the file name shows: " << shown;
        EXPECT_TRUE(fits(shown)) << shown;
        EXPECT_FALSE(fits(start + path.substr(path.size() - kept.size() - 1) + after))
            << "as much of the path as fits: " << shown;
    }

    TempDir dir;
    RuntimeFolder runtime{dir};
    AppFrame frame;
    AppDeskWindow* desk = nullptr;

private:
    int32_t startAction_ = 0;
};
