// The layout editor's pop-up menu and the small dialogs: new controls with the next free id,
// "Window Info...", the window-properties dialog, the string editor and the language dialog.
#include <gtest/gtest.h>

#include "resedit/OSIResFields.h"
#include "tests/resedit/LayoutEditorFixture.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

class LayoutMenuTest : public LayoutEditorTest {
protected:
    static void Confirm(OSIWindow* dialog, int32_t id = 0) {
        OSINotifyControlChanged(dialog, dialog->GetControl(id));
    }
    // Right-click at (h, v) and the menu's entry.
    void PopUp(int h, int v, int choice) {
        ChooseFromPopUp(choice, VK_RBUTTON);
        Down(h, v, {}, VK_RBUTTON);
        HostSetPumpHook(nullptr);
        Up(VK_RBUTTON);
        ASSERT_EQ(menusSeen, 1);
    }
};

TEST_F(LayoutMenuTest, NextIdIsOneAboveTheLargest) {
    struct Case {
        std::vector<int32_t> ids;
        int32_t next;
    };
    const Case cases[] = {{{}, 0},       {{0, 3, 7}, 8}, {{7, 3, 0}, 8},
                          {{-1, -5}, 0}, {{-3, 2}, 3},   {{INT32_MAX}, INT32_MAX}};
    for (const Case& k : cases) {
        OSIResWIND* r = MakeTemplate({});
        for (int32_t id : k.ids)
            Add(r, {"TEXT", 0, 0, 10, 10, id});
        Open(r);
        EXPECT_EQ(editor->NextControlID(), k.next) << k.ids.size();
        delete editor;
        editor = nullptr;
        delete r;
        Drain();
    }
}

TEST_F(LayoutMenuTest, EntriesAddControlsAtTheClickWithTheNextId) {
    SetLanguages({"English", "Deutsch"});
    OSIResWIND* r = MakeTemplate({{"TEXT", 300, 200, 340, 216, 0},
                                  {"TEXT", 300, 230, 340, 246, 3},
                                  {"TEXT", 300, 260, 340, 276, 7}});
    Open(r);
    Click(310, 205);
    // The slider entry at (100, 40): its default size from the click point, the id after 7.
    PopUp(100, 40, 13);
    auto all = Controls(r);
    ASSERT_EQ(all.size(), 4u);
    const OSIResControl* slider = all.back();
    EXPECT_EQ(slider->type, "SLID"_4cc);
    EXPECT_EQ(slider->rect, (OSIRect{40, 100, 60, 255}));
    EXPECT_EQ(slider->id, 8);
    EXPECT_EQ(slider->text.Count(), 2);
    EXPECT_FALSE(slider->selected);
    EXPECT_TRUE(all[0]->selected); // the selection stays
    EXPECT_TRUE(Windows<OSIEditControl>().empty());
    // Entry 1 is the one below the separator: a button.
    PopUp(20, 150, 1);
    EXPECT_EQ(Controls(r).back()->type, "BUTT"_4cc);
    EXPECT_EQ(Controls(r).back()->id, 9);
    // Two radio buttons: two groups, not one.
    PopUp(20, 200, 8);
    PopUp(120, 200, 8);
    all = Controls(r);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[5]->type, "RADB"_4cc);
    EXPECT_EQ(all[6]->type, "RADB"_4cc);
    EXPECT_EQ(all[5]->id, 10);
    EXPECT_EQ(all[6]->id, 11);
    EXPECT_FALSE(all[5]->selected || all[6]->selected);
    // The last entry, near the edge: the default size, partly outside the content.
    PopUp(390, 290, 20);
    EXPECT_EQ(Controls(r).back()->type, "ARPU"_4cc);
    EXPECT_EQ(Controls(r).back()->rect, (OSIRect{290, 390, 308, 454}));
}

// The template's fields as one comparable record.
struct Snapshot {
    std::vector<std::string> titles;
    OSIPoint position, size, minSize, maxSize;
    int32_t flags;
    bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const OSIResWINDData& d) {
    Snapshot s{{}, d.position, d.size, d.minSize, d.maxSize, d.flags};
    for (int i = 0; i < d.title.Count(); ++i)
        s.titles.push_back(d.title.GetString(i)->text.Std());
    return s;
}

