// The desk bar's clicks: the two menus leave their command for the main loop, the tabs make
// their workspace current, the bottom row runs the current workspace's operations, and a
// label list longer than the bar is refused when the desk loads it.
#include "app/prefs/Preferences.h"
#include "app/workspace/WorkSpaceDocument.h"
#include "buildtools/rescomp/ResStrn.h"
#include "tests/app/WorkSpaceTestSupport.h"

using namespace wstest;

namespace {
class DeskBarClicksTest : public WorkSpaceTest {
protected:
    // Pixels of the document name's grey where the desk shows it.
    static int NamePixels() {
        int n = 0;
        for (int x = 800; x < 1010; ++x)
            for (int y = 746; y < 768; ++y)
                n += (HostScreen().At(x, y) & 0xFFFFFF) == 0x505050;
        return n;
    }
};

constexpr WorkSpaceKind kTabs[] = {
    WorkSpaceKind::kTasks,     WorkSpaceKind::kMask,        WorkSpaceKind::kTools,
    WorkSpaceKind::kFX,        WorkSpaceKind::kReliefworks, WorkSpaceKind::kMorph,
    WorkSpaceKind::kPaint,     WorkSpaceKind::kMapper,      WorkSpaceKind::kShaders,
    WorkSpaceKind::kBioSphere, WorkSpaceKind::kWax,         WorkSpaceKind::kComposer,
};
} // namespace

TEST_F(DeskBarClicksTest, MenusLeaveTheChosenCommandForTheMainLoop) {
    struct Case {
        int32_t mode;
        int item;   // the bar item clicked
        int choice; // the menu row chosen, -1 for none
        int32_t pending;
    };
    const Case cases[] = {
        {0, 0, 0, 1000}, {0, 0, 1, 1001}, {0, 0, 5, 1005}, {0, 1, 1, 3101},  {0, 0, -1, -1},
        {1, 0, 0, 0},    {1, 0, 3, 3},    {1, 0, 10, 10},  {1, 13, 0, 3100}, {1, 13, -1, -1},
    };
    for (const Case& c : cases) {
        desk->SetBarMode(c.mode);
        desk->pendingCommand = -1;
        const bool shot = c.mode == 1 && c.choice == 3;
        ChooseFromNextPopUp(c.choice, shot ? "desk-main-menu.png" : "");
        ClickBarItem(c.item);
        EXPECT_TRUE(popUpSeen) << c.mode << " " << c.item;
        EXPECT_EQ(desk->pendingCommand, c.pending) << c.mode << " " << c.item << " " << c.choice;
    }
}

TEST_F(DeskBarClicksTest, NoMenuOpensWhileACommandWaitsOrARenderRuns) {
    desk->SetBarMode(1);
    desk->pendingCommand = 5;
    ChooseFromNextPopUp(2);
    ClickBarItem(0);
    EXPECT_FALSE(popUpSeen);
    EXPECT_EQ(desk->pendingCommand, 5);
    ClickBarItem(13);
    EXPECT_FALSE(popUpSeen);

    desk->pendingCommand = -1;
    desk->SetBarMode(2);
    WorkSpace* before = WorkSpace::GetCurrent();
    for (int i = 0; i < desk->ItemCount(); ++i)
        ClickBarItem(i);
    EXPECT_FALSE(popUpSeen);
    EXPECT_EQ(desk->pendingCommand, -1);
    EXPECT_EQ(WorkSpace::GetCurrent(), before);
}

TEST_F(DeskBarClicksTest, TabsMakeTheirWorkSpaceCurrentAndSelectTheirItem) {
    desk->SetBarMode(1);
    ASSERT_EQ(desk->ItemCount(), 17);
    for (int tab = 0; tab < 12; ++tab) {
        ClickBarItem(tab + 1);
        EXPECT_EQ(WorkSpace::GetCurrent(), Kind(kTabs[tab])) << tab;
        EXPECT_EQ(desk->SelectedItem(), tab + 1);
        EXPECT_EQ(desk->Item(tab + 1).restLevel, 255);
        EXPECT_NE(WorkSpace::GetCurrent(), Kind(WorkSpaceKind::kTin));
    }
    EXPECT_EQ(desk->Item(1).restLevel, 128); // the earlier tab is no longer selected
    // The menu commands of the tabs reach the same call; numbers past the tabs do nothing.
    desk->SelectWorkSpaceTab(2);
    EXPECT_EQ(WorkSpace::GetCurrent(), Kind(WorkSpaceKind::kTools));
    EXPECT_EQ(desk->SelectedItem(), 3);
    for (int32_t stray : {-1, 12, 13, 100}) {
        desk->SelectWorkSpaceTab(stray);
        EXPECT_EQ(WorkSpace::GetCurrent(), Kind(WorkSpaceKind::kTools));
        EXPECT_EQ(desk->SelectedItem(), 3);
    }
    // With no document the bar holds only the two menus.
    desk->SetBarMode(0);
    EXPECT_EQ(desk->ItemCount(), 2);
}

