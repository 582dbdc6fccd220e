// Keyboard shortcuts through the pump: commands for the main loop, the front window's Enter
// key whichever window has the focus, and modal windows holding menu commands back.
#include <gtest/gtest.h>

#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIPostEvent.h"
#include "tests/platform/support/DeskFixture.h"

namespace {

struct EnterWindow : RecordingWindow {
    using RecordingWindow::RecordingWindow;
    bool EnterKey(OSIEvent& e) override {
        enters.push_back(e.what);
        nesting = GetDrawNesting();
        return true;
    }
    bool TabKey(OSIEvent&) override { return ++tabs > 0; }
    void KeyDown(OSIEvent& e) override { keys.push_back(e.message); }
    int tabs = 0;
    std::vector<int16_t> enters;
    std::vector<int32_t> keys;
    int nesting = 0;
};

intptr_t FieldProc(HostWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    if (m == WM_KEYDOWN) ++*reinterpret_cast<int*>(HostGetUserData(w));
    return HostDefWindowProc(w, m, wp, lp);
}

class ShortcutTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        EXPECT_EQ(OSIInitAccelerators(), 0);
        RegisterCommandKeys();
    }
    void TearDown() override {
        OSIFreeAccelerators();
        DeskTest::TearDown();
    }

    // Presses the key with the modifier keys held and returns the menu command the main
    // loop sees, or -1 when none.
    int Press(int key, std::initializer_list<int> modifiers) {
        for (int m : modifiers)
            HostInputKey(m, true);
        HostInputKey(key, true);
        HostInputKey(key, false);
        for (int m : modifiers)
            HostInputKey(m, false);
        int command = -1;
        HostMsg msg;
        for (int i = 0; i < 100 && HostPeekMessage(&msg, false); ++i) {
            gOSIEvent.GetNext();
            if (gOSIEvent.what == kOSIMenuCommand) command = gOSIEvent.message;
        }
        return command;
    }
};

TEST_F(ShortcutTest, MenuShortcutsReachTheMainLoop) {
    new EnterWindow(OSIWindow::kShowWhenBuilt);
    EXPECT_EQ(Press('Z', {VK_CONTROL}), 15);
    EXPECT_EQ(Press('Z', {VK_CONTROL, VK_SHIFT}), 16);
    EXPECT_EQ(Press('Z', {}), -1);
    EXPECT_EQ(Press('7', {VK_CONTROL}), 36);
    EXPECT_EQ(Press(VK_DOWN, {VK_CONTROL}), 46);
    EXPECT_EQ(Press('Q', {VK_CONTROL, VK_MENU}), -1);
}

TEST_F(ShortcutTest, ModalFrontWindowHoldsMenuCommandsButNotClose) {
    auto* modal =
        new EnterWindow(OSIWindow::kShowWhenBuilt | OSIWindow::kModal | OSIWindow::kCloseBox);
    EXPECT_EQ(Press('Q', {VK_CONTROL}), -1);
    EXPECT_EQ(OSIPostQueuedCount(), 0);
    // Ctrl+W still closes the front window (through its close request and the ring).
    Press('W', {VK_CONTROL});
    EXPECT_EQ(OSIWindow::IsInList(modal), nullptr);
    EXPECT_EQ(Press('Q', {VK_CONTROL}), 10);
}

TEST_F(ShortcutTest, EnterReachesTheFrontWindowWhileAChildHasTheFocus) {
    auto* front = new EnterWindow(OSIWindow::kShowWhenBuilt);
    // A child of the front window holds the keyboard focus, as an edit field would.
    ASSERT_TRUE(HostRegisterClass("Field", FieldProc, 0xFFFFFF));
    HostWindow* field = HostCreateWindow("Field", "", front->GetHandle(), 5, 5, 60, 18);
    int fieldKeys = 0;
    HostSetUserData(field, reinterpret_cast<uintptr_t>(&fieldKeys));
    HostShowWindow(field, SW_SHOWNORMAL);
    HostSetFocus(field);
    EXPECT_EQ(Press(VK_RETURN, {}), -1);
    EXPECT_EQ(front->enters, std::vector<int16_t>({kOSINullEvent}));
    EXPECT_EQ(front->nesting, 1);
    EXPECT_EQ(fieldKeys, 0); // the shortcut took the key
    Press('A', {});
    EXPECT_EQ(fieldKeys, 1); // other keys go to the focus
    HostDestroyWindow(field);
}

TEST_F(ShortcutTest, TabCommandAndOtherNumbers) {
    auto* front = new EnterWindow(OSIWindow::kShowWhenBuilt);
    OSIHandleAccelerator(1); // Tab has no key but runs the same way
    EXPECT_EQ(front->tabs, 1);
    OSIHandleAccelerator(77);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIMenuCommand);
    EXPECT_EQ(gOSIEvent.message, 77);
    delete front;
}

} // namespace
