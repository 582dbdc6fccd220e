// The event pump on the headless host with scripted input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/events/OSIPostEvent.h"
#include "tests/platform/support/DeskFixture.h"

namespace {

class EventPumpTest : public DeskTest {};

TEST_F(EventPumpTest, PressHoldReleaseGivesDownDraggedHeldReleased) {
    RecordingWindow* a = MakeWindow(100, 100, 200, 150, 0, 0x00FF0000);
    MoveMouse(150, 150);
    HostInputButton(VK_LBUTTON, true);
    Pump(1); // the press
    ASSERT_EQ(a->MouseCodes(), std::vector<int16_t>({2}));
    EXPECT_EQ(a->calls.back().where.h, 50); // content coordinates
    EXPECT_EQ(a->calls.back().where.v, 50);
    Pump(4); // held without moving
    HostInputButton(VK_LBUTTON, false);
    Pump(1);
    EXPECT_EQ(a->MouseCodes(), std::vector<int16_t>({2, 4, 3, 3, 3, 5}));
    EXPECT_EQ(gOSIEvent.trackedWindow, nullptr);
}

TEST_F(EventPumpTest, OnePixelMoveWhileHeldIsADrag) {
    RecordingWindow* a = MakeWindow(100, 100, 200, 150, 0, 0x00FF0000);
    MoveMouse(150, 150);
    HostInputButton(VK_LBUTTON, true);
    Pump(3);
    HostInputMouseMove(151, 150);
    Pump(2);
    HostInputButton(VK_LBUTTON, false);
    Pump(1);
    EXPECT_EQ(a->MouseCodes(), std::vector<int16_t>({2, 4, 3, 4, 3, 5}));
}

// A press, its moves and its release that all arrive before the pump runs: the tracked window
// still sees every move where it happened and the release where the button came up.
TEST_F(EventPumpTest, GestureArrivingInOneBurstIsFollowedStepByStep) {
    RecordingWindow* a = MakeWindow(100, 100, 200, 150, 0, 0x00FF0000);
    MoveMouse(150, 150);
    HostInputButton(VK_LBUTTON, true);
    HostInputMouseMove(160, 152);
    HostInputMouseMove(170, 154);
    HostInputButton(VK_LBUTTON, false);
    HostInputMouseMove(250, 200); // after the release: not part of the gesture
    Pump(5);
    ASSERT_EQ(a->MouseCodes(), std::vector<int16_t>({2, 4, 4, 5}));
    const std::vector<std::pair<int, int>> expected = {{50, 50}, {60, 52}, {70, 54}, {70, 54}};
    std::vector<std::pair<int, int>> seen;
    for (const auto& call : a->calls)
        if (call.name == "Mouse") seen.emplace_back(call.where.h, call.where.v);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(gOSIEvent.trackedWindow, nullptr);
}

TEST_F(EventPumpTest, HoverFromAToBLeavesEntersAndMoves) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, 3, 0x00FF0000);
    RecordingWindow* b = MakeWindow(300, 100, 100, 100, 3, 0x0000FF00);
    MoveMouse(150, 150);
    a->calls.clear();
    b->calls.clear();
    MoveMouse(350, 150);
    EXPECT_EQ(a->Names(), std::vector<std::string>({"Leave"}));
    EXPECT_EQ(b->Names(), std::vector<std::string>({"Enter", "Moved"}));
    EXPECT_EQ(b->calls.back().what, kOSIMouseMoved);
    EXPECT_EQ(b->calls.back().where.h, 50);
    b->calls.clear();
    MoveMouse(360, 160);
    EXPECT_EQ(b->Names(), std::vector<std::string>({"Moved"}));
}

TEST_F(EventPumpTest, ClickOnWindowBehindBringsItToFront) {
    RecordingWindow* back = MakeWindow(100, 100, 200, 200, 0, 0x00FF0000);
    RecordingWindow* front = MakeWindow(150, 150, 200, 200, 0, 0x0000FF00);
    ASSERT_EQ(OSIWindow::GetFront(false), front);
    MoveMouse(110, 110); // only the back window is here
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Pump(3);
    EXPECT_EQ(OSIWindow::GetFront(false), back);
    EXPECT_EQ(back->GetNextBehind(false), front);
    EXPECT_EQ(back->MouseCodes(), std::vector<int16_t>({2, 5}));
    EXPECT_TRUE(front->MouseCodes().empty());
}

