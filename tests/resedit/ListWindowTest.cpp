// The list-window base: layout, selection, scrolling, hit tests, double clicks and keys, on a
// list of rows that records what the base asks of it.
#include <gtest/gtest.h>

#include "tests/resedit/ListWindowFixture.h"

namespace {

enum : int32_t { kBackspace = 8, kUp = 38, kDown = 40, kKeyN = 78 };

// n rows named "Row i" with ids 100 + i; every operation is recorded.
class Rows : public OSIResListWindow {
public:
    explicit Rows(int32_t n) : n_(n) { Open("Rows"); }
    int32_t CountItems() override {
        seenSelection.push_back(Selected());
        return n_;
    }
    void GetItem(int32_t row, int32_t* id, OSIString* name) override {
        *id = 100 + row;
        *name = ("Row " + std::to_string(row)).c_str();
    }
    void OpenItem(OSIRect& rect, int32_t row) override {
        opened.push_back(row);
        openedRect = rect;
    }
    void EditItemName(OSIEvent&, OSIRect&, int32_t row) override { names.push_back(row); }
    void EditItemID(OSIEvent&, OSIRect&, int32_t row) override { ids.push_back(row); }
    void NewItem() override { ++n_; }
    void DeleteItem(int32_t row) override {
        deleted.push_back(row);
        --n_;
    }
    void SetCount(int32_t n) { n_ = n; }
    void Scroll(int32_t offset) {
        GetControl(kScrollBar)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &offset);
        OSIEvent e;
        e.message = kScrollBar;
        BeginDraw();
        ControlChanged(e);
        EndDraw();
    }

    std::vector<int32_t> seenSelection, opened, names, ids, deleted;
    OSIRect openedRect;

private:
    int32_t n_;
};

using ListBaseTest = ListWindowTest;

TEST_F(ListBaseTest, SelectionFollowsTheCountAndTheKeys) {
    auto* w = new Rows(0);
    ASSERT_NE(w, nullptr);
    Drain();
    EXPECT_EQ(w->GetTitle(), OSIString("Rows"));
    // No rows: selection 0 and nothing to scroll.
    EXPECT_EQ(w->Selected(), 0);
    w->Scroll(50);
    EXPECT_EQ(w->ScrollOffset(), 0);
    // Three rows with the selection at 5: the next update brings it to 2.
    w->SetCount(3);
    w->SetSelected(5);
    w->UpdateScroll();
    EXPECT_EQ(w->Selected(), 2);
    // Up at row 0 gives -1, which the draw that follows takes back to 0.
    w->SetSelected(0);
    w->seenSelection.clear();
    KeyTo(w, kUp);
    ASSERT_FALSE(w->seenSelection.empty());
    EXPECT_EQ(w->seenSelection.front(), -1);
    EXPECT_EQ(w->Selected(), 0);
    KeyTo(w, kDown);
    KeyTo(w, kDown);
    KeyTo(w, kDown);
    EXPECT_EQ(w->Selected(), 2);
    // N and Backspace reach the rows; Backspace passes the selected one.
    KeyTo(w, kKeyN);
    KeyTo(w, kBackspace);
    EXPECT_EQ(w->deleted, (std::vector<int32_t>{2}));
}

TEST_F(ListBaseTest, EmptyListIsGreyAndEnterOrBackspaceDoNothing) {
    auto* w = new Rows(0);
    Drain();
    w->DrawNow();
    const OSIRect area = w->ListArea();
    const OSIPoint o = w->GetContentOrigin();
    // The whole list area is the grey below the last row.
    for (int v : {area.top + 2, area.top + 20, area.bottom - 2})
        EXPECT_EQ(ScreenAt(o.h + area.left + 30, o.v + v), 0xA0A0A0u) << v;
    EnterTo(w);
    KeyTo(w, kBackspace);
    EXPECT_TRUE(w->opened.empty());
    EXPECT_TRUE(w->deleted.empty());
    EXPECT_EQ(w->Selected(), 0);
}

