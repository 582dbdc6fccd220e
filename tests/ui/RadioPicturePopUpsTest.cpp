// The picture-radio control's strip and torn-off window from the pop-ups library on the
// headless back end: geometry and highlight of the strip, the cell a scripted release takes,
// one torn-off window per member, choosing from it, closing it and deleting its owner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "buildtools/rescomp/ResPict.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlRadioPicture.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIPopUpServices.h"
#include "ui/popups/OSIPopUpsInstall.h"
#include "ui/popups/OSIRadioPictureMenu.h"
#include "ui/popups/OSIRadioPictureWindow.h"

namespace {

// Keeps the message of each change event in order of arrival. The tests see the control's id, 5,
// there, so one comparison checks both who reported and how often.
class RadioWindow : public OSIWindow {
public:
    explicit RadioWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlChanged(OSIEvent& e) override { changes.push_back(e.message); }
    std::vector<int32_t> changes;
};

// Cell k of 32 x 24: normal (40(k+1), 0, 0), chosen (40(k+1), 255, 0).
uint32_t CellColour(int k, bool chosen) {
    // Red tells the cells apart and green marks the chosen row, so one pixel identifies both: cell
    // 2 is 0x780000 normal and 0x78FF00 chosen. The red value fits its byte up to k = 5 (240).
    return uint32_t(40 * (k + 1)) << 16 | (chosen ? 0xFF00u : 0u);
}

// Columns of 32 pixels become cells, and rows from 24 down form the chosen row, so a height of 24
// gives a strip with normal cells only. The picture goes through a real PNG and the resource
// compiler, and the function returns void because ASSERT_TRUE needs that.
void PutStrip(const ResourceSandbox& box, int number, int width, int height) {
    HostPixels px;
    px.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.Row(y)[x] = CellColour(x / 32, y >= 24);
    const std::string path = box.Dir().File("strip.png");
    ASSERT_TRUE(HostWritePng(px, path));
    std::ifstream in(SystemPath(path), std::ios::binary);
    const rescomp::Bytes png((std::istreambuf_iterator<char>(in)), {});
    box.PutProgramResource("PICT", number, rescomp::CompilePict(png));
}

// Content at (200, 100): two members of 32 x 24 with a 96 x 48 strip of three cells, and one
// whose strip lacks its chosen row.
const char* kTemplate = "title \"Strips\"\nposition 100 200\nsize 300 200\nflags 0x483\n"
                        "control \"PRAD\" id 5 flags 0x10 rect 10 10 34 42 title \"Brush\" "
                        "params 0 0 601\n"
                        "control \"PRAD\" id 5 flags 0x10 rect 50 10 74 42 title \"Pen\" "
                        "params 0 0 601\n"
                        "control \"PRAD\" id 5 flags 0x10 rect 90 10 114 42 title \"Flat\" "
                        "params 0 0 602\n";

class RadioPicturePopUpsTest : public InterfaceTest {
protected:
    // The order matters: the control and pop-up libraries, the pictures and the template are all
    // in place before the window that is built from them. The Drain lets the window be drawn
    // before a test reads pixels.
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        OSIInstallPopUps();
        PutStrip(box_, 601, 96, 48);
        PutStrip(box_, 602, 96, 24);
        PutTemplate(box_, 641, kTemplate);
        w = new RadioWindow(641);
        Drain();
    }
    // The hook and the pop-up services are set through global calls, so both are reset here rather
    // than left for the next test.
    void TearDown() override {
        HostSetPumpHook(nullptr);
        OSISetPopUpServices(nullptr);
        InterfaceTest::TearDown();
    }
    // All three template controls share id 5 and form one group. This returns its first member,
    // through which the others are reached with Member(n); a control of another type would give
    // null.
    OSIControlRadioPicture* Head() {
        return dynamic_cast<OSIControlRadioPicture*>(w->GetControl(5));
    }
    // kTagValue reads the index of the selected member and kTagMinimum the cell that member shows.
    // The odd starting value makes a GetValue that writes nothing stand out.
    int32_t Value(int16_t tag) {
        int32_t v = -99;
        Head()->GetValue(tag, OSIControl::kFormatInt, &v);
        return v;
    }
    static uint32_t At(const OSIPoint& origin, int h, int v) {
        return ScreenAt(origin.h + h, origin.v + v);
    }
    // The cell colours a strip shows at a content origin, row 5.
    static std::vector<uint32_t> Cells(const OSIPoint& origin) {
        // The samples lie 5 pixels into each 32-pixel cell: 0 + 5, 32 + 5 and 64 + 5.
        return {At(origin, 5, 5), At(origin, 37, 5), At(origin, 69, 5)};
    }
    static std::vector<uint32_t> Expected(int chosen) {
        return {CellColour(0, chosen == 0), CellColour(1, chosen == 1), CellColour(2, chosen == 2)};
    }
    // Takes content coordinates and adds the content's screen position. The button stays down, so
    // the caller has to release it.
    void Press(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        HostInputButton(VK_LBUTTON, true);
        Pump(2);
    }
    // Presses the member at the content point and drags off everything: the strip is torn
    // off and let go with the pointer at (x, 500).
    void TearOff(int h, int v, int x = 700) {
        Press(h, v);
        int polls = 0;
        // Set only after the press, so that the press's own polls are not counted. The move on the
        // third poll comes before the release on the fifth, which makes (x, 500) the place of the
        // drop. The lambda refers to the local counter, so it must be removed before this function
        // returns.
        HostSetPumpHook([&] {
            if (++polls == 3) HostInputMouseMove(x, 500);
            if (polls == 5) HostInputButton(VK_LBUTTON, false);
        });
        // Content point (150, 150) lies below all members and right of their strips, which end at
        // 42 + 96 = 138, so the drag leaves everything.
        HostInputMouseMove(200 + 150, 100 + 150);
        Pump(2);
        HostSetPumpHook(nullptr);
        Drain();
    }
    // Unlike Press, this takes screen coordinates.
    void Click(const OSIPoint& p) {
        HostInputMouseMove(p.h, p.v);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    // Counts direct children of the desk, which includes strips and torn-off windows as well as
    // the control's own window.
    int OpenWindows() {
        int n = 0;
        for (HostWindow* h = HostGetTopChild(desk->GetHandle()); h; h = HostGetNextSibling(h))
            ++n;
        return n;
    }

    RadioWindow* w = nullptr;
};

TEST_F(RadioPicturePopUpsTest, TheStripSitsAgainstTheMemberAndHighlightsTheCellUnderMoves) {
    OSIControlRadioPicture* member = Head();
    // Sampled before the strip exists, at a point its third cell will cover, to be compared once
    // the strip is gone.
    const uint32_t under = ScreenAt(200 + 42 + 69, 100 + 10 + 5);
    std::unique_ptr<OSIWindow> menu(OSIGetPopUpServices().CreatePictureMenu(member));
    ASSERT_TRUE(menu);
    // OSIPoint lists the vertical value first: 24 high and 96 wide. The strip window is one cell
    // high although the picture has two rows, since each cell is shown from one row or the other.
    EXPECT_EQ(menu->GetSize(), (OSIPoint{24, 96}));
    // Its content's top-left corner touches the member's top-right corner.
    EXPECT_EQ(menu->GetContentOrigin(), (OSIPoint{100 + 10, 200 + 42}));
    const OSIPoint origin = menu->GetContentOrigin();
    EXPECT_EQ(Cells(origin), Expected(0)); // the member's cell, drawn at once
    struct Case {
        int h, v;
        int32_t cell;
    };
    // Points are in the strip's own coordinates and probe its edges: 64 and 95 are the first and
    // last columns of cell 2, while h = -1, h = 96 and v = 24 are just outside and give 0, which
    // is also the member's cell here. The last move must leave cell 2 highlighted for the press
    // check below.
    const Case moves[] = {{70, 10, 2}, {40, 23, 1}, {-1, 10, 0}, {96, 5, 0},
                          {95, 0, 2},  {10, 24, 0}, {64, 0, 2}};
    for (const Case& c : moves) {
        OSIEvent e;
        e.SetNull();
        e.what = kOSIMouseDragged;
        e.where.Set(c.h, c.v);
        // The pixels are read right after EndDraw with no pumping between, so the highlight has to
        // be redrawn within the event itself.
        menu->BeginDraw();
        menu->MouseEvent(e);
        menu->EndDraw();
        EXPECT_EQ(OSIGetPopUpServices().PictureMenuCell(menu.get()), c.cell) << c.h << "," << c.v;
        EXPECT_EQ(Cells(origin), Expected(c.cell)) << c.h << "," << c.v;
    }
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/picture-strip.png"));
    // A press is not a move: the highlight stays.
    OSIEvent down;
    // Point (5, 5) is in cell 0, so treating the press as a move would change the highlight from 2
    // to 0.
    down.SetNull();
    down.what = kOSIMouseDown;
    down.where.Set(5, 5);
    menu->MouseEvent(down);
    EXPECT_EQ(OSIGetPopUpServices().PictureMenuCell(menu.get()), 2);
    menu.reset();
    Drain();
    EXPECT_EQ(ScreenAt(origin.h + 69, origin.v + 5), under); // what it covered, repainted
}

TEST_F(RadioPicturePopUpsTest, AReleaseOverTheStripsThirdCellChoosesIt) {
    Press(20, 20);
    EXPECT_EQ(OpenWindows(), 2); // the control's window and the strip
    // The strip starts at the member's right edge, 42, so this is strip point (70, 10), and 70 /
    // 32 gives cell 2.
    HostInputMouseMove(200 + 42 + 70, 100 + 10 + 10);
    Pump(2);
    EXPECT_EQ(Cells({int16_t(100 + 10), int16_t(200 + 42)}), Expected(2));
    HostInputButton(VK_LBUTTON, false);
    Pump(2);
    Drain();
    // The first member stays selected; only its cell changes, from 0 to 2.
    EXPECT_EQ(Value(OSIControl::kTagValue), 0);
    EXPECT_EQ(Value(OSIControl::kTagMinimum), 2);
    EXPECT_EQ(w->changes, std::vector<int32_t>({5}));
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_EQ(ScreenAt(200 + 10 + 2, 100 + 10 + 2), CellColour(2, true));
}

TEST_F(RadioPicturePopUpsTest, ATearOffMakesOneWindowThatChoosesCellsAndASecondOneMovesIt) {
    TearOff(20, 60); // the second member
    OSIWindow* torn = Head()->Member(1)->GetTornOff();
    ASSERT_TRUE(torn);
    EXPECT_EQ(torn->GetParent(), w);
    EXPECT_EQ(torn->GetSize(), (OSIPoint{24, 96}));
    EXPECT_EQ(torn->GetTitle(), OSIString("Pen"));
    EXPECT_EQ(Value(OSIControl::kTagValue), 1);
    const OSIPoint first = torn->GetContentOrigin();
    const int windows = OpenWindows();

    // Same press point, but let go 60 pixels further right than the default 700, so the window
    // should shift by exactly 60 across and not at all down.
    TearOff(20, 60, 760);
    EXPECT_EQ(Head()->Member(1)->GetTornOff(), torn); // moved, not made again
    EXPECT_EQ(OpenWindows(), windows);
    EXPECT_EQ(torn->GetContentOrigin().h, first.h + 60);
    EXPECT_EQ(torn->GetContentOrigin().v, first.v);

    // A press on its second cell chooses the member and the cell, and reports it.
    const int32_t zero = 0;
    // Selecting the first member again means the click below has to change the selection as well
    // as the cell. Clearing the list then leaves only that click's report.
    Head()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &zero);
    w->changes.clear();
    OSIPoint cell1 = torn->GetContentOrigin();
    // 40 / 32 gives cell 1, and 10 is within the 24-pixel height.
    cell1.h += 40;
    cell1.v += 10;
    Click(cell1);
    EXPECT_EQ(Value(OSIControl::kTagValue), 1);
    EXPECT_EQ(Value(OSIControl::kTagMinimum), 1);
    EXPECT_EQ(w->changes, std::vector<int32_t>({5}));
    EXPECT_EQ(Cells(torn->GetContentOrigin()), Expected(1));
    EXPECT_EQ(ScreenAt(200 + 10 + 2, 100 + 50 + 2), CellColour(1, true)); // the member
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/picture-torn-off.png"));
}

