// A failure one command left on the message line is cleared by the next file command that
// succeeds: documents (the save of an unchanged one too), imports, exports, images and movies,
// and the palettes' own files (materials, colour swatches, the brush set, task files). A text
// set on the line directly stays.
#include <filesystem>

#include "app/workspace/WorkSpace.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/shader/ShaderPalette.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/io/FailedFileFixture.h"
#include "tests/platform/support/MovieFiles.h"
#include "timeline/tasks/TasksPalette.h"

namespace {
namespace fs = std::filesystem;

// The file dialog answered with the path while the command runs.
void Answered(const std::string& path, const std::function<void()>& command) {
    ScriptedFileDialogs dialogs;
    dialogs.path = path;
    command();
    EXPECT_EQ(dialogs.asked, 1);
}

// The Shaders workspace edits the first object of the scene that has a material.
void EditAMaterial() {
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        if (o->GetShader()) {
            WorkSpace::Get(WorkSpaceKind::kShaders)->SetEditedObject(o);
            return;
        }
    ADD_FAILURE() << "no object with a material";
}

// The route of a file handed over shows it in a window of its own, closed again.
void ExpectWindowOf(const std::string& path, OSIWindow* (*open)(const OSIFileSpec&)) {
    OSIFileSpec file;
    ASSERT_EQ(file.SetPath(path), 0);
    OSIWindow* shown = open(file);
    EXPECT_NE(shown, nullptr);
    delete shown;
}

// A task file of one undo step and the end step.
const std::vector<uint8_t> kUndoThenEnd = {'U', 'N', 'D', 'O', 0, 0, 0, 0,
                                           'E', 'N', 'D', ' ', 0, 0, 0, 0};

TEST_F(FailedFileTest, ACommandThatSucceedsClearsAnEarlierFailure) {
    SceneAndImage();
    Export("Wavefront OBJ", dir.File("good"));
    ASSERT_EQ(SaveDocumentAndReport(), 0);
    EditAMaterial();
    Answered(dir.File("good"), ShaderPalette::SaveMaterial);
    Answered(dir.File("good"), ColorPalette::SaveSwatches);
    dir.Write("steps.TSK", kUndoThenEnd);
    dir.Write("dot.GIF", OneDotGif(16, 16, 0xFF0000));
    OSIFileSpec brushSet;
    ASSERT_EQ(brushSet.SetToUserResource(BrushPalette::kSetType, BrushPalette::kSetNumber), 0);
    // Owned by the palette list, which the frame empties as it ends.
    TasksPalette* tasks = new TasksPalette();
    const struct {
        const char* what;
        std::function<void()> succeed;
    } commands[] = {
        {"document open",
         [&] {
             shell.path = dir.File("scene.cmf");
             EXPECT_EQ(OpenDocumentDialogAndReport(), 0);
             shell.path.clear();
             EXPECT_EQ(desk->BarMode(), 1);
         }},
        // Save writes a changed document; unchanged, its file already holds it.
        {"document save",
         [&] {
             Modify();
             OSIEvent e;
             DispatchMenuCommand(e, kCmdSave);
             EXPECT_FALSE(Modified());
         }},
        {"document save unchanged",
         [&] {
             ASSERT_FALSE(Modified());
             const std::vector<uint8_t> saved = dir.Read("scene.cmf");
             OSIEvent e;
             DispatchMenuCommand(e, kCmdSave);
             EXPECT_EQ(dir.Read("scene.cmf"), saved);
         }},
        {"import", [&] { Import(dir.File("good.OBJ")); }},
        {"export", [&] { Export("Norvane FACT", dir.File("good")); }},
        {"image save", [&] { SaveImage("PNG", dir.File("good")); }},
        {"image open", [&] { ExpectWindowOf(dir.File("good.PNG"), OpenImageWindow); }},
        {"movie open", [&] { ExpectWindowOf(dir.File("dot.GIF"), OpenMovieWindow); }},
        {"material load",
         [&] {
             EditAMaterial();
             Answered(dir.File("good.MTL"), ShaderPalette::LoadMaterial);
         }},
        {"material save",
         [&] {
             EditAMaterial();
             Answered(dir.File("saved"), ShaderPalette::SaveMaterial);
             EXPECT_EQ(dir.Read("saved.MTL"), dir.Read("good.MTL"));
         }},
        {"swatches load", [&] { Answered(dir.File("good.CSW"), ColorPalette::LoadSwatches); }},
        {"swatches save",
         [&] {
             Answered(dir.File("saved"), ColorPalette::SaveSwatches);
             EXPECT_EQ(dir.Read("saved.CSW"), dir.Read("good.CSW"));
         }},
        // The set of the per-user folder: none at first, then the one the save wrote.
        {"brush set load",
         [&] {
             BrushPalette::LoadBrushes();
             EXPECT_GT(Brush::Count(), 0);
             BrushPalette::DiscardBrushes();
         }},
        {"brush set save",
         [&] {
             Brush::Create()->segments = 5;
             BrushPalette::SaveBrushes();
             BrushPalette::DiscardBrushes();
             EXPECT_EQ(fs::file_size(SystemPath(brushSet.PathStd())), uint64_t(Brush::kRecordSize));
         }},
        {"task file open",
         [&] {
             Answered(dir.File("steps.TSK"), [&] { tasks->OpenTaskFile(); });
             EXPECT_EQ(tasks->taskFile.PathStd(), dir.File("steps.TSK"));
             EXPECT_EQ(tasks->stepCount, 2);
         }},
        // Record without a task file: the empty task in place of the old one; nothing recorded.
        {"task file made",
         [&] {
             tasks->CloseTaskFile();
             Answered(dir.File("steps.TSK"), [&] { tasks->Record(); });
             EXPECT_TRUE(tasks->recording);
             tasks->Stop();
             EXPECT_EQ(dir.Read("steps.TSK"),
                       (std::vector<uint8_t>(kUndoThenEnd.begin() + 8, kUndoThenEnd.end())));
         }},
        {"task recording stored",
         [&] {
             dir.Write("steps.TSK", {kUndoThenEnd.begin() + 8, kUndoThenEnd.end()});
             tasks->currentStepOffset = 0;
             tasks->Record();
             tasks->RecordLong(int32_t(kTaskUndoStep));
             tasks->RecordLong(0);
             tasks->Stop();
             EXPECT_EQ(dir.Read("steps.TSK"), kUndoThenEnd);
         }},
        {"task step deleted",
         [&] {
             dir.Write("steps.TSK", kUndoThenEnd);
             dir.Write("dot.GIF", OneDotGif(16, 16, 0xFF0000));
             tasks->currentStepOffset = 0;
             tasks->DeleteStep();
             EXPECT_EQ(dir.Read("steps.TSK"),
                       (std::vector<uint8_t>(kUndoThenEnd.begin() + 8, kUndoThenEnd.end())));
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        ReportError(19248);
        ASSERT_EQ(Message(), "The object has no key frame at the current time.");
        const int32_t roots = RootCount();
        c.succeed();
        EXPECT_EQ(Message(), "");
        desk->SetMessage(OSIString("Rendering time: 1.500 secs"));
        c.succeed();
        EXPECT_EQ(Message(), "Rendering time: 1.500 secs");
        EXPECT_GE(RootCount(), roots);
    }
    EXPECT_TRUE(fs::exists(dir.SystemFile("good.FAC")));
    EXPECT_TRUE(fs::exists(dir.SystemFile("good.PNG")));
    EXPECT_FALSE(window->IsUnsaved());
}

// The swatches' load and save name the file and why when they fail.
TEST_F(FailedFileTest, AFailedSwatchFileIsNamed) {
    desk->SetMessage(OSIString());
    Answered(dir.File("missing.CSW"), ColorPalette::LoadSwatches);
    EXPECT_EQ(Message(), "missing.CSW could not be opened: there is no such file.");
    desk->SetMessage(OSIString());
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    Answered(dir.File("full.CSW"), ColorPalette::SaveSwatches);
    OSIReplaceFile::SetTestStreamPath("");
    ExpectMessageNames("Saving failed: ", dir.File("full.CSW"), " could not be written.");
    EXPECT_FALSE(fs::exists(dir.SystemFile("full.CSW")));
}

} // namespace
