// The program's own open and save dialogs and the Yes/No question on the headless back end,
// over a temporary folder tree: the rows shown, navigation by clicks, keys and typed paths,
// the type filter, the refusals on the status line, and the modal runs behind OSIFile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIToolTip.h"
#include "platform/io/OSIFile.h"
#include "platform/windows/OSIFolders.h"
#include "tests/ui/support/FileDialogFixture.h"
#include "ui/controls/OSIControlList.h"
#include "ui/controls/OSIFileDialog.h"
#include "ui/controls/OSIQuestionWindow.h"

namespace fs = std::filesystem;

namespace {

TEST_F(FileDialogTest, ShowsFoldersFirstThenFilesByNameWithoutHiddenOnesAndFiltersByType) {
    last_ = root_;
    OpenDialog(false);
    EXPECT_EQ(w_->Browser().Folder(), root_);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha/", "Beta/", "Apple.PNG", "scene.cmf"}));
    ChooseType(1); // Models
    EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha/", "Beta/", "scene.cmf"}));
    ChooseType(2); // Pictures: the extension matched whatever its case
    EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha/", "Beta/", "Apple.PNG"}));
}

TEST_F(FileDialogTest, DoubleClickEntersAFolderAndKeysChooseAFile) {
    last_ = root_;
    OpenDialog(false);
    Click(RowPoint(0));
    Click(RowPoint(0));
    EXPECT_EQ(w_->Browser().Folder(), root_ + "/alpha");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"inner.cmf", "photo.jpg"}));
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ(w_->SelectedRow(), 0);
    Key(VK_RETURN);
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(answer_.confirmed);
    EXPECT_EQ(answer_.path, root_ + "/alpha/inner.cmf");
    EXPECT_EQ(answer_.filterIndex, 1);
    EXPECT_EQ(last_, root_ + "/alpha"); // the next dialog opens there
}

TEST_F(FileDialogTest, ParentAndHomeButtonsAndTypedPaths) {
    setenv("HOME", SystemPath(root_ + "/Beta").c_str(), 1);
    last_ = root_ + "/alpha";
    OpenDialog(false);
    const OSIRect up = w_->GetControl(OSIFileDialogWindow::kParent)->Rect();
    Click(Corner(up));
    EXPECT_EQ(w_->Browser().Folder(), root_);
    const OSIRect home = w_->GetControl(OSIFileDialogWindow::kHome)->Rect();
    Click(Corner(home));
    EXPECT_EQ(w_->Browser().Folder(), root_ + "/Beta");
    // A relative path with "..", a folder path, and '~' for the home folder.
    Type("../alpha");
    Key(VK_RETURN);
    EXPECT_EQ(w_->Browser().Folder(), root_ + "/alpha");
    Type("~");
    Key(VK_RETURN);
    EXPECT_EQ(w_->Browser().Folder(), root_ + "/Beta");
    Type("missing.cmf");
    Key(VK_RETURN);
    EXPECT_FALSE(Closed());
    EXPECT_EQ(w_->Status(), "There is no file of that name.");
    Type("../alpha/photo.jpg");
    Key(VK_RETURN);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(answer_.path, root_ + "/alpha/photo.jpg");
}

TEST_F(FileDialogTest, EscapeCancelsFromTheNameField) {
    last_ = root_;
    OpenDialog(false);
    Type("scene.cmf");
    Key(VK_ESCAPE);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(answer_.confirmed);
    EXPECT_EQ(last_, root_);
}

// A tool tip of a window behind (the pointer resting on a tool palette as the dialog opened)
// that goes with the first letter typed leaves the name field as it was: every letter stays.
TEST_F(FileDialogTest, ATipGoingAwayKeepsTheLettersTyped) {
    last_ = root_;
    OpenDialog(true);
    OSIPoint below;
    below.Set(40, 52);
    for (const char* word : {"sculpted", "zeta"}) {
        Type("");
        OSIToolTipWindow::Show(below, OSIString("Spheric Brush"));
        ASSERT_NE(OSIToolTipWindow::Current(), nullptr);
        HostInputText(std::string(1, word[0]));
        Drain();
        OSIToolTipWindow::Hide(); // as the first key's input resets it
        HostInputText(word + 1);
        Drain();
        EXPECT_EQ(Name(), word);
    }
}