TEST_F(EventPumpTest, ModalFrontWindowRefusesClicksOnOtherFamiliesWithABeep) {
    RecordingWindow* other = MakeWindow(100, 100, 200, 200, 0, 0x00FF0000);
    RecordingWindow* modal = MakeWindow(400, 100, 200, 200, OSIWindow::kModal, 0x0000FF00);
    RecordingWindow* child = MakeWindow(700, 100, 100, 100, 0, 0x000000FF);
    modal->AddChild(child);
    modal->Select();
    ASSERT_EQ(OSIWindow::GetFront(false), modal);
    const int beeps = HostBeepCount();
    MoveMouse(150, 150);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_TRUE(other->MouseCodes().empty());
    EXPECT_EQ(OSIWindow::GetFront(false), modal);
    // A window of the modal family still takes clicks.
    MoveMouse(750, 150);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(child->MouseCodes(), std::vector<int16_t>({2, 5}));
    EXPECT_EQ(HostBeepCount(), beeps + 1);
}

TEST_F(EventPumpTest, RightButtonModifierStaysUntilTheNextLeftPress) {
    MakeWindow(100, 100, 200, 200, 0, 0x00FF0000);
    MoveMouse(150, 150);
    HostInputButton(VK_RBUTTON, true);
    HostInputButton(VK_RBUTTON, false);
    Drain();
    EXPECT_TRUE(OSIGetModifiers() & kOSIRightButton);
    HostInputKey(VK_SHIFT, true);
    EXPECT_EQ(OSIGetModifiers(), kOSIRightButton | kOSIShiftKey);
    HostInputKey(VK_SHIFT, false);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_FALSE(OSIGetModifiers() & kOSIRightButton);
}

TEST_F(EventPumpTest, UpdateWithEmptyRectDoesNotDraw) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, 0, 0x00FF0000);
    Drain();
    const int draws = a->draws;
    EXPECT_GE(draws, 1); // painted once when shown
    OSIUpdateWindow(a);
    EXPECT_EQ(a->draws, draws);
    EXPECT_EQ(a->GetDrawNesting(), 0);
    OSIRect r;
    r.Set(0, 0, 10, 10);
    a->InvalRect(&r);
    OSIUpdateWindow(a);
    EXPECT_EQ(a->draws, draws + 1);
}

TEST_F(EventPumpTest, CloseBoxQuickClickReturnsTrueAndClearsFlag) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, OSIWindow::kCloseBox, 0x00FF0000);
    EXPECT_TRUE(a->TrackCloseBox());
    EXPECT_FALSE(a->GetFlags() & OSIWindow::kClosePressed);
}

TEST_F(EventPumpTest, CloseBoxReleasedOutsideDoesNotClose) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, OSIWindow::kCloseBox, 0x00FF0000);
    HostInputMouseMove(100 + 15, 100 - 10);
    HostInputButton(VK_LBUTTON, true);
    int step = 0;
    bool pressedSeen = false;
    HostSetPumpHook([&] {
        pressedSeen = pressedSeen || (a->GetFlags() & OSIWindow::kClosePressed);
        if (++step == 3) HostInputMouseMove(300, 300);
        if (step == 6) HostInputButton(VK_LBUTTON, false);
    });
    EXPECT_FALSE(a->TrackCloseBox());
    EXPECT_TRUE(pressedSeen);
    EXPECT_FALSE(a->GetFlags() & OSIWindow::kClosePressed);
    HostSetPumpHook(nullptr);
}

TEST_F(EventPumpTest, ClickOnCloseBoxClosesThroughTheRing) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, OSIWindow::kCloseBox, 0x00FF0000);
    MoveMouse(100 + 15, 100 - 10);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(OSIWindow::IsInList(a), nullptr);
}

TEST_F(EventPumpTest, MainLoopEventsDuringModalLoopAreKept) {
    RecordingWindow* modal = MakeWindow(100, 100, 100, 100, OSIWindow::kModal, 0x00FF0000);
    OSIFileSpec doc;
    ASSERT_EQ(doc.SetPath(std::string("/tmp/a.cmf")), 0);
    ASSERT_NE(OSIPostQuit(), nullptr);
    ASSERT_NE(OSIPostEvent(kOSIPostMenuCommand, nullptr, 42), nullptr);
    ASSERT_NE(OSIPostOpenDocument(doc), nullptr);
    OSIPostCloseWindow(modal);
    gOSIEvent.RunModal(modal);
    EXPECT_EQ(OSIWindow::IsInList(modal), nullptr);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIQuitEvent);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIMenuCommand);
    EXPECT_EQ(gOSIEvent.message, 42);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIOpenDocument);
    EXPECT_EQ(gOSIEvent.path.PathStd(), "/tmp/a.cmf");
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSINullEvent);
}

