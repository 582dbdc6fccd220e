// The resource editor's main window: the list buttons, the language menu with its add and
// delete, and save and quit.
#include <gtest/gtest.h>

#include <filesystem>

#include "resedit/OSIResEdit.h"
#include "tests/resedit/ListWindowFixture.h"
#include "ui/controls/OSIControlMenu.h"

namespace {

// The window is created after the base fixture has emptied the store and set the folder, and
// deleted before that fixture tears down.
class ResEditMainTest : public ListWindowTest {
protected:
    void SetUp() override {
        ListWindowTest::SetUp();
        main_ = OSIResEdit::Create();
        ASSERT_NE(main_, nullptr);
        Drain();
    }
    void TearDown() override {
        delete main_;
        ListWindowTest::TearDown();
    }

    std::vector<std::string> MenuItems() const {
        auto* menu = dynamic_cast<OSIControlMenu*>(main_->GetControl(OSIResEdit::kLanguageMenu));
        std::vector<std::string> items;
        for (int32_t i = 0; i < menu->Items().Count(); ++i)
            items.push_back(menu->Items().GetItem(i).Std());
        return items;
    }
    int32_t MenuValue() const { return OSIResGetFieldInt(main_, OSIResEdit::kLanguageMenu); }
    // The menu's item of the value chosen.
    void Choose(int32_t value) {
        // The value goes in first because ControlChanged carries only the control's id. With n
        // languages, values 0 to n - 1 choose a language, n adds one and n + 1 deletes the current
        // one; the "---" line takes no value.
        OSIResSetFieldInt(main_, OSIResEdit::kLanguageMenu, value);
        Press(OSIResEdit::kLanguageMenu);
    }
    void Press(int32_t id) {
        OSIEvent e;
        e.message = id;
        // The handler is called inside a draw bracket. Draining afterwards lets the posted events
        // run before a test looks at the result.
        main_->BeginDraw();
        main_->ControlChanged(e);
        main_->EndDraw();
        Drain();
    }
    // The add-language dialog, when it runs, gets the name and OK.
    void NameNewLanguage(const std::string& name) {
        // Call this before Choose, since the dialog runs inside that call. Returning false makes
        // the actor try again until the dialog is in front; one already closing is not answered
        // twice.
        DuringModal([name] {
            auto* dialog = dynamic_cast<OSIResAddLanguage*>(OSIWindow::GetFront(false));
            if (!dialog || dialog->IsClosing()) return false;
            OSIResSetFieldText(dialog, 2, OSIString(name.c_str()));
            OSIEvent ok;
            ok.message = 0;
            dialog->ControlChanged(ok);
            return true;
        });
    }
    static std::vector<std::string> Languages() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < OSIResGetLanguageCount(); ++i)
            names.push_back(OSIResGetLanguageName(i).Std());
        return names;
    }

    OSIResEdit* main_ = nullptr;
};

TEST_F(ResEditMainTest, WithoutLanguagesTheMenuHoldsTheTwoCommands) {
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"---", "0Add New Language...#",
                                                     "0Delete Current Language#"}));
    // Value 1 deletes: language 0 is never deleted.
    const int beeps = HostBeepCount();
    // With no languages, n is 0, so add is value 0 and delete is value 1.
    Choose(1);
    EXPECT_EQ(HostBeepCount() - beeps, 1);
    // Value 0 adds: the first language gets index 0.
    auto* t = Stored<OSIResWIND>(5, "Template");
    NameNewLanguage("English");
    Choose(0);
    EXPECT_EQ(Languages(), (std::vector<std::string>{"English"}));
    EXPECT_EQ(OSIResGetCurrentLanguage(), 0);
    // The template was stored before there was a language, so this string shows that adding one
    // also reaches resources already in the store.
    EXPECT_EQ(t->description->title.Count(), 1);
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"0English#", "---", "0Add New Language...#",
                                                     "0Delete Current Language#"}));
    EXPECT_EQ(MenuValue(), 0);
}

