// The layout editor: picking, selecting, moving with the 8-pixel snap, resizing by the id tag,
// the rubber band, double clicks, the keys, and the windows that close with what they edit.
#include <gtest/gtest.h>

#include "tests/resedit/LayoutEditorFixture.h"

namespace {

// Set takes left, top, right, bottom, while a braced OSIRect lists top first. Going through this
// helper keeps the expected values below in the same order as the Spec entries.
OSIRect R(int left, int top, int right, int bottom) {
    OSIRect r;
    r.Set(left, top, right, bottom);
    return r;
}

// The template asks for (500, 400), but the editor's content must appear at (270, 80). The stored
// position is data being edited, so opening the editor neither follows it nor overwrites it.
TEST_F(LayoutEditorTest, OpensAtTheTemplatesSizeWithoutTouchingIt) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 8, 8, 72, 24}});
    r->description->position.Set(500, 400);
    Open(r);
    EXPECT_EQ(editor->GetSize(), r->description->size);
    const OSIPoint o = editor->GetContentOrigin();
    EXPECT_EQ(o.h, 270);
    EXPECT_EQ(o.v, 80);
    EXPECT_EQ(r->description->position.h, 500);
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kNone);
    // Resizing the window writes the template's size and nothing else.
    OSIPoint size;
    size.Set(321, 123);
    editor->SetSize(size);
    Drain();
    EXPECT_EQ(r->description->size, size);
    EXPECT_EQ(r->description->position.h, 500);
}

// Each case needs its own template, because the winner depends on area and then on list order. A
// 64 x 16 button (1024) beats a 200 x 200 group (40000) wherever it stands in the list, and of two
// equal rectangles the first one wins. The area must also stay below 1,000,000: 1000 x 1000 is
// refused, 999 x 1000 = 999,000 is accepted.
TEST_F(LayoutEditorTest, HitTestPicksTheSmallestThenTheEarliest) {
    struct Case {
        const char* what;
        std::vector<Spec> specs;
        OSIPoint at;
        int expected; // index in the list, -1 none
    };
    // Takes h before v, the reverse of a braced OSIPoint, which lists v first.
    auto P = [](int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        return p;
    };
    const Case cases[] = {
        {"button after group", {{"GRUP", 0, 0, 200, 200}, {"BUTT", 20, 20, 84, 36}}, P(30, 30), 1},
        {"button before group", {{"BUTT", 20, 20, 84, 36}, {"GRUP", 0, 0, 200, 200}}, P(30, 30), 0},
        {"group outside button",
         {{"GRUP", 0, 0, 200, 200}, {"BUTT", 20, 20, 84, 36}},
         P(10, 10),
         0},
        {"equal rectangles",
         {{"TEXT", 10, 10, 50, 30, 1}, {"EDIT", 10, 10, 50, 30, 2}},
         P(20, 20),
         0},
        {"right and bottom edges outside", {{"BUTT", 10, 10, 50, 30}}, P(50, 29), -1},
        {"one million square pixels", {{"USER", -100, -100, 900, 900}}, P(20, 20), -1},
        {"just under a million", {{"USER", -100, -100, 899, 900}}, P(20, 20), 0},
    };
    for (const Case& c : cases) {
        OSIResWIND* r = MakeTemplate(c.specs);
        Open(r);
        const auto list = Controls(r);
        EXPECT_EQ(editor->FindControlAt(c.at), c.expected < 0 ? nullptr : list[c.expected])
            << c.what;
        // The editor goes before its template. Deleting the template first would make the editor
        // close itself at the next pass and leave this pointer dangling.
        delete editor;
        editor = nullptr;
        delete r;
        Drain();
    }
}

