// The tool palette on the headless screen: its column of buttons for the attached workspace,
// choosing tools by click, the drawers' pop-up rows with sliding and tear-off, the options
// press, the notices at the release in order, and the icon size.
#include "app/prefs/Preferences.h"
#include "tests/app/ToolPaletteTestSupport.h"
#include "tests/app/WorkSpaceTestSupport.h"

namespace paltest {
namespace {

using Notices = std::vector<std::string>;

TEST_F(ToolPaletteTest, AttachedToTheComposerItShowsItsButtons) {
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(palette->GetWorkSpace(), composer);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{40, 4}));
    // select, light drawer, Boolean drawer, lumicast: 56 apart at full size.
    EXPECT_EQ(palette->GetSize(), (OSIPoint{4 * 56, 64}));
    EXPECT_EQ(composer->currentTool, select);
    EXPECT_EQ(palette->ButtonOrigin(booleans), (OSIPoint{112, 0}));
    // The pressed current button: its top-left two rows are black.
    const OSIPoint origin = palette->GetContentOrigin();
    EXPECT_EQ(At(OSIPoint{int16_t(origin.v + 0), int16_t(origin.h + 20)}), 0u);
    Shot("tool-palette.png");
    // The empty workspace hides the palette, the Composer shows it again.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
    EXPECT_FALSE(palette->IsVisible());
    WorkSpace::SetCurrent(composer);
    EXPECT_TRUE(palette->IsVisible());
}

TEST_F(ToolPaletteTest, ClickOnAToolMakesItCurrentWithNoticesAtTheRelease) {
    Press(ButtonCentre(lumicast));
    EXPECT_EQ(composer->currentTool, lumicast);
    EXPECT_TRUE(gNotices.empty()); // nothing while the button is held
    Release();
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLC"}));
    // A click on the tool that is already active sends nothing.
    gNotices.clear();
    Click(ButtonCentre(lumicast));
    EXPECT_TRUE(gNotices.empty());
    // A click below the last button selects nothing.
    Click(OSIPoint{700, int16_t(palette->GetContentOrigin().h + 10)});
    EXPECT_EQ(composer->currentTool, lumicast);
    EXPECT_TRUE(gNotices.empty());
}

TEST_F(ToolPaletteTest, DrawerRowShowsOnlyWhileTheButtonIsHeld) {
    Press(ButtonCentre(light));
    ToolDrawerMenu* row = palette->GetDrawerMenu();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsVisible());
    // Just right of the button, at its top edge, three icons wide.
    OSIPoint at = palette->ButtonOrigin(light);
    at.h = 64;
    palette->LocalToGlobal(at);
    EXPECT_EQ(row->GetContentOrigin(), at);
    EXPECT_EQ(row->GetSize(), (OSIPoint{56, 3 * 64}));
    Shot("tool-drawer-row.png");
    Release();
    EXPECT_EQ(palette->GetDrawerMenu(), nullptr);
    EXPECT_EQ(composer->currentTool, light);
    EXPECT_EQ(light->currentMember, parallel);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLP"}));
}

TEST_F(ToolPaletteTest, SlidingIntoTheRowChoosesTheMember) {
    WorkSpace::SetCurrent(composer);
    Press(ButtonCentre(light));
    ToolDrawerMenu* row = palette->GetDrawerMenu();
    ASSERT_NE(row, nullptr);
    MoveTo(CellCentre(row, light, 1));
    EXPECT_EQ(light->currentMember, radial);
    MoveTo(CellCentre(row, light, 2));
    EXPECT_EQ(light->currentMember, spot);
    Release();
    EXPECT_EQ(composer->currentTool, light);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLS"}));
    // The button now shows the third member: the same pixels as its picture's button.
    gNotices.clear();
    Press(ButtonCentre(light)); // the row again, with the third member current
    row = palette->GetDrawerMenu();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetMemberAtOpen(), spot);
    MoveTo(CellCentre(row, light, 0));
    Release();
    EXPECT_EQ(gNotices, (Notices{"deactivate ctLS", "activate ctLP"}));
}

TEST_F(ToolPaletteTest, SlidingOntoAnotherDrawerRestoresTheFirst) {
    Press(ButtonCentre(light));
    MoveTo(CellCentre(palette->GetDrawerMenu(), light, 2));
    EXPECT_EQ(light->currentMember, spot);
    MoveTo(ButtonCentre(booleans));
    EXPECT_EQ(light->currentMember, parallel); // the member it had at the press
    EXPECT_EQ(composer->currentTool, booleans);
    ToolDrawerMenu* row = palette->GetDrawerMenu();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->drawer, booleans);
    Release();
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctNA"}));
}