TEST_F(FileDialogTest, APathOver255BytesIsRefusedNotCut) {
    // A folder deep enough that a 200-byte name takes the path past 255 bytes.
    std::string deep = root_;
    while (deep.size() < 100)
        deep += "/" + std::string(20, 'd');
    fs::create_directories(SystemPath(deep));
    last_ = deep;
    OpenDialog(true);
    Type(std::string(200, 'n') + ".cmf");
    Key(VK_RETURN);
    EXPECT_FALSE(Closed());
    EXPECT_EQ(w_->Status(), "The path is longer than 255 bytes.");
    // The name fits once shortened.
    Type("short.cmf");
    Key(VK_RETURN);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(answer_.path, deep + "/short.cmf");
}

TEST_F(FileDialogTest, AFolderThatCannotBeReadShowsNothingAndSaysSo) {
    // A folder taken away while shown cannot be read again.
    last_ = root_ + "/alpha";
    OpenDialog(false);
    ASSERT_EQ(Shown().size(), 2u);
    fs::remove_all(SystemPath(root_ + "/alpha"));
    ChooseType(1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w_->Status(), "This folder cannot be read.");
    // A folder without read permission, where permissions hold (not for the superuser).
    fs::create_directory(SystemPath(root_ + "/locked"));
    fs::permissions(SystemPath(root_ + "/locked"), fs::perms::none);
    std::vector<OSIFolderEntry> probe;
    if (!OSIListFolder(root_ + "/locked", &probe)) {
        Type("../locked");
        Key(VK_RETURN);
        EXPECT_EQ(w_->Browser().Folder(), root_ + "/locked");
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(w_->Status(), "This folder cannot be read.");
    }
    fs::permissions(SystemPath(root_ + "/locked"), fs::perms::owner_all);
}

TEST_F(FileDialogTest, SaveProposesTheCurrentNameAndRefusesMissingFolders) {
    OpenDialog(true, root_ + "/scene.old.txt");
    EXPECT_EQ(w_->Browser().Folder(), root_);
    Type("nowhere/x.cmf");
    Key(VK_RETURN);
    EXPECT_EQ(w_->Status(), "There is no folder of that name.");
    Type("");
    Key(VK_RETURN);
    EXPECT_EQ(w_->Status(), "Type a name for the file.");
    Type("alpha/new.cmf");
    Key(VK_RETURN);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(answer_.path, root_ + "/alpha/new.cmf");
}

TEST_F(FileDialogTest, ListKeysScrollAndLongNamesAreShortened) {
    const std::string many = root_ + "/many";
    fs::create_directory(SystemPath(many));
    for (int i = 0; i < 30; ++i)
        std::ofstream(SystemPath(many + "/f" + std::to_string(100 + i) + ".cmf")) << "x";
    const std::string longName = std::string(120, 'L') + "_end.cmf";
    std::ofstream(SystemPath(many + "/" + longName)) << "x";
    last_ = many;
    OpenDialog(false);
    const std::vector<std::string> rows = Shown();
    ASSERT_EQ(rows.size(), 31u);
    // The long name keeps its start and end around the ellipsis and fits the list.
    EXPECT_NE(rows.back().find('\x85'), std::string::npos);
    EXPECT_EQ(rows.back().substr(rows.back().size() - 8), "_end.cmf");
    EXPECT_LE(w_->StringWidth(List()->RowText(30), 2), List()->Rect().right - List()->Rect().left);
    for (int i = 0; i < 20; ++i) {
        HostInputKey(VK_DOWN, true);
        HostInputKey(VK_DOWN, false);
    }
    Drain();
    EXPECT_EQ(w_->SelectedRow(), 19);
    int32_t offset = 0;
    List()->GetValue(1, OSIControl::kFormatInt, &offset);
    EXPECT_EQ(offset, (20 - List()->VisibleRows()) * OSIControlList::kRowHeight);
    ASSERT_EQ(List()->VisibleRows(), 13); // a page is 12 rows
    Key(VK_PRIOR);
    EXPECT_EQ(w_->SelectedRow(), 7);
    Key(VK_NEXT);
    EXPECT_EQ(w_->SelectedRow(), 19);
    Key(VK_NEXT);
    EXPECT_EQ(w_->SelectedRow(), 30); // the last row, not past it
    Key(VK_UP);
    OSIString name;
    w_->GetControl(OSIFileDialogWindow::kName)
        ->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &name);
    EXPECT_EQ(name.Std(), "f129.cmf");
}