// The first control covers 1500 x 1500 = 2,250,000 square pixels, too large for the hit test, so a
// press on it counts as empty space. The band has no such limit and selects it by overlap.
TEST_F(LayoutEditorTest, RubberBandSelectsWhatItOverlapsAndNotWhatItTouches) {
    OSIResWIND* r = MakeTemplate({{"USER", -500, -500, 1000, 1000},
                                  {"BUTT", 100, 100, 164, 116},
                                  {"BUTT", 200, 100, 264, 116}});
    Open(r);
    const auto c = Controls(r);
    // The huge control is never picked by a click: this press starts a band.
    Down(20, 250);
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kBand);
    MoveTo(150, 280);
    MoveTo(200, 20);
    Up();
    // The drag ran from bottom left to top right, so the corners have to be put in order: (20,
    // 250) to (200, 20) becomes left 20, top 20, right 200, bottom 250. The band can still be read
    // after the button is released.
    EXPECT_EQ(editor->Band(), R(20, 20, 200, 250));
    EXPECT_TRUE(c[0]->selected);
    EXPECT_TRUE(c[1]->selected);
    // The band's right edge at 200 only touches the second button.
    EXPECT_FALSE(c[2]->selected);
}

// The offset is rounded to the nearest multiple of 8, with halves going up: 4 gives 8 but -4 gives
// 0, and 12 gives 16 but -12 gives -8. The control starts off the grid at (101, 53) and stays off
// it, so a drag of 4 puts its left edge at 109, not at 104 or 112.
TEST_F(LayoutEditorTest, MoveSnapsTheOffsetNotThePosition) {
    struct Case {
        // Pointer travel, used both horizontally and vertically.
        int dh;
        int moved;
    };
    const Case cases[] = {{3, 0}, {4, 8}, {-4, 0}, {-5, -8}, {11, 8}, {12, 16}, {-12, -8}};
    for (const Case& k : cases) {
        OSIResWIND* r = MakeTemplate({{"BUTT", 101, 53, 165, 69}});
        Open(r);
        Drag(120, 60, 120 + k.dh, 60 + k.dh);
        const OSIResControl* c = r->description->controls;
        EXPECT_EQ(c->rect, R(101 + k.moved, 53 + k.moved, 165 + k.moved, 69 + k.moved)) << k.dh;
        // The mode is kMoving even in the cases where the rounded offset is 0 and the rectangle
        // has not changed.
        EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kMoving);
        delete editor;
        editor = nullptr;
        delete r;
        Drain();
    }
}

TEST_F(LayoutEditorTest, MoveCarriesTheWholeSelectionAndStaysIn16Bits) {
    OSIResWIND* r = MakeTemplate(
        {{"BUTT", 200, 200, 264, 216}, {"TEXT", 40, 40, 104, 56}, {"USER", 300, 30, 332, 62}});
    Open(r);
    const auto c = Controls(r);
    Click(210, 210);
    Click(50, 50, {VK_SHIFT});
    ASSERT_EQ(Selected(r).size(), 2u);
    // The travel of (16, 8) is already a multiple of 8 in both directions, so both selected
    // rectangles shift by exactly that much and the unselected third stays.
    Drag(210, 210, 226, 218);
    EXPECT_EQ(c[0]->rect, R(216, 208, 280, 224));
    EXPECT_EQ(c[1]->rect, R(56, 48, 120, 64));
    EXPECT_EQ(c[2]->rect, R(300, 30, 332, 62));

    // A drag far outside the window: the offsets pass the 16-bit range, the rectangles not.
    OSIEvent e;
    // The events are handed straight to the editor's drag methods, so the coordinates need not lie
    // on the screen. From 30000 to -32768 is an offset of -62768, which a 16-bit value cannot
    // hold.
    e.what = kOSIMouseDown;
    e.where.Set(30000, -30000);
    editor->BeginMove(e);
    e.what = kOSIMouseDragged;
    e.where.Set(-32768, 32767);
    editor->TrackMove(e);
    // Coordinates stop at the 16-bit limits instead of wrapping round. A wrapped edge could land
    // on the far side of its opposite edge, which the two order checks would catch.
    for (const OSIResControl* k : Selected(r)) {
        EXPECT_EQ(k->rect.left, -32768);
        EXPECT_LE(k->rect.left, k->rect.right);
        EXPECT_EQ(k->rect.bottom, 32767);
        EXPECT_LE(k->rect.top, k->rect.bottom);
    }
    EXPECT_EQ(c[2]->rect, R(300, 30, 332, 62));
    // The same far drag of the id tag.
    editor->BeginResize(e);
    e.where.Set(32767, -32768);
    // The resize started at (-32768, 32767), where the move ended, so the offsets are +65535 and
    // -65535. The right edge stops at 32767, and the bottom edge may not rise above the top.
    editor->TrackResize(e);
    for (const OSIResControl* k : Selected(r)) {
        EXPECT_EQ(k->rect.right, 32767);
        EXPECT_LE(k->rect.top, k->rect.bottom);
    }
}