TEST_F(DeskBarClicksTest, BottomRowRunsTheCurrentWorkSpacesOperations) {
    Object* a = NamedMesh("A");
    Object* b = NamedMesh("B");
    desk->SetBarMode(1);
    desk->SelectWorkSpaceTab(2); // Tools
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);

    ChooseFromNextPopUp(3); // four windows
    ClickBarItem(14);
    int records = 0;
    for (WorkSpaceWindowParams* r = ModelWindowParams::First(); r; r = r->next)
        ++records;
    EXPECT_EQ(records, 4);

    ChooseFromNextPopUp(4); // display mode 4, depth
    ClickBarItem(15);
    EXPECT_EQ(WorkSpace::GetCurrent()->GetDisplayMode(), 4);

    ChooseFromNextPopUp(1); // the second editable object
    ClickBarItem(16);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), b);
    EXPECT_TRUE(popUpSeen);

    // In the Composer the display and object items beep and change nothing.
    desk->SelectWorkSpaceTab(11);
    const int beeps = HostBeepCount();
    ChooseFromNextPopUp(0);
    ClickBarItem(15);
    ClickBarItem(16);
    EXPECT_FALSE(popUpSeen);
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), b);
}

TEST_F(DeskBarClicksTest, OpeningAndClosingADocumentSetTheBarAndTheWorkSpace) {
    Object* a = NamedMesh("A");
    Project* project = Project::Get();
    ASSERT_TRUE(project);
    ASSERT_EQ(project->documentFile.SetPath(dir.File("Castle.CMF")), 0);
    struct Case {
        int32_t iwsp;
        WorkSpaceKind kind;
        int32_t item;
    };
    for (const Case& c : {Case{0, WorkSpaceKind::kComposer, 12}, Case{1, WorkSpaceKind::kTools, 3},
                          Case{7, WorkSpaceKind::kTools, 3}}) {
        gPreferences.IWSP = c.iwsp;
        WorkSpaceDocumentOpened();
        EXPECT_EQ(desk->BarMode(), 1);
        EXPECT_EQ(desk->ItemCount(), 17);
        EXPECT_EQ(WorkSpace::GetCurrent(), Kind(c.kind));
        EXPECT_EQ(desk->SelectedItem(), c.item);
        Paint();
        EXPECT_GT(NamePixels(), 5); // "Castle.CMF" at the bottom right
        WorkSpaceDocumentClosed();
        Paint();
        EXPECT_EQ(NamePixels(), 0);
        EXPECT_EQ(desk->BarMode(), 0);
        EXPECT_EQ(desk->SelectedItem(), -1);
        EXPECT_EQ(WorkSpace::GetCurrent(), Kind(WorkSpaceKind::kEmpty));
    }
    // The edited object is not kept past its document.
    gPreferences.IWSP = 1;
    WorkSpaceDocumentOpened();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);
    WorkSpaceDocumentClosed();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr);
}

namespace {
// A desk whose document bar comes from a list put into the per-user resource folder first.
class OversizeBarTest : public AppDeskTest {
protected:
    void SetUp() override {}
    void StartWith(int labels) {
        std::string source = "name \"Bar\"\n";
        for (int i = 0; i < labels; ++i) {
            source += "entry \"L" + std::to_string(i) + "\"\n";
            if (i == 13) source += "entry \"---\"\n";
        }
        dir.Write("user/STRN/R0100.RES", rescomp::CompileStrn(source));
        AppDeskTest::SetUp();
    }
};
} // namespace

TEST_F(OversizeBarTest, TwentyLabelsFit) {
    StartWith(20);
    desk->SetBarMode(1);
    EXPECT_EQ(desk->ItemCount(), 20);
    EXPECT_EQ(desk->Item(19).label.Std(), "L19");
}

TEST_F(OversizeBarTest, TwentyOneLabelsAreRefusedAtLoad) {
    StartWith(21);
    desk->SetBarMode(1);
    EXPECT_EQ(desk->ItemCount(), 0); // as a missing list: no items, nothing overrun
    desk->SetBarMode(0);
    EXPECT_EQ(desk->ItemCount(), 2); // the other lists are the program's own
}
