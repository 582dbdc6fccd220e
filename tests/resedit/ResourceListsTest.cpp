// The three resource lists on the store: rows, opening, renaming, new ids, new and deleted
// resources, and the windows and dialogs that close with a deleted resource.
#include <gtest/gtest.h>

#include "resedit/OSIResPICTWindow.h"
#include "resedit/OSIResSTRNWindow.h"
#include "tests/resedit/ListWindowFixture.h"

namespace {

enum : int32_t { kBackspace = 8, kKeyN = 78 };

using ResourceListsTest = ListWindowTest;

TEST_F(ResourceListsTest, ListsShowTheirTypeInIdOrder) {
    Stored<OSIResWIND>(20, "Second");
    Stored<OSIResWIND>(3, "First");
    Stored<OSIResSTRN>(7, "Strings");
    auto* winds = OSIResWINDList::Create();
    auto* strns = OSIResSTRNList::Create();
    auto* picts = OSIResPICTList::Create();
    ASSERT_TRUE(winds && strns && picts);
    Drain();
    EXPECT_EQ(winds->GetTitle(), OSIString("WINDs"));
    EXPECT_EQ(strns->GetTitle(), OSIString("STRNs"));
    EXPECT_EQ(picts->GetTitle(), OSIString("PICTs"));
    EXPECT_EQ(winds->CountItems(), 2);
    EXPECT_EQ(strns->CountItems(), 1);
    EXPECT_EQ(picts->CountItems(), 0);
    int32_t id = 0;
    OSIString name;
    winds->GetItem(0, &id, &name);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(name, OSIString("First"));
    winds->GetItem(1, &id, &name);
    EXPECT_EQ(id, 20);
    // A row past the end reads as the base's "No item".
    winds->GetItem(2, &id, &name);
    EXPECT_EQ(name, OSIString("No item"));
}

TEST_F(ResourceListsTest, IdDialogTakesOnlyAFreeIdInRange) {
    struct Case {
        const char* typed;
        int32_t expectedId;
        int beeps;
    };
    const Case cases[] = {
        {"5", 5, 1},      // its own
        {"0", 5, 1},      // not above 0
        {"10000", 5, 1},  // no file name
        {"abc", 5, 1},    // no number
        {"9", 5, 1},      // another template has it
        {"12", 12, 0},    // only a string list has it
        {"9999", 9999, 0} // the last with a file name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetEditor();
        auto* r = Stored<OSIResWIND>(5, "Template");
        Stored<OSIResWIND>(9, "Other");
        Stored<OSIResSTRN>(12, "Strings");
        r->dirty = 0;
        auto* list = OSIResWINDList::Create();
        Drain();
        const int before = HostBeepCount();
        AnswerInPlace(c.typed);
        MouseDown(list, 20, list->ListArea().top + 3, gEditorNow += 1.0f, kOSIRightButton);
        Drain();
        EXPECT_EQ(r->id, c.expectedId);
        EXPECT_EQ(HostBeepCount() - before, c.beeps);
        EXPECT_EQ(r->dirty, 1);
        // The old file stays until the next save.
        EXPECT_TRUE(FileThere("WIND"_4cc, 5));
        delete list;
        Drain();
    }
}

TEST_F(ResourceListsTest, RenameClosedWithoutEnterKeepsTheNameButMarksDirty) {
    auto* r = Stored<OSIResWIND>(5, "Template");
    r->dirty = 0;
    auto* list = OSIResWINDList::Create();
    Drain();
    MouseDown(list, 100, list->ListArea().top + 3, gEditorNow += 1.0f, kOSIRightButton);
    Drain();
    auto dialogs = Windows<OSIResEditString>();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(r->dirty, 1);
    EXPECT_EQ(OSIResGetFieldText(dialogs[0], 0), OSIString("Template"));
    // Over the name column: 64 in, 256 wide, grown by 2.
    const OSIPoint o = list->GetContentOrigin();
    EXPECT_EQ(dialogs[0]->GetContentOrigin(),
              (OSIPoint{int16_t(o.v - 2), int16_t(o.h + list->ListArea().left + 62)}));
    OSIResSetFieldText(dialogs[0], 0, OSIString("Changed"));
    OSIEvent close;
    dialogs[0]->CloseRequest(close);
    Drain();
    EXPECT_EQ(r->name.text, OSIString("Template"));
    // With Enter the name is taken.
    MouseDown(list, 100, list->ListArea().top + 3, gEditorNow += 1.0f, kOSIAltKey);
    Drain();
    dialogs = Windows<OSIResEditString>();
    ASSERT_EQ(dialogs.size(), 1u);
    OSIResSetFieldText(dialogs[0], 0, OSIString("Renamed"));
    Key(VK_RETURN);
    EXPECT_EQ(r->name.text, OSIString("Renamed"));
}

TEST_F(ResourceListsTest, OpeningMarksTemplatesAndStringListsButNotPictures) {
    auto* w = Stored<OSIResWIND>(5, "Template");
    auto* s = Stored<OSIResSTRN>(6, "Strings");
    auto* p = new OSIResPICT;
    p->id = 7;
    p->image.reset(OSIImage::Create(10, 10));
    w->dirty = s->dirty = p->dirty = 0;
    auto* winds = OSIResWINDList::Create();
    auto* strns = OSIResSTRNList::Create();
    auto* picts = OSIResPICTList::Create();
    Drain();
    for (OSIResListWindow* l : std::vector<OSIResListWindow*>{winds, strns, picts})
        EnterTo(l);
    Drain();
    EXPECT_EQ(w->dirty, 1);
    EXPECT_EQ(s->dirty, 1);
    EXPECT_EQ(p->dirty, 0);
    EXPECT_EQ(Windows<OSIResWINDWindow>().size(), 1u);
    EXPECT_EQ(Windows<OSIResSTRNWindow>().size(), 1u);
    EXPECT_EQ(Windows<OSIResPICTWindow>().size(), 1u);
    // The picture list: a right click on the number only selects, N adds nothing.
    const int beeps = HostBeepCount();
    MouseDown(picts, 20, picts->ListArea().top + 3, gEditorNow += 1.0f, kOSIRightButton);
    Drain();
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
    KeyTo(picts, kKeyN);
    EXPECT_EQ(OSIResource::Count("PICT"_4cc), 1);
    EXPECT_EQ(HostBeepCount(), beeps);
}

TEST_F(ResourceListsTest, NewAndDeleteReachTheStoreAndTheDiskAtOnce) {
    SetLanguages({"English", "Deutsch"});
    Stored<OSIResWIND>(5, "Template");
    auto* list = OSIResWINDList::Create();
    auto* strns = OSIResSTRNList::Create();
    Drain();
    KeyTo(list, kKeyN);
    ASSERT_EQ(list->CountItems(), 2);
    auto* made = static_cast<OSIResWIND*>(OSIResource::FindByIndex("WIND"_4cc, 1));
    EXPECT_EQ(made->id, 6);
    EXPECT_EQ(made->name.text, OSIString("NoName"));
    EXPECT_EQ(made->dirty, 1);
    EXPECT_EQ(made->description->title.Count(), 2);
    KeyTo(strns, kKeyN);
    auto* strings = static_cast<OSIResSTRN*>(OSIResource::First("STRN"_4cc));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->id, 0);
    EXPECT_EQ(strings->count, 0);
    // Backspace deletes the selected one and its file, before any save.
    list->SetSelected(0);
    KeyTo(list, kBackspace);
    EXPECT_FALSE(FileThere("WIND"_4cc, 5));
    EXPECT_EQ(OSIResource::Count("WIND"_4cc), 1);
    EXPECT_EQ(OSIResource::First("WIND"_4cc), made);
}

