// The wax palette on the headless screen with the real start-up and the Wax workspace: the
// starting values in the fields and the items, its place, the item handler's table of changes,
// the slider and check box clicked through the event pump, and a screenshot.
#include "palettes/wax/WaxPalette.h"
#include "tests/app/ToolPaletteTestSupport.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIControl.h"

namespace {

class WaxPaletteTest : public paltest::ToolPaletteTest {
protected:
    void SetUp() override {
        RegisterWaxPalette();
        OSIInstallControls();
        paltest::ToolPaletteTest::SetUp();
        wax = WaxPalette::Get();
        ASSERT_NE(wax, nullptr);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kWax));
        Paint();
    }
    void TearDown() override {
        paltest::ToolPaletteTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kWax, nullptr);
        EXPECT_EQ(WaxPalette::Get(), nullptr);
    }

    OSIControl* Item(int32_t id) {
        OSIControl* c = wax->GetControl(id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    float FloatOf(int32_t id) {
        float v = -1;
        Item(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    int32_t IntOf(int32_t id) {
        int32_t v = -1;
        Item(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    // The item handler as the dispatch calls it, after the item took the value.
    void Change(int32_t id, float value) {
        if (OSIControl* c = wax->GetControl(id))
            c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSIEvent e;
        e.what = kOSIControlChanged;
        e.message = id;
        e.control = wax->GetControl(id);
        wax->ControlChanged(e);
    }
    // Screen point at (h, v) from an item's top-left corner.
    OSIPoint InItem(int32_t id, int h, int v) {
        OSIRect r;
        Item(id)->GetRect(&r);
        OSIPoint p;
        p.Set(r.left + h, r.top + v);
        wax->LocalToGlobal(p);
        return p;
    }
    int ItemWidth(int32_t id) {
        OSIRect r;
        Item(id)->GetRect(&r);
        return r.right - r.left;
    }

    WaxPalette* wax = nullptr;
};

TEST_F(WaxPaletteTest, StartsAtSeventyTwentyFiveAndOffOnTheRight) {
    EXPECT_FLOAT_EQ(wax->strength, 0.7f);
    EXPECT_FLOAT_EQ(wax->size, 0.25f);
    EXPECT_EQ(wax->keepDepth, 0);
    EXPECT_FLOAT_EQ(FloatOf(WaxPalette::kStrengthItem), 70.0f);
    EXPECT_FLOAT_EQ(FloatOf(WaxPalette::kSizeItem), 25.0f);
    EXPECT_EQ(IntOf(WaxPalette::kKeepDepthItem), 0);
    EXPECT_EQ(wax->type, "WAX "_4cc);
    EXPECT_EQ(BasePalette::FindPalette("WAX "_4cc), wax);
    const OSIPoint size = wax->GetSize();
    EXPECT_EQ(wax->GetContentOrigin(), (OSIPoint{40, int16_t(1024 - size.h - 4)}));
    EXPECT_TRUE(wax->IsVisible());
    // Only the Wax workspace shows it.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kFX));
    EXPECT_FALSE(wax->IsVisible());
}

TEST_F(WaxPaletteTest, EachItemSetsItsOwnSettingAndOthersNone) {
    struct Case {
        int32_t item;
        float value;
        float strength, size;
        int32_t keepDepth;
    } cases[] = {
        {WaxPalette::kStrengthItem, 100, 1.0f, 0.25f, 0},
        {WaxPalette::kStrengthItem, 0, 0.0f, 0.25f, 0},
        {WaxPalette::kSizeItem, 50, 0.0f, 0.5f, 0},
        {WaxPalette::kKeepDepthItem, 1, 0.0f, 0.5f, 1},
        {3, 40, 0.0f, 0.5f, 1},   // no such item
        {900, 40, 0.0f, 0.5f, 1}, // nor this one
        {WaxPalette::kKeepDepthItem, 0, 0.0f, 0.5f, 0},
        {WaxPalette::kSizeItem, 12.5f, 0.0f, 0.125f, 0},
    };
    for (const Case& c : cases) {
        Change(c.item, c.value);
        EXPECT_FLOAT_EQ(wax->strength, c.strength) << c.item << " " << c.value;
        EXPECT_FLOAT_EQ(wax->size, c.size) << c.item << " " << c.value;
        EXPECT_EQ(wax->keepDepth, c.keepDepth) << c.item << " " << c.value;
    }
}

TEST_F(WaxPaletteTest, ClicksOnTheItemsSetTheSettings) {
    // A slider maps its inner width (2 px in from each side) onto 0..100.
    const int inner = ItemWidth(WaxPalette::kStrengthItem) - 4;
    Click(InItem(WaxPalette::kStrengthItem, 2 + inner, 8));
    EXPECT_FLOAT_EQ(wax->strength, 1.0f);
    Click(InItem(WaxPalette::kSizeItem, 2 + inner / 2, 8));
    EXPECT_NEAR(wax->size, 0.5f, 0.005f);
    EXPECT_FLOAT_EQ(wax->size, FloatOf(WaxPalette::kSizeItem) / 100.0f);
    // Dragging along the slider follows the pointer.
    Press(InItem(WaxPalette::kStrengthItem, 2, 8));
    EXPECT_FLOAT_EQ(wax->strength, 0.0f);
    MoveTo(InItem(WaxPalette::kStrengthItem, 2 + inner / 4, 8));
    EXPECT_NEAR(wax->strength, 0.25f, 0.005f);
    Release();
    EXPECT_NEAR(wax->strength, 0.25f, 0.005f);
    Click(InItem(WaxPalette::kKeepDepthItem, 6, 7));
    EXPECT_NE(wax->keepDepth, 0);
    EXPECT_EQ(IntOf(WaxPalette::kKeepDepthItem), wax->keepDepth);
    Shot("wax-palette.png");
    Click(InItem(WaxPalette::kKeepDepthItem, 6, 7));
    EXPECT_EQ(wax->keepDepth, 0);
}

} // namespace
