// The commands that act on the workspaces, by application mode: undo and redo redraw every
// window of the current workspace in full, the tab shortcuts make the tabs' workspaces current,
// and the previous and next object commands reach the current workspace.
#include "app/commands/AppCommands.h"
#include "app/workspace/ModelWorkSpace.h"
#include "tests/app/WorkSpaceTestSupport.h"

using namespace wstest;

namespace {
class WorkSpaceCommandsTest : public WorkSpaceTest {
protected:
    void SetUp() override {
        WorkSpaceTest::SetUp();
        a = NamedMesh("A");
        b = NamedMesh("B");
        new ModelRecord("M", log);
        new ModelRecord("N", log);
        (void)Go(Kind(WorkSpaceKind::kTools));
    }
    // What the menu command did in the mode.
    Log Run(int32_t mode, int32_t command) {
        desk->SetBarMode(mode);
        log.clear();
        OSIEvent e;
        DispatchMenuCommand(e, command);
        return log;
    }
    Log RunPending(int32_t command) {
        log.clear();
        desk->pendingCommand = command;
        OSIEvent e;
        frame.DispatchPendingCommand(e);
        return log;
    }
    Object* a = nullptr;
    Object* b = nullptr;
};
} // namespace

// Nothing to undo: the windows are redrawn all the same.
TEST_F(WorkSpaceCommandsTest, UndoAndRedoRedrawEveryWindowInFull) {
    const Log full = {"draw:N:1", "draw:M:1"}; // list order: the newest record first
    for (int32_t command : {kCmdUndo, kCmdRedo}) {
        EXPECT_EQ(Run(1, command), full) << command;
        EXPECT_TRUE(Run(0, command).empty()) << command;
        EXPECT_TRUE(Run(2, command).empty()) << command;
    }
    EXPECT_EQ(RunPending(6), full);
    EXPECT_EQ(RunPending(7), full);
}

TEST_F(WorkSpaceCommandsTest, TabShortcutsMakeTheTabsWorkSpacesCurrent) {
    const WorkSpaceKind tabs[] = {
        WorkSpaceKind::kTasks,     WorkSpaceKind::kMask,        WorkSpaceKind::kTools,
        WorkSpaceKind::kFX,        WorkSpaceKind::kReliefworks, WorkSpaceKind::kMorph,
        WorkSpaceKind::kPaint,     WorkSpaceKind::kMapper,      WorkSpaceKind::kShaders,
        WorkSpaceKind::kBioSphere, WorkSpaceKind::kWax,         WorkSpaceKind::kComposer};
    for (int32_t tab = 0; tab < 12; ++tab) {
        (void)Run(1, kCmdFirstTab + tab);
        EXPECT_EQ(WorkSpace::GetCurrent(), Kind(tabs[tab])) << tab;
        EXPECT_EQ(desk->SelectedItem(), tab + 1) << tab;
    }
    // Without a document, or while a render runs, the tabs stay as they are.
    (void)Go(Kind(WorkSpaceKind::kTools));
    for (int32_t mode : {0, 2}) {
        (void)Run(mode, kCmdFirstTab);
        EXPECT_EQ(WorkSpace::GetCurrent(), Kind(WorkSpaceKind::kTools)) << mode;
    }
}

TEST_F(WorkSpaceCommandsTest, PreviousAndNextObjectReachTheCurrentWorkSpace) {
    ASSERT_EQ(ModelWorkSpace::EditedObject(), a);
    (void)Run(1, kCmdNextObject);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), b);
    (void)Run(0, kCmdPreviousObject);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), b);
    (void)Run(1, kCmdPreviousObject);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);
}
