// List control: snapped height, rows from a string list, selection by click, scrolling.
#include <gtest/gtest.h>

#include "buildtools/rescomp/ResStrn.h"
#include "tests/fixtures/TemplateWindowFixture.h"
#include "ui/controls/OSIControlList.h"

namespace {

// Drives three list controls in one template window on the headless back end, by mouse clicks and
// by values set directly, then checks chosen rows, scroll offsets, notices and screen pixels. The
// fixture puts string lists and the template in place and opens a window that records what the
// controls report; the tests read that record and the pixels back. Vertical positions in the first
// list are built from T, plus 2 for the frame, plus 14 for each row.
constexpr int L = 10, T = 10;
constexpr uint32_t kPurple = 0x800080;

class ListWindow : public OSIWindow {
public:
    ListWindow() : OSIWindow(970, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    void ControlChanged(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    // Event kind and control id, in order of arrival. It grows until a test clears it, so tests
    // that count events clear it first.
    std::vector<std::pair<int16_t, int32_t>> heard;
};

class ListControlTest : public TemplateWindowTest<ListWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        box_.PutProgramResource(
            "STRN", 300,
            rescomp::CompileStrn("entry \"Alpha\"\nentry \"Beta\"\nentry \"Gamma\"\n"
                                 "entry \"Delta\"\nentry \"Epsilon\"\n"));
        // No STRN 301 is put, though the second list names it: that list is the one without rows.
        box_.PutProgramResource("STRN", 302,
                                rescomp::CompileStrn("entry \"One\"\nentry \"Two\"\n"));
        PutTemplate(box_, 970,
                    "title \"Lists\"\nposition 100 200\nsize 260 300\nflags 0x483\n"
                    "control \"LIST\" id 1 flags 0x10 rect 10 10 60 150 title \"\" "
                    "params 0 0 300\n"
                    "control \"LIST\" id 2 flags 0x10 rect 70 10 144 150 title \"\" "
                    "params 0 0 301\n"
                    "control \"LIST\" id 3 flags 0x10 rect 150 10 224 150 title \"\" "
                    "params 0 0 302\n");
        Open(new ListWindow);
    }
    // Takes window coordinates; 200 and 100 are the template's left and top. Pumping between press
    // and release lets the press be handled first.
    void Click(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        HostInputButton(VK_LBUTTON, true);
        Pump(2);
        HostInputButton(VK_LBUTTON, false);
        Pump(2);
    }
    // Tag 2 is the chosen row, tag 1 the scroll offset in pixels. The -99 start tells a value
    // never written from the -1 that means no row.
    int32_t Value(int id, int16_t tag = 2) {
        int32_t v = -99;
        w_->GetControl(id)->GetValue(tag, 1, &v);
        return v;
    }
    void Set(int id, int16_t tag, int32_t v) { w_->GetControl(id)->SetValue(tag, 1, &v); }
};

TEST_F(ListControlTest, HeightIsSnappedToWholeRows) {
    // Asked for 50 pixels: less 4 for the frame, 46 hold three whole rows of 14, so the height
    // becomes 42 + 4 = 46. The second list's 74 is already 5 * 14 + 4 and stays.
    EXPECT_EQ(w_->GetControl(1)->Rect().bottom, 10 + 46);
    EXPECT_EQ(w_->GetControl(2)->Rect().bottom, 144);
}

TEST_F(ListControlTest, ClicksPickRows) {
    Click(L + 40, T + 2 + 14 + 5); // second row
    EXPECT_EQ(Value(1), 1);
    EXPECT_EQ(w_->heard.back(), std::make_pair(int16_t(kOSIControlChanged), int32_t(1)));
    w_->heard.clear();
    Click(L + 100, T + 2 + 14 + 5); // the same row, anywhere across it
    ASSERT_EQ(w_->heard.size(), 1u);
    EXPECT_EQ(w_->heard[0].first, kOSIControlPressed);
    Click(L + 40, T); // the frame's top pixels: row 0
    EXPECT_EQ(Value(1), 0);
    // Below the last of two items: the last one.
    Click(L + 40, 150 + 60);
    EXPECT_EQ(Value(3), 1);
    // Scrolled by two rows, a click 1 pixel inside the frame lands at 28 + 1 = 29, and 29 / 14
    // gives row 2.
    Set(1, 1, 28);
    Click(L + 40, T + 3);
    EXPECT_EQ(Value(1), 2);
}

TEST_F(ListControlTest, MissingStringListGivesNoRows) {
    Click(L + 40, 70 + 5);
    // The choice goes from 0 to -1, which counts as a change and is reported; the second click
    // leaves it at -1, so no change follows.
    EXPECT_EQ(Value(2), -1);
    EXPECT_EQ(w_->heard.back(), std::make_pair(int16_t(kOSIControlChanged), int32_t(2)));
    w_->heard.clear();
    Click(L + 40, 70 + 30);
    EXPECT_EQ(w_->heard.size(), 1u); // pressed only
    // Background and ruled lines only.
    EXPECT_EQ(At(L + 2 + 3, 70 + 2 + 10), 0x8C8C8Cu);
    EXPECT_EQ(At(L + 2 + 3, 70 + 2 + 11), 0xB4B4B4u);
    EXPECT_EQ(At(L + 2 + 20, 70 + 2 + 5), 0xA0A0A0u);
}

TEST_F(ListControlTest, SelectionBoxAndItsLateRedraw) {
    w_->BeginDraw();
    const int width = w_->StringWidth(OSIString("Alpha"), 2);
    w_->EndDraw();
    const int y = T + 2 + 2 + 6;
    EXPECT_EQ(At(L + 2 + 12, y), kPurple);
    // The box spans offsets 12 to 19 + width inclusive, 8 pixels wider than the text.
    EXPECT_EQ(At(L + 2 + 19 + width, y), kPurple);
    EXPECT_NE(At(L + 2 + 20 + width, y), kPurple);
    EXPECT_NE(At(L + 2 + 11, y), kPurple);
    Set(1, 2, 2);
    EXPECT_EQ(Value(1), 2);
    EXPECT_EQ(At(L + 2 + 12, y), kPurple); // not redrawn yet
}

TEST_F(ListControlTest, ScrollingMovesTheRowsByBands) {
    std::vector<uint32_t> secondRow, firstRowAfter;
    Set(1, 2, 4); // no highlight among the rows compared
    // Setting the choice does not redraw, so the old highlight must be painted away before pixels
    // are sampled.
    w_->InvalRect(nullptr);
    Drain();
    for (int h = L + 2; h < 148; ++h)
        for (int v = 0; v < 14; ++v)
            secondRow.push_back(At(h, T + 2 + 14 + v));
    Set(1, 1, 14);
    EXPECT_EQ(Value(1, 1), 14);
    // Read without a Drain: scrolling has to reach the screen at once, unlike a new choice.
    for (int h = L + 2; h < 148; ++h)
        for (int v = 0; v < 14; ++v)
            firstRowAfter.push_back(At(h, T + 2 + v));
    EXPECT_EQ(firstRowAfter, secondRow);
    // Redrawing the whole list gives the same picture as scrolling did.
    std::vector<uint32_t> scrolled, redrawn;
    for (int v = T + 2; v < T + 44; ++v)
        scrolled.push_back(At(80, v));
    w_->InvalRect(nullptr);
    Drain();
    for (int v = T + 2; v < T + 44; ++v)
        redrawn.push_back(At(80, v));
    EXPECT_EQ(scrolled, redrawn);
}

TEST_F(ListControlTest, RowsSetAtRunTimeReplaceTheResourceRows) {
    auto* list = dynamic_cast<OSIControlList*>(w_->GetControl(1));
    Set(1, 2, 3);
    Set(1, 1, 14);
    // Emptied: no rows, the first row chosen, nothing scrolled; then two rows of its own.
    list->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    // A null title empties the list; each string set afterwards adds one row.
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Value(1), 0);
    EXPECT_EQ(Value(1, 1), 0);
    for (const char* text : {"north", "south"}) {
        const OSIString row(text);
        list->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &row);
    }
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->RowText(1).Std(), "south");
    Drain(); // the new rows show at the next drawing
    Click(L + 40, T + 2 + 14 + 5);
    EXPECT_EQ(Value(1), 1);
    // The row under a point, held to the rows there are.
    OSIPoint p;
    // 33 pixels below the frame would be row 2, held to the last row, 1; a point above the list
    // gives row 0.
    p.Set(L + 40, T + 2 + 14 * 2 + 5);
    EXPECT_EQ(list->RowAt(p), 1);
    p.Set(L + 40, T - 30);
    EXPECT_EQ(list->RowAt(p), 0);
    // Counts the rows that fit, 42 / 14, not the two present.
    EXPECT_EQ(list->VisibleRows(), 3);
}

} // namespace
