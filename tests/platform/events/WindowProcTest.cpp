// The window procedure's messages: the hand-over of a second instance, focus and worker
// threads, erasing, activation, hit testing and the system's move and size loops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSIWindowProc.h"
#include "platform/windows/OSIControlLayer.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

class WindowProcTest : public InterfaceTest {
protected:
    // Sends the hand-over with these bytes and reports the path the main loop receives.
    std::string HandOver(const void* bytes, uint32_t length) {
        HostCopyData data;
        data.cbData = length;
        data.lpData = bytes;
        EXPECT_EQ(
            HostSendMessage(desk->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data)),
            1);
        if (OSIPostQueuedCount() == 0) return "<nothing>";
        gOSIEvent.GetNext();
        EXPECT_EQ(gOSIEvent.what, kOSIOpenDocument);
        return gOSIEvent.path.PathStd();
    }
};

TEST_F(WindowProcTest, HandOverIsReadByItsLengthAndNeverPastIt) {
    // A buffer whose bytes after the stated length would change the path if read.
    const char text[] = "/home/ada/scene.cmfXYZ";
    EXPECT_EQ(HandOver(text, 18), "/home/ada/scene.cm");
    EXPECT_EQ(HandOver(text, 19), "/home/ada/scene.cmf");
    const char early[] = "/a.cmf\0/b.cmf";
    EXPECT_EQ(HandOver(early, sizeof early), "/a.cmf"); // the terminator ends it
    EXPECT_EQ(HandOver("", 1), "<nothing>");
    EXPECT_EQ(HandOver(text, 0), "<nothing>");

    // 255 bytes fit a counted string; longer paths are refused rather than cut into the
    // name of another file.
    std::string fits = "/" + std::string(254, 'p');
    EXPECT_EQ(HandOver(fits.data(), uint32_t(fits.size())), fits);
    std::string tooLong = "/" + std::string(299, 'q');
    EXPECT_EQ(HandOver(tooLong.data(), uint32_t(tooLong.size())), "<nothing>");
    EXPECT_EQ(HandOver(tooLong.c_str(), uint32_t(tooLong.size() + 1)), "<nothing>");
    EXPECT_EQ(HostSendMessage(desk->GetHandle(), WM_COPYDATA, 0, 0), 1);
    EXPECT_EQ(OSIPostQueuedCount(), 0);
}

uint32_t Idle(void* p) {
    auto* count = static_cast<std::atomic<int>*>(p);
    for (;;) {
        OSIThreadYield();
        ++*count;
    }
    return 0;
}

intptr_t PlainProc(HostWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    return HostDefWindowProc(w, m, wp, lp);
}

TEST_F(WindowProcTest, FocusIntoAChildSuspendsWorkersAndBackResumes) {
    std::atomic<int> count{0};
    OSIThread* worker = OSIThread::Create(Idle, &count, 0);
    ASSERT_NE(worker, nullptr);
    RecordingWindow* w = MakeWindow(100, 100, 200, 150, 0, 0x123456);
    ASSERT_TRUE(HostRegisterClass("Edit", PlainProc, 0xFFFFFF));
    // A native child such as an edit field.
    HostWindow* edit = HostCreateWindow("Edit", "", w->GetHandle(), 10, 10, 80, 20);
    HostSetFocus(w->GetHandle());
    ASSERT_TRUE(OSIFocusThreadsRunning());
    HostSetFocus(edit);
    EXPECT_FALSE(OSIFocusThreadsRunning());
    EXPECT_EQ(worker->Depth(), -1);
    HostSetFocus(w->GetHandle());
    EXPECT_TRUE(OSIFocusThreadsRunning());
    EXPECT_EQ(worker->Depth(), 0);

    // Focus moving between program windows stops nothing; to no window it does.
    RecordingWindow* other = MakeWindow(400, 100, 100, 100, 0, 0x654321);
    HostSetFocus(other->GetHandle());
    EXPECT_TRUE(OSIFocusThreadsRunning());
    HostSetFocus(nullptr);
    EXPECT_FALSE(OSIFocusThreadsRunning());
    EXPECT_EQ(worker->Depth(), -1);
    HostSetFocus(w->GetHandle());
    EXPECT_EQ(worker->Depth(), 0);
    HostDestroyWindow(edit);
    delete worker;
}

