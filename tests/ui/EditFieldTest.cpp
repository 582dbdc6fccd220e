// The edit field and the text box, scripted on the headless back end: typing and deleting,
// selection by keys and by drag, the clipboard, sideways scrolling, focus and Tab, and the
// change reports a window gets (none for text the program sets).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/OSIAccelerators.h"
#include "platform/host/draw/HostFont.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlEdit.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

class EditWindow : public OSIWindow {
public:
    explicit EditWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlChanged(OSIEvent& e) override {
        OSIString text;
        if (e.control) e.control->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
        changes.push_back({e.message, text.Std()});
    }
    struct Change {
        int32_t id;
        std::string text;
    };
    std::vector<Change> changes;
};

// Content at (200, 100); two text boxes and a default button.
const char* kEditTemplate =
    "title \"Edit\"\nposition 100 200\nsize 120 220\nflags 0x483\n"
    "control \"EDIT\" id 1 flags 0x30 rect 10 10 30 110 title \"alpha\" params 0 0 0\n"
    "control \"EDIT\" id 2 flags 0x30 rect 40 10 60 110 title \"\" params 0 0 0\n"
    "control \"DBUT\" id 3 flags 0x10 rect 80 10 100 90 title \"OK\" params 0 0 0\n";

class EditFieldTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // Return clicks the default button; Ctrl+C is also a program shortcut (close document).
        ASSERT_EQ(OSIInitAccelerators(), 0);
        ASSERT_TRUE(OSIAddCommandKey(kOSIControlKey, 'c', 17));
        OSIAddCommandKey(0, 0, 0);
        OSIInstallControls();
        PutTemplate(box_, 600, kEditTemplate);
        w = new EditWindow(600);
        Drain();
    }

    void TearDown() override {
        InterfaceTest::TearDown();
        OSIFreeAccelerators();
    }

    OSIControlEdit* Box(int id) { return dynamic_cast<OSIControlEdit*>(w->GetControl(id)); }
    HostWindow* Field(int id) { return Box(id)->GetEdit()->GetHandle(); }
    std::string Text(int id) {
        OSIString s;
        Box(id)->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
        return s.Std();
    }
    std::pair<int, int> Selection(int id) {
        const auto sel = uint32_t(HostSendMessage(Field(id), EM_GETSEL, 0, 0));
        return {int(sel & 0xFFFF), int(sel >> 16)};
    }
    void Type(const std::string& text) {
        HostInputText(text);
        Drain();
    }
    void Press(int vk, std::initializer_list<int> held = {}) {
        for (int m : held)
            HostInputKey(m, true);
        HostInputKey(vk, true);
        HostInputKey(vk, false);
        for (int m : held)
            HostInputKey(m, false);
        Drain();
    }
    // Screen x of the gap before position p of text box id's text, without scrolling.
    int GapX(int id, int p) {
        const HostRect r = HostGetWindowRect(Field(id));
        const std::string t = Text(id);
        return r.left + 1 +
               OSIGetUIFont(0)->TextWidth(reinterpret_cast<const uint8_t*>(t.data()), p);
    }
    // Columns of the field that hold a caret: ink down the whole text cell.
    std::vector<int> CaretColumns(int id) {
        const HostRect r = HostGetWindowRect(Field(id));
        const int cell = OSIGetUIFont(0)->CellHeight();
        const int top = r.top + (r.Height() - cell) / 2;
        std::vector<int> found;
        for (int x = r.left; x < r.right; ++x) {
            bool ink = true;
            for (int y = top; y < top + cell && ink; ++y)
                ink = ScreenAt(x, y) == 0;
            if (ink) found.push_back(x);
        }
        return found;
    }

    EditWindow* w = nullptr;
};

TEST_F(EditFieldTest, TypingAndDeletingReportEveryChangeWithTheTextSoFar) {
    // The first box has the focus from the start, its template text selected.
    EXPECT_EQ(w->GetFocusedControl(), Box(1));
    EXPECT_EQ(HostGetFocus(), Field(1));
    EXPECT_EQ(Selection(1), std::make_pair(0, 5));
    EXPECT_TRUE(w->changes.empty()); // building the window reports nothing

    Type("xy"); // replaces the selection
    ASSERT_EQ(w->changes.size(), 2u);
    EXPECT_EQ(w->changes[0].id, 1);
    EXPECT_EQ(w->changes[0].text, "x");
    EXPECT_EQ(w->changes[1].text, "xy");

    Press(VK_HOME);
    Type("A");
    Press(VK_END);
    Press(VK_BACK);
    Press(VK_HOME);
    Press(VK_DELETE);
    EXPECT_EQ(Text(1), "x");
    // Moving the caret is no change; each edit is one.
    ASSERT_EQ(w->changes.size(), 5u);
    EXPECT_EQ(w->changes[2].text, "Axy");
    EXPECT_EQ(w->changes[3].text, "Ax");
    EXPECT_EQ(w->changes[4].text, "x");
    // Nothing to delete: no change.
    Press(VK_END);
    Press(VK_DELETE);
    Press(VK_HOME);
    Press(VK_BACK);
    EXPECT_EQ(w->changes.size(), 5u);
}

