// The save-changes question on quit, close and a replacing open, answered by clicks in the real
// dialog: Save, Don't Save, Cancel and the close box, and a save that fails, which keeps the
// document open and changed.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/commands/SaveChangesDialog.h"
#include "io/documents/DocumentChoice.h"
#include "scene/world/World.h"
#include "tests/io/CommandsFixture.h"

namespace {
constexpr const char* kTitle = "Save Changes";

class SaveChangesTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        if (HasFatalFailure()) return;
        services.real = true;
        NewDocumentAt("doc.cmf");
        saved = Bytes();
        World::Get()->mode = kWorldBlack; // a change the saved file does not hold yet
        Modify();
    }
    std::string Bytes() {
        std::ifstream in(dir.SystemFile("doc.cmf"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool DialogGone() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (dynamic_cast<SaveChangesDialog*>(w)) return false;
        return true;
    }

    std::string saved;
};
} // namespace

// Quitting: the main loop ends only when the question lets it.
TEST_F(SaveChangesTest, QuitWithAChangedDocument) {
    struct Row {
        std::string what;
        std::vector<Click> clicks;
        bool failSave;
        bool quits, stillChanged;
    };
    const Row rows[] = {
        {"save", {{kTitle, SaveChangesDialog::kSave}}, false, true, false},
        {"save fails", {{kTitle, SaveChangesDialog::kSave}}, true, false, true},
        {"don't save", {{kTitle, SaveChangesDialog::kDontSave}}, false, true, true},
        {"cancel", {{kTitle, SaveChangesDialog::kCancel}}, false, false, true},
        {"close box", {{kTitle, -1}}, false, false, true},
    };
    for (const Row& r : rows) {
        Modify();
        OSIReplaceFile::SetTestStreamPath(r.failSave ? "/dev/full" : "");
        desk->SetMessage(OSIString());
        const int beeps = HostBeepCount();
        ClickInTurn(r.clicks);
        OnQuitEvent(frame);
        OSIReplaceFile::SetTestStreamPath("");
        EXPECT_EQ(ClicksMade(), 1u) << r.what;
        EXPECT_EQ(gOSIQuit, r.quits) << r.what;
        EXPECT_TRUE(DialogGone()) << r.what;
        ASSERT_NE(Project::Instance(), nullptr) << r.what;
        EXPECT_EQ(Modified(), r.stillChanged) << r.what;
        EXPECT_EQ(Bytes() != saved, !r.stillChanged) << r.what; // written only by a good save
        // One beep as the question opens; a failed save adds its report.
        EXPECT_EQ(HostBeepCount() - beeps, r.failSave ? 2 : 1) << r.what;
        if (r.failSave) {
            ExpectMessageNames("Saving failed: ", dir.File("doc.cmf"), " could not be written.");
        }
        if (!r.stillChanged) saved = Bytes();
    }
    gOSIQuit = false;
}

// The close box answers Cancel even right after a question answered Don't Save.
TEST_F(SaveChangesTest, CloseBoxIsCancelWhateverTheLastAnswer) {
    ClickInTurn({{kTitle, SaveChangesDialog::kDontSave}});
    EXPECT_TRUE(AskToSaveChanges());
    ClickInTurn({{kTitle, -1}});
    EXPECT_FALSE(AskToSaveChanges());
    EXPECT_TRUE(Modified());
}

TEST_F(SaveChangesTest, NoQuestionWithoutChanges) {
    const int beeps = HostBeepCount();
    Project::Instance()->documentModified = 0;
    EXPECT_TRUE(AskToSaveChanges());
    (void)CloseDocument();
    EXPECT_TRUE(AskToSaveChanges());
    EXPECT_EQ(HostBeepCount(), beeps);
}

// Close: a failed save keeps the document open and changed.
TEST_F(SaveChangesTest, CloseWithAFailedSaveKeepsTheDocument) {
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    ClickInTurn({{kTitle, SaveChangesDialog::kSave}});
    OSIEvent e;
    DispatchMenuCommand(e, kCmdClose);
    OSIReplaceFile::SetTestStreamPath("");
    ASSERT_NE(Project::Instance(), nullptr);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(desk->BarMode(), 1);
    // Saved this time: closed.
    ClickInTurn({{kTitle, SaveChangesDialog::kSave}});
    DispatchMenuCommand(e, kCmdClose);
    EXPECT_EQ(Project::Instance(), nullptr);
    EXPECT_EQ(desk->BarMode(), 0);
    EXPECT_NE(Bytes(), saved);
}

// A replacing open: open another document as the document, the changes to be saved first.
TEST_F(SaveChangesTest, ReplacingOpenKeepsTheDocumentWhenItsSaveFails) {
    Project::Instance()->documentModified = 0;
    shell.path = dir.File("other.cmf");
    ASSERT_EQ(SaveDocumentAs(), 0); // a second document on disk, now the open one
    shell.path.clear();
    (void)CloseDocument();
    NewDocumentAt("doc.cmf");
    World::Get()->mode = kWorldBlack;
    Modify();
    OSIFileSpec other;
    ASSERT_EQ(other.SetPath(dir.File("other.cmf")), 0);
    const std::string title = "Open Document";
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    ClickInTurn({{title, 0, 1}, {kTitle, SaveChangesDialog::kSave}});
    EXPECT_EQ(OpenDocumentWithChoice(other), 0);
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(ClicksMade(), 2u);
    EXPECT_EQ(Project::Instance()->documentFile.GetPath().Std(), dir.File("doc.cmf"));
    EXPECT_TRUE(Modified());
    // Don't Save: the other document replaces it.
    ClickInTurn({{title, 0, 1}, {kTitle, SaveChangesDialog::kDontSave}});
    EXPECT_EQ(OpenDocumentWithChoice(other), 0);
    EXPECT_EQ(Project::Instance()->documentFile.GetPath().Std(), dir.File("other.cmf"));
    EXPECT_FALSE(Modified());
    // Without a document the dialog offers open and new-and-import only; Cancel does nothing.
    (void)CloseDocument();
    ClickInTurn({{title, 1}});
    EXPECT_EQ(OpenDocumentWithChoice(other), 0);
    EXPECT_EQ(Project::Instance(), nullptr);
    ClickInTurn({{title, 0, 0}});
    EXPECT_EQ(OpenDocumentWithChoice(other), 0);
    EXPECT_EQ(Project::Instance()->documentFile.GetPath().Std(), dir.File("other.cmf"));
}