TEST_F(ResourceListsTest, DeletingAResourceClosesEveryWindowAndDialogOnIt) {
    SetLanguages({"English"});
    auto* strings = Stored<OSIResSTRN>(5, "Strings");
    strings->AddString()->SyncLanguages();
    Stored<OSIResWIND>(6, "Template");
    auto* strns = OSIResSTRNList::Create();
    auto* winds = OSIResWINDList::Create();
    Drain();
    // Two editors on the string list, one with its in-place dialog open; a rename dialog on
    // it; the layout editor on the template.
    EnterTo(strns);
    EnterTo(strns);
    Drain();
    auto editors = Windows<OSIResSTRNWindow>();
    ASSERT_EQ(editors.size(), 2u);
    EnterTo(editors[0]);
    MouseDown(strns, 100, strns->ListArea().top + 3, gEditorNow += 1.0f, kOSIRightButton);
    EnterTo(winds);
    Drain();
    ASSERT_EQ(Windows<OSIResEditString>().size(), 2u);
    ASSERT_EQ(Windows<OSIResWINDWindow>().size(), 1u);
    KeyTo(strns, kBackspace);
    KeyTo(winds, kBackspace);
    Drain();
    EXPECT_TRUE(Windows<OSIResSTRNWindow>().empty());
    EXPECT_TRUE(Windows<OSIResEditString>().empty());
    EXPECT_TRUE(Windows<OSIResWINDWindow>().empty());
    EXPECT_EQ(Windows<OSIResTypeList>().size(), 2u);
}

TEST_F(ResourceListsTest, IdDialogOnAResourceDeletedMeanwhileChangesNothing) {
    auto* r = Stored<OSIResWIND>(5, "Template");
    (void)r;
    auto* list = OSIResWINDList::Create();
    Drain();
    // While the id dialog runs, the template is deleted (from another list).
    DuringModal([] {
        OSIResEditString* field = InPlace();
        if (!field) return false;
        OSIResSetFieldText(field, 0, OSIString("8"));
        (void)OSIResource::Delete(OSIResource::First("WIND"_4cc));
        return true;
    });
    const int beeps = HostBeepCount();
    MouseDown(list, 20, list->ListArea().top + 3, gEditorNow += 1.0f, kOSIRightButton);
    Drain();
    EXPECT_EQ(OSIResource::Count("WIND"_4cc), 0);
    EXPECT_EQ(HostBeepCount(), beeps);
}

} // namespace