// One offset, measured from the press, is added to the starting size of each selected control.
// From (72, 24) to (85, 31) it is (13, 7), without snapping: right edge 74 becomes 87 and 228
// becomes 241. The stop at (80, 30) on the way shows that steps are not added up, which would give
// 74 + 8 + 13 = 95.
TEST_F(LayoutEditorTest, TagResizesEverySelectedControlFromItsOwnStart) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 10, 10, 74, 26, 1},
                                  {"GRUP", 100, 10, 228, 138, 2},
                                  {"EDIT", 10, 200, 74, 216, 3},
                                  {"TEXT", 300, 200, 364, 216, 4}});
    Open(r);
    const auto c = Controls(r);
    Click(20, 15);
    Click(110, 100, {VK_SHIFT});
    Click(20, 205, {VK_SHIFT});
    ASSERT_EQ(Selected(r).size(), 3u);
    // The tag of the button: bottom right, 11 high.
    Down(72, 24);
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kResizing);
    MoveTo(80, 30);
    MoveTo(85, 31);
    Up();
    EXPECT_EQ(c[0]->rect, R(10, 10, 87, 33));
    EXPECT_EQ(c[1]->rect, R(100, 10, 241, 145));
    EXPECT_EQ(c[2]->rect, R(10, 200, 87, 223));
    EXPECT_EQ(c[3]->rect, R(300, 200, 364, 216));
    // Shrinking stops at 4 x 4 for each.
    Down(85, 31);
    MoveTo(0, 0);
    MoveTo(-200, -200);
    Up();
    // The offset of (-285, -231) would turn every rectangle inside out. The top left corner stays
    // fixed, so each control ends with right = left + 4 and bottom = top + 4, whatever its size
    // was.
    EXPECT_EQ(c[0]->rect, R(10, 10, 14, 14));
    EXPECT_EQ(c[1]->rect, R(100, 10, 104, 14));
    EXPECT_EQ(c[2]->rect, R(10, 200, 14, 204));
}

// The five-digit id makes the tag wider than the 10-pixel control. A point must lie in both the
// tag and the control to resize: (95, 135) is only in the tag, and (105, 120) is only in the
// control, above the tag.
TEST_F(LayoutEditorTest, OnlyThePartOfTheTagInsideANarrowControlResizes) {
    OSIResWIND* r = MakeTemplate({{"USER", 100, 100, 110, 140, 12345}});
    Open(r);
    OSIResControl* c = r->description->controls;
    const OSIRect tag = editor->ResizeLabel(*c);
    ASSERT_LT(tag.left, 100); // the tag sticks out on the left
    OSIPoint p;
    p.Set(95, 135);
    EXPECT_FALSE(editor->InResizeLabel(c, p));
    p.Set(105, 135);
    EXPECT_TRUE(editor->InResizeLabel(c, p));
    p.Set(105, 120);
    EXPECT_FALSE(editor->InResizeLabel(c, p));
    Down(105, 120);
    // The press alone settles the mode, before the mouse has moved.
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kMoving);
    Up();
    Down(105, 135);
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kResizing);
    Up();
}

