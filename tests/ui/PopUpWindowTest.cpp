// Modal tracking of the pop-ups: the two phases, event codes and points, flushed input,
// suspended threads and the wait between polls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIThread.h"
#include "tests/platform/support/DeskFixture.h"
#include "ui/popups/OSIPopUpWindow.h"

namespace {

// The position and size of the pop-up on the screen. Left differs from top and width from height,
// so swapped coordinates would show in the results.
constexpr int L = 200, T = 150, W = 100, H = 80;

// Chooses 7 while the mouse is inside its content; records every event.
class ProbePopUp : public OSIPopUpWindow {
public:
    ProbePopUp() {
        OSIPoint size;
        size.Set(W, H);
        SetSize(size);
        OSIPoint at;
        at.Set(L, T);
        MoveTo(at);
        // The pop-up is shown and painted before Track is called, which then only follows the
        // mouse.
        Show(true);
        OSIUpdateWindow(this);
    }
    void MouseEvent(OSIEvent& e) override {
        codes.push_back(e.what);
        points.push_back(e.where);
        // One event delivered outside a drawing bracket turns this false for good, so a single
        // check at the end covers them all.
        drawOpen = drawOpen && GetDrawNesting() > 0;
        OSIRect r;
        r.Set(0, 0, W, H);
        // The choice is worked out anew for every event, so what counts is where the last one
        // happened. The point is relative to the content and may be negative.
        choice = e.where.InRect(r) ? 7 : -1;
        // The event is recorded before the throw, so it still appears in codes. The default -1 is
        // no event code.
        if (throwOn == e.what) throw std::runtime_error("pop-up failed");
    }
    int32_t GetChoice() override { return choice; }
    int Count(int16_t code) const {
        int n = 0;
        for (int16_t c : codes)
            n += c == code;
        return n;
    }