TEST_F(FileDialogTest, QuestionAnswersNoByDefaultAndYesWhenClicked) {
    for (bool clickYes : {false, true}) {
        bool yes = false;
        auto* q = new OSIQuestionWindow("/tmp/x.cmf already exists.\nDo you want to replace it?",
                                        "Save As", &yes);
        Drain();
        EXPECT_EQ(q->GetTitle().Std(), "Save As");
        if (!clickYes) {
            ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/file_dialog_question.png"));
            // The warning sign's yellow inside the sign's area.
            const OSIRect sign = q->GetControl(OSIQuestionWindow::kSign)->Rect();
            const OSIPoint o = q->GetContentOrigin();
            EXPECT_EQ(ScreenAt(o.h + (sign.left + sign.right) / 2 - 8, o.v + sign.bottom - 6),
                      0xFAC814u);
        }
        if (clickYes) {
            const OSIRect r = q->GetControl(OSIQuestionWindow::kYes)->Rect();
            OSIPoint p;
            p.Set(r.left + 5, r.top + 5);
            q->LocalToGlobal(p);
            HostInputMouseMove(p.h, p.v);
            HostInputButton(VK_LBUTTON, true);
            Pump(3);
            HostInputButton(VK_LBUTTON, false);
            Drain();
        } else {
            Key(VK_RETURN);
        }
        EXPECT_FALSE(OSIWindow::IsInList(q));
        EXPECT_EQ(yes, clickYes);
    }
}

// The modal runs behind OSIFile: input queued before the dialog opens is what the user does.
TEST_F(FileDialogTest, OpenDialogRunsModallyAndHandsBackTheAcceptingRecords) {
    PlugInRecord scene("Scene", ".cmf"), photo("Photo", ".jpg"), any("Any model", ".CMF .obj");
    scene.queryNext = &photo;
    photo.queryNext = &any;
    OSIFile file;
    PlugInRecord* accepted = &scene;
    // Escape: cancelled, nothing chosen.
    HostInputKey(VK_ESCAPE, true);
    HostInputKey(VK_ESCAPE, false);
    EXPECT_EQ(file.OpenDialog(&scene, &accepted, nullptr), 1);
    EXPECT_EQ(accepted, nullptr);
    // A typed full path and Return: the file, and the records that take it, last first.
    HostInputText(SystemPath(root_ + "/alpha/inner.cmf")); // typed as UTF-8
    HostInputKey(VK_RETURN, true);
    HostInputKey(VK_RETURN, false);
    EXPECT_EQ(file.OpenDialog(&scene, &accepted, nullptr), 0);
    EXPECT_EQ(file.GetPath().Std(), root_ + "/alpha/inner.cmf");
    ASSERT_EQ(accepted, &any);
    EXPECT_EQ(accepted->queryNext, &scene);
    EXPECT_EQ(scene.queryNext, nullptr);
}

TEST_F(FileDialogTest, ScreenshotOfTheOpenDialogOverADozenFiles) {
    const std::string shots = root_ + "/shots";
    fs::create_directory(SystemPath(shots));
    for (const char* folder : {"renders", "textures"})
        fs::create_directory(SystemPath(shots + "/" + folder));
    for (const char* file :
         {"teapot.cmf", "robot_arm.cmf", "Castle.cmf", "ship.cmf", "tree.cmf", "ground.png",
          "sky.jpg", "bark.png", "leaves.png", "wheel.cmf", "lamp.cmf",
          "a_very_long_name_for_a_model_of_the_old_harbour_with_"
          "all_its_boats_and_cranes.cmf"})
        std::ofstream(SystemPath(shots + "/" + file)) << "x";
    last_ = shots;
    OpenDialog(false);
    Click(RowPoint(3));
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/file_dialog_open.png"));
    EXPECT_EQ(Shown().size(), 14u);
    // The chosen row's band is drawn in the selection colour.
    const OSIPoint p = RowPoint(3);
    bool band = false;
    for (int h = List()->Rect().left; h < List()->Rect().right && !band; ++h)
        band = At(h, p.v) == 0x800080;
    EXPECT_TRUE(band);
}

} // namespace
