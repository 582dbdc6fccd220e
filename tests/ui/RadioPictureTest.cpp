// The picture-radio control (PRAD) on the headless back end, with a stand-in for the strip and
// the torn-off window of the pop-ups library: the group, its values, drawing a cell checked
// against its strip, and the press, drag, release and tear-off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "buildtools/rescomp/ResPict.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlRadioPicture.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIPopUpServices.h"

namespace {

// The strip beside a member: a plain window that records what it is sent and highlights the
// cell the test says.
class FakeStrip : public OSIWindow {
public:
    explicit FakeStrip(const OSIRect& global) : OSIWindow(0, 3) {
        OSIPoint size;
        size.Set(global.right - global.left, global.bottom - global.top);
        SetSize(size);
        OSIPoint at;
        at.Set(global.left, global.top);
        MoveTo(at);
        Show(true);
    }
    ~FakeStrip() override {
        if (live) --*live;
    }
    void MouseEvent(OSIEvent& e) override { seen.push_back(e.where); }
    std::vector<OSIPoint> seen;
    int32_t cell = 0;
    int* live = nullptr; // counts the strips not yet deleted
};

class FakeStrips : public OSIPopUpServices {
public:
    int32_t RunMenu(OSIPoint&, const OSIStringList*, int32_t) override { return -1; }
    void RunColorMixer(OSIControlColor*, OSIPoint) override {}
    OSIWindow* CreatePictureMenu(OSIControlRadioPicture* member) override {
        ++menus;
        OSIRect r = member->Rect();
        OSIPoint corner;
        corner.Set(r.right + 2, r.top);
        member->GetOwner()->LocalToGlobal(corner);
        r.Set(corner.h, corner.v, corner.h + 16 * member->CellCount(), corner.v + 16);
        last = new FakeStrip(r);
        last->cell = nextCell;
        last->live = &liveStrips;
        ++liveStrips;
        return last;
    }
    int32_t PictureMenuCell(OSIWindow* menu) override {
        return static_cast<FakeStrip*>(menu)->cell;
    }
    OSIWindow* CreatePictureWindow(OSIPoint at, OSIControlRadioPicture*,
                                   OSIControlRadioPicture* member, int32_t) override {
        torn.push_back(at);
        OSIRect r;
        r.Set(at.h, at.v, at.h + 48, at.v + 16);
        auto* w = new TornOff(r, member);
        return w;
    }
    class TornOff : public FakeStrip {
    public:
        TornOff(const OSIRect& r, OSIControlRadioPicture* m) : FakeStrip(r), member(m) {}
        ~TornOff() override { member->TornOffClosed(); }
        OSIControlRadioPicture* member;
    };
    int menus = 0;
    int liveStrips = 0; // a freed strip's address may be reused, so it is counted, not looked up
    int32_t nextCell = 0;
    FakeStrip* last = nullptr;
    std::vector<OSIPoint> torn;
};

class RadioWindow : public OSIWindow {
public:
    explicit RadioWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlChanged(OSIEvent& e) override { changes.push_back(e.message); }
    std::vector<int32_t> changes;
};

// A strip of cells of 16 x 16: cell k normal is (40k, 0, 0), chosen (40k, 255, 0); with one
// row only when rows is 1.
void PutStrip(const ResourceSandbox& box, int number, int cells, int rows) {
    HostPixels px;
    px.Resize(16 * cells, 16 * rows);
    for (int y = 0; y < 16 * rows; ++y)
        for (int x = 0; x < 16 * cells; ++x)
            px.Row(y)[x] = uint32_t(40 * (x / 16 + 1)) << 16 | (y >= 16 ? 0xFF00u : 0u);
    const std::string path = box.Dir().File("strip.png");
    ASSERT_TRUE(HostWritePng(px, path));
    std::ifstream in(SystemPath(path), std::ios::binary);
    const rescomp::Bytes png((std::istreambuf_iterator<char>(in)), {});
    box.PutProgramResource("PICT", number, rescomp::CompilePict(png));
}

// Content at (200, 100): members of 16 x 16 with a three-cell strip, a single cell, no
// picture and a strip without its chosen row; then a plain text label.
const char* kRadioTemplate =
    "title \"Pictures\"\nposition 100 200\nsize 150 200\nflags 0x483\n"
    "control \"PRAD\" id 5 flags 0x10 rect 10 10 26 26 title \"Three\" params 0 0 501\n"
    "control \"PRAD\" id 5 flags 0x1 rect 40 10 56 26 title \"One\" params 0 0 502\n"
    "control \"PRAD\" id 5 flags 0x0 rect 70 10 86 26 title \"None\" params 0 0 0\n"
    "control \"PRAD\" id 5 flags 0x0 rect 100 10 116 26 title \"Flat\" params 0 0 503\n";

class RadioPictureTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        OSISetPopUpServices(&strips);
        PutStrip(box_, 501, 3, 2);
        PutStrip(box_, 502, 1, 2);
        PutStrip(box_, 503, 3, 1);
        PutTemplate(box_, 640, kRadioTemplate);
        w = new RadioWindow(640);
        Drain();
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        OSISetPopUpServices(nullptr);
        InterfaceTest::TearDown();
    }
    OSIControlRadioPicture* Head() {
        return dynamic_cast<OSIControlRadioPicture*>(w->GetControl(5));
    }
    int32_t Value(int16_t tag) {
        int32_t v = -99;
        Head()->GetValue(tag, OSIControl::kFormatInt, &v);
        return v;
    }
    // The member's top-left pixel on the screen.
    uint32_t MemberPixel(int member) { return ScreenAt(200 + 10 + 2, 100 + 10 + 30 * member + 2); }
    void Press(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        HostInputButton(VK_LBUTTON, true);
        Pump(2);
    }
    void MoveTo(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        Pump(2);
    }
    void Release() {
        HostInputButton(VK_LBUTTON, false);
        Pump(2);
        Drain();
    }

    FakeStrips strips;
    RadioWindow* w = nullptr;
};