    std::vector<int16_t> codes;
    std::vector<OSIPoint> points;
    int32_t choice = -1;
    int16_t throwOn = -1;
    bool drawOpen = true;
};

uint32_t Worker(void* stop) {
    while (!static_cast<std::atomic<bool>*>(stop)->load())
        OSIThreadYield();
    return 0;
}

class PopUpWindowTest : public DeskTest {
protected:
    // The hook holds this fixture and references to test locals, so it is removed before the desk
    // goes.
    void TearDown() override {
        HostSetPumpHook(nullptr);
        DeskTest::TearDown();
    }
    // Runs the script's steps, one per poll; a script that runs out releases the button so
    // that a loop waiting for more never hangs the test.
    void Script(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        step_ = 0;
        HostSetPumpHook([this] {
            if (step_ < steps_.size())
                steps_[step_]();
            else if (step_ > steps_.size() + 400)
                HostInputButton(VK_LBUTTON, step_ % 2 == 0);
            ++step_;
        });
    }
    std::vector<std::function<void()>> steps_;
    size_t step_ = 0;
};

TEST_F(PopUpWindowTest, PressDragReleaseChoosesAtTheReleaseWithContentPoints) {
    ProbePopUp p;
    HostInputMouseMove(L - 20, T - 10);
    HostInputButton(VK_LBUTTON, true);
    // The move makes one dragged event, and polls without a change make held events, which is why
    // their number is only bounded from below.
    Script({[] {}, [] { HostInputMouseMove(L + 30, T + 40); }, [] {},
            [] { HostInputButton(VK_LBUTTON, false); }});
    EXPECT_EQ(p.Track(), 7);
    ASSERT_GE(p.codes.size(), 4u);
    EXPECT_EQ(p.codes.front(), kOSIMouseDown);
    EXPECT_EQ(p.codes.back(), kOSIMouseUp);
    EXPECT_EQ(p.Count(kOSIMouseDown), 1);
    EXPECT_EQ(p.Count(kOSIMouseUp), 1);
    EXPECT_EQ(p.Count(kOSIMouseDragged), 1);
    EXPECT_GE(p.Count(kOSIMouseHeld), 2);
    EXPECT_EQ(p.points.front(), (OSIPoint{-10, -20})); // left of and above: negative
    // Braces give v before h: 40 below the top and 30 right of the left edge, where the button
    // came up.
    EXPECT_EQ(p.points.back(), (OSIPoint{40, 30}));
    EXPECT_TRUE(p.drawOpen);
    EXPECT_LT(step_, 10u); // no second phase
}

TEST_F(PopUpWindowTest, QuickClickWithoutChoiceWaitsForTheNextClick) {
    ProbePopUp p;
    HostInputMouseMove(L - 20, T - 10); // outside, button already up: phase one ends at once
    // Moving inside in the second step already makes the choice 7, but the second phase waits for
    // a full click. The three moves give three dragged events, and the only mouse-up of both
    // phases comes from the last step, at (60, 70).
    Script({[] {}, [] { HostInputMouseMove(L + 5, T + 5); }, [] {}, [] {},
            [] { HostInputMouseMove(L + 50, T + 60); }, [] { HostInputButton(VK_LBUTTON, true); },
            [] {}, [] { HostInputMouseMove(L + 60, T + 70); },
            [] { HostInputButton(VK_LBUTTON, false); }});
    EXPECT_EQ(p.Track(), 7);
    EXPECT_EQ(p.Count(kOSIMouseDown), 1); // none for the second press
    EXPECT_EQ(p.Count(kOSIMouseUp), 1);
    EXPECT_EQ(p.Count(kOSIMouseDragged), 3);
    EXPECT_EQ(p.points.back(), (OSIPoint{70, 60}));
    EXPECT_LT(step_, 20u);
}

TEST_F(PopUpWindowTest, QuickClickWithAChoiceEndsAtOnce) {
    ProbePopUp p;
    HostInputMouseMove(L + 10, T + 10);
    Script({});
    EXPECT_EQ(p.Track(), 7);
    // The first event, sent even though the button is already up, makes the choice 7, so tracking
    // ends with the matching mouse-up and no second phase.
    EXPECT_EQ(p.codes, (std::vector<int16_t>{kOSIMouseDown, kOSIMouseUp}));
}

TEST_F(PopUpWindowTest, LongPressReleasedOverNothingEndsWithoutSecondPhase) {
    ProbePopUp p;
    HostInputMouseMove(L - 20, T - 10);
    HostInputButton(VK_LBUTTON, true);
    const float start = OSIGetSeconds();
    bool released = false;
    // The release comes by the clock, after 0.6 seconds. That is too long for a quick click, so
    // Track ends with -1 although nothing was chosen, and the limit of 1000 polls is not reached.
    HostSetPumpHook([&] {
        ++step_;
        if (!released && OSIGetSeconds() - start > 0.6f) {
            HostInputButton(VK_LBUTTON, false);
            released = true;
        }
        if (step_ > 1000) HostInputButton(VK_LBUTTON, step_ % 2 == 0); // never hang
    });
    EXPECT_EQ(p.Track(), -1);
    EXPECT_LT(step_, 1000u);
    EXPECT_EQ(p.codes.back(), kOSIMouseUp);
}

TEST_F(PopUpWindowTest, EachPollWaits) {
    ProbePopUp p;
    HostInputMouseMove(L + 10, T + 10);
    HostInputButton(VK_LBUTTON, true);
    // Unread input stays queued all along, which must not turn the loop into a spin.
    Script({[] { HostInputKey('A', true); }, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
            [] { HostInputButton(VK_LBUTTON, false); }});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.Track(), 7);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // The release is the tenth step and each poll waits at least kOSIPollWaitMs, so ten waits must
    // have passed.
    EXPECT_GE(ms, 10 * kOSIPollWaitMs);
}