TEST_F(LayoutMenuTest, WindowInfoClosedWithoutOkChangesNothing) {
    auto* r = static_cast<OSIResWIND*>(OSIResource::Find("WIND"_4cc, 9000));
    ASSERT_NE(r, nullptr);
    const Snapshot before = Take(*r->description);
    Open(r);
    PopUp(150, 150, 0);
    auto dialogs = Windows<OSIResEditWindow>();
    ASSERT_EQ(dialogs.size(), 1u);
    OSIResSetFieldInt(dialogs[0], 4, 250);
    OSIResSetFieldText(dialogs[0], 1, OSIString("Changed"));
    OSIResSetFieldInt(dialogs[0], 12, 0);
    OSIEvent close;
    dialogs[0]->CloseRequest(close);
    Drain();
    EXPECT_TRUE(Windows<OSIResEditWindow>().empty());
    EXPECT_EQ(Take(*r->description), before);
}

TEST_F(LayoutMenuTest, UnchangedOkKeepsEveryValueAndTheSavedWindowStaysResizable) {
    auto* r = static_cast<OSIResWIND*>(OSIResource::Find("WIND"_4cc, 9000));
    ASSERT_NE(r, nullptr);
    OSIResWINDData& d = *r->description;
    // No limits: 0 x 0 each, as the every-control window has them.
    ASSERT_EQ(d.minSize, OSIPoint());
    ASSERT_EQ(d.maxSize, OSIPoint());
    d.position.Set(-31000, 31000);
    const Snapshot before = Take(d);
    Open(r);
    OSIPoint other;
    other.Set(200, 100);
    editor->SetSize(other); // the editor dragged smaller: the template follows
    d.size = before.size;
    Drain();
    ASSERT_NE(OSIResEditWindow::Create(editor, &d), nullptr);
    Drain();
    // Return presses the dialog's default button.
    Key(VK_RETURN);
    EXPECT_TRUE(Windows<OSIResEditWindow>().empty());
    EXPECT_EQ(Take(d), before);
    EXPECT_EQ(editor->GetSize(), before.size);

    // Saved and opened by the run-time reader: no size limits.
    r->dirty = 1;
    ASSERT_EQ(r->Save(), 0);
    OSIWindowTemplate header;
    ASSERT_EQ(OSIWindowTemplate::Load(9000, header), 0);
    EXPECT_EQ(header.minSize, OSIPoint());
    EXPECT_EQ(header.maxSize, OSIPoint());
    auto* w = new OSIWindow(9000, 0);
    EXPECT_EQ(w->GetMinSize(), OSIPoint());
    EXPECT_EQ(w->GetMaxSize(), OSIPoint());
    delete w;
}

TEST_F(LayoutMenuTest, OkStoresTheFieldsAndResizesTheEditor) {
    SetLanguages({"English", "Deutsch"});
    OSIResSetCurrentLanguage(1);
    OSIResWIND* r = MakeTemplate({});
    OSIResWINDData& d = *r->description;
    ASSERT_EQ(d.title.Count(), 0); // no title for the current language yet
    const int32_t hidden = 0x40 | 0x100 | 0x200 | 0x2000 | 0x40000 | int32_t(0x80000000u);
    d.flags = hidden | 0x8 | 0x10 | 0x400 | 0x1000 | 3;
    Open(r);
    auto* dialog = OSIResEditWindow::Create(editor, &d);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(d.title.Count(), 2);
    struct Field {
        int32_t id, value;
    };
    const Field fields[] = {{2, 12},    {3, 34}, {4, 320}, {5, 180}, {6, 0},  {7, 50},
                            {8, 32000}, {9, 0},  {10, 5},  {11, 1},  {12, 0}, {14, 1}};
    for (const Field& f : fields)
        OSIResSetFieldInt(dialog, f.id, f.value);
    OSIResSetFieldText(dialog, 1, OSIString("Fenster"));
    Confirm(dialog);
    Drain();
    EXPECT_EQ(d.title.GetString(0)->text, OSIString(""));
    EXPECT_EQ(d.title.GetString(1)->text, OSIString("Fenster"));
    EXPECT_EQ(d.position, (OSIPoint{34, 12}));
    EXPECT_EQ(d.size, (OSIPoint{180, 320}));
    EXPECT_EQ(d.minSize, (OSIPoint{50, 0}));
    EXPECT_EQ(d.maxSize, (OSIPoint{0, 32000}));
    // The close box cleared; shown-when-created and modal set; the unshown bits kept.
    EXPECT_EQ(d.flags, hidden | 0x80 | 0x10 | 0x20 | 0x400 | 0x1000 | 5);
    EXPECT_EQ(editor->GetSize(), d.size);
}