TEST_F(WindowProcTest, BackgroundIsErasedOnlyOnceAfterShowing) {
    RecordingWindow* w = MakeWindow(100, 100, 50, 50, 3, 0x123456);
    Drain();
    EXPECT_TRUE(w->BackgroundErased());
    HostDC* dc = HostGetDC(w->GetHandle());
    EXPECT_EQ(HostSendMessage(w->GetHandle(), WM_ERASEBKGND, reinterpret_cast<uintptr_t>(dc), 0),
              1);
    w->Show(false);
    w->Show(true);
    EXPECT_FALSE(w->BackgroundErased()); // shown again: the next erase clears once more
    Drain();
    EXPECT_TRUE(w->BackgroundErased());
}

struct ActivatedWindow : RecordingWindow {
    using RecordingWindow::RecordingWindow;
    void Activated(OSIEvent& e) override {
        messages.push_back(e.message);
        nesting.push_back(GetDrawNesting());
    }
    std::vector<int32_t> messages;
    std::vector<int32_t> nesting;
};

TEST_F(WindowProcTest, ShowingAndHidingTellActivatedInABracket) {
    auto* w = new ActivatedWindow(3);
    w->Show(true);
    w->Show(false);
    EXPECT_EQ(w->messages, std::vector<int32_t>({1, 0}));
    EXPECT_EQ(w->nesting, std::vector<int32_t>({1, 1}));
}

TEST_F(WindowProcTest, DeskHearsOfTheApplicationBecomingActive) {
    OSIUnregisterWindowClass(); // a desk that records Activated
    ASSERT_EQ(OSIRegisterWindowClass(), 0);
    auto* d = new ActivatedWindow(OSIWindow::kDesk | 3);
    desk = d;
    d->Show(true);
    d->messages.clear();
    RecordingWindow* w = MakeWindow(100, 100, 50, 50, 3, 0x123456);
    (void)w;
    EXPECT_EQ(HostSendMessage(d->GetHandle(), WM_ACTIVATEAPP, 0, 0), 0);
    EXPECT_TRUE(d->messages.empty());
    EXPECT_EQ(HostSendMessage(d->GetHandle(), WM_ACTIVATEAPP, 1, 0), 0);
    EXPECT_EQ(d->messages, std::vector<int32_t>({1}));
    EXPECT_FALSE(d->GetFlags() & OSIWindow::kZOrderAllowed);
    // WM_ACTIVATE counts only while the desk is minimised.
    HostSendMessage(d->GetHandle(), WM_ACTIVATE, 1, 0);
    EXPECT_EQ(d->messages.size(), 1u);
    HostSendMessage(d->GetHandle(), WM_ACTIVATE, (1u << 16) | WA_INACTIVE, 0);
    EXPECT_EQ(d->messages, std::vector<int32_t>({1, 0}));
}