TEST_F(EditFieldTest, TextSetByTheProgramIsSelectedAndNotReported) {
    OSIString s("set by the window");
    Box(2)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
    Box(2)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    EXPECT_EQ(Text(2), "set by the window");
    EXPECT_EQ(Selection(2), std::make_pair(0, 17));
    EXPECT_TRUE(w->changes.empty());
    // Other tags leave the caller's buffers as they were.
    int32_t value = 77;
    Box(2)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    EXPECT_EQ(value, 77);
}

TEST_F(EditFieldTest, ShiftArrowsSelectAndCopyThenPasteInsertsTheSelection) {
    Type("abcdef");
    Press(VK_HOME);
    Press(VK_RIGHT, {VK_SHIFT});
    Press(VK_RIGHT, {VK_SHIFT});
    Press(VK_RIGHT, {VK_SHIFT});
    EXPECT_EQ(Selection(1), std::make_pair(0, 3));
    Press(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(Selection(1), std::make_pair(0, 2));
    Press('C', {VK_CONTROL});
    EXPECT_EQ(HostGetClipboardText(), "ab");
    Press(VK_END);
    Press('V', {VK_CONTROL});
    EXPECT_EQ(Text(1), "abcdefab");
    // Shift+Home selects back to the start; typing replaces it; Ctrl+X cuts.
    Press(VK_HOME, {VK_SHIFT});
    EXPECT_EQ(Selection(1), std::make_pair(0, 8));
    Press('X', {VK_CONTROL});
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(HostGetClipboardText(), "abcdefab");
    // A plain arrow collapses a selection to its end.
    Type("hello");
    Press('A', {VK_CONTROL});
    Press(VK_LEFT);
    EXPECT_EQ(Selection(1), std::make_pair(0, 0));
}

TEST_F(EditFieldTest, ClipboardTextTheCodePageCannotHoldIsRefused) {
    Type("keep");
    HostSetClipboardText("caf\xC3\xA9 \xE6\x97\xA5"); // "café" and a CJK character
    const int beeps = HostBeepCount();
    Press('V', {VK_CONTROL});
    EXPECT_EQ(Text(1), "keep");
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    // Text the code page holds arrives as its bytes; only the first line is taken.
    HostSetClipboardText("caf\xC3\xA9\nsecond line");
    Press('V', {VK_CONTROL});
    EXPECT_EQ(Text(1), "keepcaf\xE9");
    // Typed characters without a byte are refused one by one.
    Type("\xE2\x82\xAC\xE6\x97\xA5!"); // the euro sign has a byte, the CJK one has none
    EXPECT_EQ(Text(1), "keepcaf\xE9\x80!");
    EXPECT_EQ(HostBeepCount(), beeps + 2);
}

TEST_F(EditFieldTest, DraggingSelectsAndAClickPlacesTheCaret) {
    Type("abcdefgh");
    const int y = HostGetWindowRect(Field(1)).top + 8;
    HostInputMouseMove(GapX(1, 1), y);
    HostInputButton(VK_LBUTTON, true);
    Drain();
    EXPECT_EQ(Selection(1), std::make_pair(1, 1));
    HostInputMouseMove(GapX(1, 4), y);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(Selection(1), std::make_pair(1, 4));
    HostInputMouseMove(GapX(1, 2), y);
    HostInputButton(VK_LBUTTON, true);
    HostInputMouseMove(700, y); // captured: the field follows the pointer outside itself
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(Selection(1), std::make_pair(2, 8));
    EXPECT_EQ(w->changes.size(), 8u); // the typing only
}

TEST_F(EditFieldTest, ClickingIntoAnotherBoxMovesTheFocusAndPlacesTheCaret) {
    OSIString s("abcdef");
    Box(2)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
    HostInputMouseMove(GapX(2, 3), HostGetWindowRect(Field(2)).top + 8);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(w->GetFocusedControl(), Box(2));
    EXPECT_EQ(HostGetFocus(), Field(2));
    // The focus change selects all; the click then puts the caret where it landed.
    EXPECT_EQ(Selection(2), std::make_pair(3, 3));
    Type("X");
    EXPECT_EQ(Text(2), "abcXdef");
    ASSERT_EQ(w->changes.size(), 1u);
    EXPECT_EQ(w->changes[0].id, 2);
    // A press on the box's frame moves the focus without a change.
    HostInputMouseMove(200 + 10, 100 + 10);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(w->GetFocusedControl(), Box(1));
    EXPECT_EQ(HostGetFocus(), Field(1));
    EXPECT_EQ(w->changes.size(), 1u);
}

TEST_F(EditFieldTest, TabAndShiftTabMoveTheFocusBetweenTheBoxes) {
    Press(VK_TAB);
    EXPECT_EQ(HostGetFocus(), Field(2));
    EXPECT_EQ(w->GetFocusedControl(), Box(2));
    Press(VK_TAB); // wraps round
    EXPECT_EQ(w->GetFocusedControl(), Box(1));
    EXPECT_EQ(Selection(1), std::make_pair(0, 5));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(w->GetFocusedControl(), Box(2));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(w->GetFocusedControl(), Box(1));
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(EditFieldTest, ReturnPressesTheDefaultButtonAndLeavesTheText) {
    Press(VK_RETURN);
    ASSERT_EQ(w->changes.size(), 1u);
    EXPECT_EQ(w->changes[0].id, 3);
    EXPECT_EQ(Text(1), "alpha");
}

TEST_F(EditFieldTest, ATextBoxGivesAtMost254OfTheCharactersTyped) {
    Type(std::string(300, 'm'));
    EXPECT_EQ(Text(1).size(), 254u);
    EXPECT_EQ(HostGetWindowText(Field(1)).size(), 300u);
}

TEST_F(EditFieldTest, LongTextScrollsSidewaysAndKeepsTheCaretInView) {
    const HostRect r = HostGetWindowRect(Field(1));
    Type(std::string(40, 'a') + std::string(20, 'e'));
    std::vector<int> caret = CaretColumns(1);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_GT(caret[0], r.left + r.Width() / 2);
    EXPECT_LT(caret[0], r.right);
    Press(VK_HOME);
    caret = CaretColumns(1);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0], r.left + 1);
    Press(VK_END);
    caret = CaretColumns(1);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_GT(caret[0], r.left + r.Width() / 2);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/edit-field-scrolled.png"));
    // Without the focus the field shows no caret.
    Press(VK_TAB);
    EXPECT_TRUE(CaretColumns(1).empty());
}