TEST_F(ToolPaletteTest, RightPressOpensTheOptionsAtTheReleaseAndNoRow) {
    Press(ButtonCentre(lumicast), true);
    EXPECT_EQ(palette->GetDrawerMenu(), nullptr);
    Release(true);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLC", "options ctLC"}));
    gNotices.clear();
    Press(ButtonCentre(light), true);
    EXPECT_EQ(palette->GetDrawerMenu(), nullptr); // no row for an options press
    Release(true);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctLC", "activate ctLP", "options ctLP"}));
}

TEST_F(ToolPaletteTest, TearOffOpensOneDrawerPaletteWhereTheOutlineEnds) {
    Project* project = nullptr;
    ASSERT_EQ(NewDocument(), 0);
    project = Project::Instance();
    project->documentModified = 0;
    // Out of the row and released far from the row and the palette.
    Press(ButtonCentre(light));
    ToolDrawerMenu* row = palette->GetDrawerMenu();
    ASSERT_NE(row, nullptr);
    const OSIPoint rowSize = row->GetFrameRect().GetSize();
    MoveTo(CellCentre(row, light, 1)); // radial, then out of the row
    int step = 0;
    HostSetPumpHook([&] {
        if (++step == 3) HostInputButton(VK_LBUTTON, false);
    });
    MoveTo(OSIPoint{400, 500});
    HostSetPumpHook(nullptr);
    Release();
    ToolDrawerPalette* torn = light->palette;
    ASSERT_NE(torn, nullptr);
    // The outline is centred on the pointer; the palette's content goes to its corner.
    EXPECT_EQ(torn->GetContentOrigin(),
              (OSIPoint{int16_t(400 - rowSize.v / 2), int16_t(500 - rowSize.h / 2)}));
    EXPECT_EQ(light->paletteOpen, 1);
    EXPECT_EQ(project->documentModified, 1);
    EXPECT_EQ(light->currentMember, parallel); // the member of the press, not the one passed
    EXPECT_EQ(palette->GetDrawerMenu(), nullptr);
    Shot("tool-drawer-palette.png");

    // A second tear-off moves the one palette.
    Press(ButtonCentre(light));
    step = 0;
    HostSetPumpHook([&] {
        if (++step == 3) HostInputButton(VK_LBUTTON, false);
    });
    MoveTo(OSIPoint{300, 600});
    HostSetPumpHook(nullptr);
    Release();
    EXPECT_EQ(light->palette, torn);
    EXPECT_EQ(torn->GetContentOrigin(),
              (OSIPoint{int16_t(300 - rowSize.v / 2), int16_t(600 - rowSize.h / 2)}));
    int palettes = 0;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        palettes += dynamic_cast<ToolDrawerPalette*>(w) != nullptr;
    EXPECT_EQ(palettes, 1);
}

TEST_F(ToolPaletteTest, DraggingBackOverTheRowCancelsTheTearOff) {
    Press(ButtonCentre(light));
    ToolDrawerMenu* row = palette->GetDrawerMenu();
    ASSERT_NE(row, nullptr);
    const OSIPoint back = CellCentre(row, light, 2);
    int step = 0;
    HostSetPumpHook([&] {
        if (++step == 3) HostInputMouseMove(back.h, back.v);
    });
    MoveTo(OSIPoint{400, 500});
    HostSetPumpHook(nullptr);
    EXPECT_EQ(light->palette, nullptr);
    Pass(); // the drag goes on in the row
    EXPECT_EQ(light->currentMember, spot);
    Release();
    EXPECT_EQ(light->palette, nullptr);
    EXPECT_EQ(light->paletteOpen, 0);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLS"}));
}

TEST_F(ToolPaletteTest, AcceptanceChangeAloneRepaintsTheViews) {
    // A camera window of the Composer that logs its invalidations.
    wstest::Log log;
    auto* record = new wstest::CameraRecord("C", log);
    record->OpenWindow();
    log.clear();
    // Both refuse the edited object and answer 0: nothing to repaint.
    palette->SelectTool(lumicast);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLC"}));
    EXPECT_EQ(log, wstest::Log{});
    // One accepts, the other refuses: the views repaint.
    select->accepts = 1;
    palette->SelectTool(select);
    EXPECT_EQ(log, wstest::Log{"inval:C"});
    // Both accept, but the new one's activation asks for a redraw.
    log.clear();
    lumicast->accepts = 1;
    lumicast->activateResult = kToolRedrawFull;
    palette->SelectTool(lumicast);
    EXPECT_EQ(log, wstest::Log{"inval:C"});
    // A drawer's member makes its drawer current with that member.
    gNotices.clear();
    palette->SelectTool(sub);
    EXPECT_EQ(composer->currentTool, booleans);
    EXPECT_EQ(booleans->currentMember, sub);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctLC", "activate ctNS"}));
    // Selecting the active tool again sends nothing and repaints nothing.
    gNotices.clear();
    log.clear();
    palette->SelectTool(booleans);
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(log, wstest::Log{});
}

