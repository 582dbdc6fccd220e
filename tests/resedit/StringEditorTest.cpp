// The string-list editor and the picture viewer.
#include <gtest/gtest.h>

#include "resedit/OSIResPICTWindow.h"
#include "resedit/OSIResSTRNWindow.h"
#include "tests/resedit/ListWindowFixture.h"

namespace {

enum : int32_t { kBackspace = 8, kKeyN = 78 };

using StringEditorTest = ListWindowTest;

// A string list of the given texts, language by language.
OSIResSTRN* MakeStrings(const std::vector<std::vector<std::string>>& strings) {
    // The outer vector holds strings and each inner one holds that string's texts in language
    // order, so strings[1][0] is string 1 in language 0. AddString starts a list without texts and
    // NewString appends one at a time, so the inner order becomes the language index. An empty
    // outer vector gives a resource without rows.
    auto* r = OSIResSTRN::Create();
    r->id = 300;
    for (const auto& texts : strings) {
        OSIResStringList* s = r->AddString();
        for (const auto& t : texts)
            s->NewString()->text = t.c_str();
    }
    return r;
}

// The string index comes before the language index, and both must exist: Text(r, 2, 1) is the
// third string in the second language.
std::string Text(OSIResSTRN* r, int32_t string, int32_t language) {
    return r->GetString(string)->GetString(language)->text.Std();
}

TEST_F(StringEditorTest, RowsAreTheStringsInTheCurrentLanguage) {
    SetLanguages({"English", "Deutsch"});
    auto* r = MakeStrings({{"Open", "Offnen"}, {"Close", "Schliessen"}, {"Quit", "Beenden"}});
    auto* w = OSIResSTRNWindow::Create(r);
    ASSERT_NE(w, nullptr);
    Drain();
    EXPECT_EQ(w->GetTitle(), OSIString("STRN"));
    // OSIPoint takes v before h, so the window opens 70 down and 300 across.
    EXPECT_EQ(w->GetContentOrigin(), (OSIPoint{70, 300}));
    int32_t id = -1;
    OSIString name;
    w->GetItem(2, &id, &name);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(name, OSIString("Quit"));
    // GetItem is asked again with no Drain in between, so the row's text has to be looked up in
    // the current language at the call, not kept from the window's creation.
    OSIResSetCurrentLanguage(1);
    w->GetItem(2, &id, &name);
    EXPECT_EQ(name, OSIString("Beenden"));
    // Deleting string 0 of three: the others are now 0 and 1.
    w->SetSelected(0);
    KeyTo(w, kBackspace);
    ASSERT_EQ(w->CountItems(), 2);
    w->GetItem(0, &id, &name);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(name, OSIString("Schliessen"));
    // A new string is an empty last row in every language.
    KeyTo(w, kKeyN);
    ASSERT_EQ(r->count, 3);
    // Language 1 is current when N is pressed, yet the new string must get a text for both
    // languages; otherwise reading it in the other one would run past its list.
    EXPECT_EQ(r->GetString(2)->Count(), 2);
    EXPECT_EQ(Text(r, 2, 0), "");
    EXPECT_EQ(Text(r, 2, 1), "");
    // Right-click only selects.
    MouseDown(w, 100, w->ListArea().top + 14 + 3, gEditorNow += 1.0f, kOSIRightButton);
    Drain();
    EXPECT_EQ(w->Selected(), 1);
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
}

TEST_F(StringEditorTest, EditingChangesOnlyTheCurrentLanguageAndShowsInEveryEditor) {
    SetLanguages({"English", "Deutsch"});
    auto* r = MakeStrings({{"Open", "Offnen"}, {"Close", "Schliessen"}});
    auto* a = OSIResSTRNWindow::Create(r);
    auto* b = OSIResSTRNWindow::Create(r);
    Drain();
    // The language is chosen before Enter, because the dialog must open on text 1 of string 1,
    // "Schliessen", and write back to that same text.
    OSIResSetCurrentLanguage(1);
    a->SetSelected(1);
    EnterTo(a);
    Drain();
    auto fields = Windows<OSIResEditString>();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(OSIResGetFieldText(fields[0], 0), OSIString("Schliessen"));
    OSIResSetFieldText(fields[0], 0, OSIString("Zu"));
    Key(VK_RETURN);
    EXPECT_EQ(Text(r, 1, 1), "Zu");
    EXPECT_EQ(Text(r, 1, 0), "Close");
    // The other editor shows it once it is drawn again.
    b->DrawNow();
    int32_t id = 0;
    OSIString name;
    b->GetItem(1, &id, &name);
    EXPECT_EQ(name, OSIString("Zu"));
    // Enter on an empty editor does nothing.
    auto* empty = OSIResSTRNWindow::Create(MakeStrings({}));
    Drain();
    EnterTo(empty);
    KeyTo(empty, kBackspace);
    Drain();
    // The search covers the dialogs of all editors, so it also shows that Return closed the one
    // opened from the first editor.
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
}

TEST_F(StringEditorTest, DeletingTheStringOrItsLanguageClosesItsDialog) {
    SetLanguages({"English", "Deutsch"});
    auto* r = MakeStrings({{"Open", "Offnen"}, {"Close", "Schliessen"}});
    auto* w = OSIResSTRNWindow::Create(r);
    Drain();
    // The string deleted under its open dialog: a later Enter writes nowhere.
    w->SetSelected(0);
    EnterTo(w);
    Drain();
    auto fields = Windows<OSIResEditString>();
    ASSERT_EQ(fields.size(), 1u);
    KeyTo(w, kBackspace);
    OSIEvent enter;
    // The dialog is called through the pointer found before the deletion and ahead of Drain, so it
    // must stay alive until then.
    fields[0]->EnterKey(enter);
    Drain();
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
    // "Close" has moved from index 1 to 0, the very place the dialog was opened for; a write by
    // remembered index would overwrite it.
    EXPECT_EQ(Text(r, 0, 0), "Close");
    // The language of the text deleted under it.
    OSIResSetCurrentLanguage(1);
    // No row is selected again here: the deletion must have left the remaining row selected for
    // Enter to open a dialog.
    EnterTo(w);
    Drain();
    fields = Windows<OSIResEditString>();
    ASSERT_EQ(fields.size(), 1u);
    OSIResLanguageList.RemoveLanguage(1);
    r->RemoveLanguage(1);
    fields[0]->EnterKey(enter);
    Drain();
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
    EXPECT_EQ(r->GetString(0)->Count(), 1);
}

using PictureViewerTest = ListWindowTest;

TEST_F(PictureViewerTest, SmallSidesAreRaisedTo64AndThePictureCentred) {
    struct Case {
        int w, h;
        OSIPoint size; // v, h
        int left, top;
    };
    // Half of the spare room goes before the picture, rounded up: width 20 gives (64 - 20) / 2 =
    // 22, height 9 gives 55 / 2 = 27.5 and so 28. Sides of 64 or more keep their length and start
    // at 0.
    const Case cases[] = {
        {200, 150, {150, 200}, 0, 0},
        {20, 300, {300, 64}, 22, 0},
        {1, 1, {64, 64}, 32, 32},
        {10, 9, {64, 64}, 27, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto* p = new OSIResPICT;
        p->image.reset(OSIImage::Create(c.w, c.h));
        OSIColor red;
        p->image->SetColor(red.InitRGB(255, 0, 0));
        p->image->Fill();
        auto* v = OSIResPICTWindow::Create(p);
        ASSERT_NE(v, nullptr);
        Drain();
        EXPECT_EQ(v->GetSize(), c.size);
        EXPECT_EQ(v->GetContentOrigin(), (OSIPoint{80, 270}));
        const OSIRect r = v->PictureRect();
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.w);
        EXPECT_EQ(r.bottom - r.top, c.h);
        // On the screen: the picture's first pixel where it belongs, background beside it.
        v->DrawNow();
        // Screen positions are the content origin plus the offset in the window: the 20 x 300
        // picture begins at h = 270 + 22 = 292, v = 80.
        const OSIPoint o = v->GetContentOrigin();
        EXPECT_EQ(ScreenAt(o.h + c.left, o.v + c.top), 0xFF0000u);
        if (c.left > 0) {
            EXPECT_NE(ScreenAt(o.h + c.left - 1, o.v + c.top), 0xFF0000u);
        }
        // The resource deleted: the viewer closes and draws nothing meanwhile.
        (void)OSIResource::Delete(p);
        // The viewer must drop its pointer during the deletion itself, since the DrawNow that
        // follows runs before Drain has closed the window.
        EXPECT_EQ(v->Resource(), nullptr);
        v->DrawNow();
        Drain();
        EXPECT_TRUE(Windows<OSIResPICTWindow>().empty());
    }
}

TEST_F(PictureViewerTest, EveryOpeningIsAViewerOfItsOwn) {
    auto* p = new OSIResPICT;
    p->id = 3;
    p->image.reset(OSIImage::Create(30, 30));
    // The picture is not handed to the list, which must find it by itself and have it ready for
    // Enter.
    auto* list = OSIResPICTList::Create();
    Drain();
    EnterTo(list);
    EnterTo(list);
    Drain();
    const auto viewers = Windows<OSIResPICTWindow>();
    ASSERT_EQ(viewers.size(), 2u);
    for (OSIResPICTWindow* v : viewers)
        EXPECT_EQ(v->GetContentOrigin(), (OSIPoint{80, 270}));
}

} // namespace