TEST_F(LayoutMenuTest, FieldsHoldTheirBounds) {
    OSIResWIND* r = MakeTemplate({});
    Open(r);
    auto* dialog = OSIResEditWindow::Create(editor, r->description);
    const std::pair<int32_t, int32_t> typed[] = {{2, -40000}, {3, 40000}, {4, 1}, {5, 0},
                                                 {6, -3},     {9, 99999}, {10, 9}};
    for (auto [id, v] : typed)
        OSIResSetFieldInt(dialog, id, v);
    Confirm(dialog);
    const OSIResWINDData& d = *r->description;
    EXPECT_EQ(d.position, (OSIPoint{32000, -32000}));
    EXPECT_EQ(d.size, (OSIPoint{2, 2}));
    EXPECT_EQ(d.minSize.h, 0);
    EXPECT_EQ(d.maxSize.v, 32000);
    EXPECT_EQ(d.flags & 7, 7);
}

TEST_F(LayoutMenuTest, LanguageDialogWritesItsOutcomeHoweverItCloses) {
    OSIString name("Earlier");
    int32_t outcome = 7;
    auto* dialog = OSIResAddLanguage::Create(&name, &outcome);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(OSIResGetFieldText(dialog, 2), OSIString("")); // not filled in from the name
    OSIResSetFieldText(dialog, 2,
                       OSIString("Fran\xE7"
                                 "ais"));
    Confirm(dialog);
    Drain();
    EXPECT_EQ(outcome, 1);
    EXPECT_EQ(name, OSIString("Fran\xE7"
                              "ais"));
    // After a confirmed run: the close box, then Cancel, each leave 0 and the name alone.
    dialog = OSIResAddLanguage::Create(&name, &outcome);
    OSIResSetFieldText(dialog, 2, OSIString("Stale"));
    OSIEvent close;
    dialog->CloseRequest(close);
    Drain();
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(name, OSIString("Fran\xE7"
                              "ais"));
    outcome = 1;
    dialog = OSIResAddLanguage::Create(&name, &outcome);
    outcome = 1;
    Confirm(dialog, 1);
    Drain();
    EXPECT_EQ(outcome, 0);
    EXPECT_TRUE(Windows<OSIResAddLanguage>().empty());
}

TEST_F(LayoutMenuTest, StringEditorLiesOverItsRectangleAndStoresOnEnter) {
    OSIResWIND* r = MakeTemplate({});
    Open(r);
    OSIRect cell;
    cell.Set(400, 300, 520, 314);
    OSIString text("Old name");
    auto* field = OSIResEditString::Create(editor, cell, &text);
    ASSERT_NE(field, nullptr);
    Drain();
    EXPECT_EQ(field->GetSize(), (OSIPoint{14, 120}));
    EXPECT_EQ(field->GetContentOrigin(), (OSIPoint{300, 400}));
    EXPECT_EQ(OSIResGetFieldText(field, 0), OSIString("Old name"));
    // Closed without Enter: unchanged.
    OSIResSetFieldText(field, 0, OSIString("Other"));
    OSIEvent close;
    field->CloseRequest(close);
    Drain();
    EXPECT_EQ(text, OSIString("Old name"));
    // Enter on an empty field stores the empty string and redraws the owner.
    field = OSIResEditString::Create(editor, cell, &text);
    OSIResSetFieldText(field, 0, OSIString(""));
    Drain();
    Key(VK_RETURN);
    EXPECT_EQ(text, OSIString(""));
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
    // Its owner closing closes it: a later Enter writes nowhere.
    field = OSIResEditString::Create(editor, cell, &text);
    delete editor;
    editor = nullptr;
    OSIEvent enter;
    field->EnterKey(enter);
    EXPECT_EQ(text, OSIString(""));
    Drain();
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
}

} // namespace