TEST_F(LayoutEditorTest, ShiftClickTogglesAndAltOrRightClickKeepTheSelection) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 10, 10, 74, 26}, {"BUTT", 10, 40, 74, 56}});
    Open(r);
    const auto c = Controls(r);
    Click(20, 15);
    Click(20, 45, {VK_SHIFT});
    EXPECT_TRUE(c[0]->selected && c[1]->selected);
    Click(20, 15, {VK_SHIFT});
    EXPECT_FALSE(c[0]->selected);
    EXPECT_TRUE(c[1]->selected);
    // The last click on a control deselected it, so there is nothing to drag and no move begins.
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kNone);
    // Shift on empty space changes nothing.
    Click(300, 200, {VK_SHIFT});
    EXPECT_TRUE(c[1]->selected);

    const size_t before = Controls(r).size();
    for (int variant = 0; variant < 2; ++variant) {
        // The choice -1 picks no entry, so the menu opens and closes without adding a control.
        // VK_MENU in the first variant is the Windows code for the Alt key.
        ChooseFromPopUp(-1, variant == 0 ? VK_LBUTTON : VK_RBUTTON);
        if (variant == 0)
            Down(20, 15, {VK_MENU});
        else
            Down(20, 15, {}, VK_RBUTTON);
        HostSetPumpHook(nullptr);
        Up(variant == 0 ? VK_LBUTTON : VK_RBUTTON);
        EXPECT_EQ(menusSeen, 1) << variant;
        // The pointer is over the first button, which is not selected. Opening the menu there must
        // not select it, nor drop the second button's selection.
        EXPECT_FALSE(c[0]->selected) << variant;
        EXPECT_TRUE(c[1]->selected) << variant;
        EXPECT_EQ(Controls(r).size(), before);
        EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kNone);
    }
}

// Only the time since the last mouse-down counts, not where it happened: the quick press lands on
// the third button after clicks on the first two. It opens dialogs for the existing selection and
// leaves the third button unselected.
TEST_F(LayoutEditorTest, SecondMouseDownWithinAQuarterSecondIsADoubleClick) {
    OSIResWIND* r = MakeTemplate(
        {{"BUTT", 10, 10, 74, 26}, {"BUTT", 10, 40, 74, 56}, {"BUTT", 10, 70, 74, 86}});
    Open(r);
    const auto c = Controls(r);
    // The first click after opening, at the opening's own time, is a single click.
    Click(20, 15, {}, 0.0f);
    EXPECT_TRUE(c[0]->selected);
    EXPECT_TRUE(Windows<OSIEditControl>().empty());
    Click(20, 45, {VK_SHIFT});
    // 0.2 s after the previous mouse-down (of any kind): one dialog per selected control.
    QuickClick(20, 75, 0.2f);
    auto dialogs = Windows<OSIEditControl>();
    ASSERT_EQ(dialogs.size(), 2u);
    // The order in which the window list returns the dialogs is left open, so either pairing is
    // accepted.
    EXPECT_TRUE((dialogs[0]->Control() == c[0] && dialogs[1]->Control() == c[1]) ||
                (dialogs[0]->Control() == c[1] && dialogs[1]->Control() == c[0]));
    EXPECT_FALSE(c[2]->selected);
    for (auto* d : dialogs)
        delete d;
    editor->Select();
    Drain();
    // 0.3 s is too late: a single click selects the control alone.
    Click(20, 75, {}, 0.3f);
    EXPECT_TRUE(Windows<OSIEditControl>().empty());
    EXPECT_TRUE(c[2]->selected && !c[0]->selected && !c[1]->selected);
    // Quickly on empty space: the selection is cleared and a band starts.
    Down(300, 200, {}, VK_LBUTTON, 0.1f);
    EXPECT_EQ(editor->GetDragMode(), OSIResWINDWindow::kBand);
    Up();
    EXPECT_TRUE(Selected(r).empty());
    EXPECT_TRUE(Windows<OSIEditControl>().empty());
}