TEST_F(WindowProcTest, FixedAnswers) {
    RecordingWindow* w = MakeWindow(100, 100, 50, 50, 0, 0x123456);
    HostWindow* h = w->GetHandle();
    EXPECT_EQ(HostSendMessage(h, WM_NCACTIVATE, 0, 0), 1);
    EXPECT_EQ(HostSendMessage(h, WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(HostSendMessage(h, WM_NCLBUTTONDBLCLK, HTCAPTION, HostPackPoint(120, 85)), 0);
    // Closing reaches only the desk: other windows stay, the desk posts quit.
    EXPECT_EQ(HostSendMessage(h, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(OSIPostQueuedCount(), 0);
    EXPECT_NE(OSIWindow::IsInList(w), nullptr);
    HostSendMessage(desk->GetHandle(), WM_CLOSE, 0, 0);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIQuitEvent);
}

TEST_F(WindowProcTest, SystemDialogRefusesClicks) {
    RecordingWindow* w = MakeWindow(100, 100, 50, 50, 3, 0x123456);
    const intptr_t at = HostPackPoint(120, 120);
    EXPECT_EQ(HostSendMessage(w->GetHandle(), WM_NCHITTEST, 0, at), HTCLIENT);
    OSISetSystemDialogOpen(true);
    EXPECT_EQ(HostSendMessage(w->GetHandle(), WM_NCHITTEST, 0, at), HTERROR);
    OSISetSystemDialogOpen(false);
}

TEST_F(WindowProcTest, GrowCornerResizesWithinTheLimitsPlusTheFrame) {
    RecordingWindow* w = MakeWindow(100, 100, 200, 150, OSIWindow::kGrowCorner, 0x123456);
    OSIPoint mn, mx;
    mn.Set(120, 80);
    mx.Set(300, 250);
    w->SetSizeLimits(mn, mx);
    Drain();
    // Press in the grow corner at the content's bottom-right, drag far out, then far in.
    MoveMouse(100 + 198, 100 + 148);
    HostInputButton(VK_LBUTTON, true);
    Drain();
    HostInputMouseMove(900, 700);
    Drain();
    EXPECT_EQ(w->GetSize(), (OSIPoint{250, 300}));
    const OSIRect f = w->GetFrameRect();
    EXPECT_EQ(f.right - f.left, 302); // kind 0: one pixel each side
    EXPECT_EQ(f.bottom - f.top, 272); // and 21 above, 1 below
    HostInputMouseMove(110, 110);
    Drain();
    EXPECT_EQ(w->GetSize(), (OSIPoint{80, 120}));
    HostInputMouseMove(100 + 198 + 10, 100 + 148 + 5);
    Drain();
    EXPECT_EQ(w->GetSize(), (OSIPoint{155, 210}));
    HostInputButton(VK_LBUTTON, false);
    Drain();
    HostInputMouseMove(500, 500);
    Drain();
    EXPECT_EQ(w->GetSize(), (OSIPoint{155, 210})); // released: the loop is over
}

TEST_F(WindowProcTest, TitleBarDragMovesTheWindowAndRaisesIt) {
    RecordingWindow* a = MakeWindow(100, 100, 200, 150, 0, 0x123456);
    RecordingWindow* b = MakeWindow(500, 100, 200, 150, 0, 0x654321);
    ASSERT_EQ(OSIWindow::GetFront(false), b);
    MoveMouse(180, 90); // a's title bar
    HostInputButton(VK_LBUTTON, true);
    Drain();
    EXPECT_EQ(OSIWindow::GetFront(false), a);
    HostInputMouseMove(230, 300);
    Drain();
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(a->GetContentOrigin(), (OSIPoint{310, 150}));
    EXPECT_EQ(a->GetStoredFrame(), a->GetFrameRect());
    EXPECT_EQ(a->MouseCodes().size(), 0u); // the title bar is not content
}

TEST_F(WindowProcTest, CloseBoxPostsTheDeferredClose) {
    RecordingWindow* w = MakeWindow(100, 100, 200, 150, OSIWindow::kCloseBox, 0x123456);
    Drain();
    MoveMouse(100 + 15, 100 - 10);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    gOSIEvent.GetNext(); // the press: the close box is tracked and the close posted
    EXPECT_NE(OSIWindow::IsInList(w), nullptr);
    EXPECT_EQ(OSIPostQueuedCount(), 1);
    Drain();
    EXPECT_EQ(OSIWindow::IsInList(w), nullptr);
}

TEST_F(WindowProcTest, ResizeTellsTheControlsAndTheWindow) {
    struct SizeLayer : OSINoControlLayer {
        OSIPoint seen;
        void WindowResized(OSIWindow*, OSIPoint delta) override { seen = delta; }
    } layer;
    OSISetControlLayer(&layer);
    RecordingWindow* w = MakeWindow(100, 100, 200, 150, 0, 0x123456);
    OSIPoint size;
    size.Set(230, 140);
    w->SetSize(size);
    OSISetControlLayer(nullptr);
    EXPECT_EQ(layer.seen, (OSIPoint{-10, 30}));
}

} // namespace