TEST_F(RadioPicturePopUpsTest,
       ClosingTheTornOffWindowClearsItsMemberAndTheNextTearOffMakesANewOne) {
    TearOff(20, 20);
    OSIWindow* torn = Head()->GetTornOff();
    ASSERT_TRUE(torn);
    const OSIRect frame = torn->GetFrameRect();
    OSIPoint close;
    // Finds the close box by asking the window about points in the top 14 rows of its frame,
    // column by column from the right. A zero close.h means not found yet and ends both loops once
    // set; the window lies far enough right that a real hit is not 0.
    for (int x = frame.right - 1; x > frame.left && !close.h; --x)
        for (int y = frame.top; y < frame.top + 14 && !close.h; ++y) {
            OSIPoint p;
            p.Set(x, y);
            if (torn->FindPart(p) == OSIWindow::kPartCloseBox) close = p;
        }
    ASSERT_NE(close.h, 0);
    Click(close);
    EXPECT_EQ(Head()->GetTornOff(), nullptr);
    EXPECT_EQ(OSIWindow::IsInList(torn), nullptr);
    TearOff(20, 20);
    EXPECT_TRUE(Head()->GetTornOff());
}

TEST_F(RadioPicturePopUpsTest, DeletingTheOwnerOrTheMemberLeavesNoDanglingWindow) {
    TearOff(20, 20);
    TearOff(20, 60);
    ASSERT_TRUE(Head()->GetTornOff());
    ASSERT_TRUE(Head()->Member(1)->GetTornOff());
    const int windows = OpenWindows();
    delete w; // its torn-off windows go first and clear their members
    Drain();
    // The owner and its two torn-off windows are gone. Only the count is checked, because Head()
    // would go through the deleted window.
    EXPECT_EQ(OpenWindows(), windows - 3);
}

TEST_F(RadioPicturePopUpsTest, AStripWithoutItsChosenRowIsRefused) {
    OSIControlRadioPicture* flat = Head()->Member(2);
    // The picture itself loads, so the refusals below come from its height of 24, which has no
    // room for a chosen row.
    ASSERT_TRUE(flat && flat->GetPicture());
    EXPECT_EQ(OSIGetPopUpServices().CreatePictureMenu(flat), nullptr);
    OSIPoint at;
    at.Set(500, 500);
    EXPECT_EQ(OSIGetPopUpServices().CreatePictureWindow(at, Head(), flat, 2), nullptr);
    // The group has three members, so index 9 is past its end.
    EXPECT_EQ(OSIGetPopUpServices().CreatePictureWindow(at, Head(), Head()->Member(9), 9), nullptr);
    const int windows = OpenWindows();
    Press(20, 100);
    EXPECT_EQ(OpenWindows(), windows); // no strip
    HostInputButton(VK_LBUTTON, false);
    Pump(2);
    Drain();
    // The press still selects the third member, even though it opens no strip.
    EXPECT_EQ(Value(OSIControl::kTagValue), 2);
    EXPECT_EQ(flat->GetTornOff(), nullptr);
}

} // namespace