TEST_F(ListBaseTest, RowsAreDrawnInTheirCellsWithTheSelectionInverted) {
    auto* w = new Rows(3);
    Drain();
    w->SetSelected(1);
    w->DrawNow();
    const OSIRect area = w->ListArea();
    const OSIPoint o = w->GetContentOrigin();
    auto at = [&](int h, int v) { return ScreenAt(o.h + area.left + h, o.v + area.top + v); };
    // Row 0: grey cells, the separator at 63 and the bottom line in 160.
    EXPECT_EQ(at(50, 12), 0xBEBEBEu);
    EXPECT_EQ(at(63, 5), 0xA0A0A0u);
    EXPECT_EQ(at(64, 12), 0xBEBEBEu);
    EXPECT_EQ(at(50, 13), 0xA0A0A0u);
    // Row 1, selected, inverted: 255 - 190.
    EXPECT_EQ(at(50, 14 + 12), 0x414141u);
    // Below the third row the area is grey.
    EXPECT_EQ(at(200, 3 * 14 + 4), 0xA0A0A0u);
}

TEST_F(ListBaseTest, ClicksHitOnlyTheVisiblePartOfARow) {
    auto* w = new Rows(40);
    Drain();
    const OSIRect area = w->ListArea();
    w->Scroll(7);
    // The bar gives the offset its thumb stands for: a row is cut at the top.
    const int32_t offset = w->ScrollOffset();
    ASSERT_NE(offset % 14, 0);
    const int32_t first = offset / 14;
    MouseDown(w, 100, area.top, 210.0f);
    EXPECT_EQ(w->Selected(), first);
    // The row cut at the bottom is hit inside the area, not below it.
    const int32_t cut = (area.bottom - area.top - 1 + offset) / 14;
    ASSERT_GT(w->RowRect(cut).bottom, area.bottom);
    MouseDown(w, 100, area.bottom - 1, 220.0f);
    EXPECT_EQ(w->Selected(), cut);
    MouseDown(w, 100, area.bottom + 2, 230.0f);
    EXPECT_EQ(w->Selected(), cut);
    // The row rectangle handed on lies where the row is drawn, partly above the area.
    MouseDown(w, 100, area.top, 240.0f);
    MouseDown(w, 100, area.top, 240.1f);
    ASSERT_EQ(w->opened, (std::vector<int32_t>{first}));
    EXPECT_EQ(w->openedRect.top, area.top + 14 * first - offset);
    EXPECT_LT(w->openedRect.top, area.top);
}

TEST_F(ListBaseTest, QuickMouseDownOpensAndRightClickEditsByColumn) {
    struct Case {
        const char* what;
        bool releaseBetween;
        float interval; // since the event before the second mouse-down
        int secondRow;
        uint32_t modifiers;
        int h;
        std::vector<int32_t> opened, names, ids;
    };
    const Case cases[] = {
        {"double click", false, 0.1f, 0, 0, 100, {0}, {}, {}},
        {"too slow", false, 0.3f, 0, 0, 100, {}, {}, {}},
        {"quick after the release", true, 0.2f, 0, 0, 100, {0}, {}, {}},
        {"quick, on another row", true, 0.2f, 2, 0, 100, {2}, {}, {}},
        {"right at 63", false, 1.0f, 1, kOSIRightButton, 63, {}, {}, {1}},
        {"right at 64", false, 1.0f, 1, kOSIRightButton, 64, {}, {1}, {}},
        {"alt at 10", false, 1.0f, 2, kOSIAltKey, 10, {}, {}, {2}},
        {"plain click", false, 1.0f, 1, 0, 100, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = new Rows(5);
        Drain();
        const OSIRect area = w->ListArea();
        float t = 250.0f;
        MouseDown(w, 100, area.top + 3, t);
        if (c.releaseBetween) MouseUp(w, t += 0.2f);
        MouseDown(w, area.left + c.h, area.top + 14 * c.secondRow + 3, t + c.interval, c.modifiers);
        EXPECT_EQ(w->Selected(), c.secondRow);
        EXPECT_EQ(w->opened, c.opened);
        EXPECT_EQ(w->names, c.names);
        EXPECT_EQ(w->ids, c.ids);
        delete w;
    }
}

} // namespace