TEST_F(RadioPictureTest, TheGroupDrawsEachMembersCellAndItsValuesAddressIt) {
    EXPECT_EQ(Value(OSIControl::kTagMaximum), 4);
    EXPECT_EQ(Value(OSIControl::kTagValue), 0);
    EXPECT_EQ(MemberPixel(0), 0x28FF00u); // selected: the chosen row of cell 0
    EXPECT_EQ(MemberPixel(1), 0x280000u);
    EXPECT_EQ(MemberPixel(2), 0xFF0000u); // no picture: red
    EXPECT_EQ(MemberPixel(3), 0x280000u);
    const float oneSeven = 1.7f;
    Head()->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &oneSeven);
    EXPECT_EQ(Value(OSIControl::kTagValue), 1);
    EXPECT_EQ(MemberPixel(0), 0x280000u);
    EXPECT_EQ(MemberPixel(1), 0x28FF00u); // shown before the call returned
    // A selection past the group: no member chosen, and its cell reads 0.
    const int32_t nine = 9, two = 2;
    Head()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &nine);
    EXPECT_EQ(Value(OSIControl::kTagMinimum), 0);
    EXPECT_EQ(MemberPixel(1), 0x280000u);
    Head()->SetValue(OSIControl::kTagMinimum, OSIControl::kFormatInt, &two); // no member: nothing
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(RadioPictureTest, ACellOutsideItsStripOrAStripWithoutItsSecondRowIsCheckedAtUse) {
    const int32_t three = 3, two = 2;
    Head()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &three);
    // The flat strip has no chosen row: the selected member shows its normal row.
    EXPECT_EQ(MemberPixel(3), 0x280000u);
    Head()->SetValue(OSIControl::kTagMinimum, OSIControl::kFormatInt, &two);
    EXPECT_EQ(Value(OSIControl::kTagMinimum), 2);
    EXPECT_EQ(MemberPixel(3), 0x780000u);
    for (int32_t cell : {3, 99, -5}) {
        Head()->SetValue(OSIControl::kTagMinimum, OSIControl::kFormatInt, &cell);
        EXPECT_EQ(MemberPixel(3), 0x280000u) << cell; // cell 0 stands in
    }
}