// A modal window whose idle pass runs `onIdle` with the number of passes so far.
struct IdleCountingWindow : RecordingWindow {
    IdleCountingWindow(std::function<void(IdleCountingWindow*, int)> idle)
        : RecordingWindow(OSIWindow::kModal | OSIWindow::kContentClicks), onIdle(std::move(idle)) {}
    void Idle(OSIEvent& e) override {
        OSIWindow::Idle(e);
        onIdle(this, ++passes);
    }
    std::function<void(IdleCountingWindow*, int)> onIdle;
    int passes = 0;
};

// The window sized, placed in the middle of the desk and shown in front.
IdleCountingWindow* Shown(IdleCountingWindow* w) {
    OSIPoint at, size;
    size.Set(200, 100);
    at.Set(400, 300);
    w->SetSize(size);
    w->MoveTo(at);
    w->Show(true);
    w->Select();
    return w;
}

// The session's end asked for while a message box runs its loop over a dialog's: both loops
// end at once, their windows closed as if cancelled, without a beep, and the quit comes to the
// main loop after them. Once the main loop has taken the request, a modal loop runs as before.
// (A window that still runs 100 passes after the request closes itself, so that no loop hangs.)
TEST_F(EventPumpTest, TheSessionsEndEndsModalLoopsAndReachesTheMainLoop) {
    std::vector<std::string> log;
    const auto closeLate = [&](IdleCountingWindow* w, int pass, int late, const char* name) {
        if (pass == late) {
            log.push_back(std::string(name) + " closed itself");
            OSIPostCloseWindow(w);
        }
    };
    IdleCountingWindow* box = nullptr;
    auto* dialog = Shown(new IdleCountingWindow([&](IdleCountingWindow* w, int pass) {
        if (pass == 1) {
            // The message box over the dialog.
            box = Shown(new IdleCountingWindow([&](IdleCountingWindow* b, int n) {
                if (n == 3) HostRequestSessionEnd();
                closeLate(b, n, 103, "the box");
            }));
            gOSIEvent.RunModal(box);
            log.push_back("the box's loop ended");
        }
        closeLate(w, pass, 100, "the dialog");
    }));
    const int beeps = HostBeepCount();
    gOSIEvent.RunModal(dialog);
    EXPECT_EQ(log, std::vector<std::string>{"the box's loop ended"});
    EXPECT_EQ(OSIWindow::IsInList(dialog), nullptr);
    EXPECT_EQ(OSIWindow::IsInList(box), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps);
    int quits = 0;
    for (int i = 0; i < 20; ++i) {
        gOSIEvent.GetNext();
        quits += gOSIEvent.what == kOSIQuitEvent;
    }
    EXPECT_EQ(quits, 1);
    // The main loop takes the request; a modal loop opened after that (the quit's own
    // questions) runs until its window closes.
    EXPECT_TRUE(HostTakeSessionEnd());
    EXPECT_FALSE(HostSessionEndRequested());
    auto* question = Shown(new IdleCountingWindow(
        [&](IdleCountingWindow* w, int pass) { closeLate(w, pass, 5, "the question"); }));
    gOSIEvent.RunModal(question);
    EXPECT_EQ(log.back(), "the question closed itself");
}

// Without a modal window the session's end is the desk's close: a quit for the main loop.
TEST_F(EventPumpTest, TheSessionsEndWithoutAModalWindowIsAQuit) {
    const int beeps = HostBeepCount();
    HostRequestSessionEnd();
    int quits = 0;
    for (int i = 0; i < 20; ++i) {
        gOSIEvent.GetNext();
        quits += gOSIEvent.what == kOSIQuitEvent;
    }
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(HostBeepCount(), beeps);
}

TEST_F(EventPumpTest, KeyGoesToTheFrontWindow) {
    struct KeyWindow : RecordingWindow {
        using RecordingWindow::RecordingWindow;
        void KeyDown(OSIEvent& e) override { keys.push_back(e.message); }
        std::vector<int32_t> keys;
    };
    auto* k = new KeyWindow(OSIWindow::kShowWhenBuilt);
    (void)k;
    HostInputKey('A', true);
    HostInputKey('A', false);
    Drain();
    EXPECT_EQ(k->keys, std::vector<int32_t>({'A'}));
}

} // namespace
