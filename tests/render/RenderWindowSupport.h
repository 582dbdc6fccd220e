// Test support of the renderer's windows: the program's start-up with a new document's default
// scene and the Composer's camera view, small render settings, the settings window driven
// control by control, and waiting for the render window to go.
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/desk/AppDeskWindow.h"
#include "app/infowin/InfoControls.h"
#include "platform/events/OSIEvent.h"
#include "platform/movie/MovieExportSettings.h"
#include "render/display/LumicastDisplay.h"
#include "render/display/LumicastResultWindows.h"
#include "render/options/LumicastOptions.h"
#include "tests/create/EditToolsSupport.h"
#include "ui/controls/OSIControl.h"

namespace rendertest {

class RenderWindowTest : public edittest::EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        if (HasFatalFailure()) return;
        project = Project::Instance();
        ASSERT_NE(project, nullptr);
        ASSERT_NE(project->movieSettings, nullptr);
        // Small and quick: one sample a pixel.
        project->outputWidth = 64;
        project->outputHeight = 48;
        project->renderFlags = 0;
        project->renderCameraIndex = CameraIndex(camera);
        // Set before any render thread runs; it holds nothing until a test asks.
        LumicastDisplay::SetFrameDoneHookForTesting([this](int32_t frame) {
            if (frame != holdAt) return;
            reached = true;
            while (holdAt == frame)
                OSIThreadSleep(0.01); // a safe point: closing the window ends the wait
        });
    }
    void TearDown() override {
        if (LumicastDisplay* w = LumicastDisplay::Running()) delete w;
        LumicastDisplay::SetFrameDoneHookForTesting(nullptr);
        CloseAll<LumicastOptions>();
        CloseAll<LumicastDisplayImage>();
        CloseAll<LumicastDisplayMovie>();
        Drain();
        EditToolsTest::TearDown();
    }

    // The position of the camera among the flat list's cameras.
    static int32_t CameraIndex(Object* camera) {
        Object::BuildFlatList();
        int32_t n = 0;
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            if (!IsCameraType(o->GetType())) continue;
            if (o == camera) return n;
            ++n;
        }
        return -1;
    }

    template <class W> static W* Front() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (auto* found = dynamic_cast<W*>(w)) return found;
        return nullptr;
    }
    template <class W> static int Count() {
        int n = 0;
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            n += dynamic_cast<W*>(w) != nullptr;
        return n;
    }
    template <class W> static void CloseAll() {
        while (W* w = Front<W>())
            delete w;
    }

    // A control's value set as the user would, then the window told of the change.
    static void SetInt(OSIWindow* w, int32_t id, int32_t value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        w->BeginDraw();
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        w->EndDraw();
        OSINotifyControlChanged(w, c);
    }
    static void SetFloat(OSIWindow* w, int32_t id, float value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        w->BeginDraw();
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        w->EndDraw();
        OSINotifyControlChanged(w, c);
    }
    static void Press(OSIWindow* w, int32_t id) { OSINotifyControlChanged(w, w->GetControl(id)); }
    static int32_t Int(OSIWindow* w, int32_t id) { return InfoInt(w, id); }
    static float Float(OSIWindow* w, int32_t id) { return InfoFloat(w, id); }
    static std::string Text(OSIWindow* w, int32_t id) { return InfoText(w, id).Std(); }

    // Handles posts and paints until the render window is gone; false after `seconds`.
    bool WaitForRenderEnd(double seconds = 120.0) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (LumicastDisplay::Running()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Drain();
        return true;
    }
    // Makes the render thread wait when frame `index` is done (at a safe point) until held
    // elsewhere or ended; `reached` tells the test it is there.
    void HoldAtFrame(int32_t index) {
        reached = false;
        holdAt = index;
    }
    bool WaitUntilReached(double seconds = 120.0) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!reached) {
            if (std::chrono::steady_clock::now() > until) return false;
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The desk as a render that leaves no result gives it back.
    void ExpectComposerDesk() {
        EXPECT_EQ(WorkSpace::GetCurrent(), WorkSpace::Get(WorkSpaceKind::kComposer));
        EXPECT_EQ(gAppDesk->BarMode(), 1);
        EXPECT_EQ(gAppDesk->SelectedItem(), 12);
    }

    Project* project = nullptr;
    std::atomic<bool> reached{false};
    std::atomic<int32_t> holdAt{-1};
};

} // namespace rendertest