TEST_F(ResEditMainTest, AddedLanguageStartsAsACopyOfTheFirst) {
    SetLanguages({"English"});
    auto* t = Stored<OSIResWIND>(5, "Template");
    t->description->title.GetString(0)->text = "Open";
    auto* s = Stored<OSIResSTRN>(6, "Strings");
    // The new entry is synced with the language list before its string for language 0 is filled in
    // below.
    s->AddString()->SyncLanguages();
    s->GetString(0)->GetString(0)->text = "Save";
    // Cancelled: nothing changes.
    DuringModal([] {
        auto* dialog = dynamic_cast<OSIResAddLanguage*>(OSIWindow::GetFront(false));
        if (!dialog || dialog->IsClosing()) return false;
        OSIEvent cancel;
        // Message 1 is the dialog's cancel button, as 0 is its OK.
        cancel.message = 1;
        dialog->ControlChanged(cancel);
        return true;
    });
    Choose(1);
    EXPECT_EQ(Languages(), (std::vector<std::string>{"English"}));
    NameNewLanguage("Deutsch");
    Choose(1);
    EXPECT_EQ(Languages(), (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(OSIResGetCurrentLanguage(), 1);
    // Value 1 opened the dialog while there was one language; now it stands for the new language,
    // and add has moved to 2.
    EXPECT_EQ(MenuValue(), 1);
    EXPECT_EQ(t->description->title.GetString(1)->text, OSIString("Open"));
    EXPECT_EQ(s->GetString(0)->GetString(1)->text, OSIString("Save"));
}

TEST_F(ResEditMainTest, DeletingALanguageRemovesItsStringEverywhere) {
    SetLanguages({"L0", "L1", "L2", "L3"});
    auto* t = Stored<OSIResWIND>(5, "Template");
    auto* s = Stored<OSIResSTRN>(6, "Strings");
    s->AddString()->SyncLanguages();
    for (int i = 0; i < 4; ++i) {
        // Each text carries its language's index, so a string that has moved can still be
        // recognised.
        const std::string text = "t" + std::to_string(i);
        t->description->title.GetString(i)->text = text.c_str();
        s->GetString(0)->GetString(i)->text = text.c_str();
    }
    // SetLanguages changes only the list, so the menu must be rebuilt before its values match the
    // four languages.
    main_->BuildLanguageMenu();
    Choose(2);
    EXPECT_EQ(OSIResGetCurrentLanguage(), 2);
    // Four languages take values 0 to 3 and add takes 4, which leaves 5 for delete.
    Choose(5); // Delete Current Language
    EXPECT_EQ(Languages(), (std::vector<std::string>{"L0", "L1", "L3"}));
    EXPECT_EQ(OSIResGetCurrentLanguage(), 0);
    EXPECT_EQ(MenuValue(), 0);
    ASSERT_EQ(t->description->title.Count(), 3);
    // Removing index 2 moves L3's strings down from 3 to 2, so "t3" is now found at 2.
    EXPECT_EQ(t->description->title.GetString(2)->text, OSIString("t3"));
    EXPECT_EQ(s->GetString(0)->GetString(2)->text, OSIString("t3"));
    // Language 0: a beep, nothing deleted. A value past the commands does nothing.
    const int beeps = HostBeepCount();
    // With three languages left, delete is value 4, and the deletion before made language 0
    // current.
    Choose(4);
    EXPECT_EQ(HostBeepCount() - beeps, 1);
    EXPECT_EQ(Languages().size(), 3u);
    Choose(1);
    Choose(9);
    EXPECT_EQ(OSIResGetCurrentLanguage(), 1);
    // Choose had written 9 into the menu, so reading 1 shows that the window puts the current
    // language back.
    EXPECT_EQ(MenuValue(), 1);
}

// Counts its draws.
class Counting : public OSIWindow {
public:
    // The window needs a size and must be visible to be drawn at all.
    Counting() : OSIWindow(0, 0) {
        OSIPoint size;
        size.Set(50, 50);
        SetSize(size);
        Show(true);
    }
    void Draw(OSIEvent&) override { ++draws; }
    int draws = 0;
};

TEST_F(ResEditMainTest, ChoosingALanguageRedrawsEveryWindowAndButtonsOpenNewLists) {
    SetLanguages({"English", "Deutsch"});
    main_->BuildLanguageMenu();
    Counting plain;
    Drain();
    // The draws caused by showing the window are discarded, so the count covers only the language
    // change.
    plain.draws = 0;
    Choose(1);
    EXPECT_GT(plain.draws, 0);
    Press(OSIResEdit::kTemplates);
    Press(OSIResEdit::kTemplates);
    Press(OSIResEdit::kStrings);
    Press(OSIResEdit::kPictures);
    EXPECT_EQ(Windows<OSIResWINDList>().size(), 2u);
    EXPECT_EQ(Windows<OSIResSTRNList>().size(), 1u);
    EXPECT_EQ(Windows<OSIResPICTList>().size(), 1u);
}

TEST_F(ResEditMainTest, AFailedSaveNamesTheFileAndKeepsTheEditorOpen) {
    SetLanguages({"English"});
    auto* blocked = Stored<OSIResWIND>(5, "Blocked");
    auto* other = Stored<OSIResSTRN>(6, "Other");
    blocked->name.text = "Blocked again";
    other->name.text = "Other again";
    blocked->dirty = other->dirty = 1;
    // A folder where the template's file goes.
    const std::string path = OSIResource::FilePath("WIND"_4cc, 5);
    // Stored has already written a file here, which must go before a folder can take its path. The
    // folder then makes the write of this one template fail.
    std::filesystem::remove(SystemPath(path));
    std::filesystem::create_directory(SystemPath(path));
    const int queued = OSIPostQueuedCount();
    EXPECT_FALSE(main_->SaveAndQuit());
    EXPECT_EQ(main_->Message(), OSIString("Not saved: WIND 5 \"Blocked again\""));
    // A failed save posts nothing, so no quit is on its way, and both resources stay in the store.
    EXPECT_EQ(OSIPostQueuedCount(), queued);
    EXPECT_EQ(OSIResource::Count(0), 2);
    // The failure does not stop the rest: the other resource is written and marked unchanged, and
    // so is the language list saved.
    EXPECT_EQ(other->dirty, 0);
    EXPECT_TRUE(std::filesystem::exists(SystemPath(OSIResLanguageListPath())));
    // The obstacle gone, the next press writes it and quits with the store freed.
    std::filesystem::remove(SystemPath(path));
    EXPECT_TRUE(main_->SaveAndQuit());
    // The single event posted by the successful save is handled in Drain. After that the store is
    // empty, and blocked and other must not be used.
    EXPECT_EQ(OSIPostQueuedCount(), queued + 1);
    Drain();
    EXPECT_TRUE(std::filesystem::is_regular_file(SystemPath(path)));
    EXPECT_EQ(OSIResource::Count(0), 0);
}

} // namespace
