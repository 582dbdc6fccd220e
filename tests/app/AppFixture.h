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
        setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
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

    TempDir dir;
    AppFrame frame;
    AppDeskWindow* desk = nullptr;

private:
    int32_t startAction_ = 0;
};