TEST_F(PopUpWindowTest, ClicksAndKeysDuringTrackingAreFlushedOthersStay) {
    RecordingWindow* below = MakeWindow(400, 300, 100, 100, 0, 0x00FF0000);
    // Creating the window leaves messages and calls of its own; they are cleared so that only what
    // happens during tracking is seen below.
    Drain();
    below->calls.clear();
    ProbePopUp p;
    HostInputMouseMove(L + 10, T + 10);
    HostInputButton(VK_LBUTTON, true);
    HostWindow* deskHandle = desk->GetHandle();
    // The second click lands on the window below; keys and a wheel message arrive too.
    p.choice = -1;
    // The first release is outside the pop-up without a choice, so a second phase follows. Its
    // click, in steps 3 to 5, is at (450, 350), inside the window below, which covers 400 to 500
    // across and 300 to 400 down. WM_KEYDOWN + 2 is WM_CHAR.
    HostSetPumpHook([&] {
        switch (step_++) {
        case 0:
            HostInputMouseMove(450, 350);
            break;
        case 1:
            HostInputButton(VK_LBUTTON, false);
            break;
        case 3:
            HostInputKey('B', true);
            HostPostMessage(deskHandle, 0x020A, 0, 0); // wheel
            HostPostMessage(deskHandle, WM_KEYDOWN + 2, 'b', 0);
            HostInputButton(VK_LBUTTON, true);
            break;
        case 5:
            HostInputButton(VK_LBUTTON, false);
            break;
        default:
            if (step_ > 500) HostInputButton(VK_LBUTTON, step_ % 2 == 0);
        }
    });
    EXPECT_EQ(p.Track(), -1);
    // No step may add new input while the queue is being read.
    HostSetPumpHook(nullptr);
    std::vector<uint32_t> left;
    HostMsg m;
    // Paints come last, once nothing else is queued.
    while (HostPeekMessage(&m, true) && m.message != WM_PAINT)
        left.push_back(m.message);
    // The keys, the character and the clicks are gone; the wheel message is not among the flushed
    // kinds and stays for its window.
    EXPECT_EQ(left, (std::vector<uint32_t>{0x020A}));
    EXPECT_TRUE(below->MouseCodes().empty());
}

TEST_F(PopUpWindowTest, SuspendsWorkersOnceAndResumesThemAlsoWhenThePopUpThrows) {
    std::atomic<bool> stop{false};
    OSIThread* worker = OSIThread::Create(Worker, &stop, 2);
    ASSERT_NE(worker, nullptr);
    // The first pass ends normally, the second with an exception thrown from the first dragged
    // event; the worker must be running again after both.
    for (int16_t throwOn : {int16_t(-1), int16_t(kOSIMouseDragged)}) {
        ProbePopUp p;
        p.throwOn = throwOn;
        HostInputMouseMove(L + 10, T + 10);
        HostInputButton(VK_LBUTTON, true);
        // Starts at a value that is neither suspended nor running, so a step that never ran cannot
        // pass for a result. Suspended once is -1, and 0 is running again.
        int32_t depthDuring = 1;
        Script({[&] { depthDuring = worker->Depth(); }, [] { HostInputMouseMove(L + 20, T + 20); },
                [] { HostInputButton(VK_LBUTTON, false); }});
        if (throwOn < 0)
            EXPECT_EQ(p.Track(), 7);
        else
            EXPECT_THROW(p.Track(), std::runtime_error);
        // After the exception the script's last step has not run, so the button is still down and
        // would carry over.
        HostInputButton(VK_LBUTTON, false);
        EXPECT_EQ(depthDuring, -1);
        EXPECT_EQ(worker->Depth(), 0);
    }
    // The worker leaves its loop only when it sees stop, which lives in this function, so it is
    // set before the thread object is deleted.
    stop = true;
    delete worker;
}

TEST_F(PopUpWindowTest, SendEventDeliversAtTheStoredPointInsideADrawingBracket) {
    ProbePopUp p;
    HostInputMouseMove(L + 3, T + 4);
    Script({});
    // Tracking once stores the last mouse point, (3, 4) from the corner. SendEvent takes no point
    // and uses that one, v first: {4, 3}.
    p.Track();
    p.codes.clear();
    p.points.clear();
    p.SendEvent(kOSIMouseDown);
    EXPECT_EQ(p.codes, (std::vector<int16_t>{kOSIMouseDown}));
    EXPECT_EQ(p.points.front(), (OSIPoint{4, 3}));
    EXPECT_TRUE(p.drawOpen);
    // SendEvent opens its own bracket outside Track and has to close it again, or later drawing
    // would stay nested.
    EXPECT_EQ(p.GetDrawNesting(), 0);
}

} // namespace