TEST_F(ToolPaletteTest, SmallIconsPutTheButtons28Apart) {
    gPreferences.TICS = 0;
    palette->IconSizeChanged();
    EXPECT_EQ(palette->GetSize(), (OSIPoint{4 * 28, 32}));
    EXPECT_EQ(palette->ButtonOrigin(lumicast), (OSIPoint{3 * 28, 0}));
    Click(ButtonCentre(lumicast));
    EXPECT_EQ(composer->currentTool, lumicast);
    gPreferences.TICS = 1;
    palette->IconSizeChanged();
    EXPECT_EQ(palette->GetSize(), (OSIPoint{4 * 42, 48}));
    Shot("tool-palette-medium.png");
}

} // namespace
} // namespace paltest

namespace paltest {
namespace {

TEST_F(ToolPaletteTest, ToolTipsNameTheButtonUnderThePointer) {
    OSIEvent event;
    OSIString tip;
    event.where = palette->ButtonOrigin(light);
    event.where.v = int16_t(event.where.v + 10);
    palette->GetToolTip(event, tip);
    EXPECT_EQ(tip, OSIString("tool ctLP")); // the drawer's current member
    event.where.Set(5, 4 * 56 + 3);         // below the last button
    palette->GetToolTip(event, tip);
    EXPECT_TRUE(tip.IsEmpty());
    // The Tools workspace: its brushes are not built yet, so the navigation tools.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
    EXPECT_EQ(palette->GetSize(), (OSIPoint{5 * 56, 64}));
    event.where.Set(10, 56 + 10);
    palette->GetToolTip(event, tip);
    OSIString zoom;
    EXPECT_EQ(tip, Tool::FindTool("bmZO"_4cc)->GetName(zoom));
    EXPECT_FALSE(tip.IsEmpty());
    Shot("tool-palette-navigation.png");
}

// The real start-up with none of the Composer's tools made: its palette has no button, so its
// content is 0 x 0 at its place and only the frame of a 14-pixel title bar shows, one pixel
// each side; a workspace with tools fits it to them again.
class EmptyToolPaletteTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        gPreferences.TICS = 2;
        palette = ToolPalette::Get();
        ASSERT_NE(palette, nullptr);
    }
    void TearDown() override {
        Object::DeleteScene();
        AppDeskTest::TearDown();
    }
    static uint32_t At(int h, int v) { return HostScreen().At(h, v) & 0xFFFFFF; }
    ToolPalette* palette = nullptr;
};

TEST_F(EmptyToolPaletteTest, WithoutButtonsOnlyTheFrameOfAnEmptyContentShows) {
    WorkSpace* composer = WorkSpace::Get(WorkSpaceKind::kComposer);
    WorkSpace::SetCurrent(composer);
    Paint();
    ASSERT_EQ(composer->toolList, nullptr);
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(palette->GetWorkSpace(), composer);
    EXPECT_EQ(palette->GetSize(), (OSIPoint{0, 0}));
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{40, 4}));
    const OSIRect frameRect = palette->GetFrameRect();
    EXPECT_EQ(frameRect.top, 25);
    EXPECT_EQ(frameRect.left, 3);
    EXPECT_EQ(frameRect.bottom, 41);
    EXPECT_EQ(frameRect.right, 5);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/tool-palette-empty.png"));
    // The frame's border rows are black; the desk shows beside it.
    for (int h : {3, 4}) {
        EXPECT_EQ(At(h, 25), 0u) << h;
        EXPECT_EQ(At(h, 40), 0u) << h;
        EXPECT_NE(At(h, 32), 0u) << h; // the title bar between them
    }
    EXPECT_NE(At(3, 24), 0u);
    EXPECT_NE(At(2, 32), 0u);
    // A click on it finds no button and changes nothing.
    const OSIPoint onIt{32, 4};
    EXPECT_EQ(OSIWindow::FindAt(onIt), static_cast<OSIWindow*>(palette));
    HostInputMouseMove(onIt.h, onIt.v);
    HostInputButton(VK_LBUTTON, true);
    HostInputButton(VK_LBUTTON, false);
    HostMsg m;
    for (int i = 0; i < 100 && HostPeekMessage(&m, false); ++i)
        gOSIEvent.GetNext();
    EXPECT_EQ(composer->currentTool, nullptr);
    EXPECT_TRUE(palette->IsVisible());
    // The navigation tools of a modelling workspace make a column again, and the Composer's
    // empty palette shrinks back.
    WorkSpace* tools = WorkSpace::Get(WorkSpaceKind::kTools);
    WorkSpace::SetCurrent(tools);
    EXPECT_EQ(palette->GetSize().h, 64);
    EXPECT_GE(palette->GetSize().v, 5 * 56);
    WorkSpace::SetCurrent(composer);
    EXPECT_EQ(palette->GetSize(), (OSIPoint{0, 0}));
}

} // namespace
} // namespace paltest