// Starting at 13, off the 8-pixel grid, a snapping step would show at once. The steps run in
// sequence on the same control, so each expected rectangle builds on the one before, and 'X'
// stands for a key that moves nothing.
TEST_F(LayoutEditorTest, ArrowsNudgeByOnePixelWithoutSnapping) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 13, 13, 77, 29}, {"BUTT", 100, 100, 164, 116}});
    Open(r);
    const auto c = Controls(r);
    Click(20, 20);
    struct Step {
        int key;
        OSIRect expected;
    };
    const Step steps[] = {{VK_LEFT, R(12, 13, 76, 29)},  {VK_RIGHT, R(13, 13, 77, 29)},
                          {VK_RIGHT, R(14, 13, 78, 29)}, {VK_UP, R(14, 12, 78, 28)},
                          {VK_DOWN, R(14, 13, 78, 29)},  {'X', R(14, 13, 78, 29)}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(c[0]->rect, s.expected) << s.key;
    }
    EXPECT_EQ(c[1]->rect, R(100, 100, 164, 116));
}

TEST_F(LayoutEditorTest, BackspaceDeletesTheSelectionAndClosesItsDialogs) {
    OSIResWIND* r = MakeTemplate(
        {{"BUTT", 10, 10, 74, 26, 1}, {"BUTT", 10, 40, 74, 56, 2}, {"BUTT", 10, 70, 74, 86, 3}});
    Open(r);
    const auto c = Controls(r);
    // Nothing selected: nothing goes.
    Key(VK_BACK);
    EXPECT_EQ(Controls(r).size(), 3u);
    Click(20, 15);
    Click(20, 75, {VK_SHIFT});
    editor->EditSelection();
    Drain();
    auto dialogs = Windows<OSIEditControl>();
    ASSERT_EQ(dialogs.size(), 2u);
    // Backspace as the editor gets it, without the pass that would delete the dialogs.
    OSIEvent backspace;
    backspace.what = 7;
    backspace.message = VK_BACK;
    // KeyDown removes the records at once, but the dialogs live on until the next Drain. In that
    // gap they must hold no pointer to a deleted record. Of the pointers saved in c, only c[1] may
    // still be followed.
    editor->KeyDown(backspace);
    ASSERT_EQ(Controls(r).size(), 1u);
    EXPECT_EQ(Controls(r)[0], c[1]);
    // Until they are gone, the dialogs let go of the deleted records: their OK writes nothing.
    for (auto* d : dialogs) {
        EXPECT_EQ(d->Control(), nullptr);
        OSINotifyControlChanged(d, d->GetControl(0));
    }
    Drain();
    EXPECT_TRUE(Windows<OSIEditControl>().empty());
    // The key itself, pressed in the editor.
    editor->Select();
    Click(20, 45);
    Key(VK_BACK);
    EXPECT_TRUE(Controls(r).empty());
}