TEST_F(EditFieldTest, TheFieldFollowsItsBoxWhenTheWindowIsResized) {
    PutTemplate(
        box_, 601,
        "title \"Resize\"\nposition 100 500\nsize 100 200\nflags 0x483\n"
        "control \"EDIT\" id 1 flags 0x32 rect 10 10 30 110 title \"grows\" params 0 0 0\n"
        "control \"EDIT\" id 2 flags 0x31 rect 40 10 60 110 title \"moves\" params 0 0 0\n");
    auto* r = new EditWindow(601);
    Drain();
    auto field = [&](int id) {
        return HostGetWindowRect(
            dynamic_cast<OSIControlEdit*>(r->GetControl(id))->GetEdit()->GetHandle());
    };
    const HostRect grows = field(1), moves = field(2);
    OSIPoint size;
    size.Set(240, 100);
    r->SetSize(size);
    Drain();
    EXPECT_EQ(r->GetControl(1)->Rect().right, 150);
    EXPECT_EQ(field(1).left, grows.left);
    EXPECT_EQ(field(1).Width(), grows.Width() + 40);
    EXPECT_EQ(r->GetControl(2)->Rect().left, 50);
    EXPECT_EQ(field(2).left, moves.left + 40);
    EXPECT_EQ(field(2).Width(), moves.Width());
    delete r;
}

TEST_F(EditFieldTest, AFieldRefusesTheMouseWhileAModalWindowIsInFront) {
    auto* modal = new OSIWindow(0, OSIWindow::kModal | OSIWindow::kContentClicks | 3);
    OSIPoint size, at;
    size.Set(100, 60);
    modal->SetSize(size);
    at.Set(600, 500);
    modal->MoveTo(at);
    modal->Show(true);
    modal->Select();
    Drain();
    const int beeps = HostBeepCount();
    const HostRect field = HostGetWindowRect(Field(2));
    HostInputMouseMove(field.left + 3, field.top + 4);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(OSIWindow::GetFront(false), modal);
    EXPECT_NE(HostGetFocus(), Field(2));
    EXPECT_NE(w->GetFocusedControl(), Box(2));
    delete modal;
}

TEST_F(EditFieldTest, AFieldHiddenWithTheFocusHandsItToItsWindow) {
    ASSERT_EQ(HostGetFocus(), Field(1));
    Box(1)->GetEdit()->Show(false);
    EXPECT_EQ(HostGetFocus(), w->GetHandle());
    Type("zz");
    EXPECT_EQ(Text(1), "alpha");
    EXPECT_TRUE(w->changes.empty());
}

} // namespace