TEST_F(RadioPictureTest, ASingleCellPressOpensNoStripAndTheReleaseReports) {
    Press(15, 45);
    EXPECT_EQ(strips.menus, 0);
    EXPECT_EQ(Value(OSIControl::kTagValue), 1);
    Release();
    EXPECT_EQ(w->changes, std::vector<int32_t>({5}));
    EXPECT_EQ(Value(OSIControl::kTagMinimum), 0);
    // Members without a picture take no press.
    Press(15, 75);
    Release();
    EXPECT_EQ(w->changes.size(), 1u);
    EXPECT_EQ(Value(OSIControl::kTagValue), 1);
}

TEST_F(RadioPictureTest, TheStripsHighlightedCellIsTakenAtTheRelease) {
    strips.nextCell = 2;
    Press(15, 15);
    ASSERT_EQ(strips.menus, 1);
    // Over the strip, the pointer's moves go to it in its own coordinates.
    const OSIRect frame = strips.last->GetFrameRect();
    HostInputMouseMove(frame.left + 20, frame.top + 5);
    Pump(2);
    ASSERT_FALSE(strips.last->seen.empty());
    EXPECT_EQ(strips.last->seen.back().h, 20);
    Release();
    EXPECT_EQ(Value(OSIControl::kTagMinimum), 2);
    EXPECT_EQ(MemberPixel(0), 0x78FF00u);
    EXPECT_EQ(w->changes, std::vector<int32_t>({5}));
    EXPECT_EQ(strips.liveStrips, 0); // the strip is gone
}

TEST_F(RadioPictureTest, DraggingToAnotherMemberMovesTheSelectionAndReplacesTheStrip) {
    Press(15, 15);
    EXPECT_EQ(strips.menus, 1);
    MoveTo(15, 105); // the flat three-cell member
    EXPECT_EQ(strips.menus, 2);
    EXPECT_EQ(Value(OSIControl::kTagValue), 3);
    MoveTo(15, 45); // the single cell: no strip
    EXPECT_EQ(strips.menus, 2);
    EXPECT_EQ(Value(OSIControl::kTagValue), 1);
    MoveTo(15, 15);
    EXPECT_EQ(strips.menus, 3);
    Release();
    EXPECT_EQ(Value(OSIControl::kTagValue), 0);
}

TEST_F(RadioPictureTest, DraggingOffTearsTheStripOffAndASecondTearOffMovesIt) {
    for (int round = 0; round < 2; ++round) {
        Press(15, 15);
        // The outline follows the pointer; the release outside everything places the window.
        int polls = 0;
        HostSetPumpHook([&] {
            if (++polls == 3) HostInputMouseMove(600 + 50 * round, 400);
            if (polls == 5) HostInputButton(VK_LBUTTON, false);
        });
        MoveTo(150, 130);
        HostSetPumpHook(nullptr);
        Drain();
        ASSERT_EQ(strips.torn.size(), 1u) << round; // the second tear-off made no window
        OSIWindow* torn = Head()->GetTornOff();
        ASSERT_TRUE(torn);
        EXPECT_EQ(torn->GetParent(), w);
        EXPECT_EQ(w->changes.size(), size_t(round + 1));
        // The window's content lies where the outline's top-left corner was let go.
        EXPECT_EQ(torn->GetContentOrigin().h, strips.torn[0].h + 50 * round);
        EXPECT_EQ(torn->GetContentOrigin().v, strips.torn[0].v);
        EXPECT_EQ(strips.liveStrips, 0);
    }
    // The owner closed: its torn-off window goes with it, once.
    delete w;
    Drain();
}

} // namespace