// Each radio button copy keeps its id, 5, and takes its source's p1 plus one: 0, 1, 2 give 1, 2,
// 3. The rest is carried over, and the copy lies 8 pixels right and down. Copies go to the end of
// the list in source order, and the selection passes from the originals to them.
TEST_F(LayoutEditorTest, DuplicateAddsTheNextGroupMembersSelectedAtTheEnd) {
    // Set before the template is made, because the text entry with index 1 is written to before
    // the editor opens and must exist by then.
    SetLanguages({"English", "Deutsch"});
    OSIResWIND* r = MakeTemplate({{"RADB", 10, 10, 74, 26, 5, 0},
                                  {"BUTT", 200, 10, 264, 26, 6},
                                  {"RADB", 10, 30, 74, 46, 5, 1},
                                  {"RADB", 10, 50, 74, 66, 5, 2}});
    const auto c = Controls(r);
    for (OSIResControl* k : c) {
        // Recognisable values, so that a field left out of the copy shows up as a difference.
        k->flags = 0x13;
        k->p2 = 7;
        k->p3 = 9;
    }
    c[2]->text.GetString(1)->text = "Zwei";
    Open(r);
    Click(20, 15);
    Click(20, 35, {VK_SHIFT});
    Click(20, 55, {VK_SHIFT});
    Key('D');
    const auto all = Controls(r);
    ASSERT_EQ(all.size(), 7u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(all[i]->selected) << i;
    const OSIResControl* sources[] = {c[0], c[2], c[3]};
    for (int i = 0; i < 3; ++i) {
        const OSIResControl* copy = all[4 + i];
        const OSIResControl* src = sources[i];
        EXPECT_EQ(copy->type, "RADB"_4cc);
        EXPECT_EQ(copy->id, 5);
        EXPECT_EQ(copy->p1, i + 1);
        EXPECT_EQ(copy->p2, 7);
        EXPECT_EQ(copy->p3, 9);
        EXPECT_EQ(copy->flags, 0x13);
        EXPECT_TRUE(copy->selected);
        OSIRect moved = src->rect;
        moved.Offset(8, 8);
        EXPECT_EQ(copy->rect, moved);
        ASSERT_EQ(copy->text.Count(), 2);
    }
    // The second copy comes from c[2], so the text of the second language must have come along
    // too.
    EXPECT_EQ(all[5]->text.GetString(1)->text, OSIString("Zwei"));
    // Other kinds keep their first value.
    Click(210, 15);
    Key('D');
    EXPECT_EQ(Controls(r).back()->type, "BUTT"_4cc);
    EXPECT_EQ(Controls(r).back()->p1, 0);
}

// The first Enter comes with nothing selected and must open nothing, not even a dialog for the
// window itself.
TEST_F(LayoutEditorTest, EnterOpensOneDialogPerSelectedControlAndNoneWithoutSelection) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 10, 10, 74, 26}, {"BUTT", 10, 40, 74, 56}});
    Open(r);
    Key(VK_RETURN);
    EXPECT_TRUE(Windows<OSIEditControl>().empty());
    Click(20, 15);
    Click(20, 45, {VK_SHIFT});
    Key(VK_RETURN);
    EXPECT_EQ(Windows<OSIEditControl>().size(), 2u);
}

// Closing runs down a chain: the resource takes its editor along, and the editor takes its
// dialogs. Each window first drops its pointer and is destroyed only at the next pass, so it has
// to withstand calls in between.
TEST_F(LayoutEditorTest, DialogsCloseWithTheEditorAndTheEditorWithItsResource) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 10, 10, 74, 26}});
    Open(r);
    Click(20, 15);
    editor->EditSelection();
    ASSERT_NE(OSIResEditWindow::Create(editor, r->description), nullptr);
    Drain();
    auto controlDialogs = Windows<OSIEditControl>();
    auto windowDialogs = Windows<OSIResEditWindow>();
    ASSERT_EQ(controlDialogs.size(), 1u);
    ASSERT_EQ(windowDialogs.size(), 1u);
    delete editor;
    editor = nullptr;
    // Both let go at once and are gone at the next pass; an OK in between writes nothing.
    const OSIRect before = r->description->controls->rect;
    const int32_t left = 300;
    // A different value is entered before OK. Otherwise a dialog that still wrote would store the
    // old numbers and the comparison below could not tell.
    controlDialogs[0]->GetControl(3)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt,
                                               &left);
    OSINotifyControlChanged(controlDialogs[0], controlDialogs[0]->GetControl(0));
    OSINotifyControlChanged(windowDialogs[0], windowDialogs[0]->GetControl(0));
    EXPECT_EQ(r->description->controls->rect, before);
    Drain();
    EXPECT_TRUE(Windows<OSIResDependentWindow>().empty());

    // The resource deleted under an open editor and its dialogs.
    Open(r);
    Click(20, 15);
    editor->EditSelection();
    OSIResEditWindow::Create(editor, r->description);
    Drain();
    // The editor is a dependent window itself, so the three are the editor, the control dialog and
    // the window dialog.
    EXPECT_EQ(Windows<OSIResDependentWindow>().size(), 3u);
    delete r;
    // The editor object is still alive here, only without a template, and drawing it in that state
    // must work.
    EXPECT_EQ(editor->Template(), nullptr);
    editor->DrawNow();
    Drain();
    EXPECT_TRUE(Windows<OSIResDependentWindow>().empty());
    // The pass has already destroyed the editor, so the pointer is cleared to keep it from being
    // used or deleted again.
    editor = nullptr;
}

} // namespace
