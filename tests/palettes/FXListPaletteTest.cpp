// The FX list palette on the headless screen with the real start-up and the FX workspace: the
// rows of the 35 stand-in FX in list order, the current FX marked, picks by name and by badge
// driven through the event pump, the badge's inversion while pressed, the options opened only
// by a release over the badge, the colour badges, an empty FX list, and a screenshot.
#include <algorithm>

#include "palettes/fx/FXListPalette.h"
#include "tests/app/ToolPaletteTestSupport.h"
#include "ui/controls/OSIControlsInstall.h"
#include "tests/palettes/FXTestSupport.h"

namespace {

using fxtest::kRows;
using fxtest::RowOfId;

// The real start-up with the 35 stand-in FX and a logging stand-in for the proxy tool, the FX
// workspace current.
class FXListPaletteTest : public paltest::ToolPaletteTest {
protected:
    void SetUp() override {
        fxtest::gCalls.clear();
        RegisterFXListPalette();
        ASSERT_TRUE(makers_.Register());
        ASSERT_EQ(RegisterToolMaker("fxFX"_4cc, &proxyMaker_), kOSINoErr);
        OSIInstallControls();
        paltest::ToolPaletteTest::SetUp();
        fx = FXListPalette::Get();
        ASSERT_NE(fx, nullptr);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kFX));
        proxy = Tool::FindTool("fxFX"_4cc);
        ASSERT_NE(proxy, nullptr);
        Paint();
        paltest::gNotices.clear();
    }
    void TearDown() override {
        paltest::ToolPaletteTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kFXList, nullptr);
        EXPECT_EQ(FXListPalette::Get(), nullptr);
        EXPECT_EQ(FX::listHead, nullptr);
    }

    FX* Row(int32_t row) {
        FX* f = FX::listHead;
        for (int32_t i = 0; f && i < row; ++i)
            f = f->next;
        return f;
    }
    // Screen point of a content point of the FX palette.
    OSIPoint Screen(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        fx->LocalToGlobal(p);
        return p;
    }
    OSIPoint NamePoint(int32_t row) { return Screen(40, row * 16 + 8); }
    OSIPoint BadgePoint(int32_t row) { return Screen(112, row * 16 + 8); }
    // Pixels of a content rectangle of the palette as drawn on the screen.
    std::vector<uint32_t> Pixels(const OSIRect& r) {
        std::vector<uint32_t> out;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                out.push_back(At(Screen(h, v)));
        return out;
    }
    int32_t CountOf(const OSIRect& r, uint32_t colour) {
        const std::vector<uint32_t> px = Pixels(r);
        return int32_t(std::count(px.begin(), px.end(), colour));
    }
    Tool* CurrentTool() { return WorkSpace::GetCurrent()->GetCurrentTool(); }

    FXListPalette* fx = nullptr;
    Tool* proxy = nullptr;

private:
    fxtest::FXMakers makers_;
    paltest::Maker<paltest::NoticeTool> proxyMaker_{"fxFX"_4cc, 3300};
};

TEST_F(FXListPaletteTest, ListsEveryFXInOrderWithTheHeadCurrent) {
    int32_t row = 0;
    for (FX* f = FX::listHead; f; f = f->next, ++row) {
        ASSERT_LT(row, 35);
        EXPECT_EQ(f->id, kRows[row].id) << row;
        OSIString name;
        EXPECT_EQ(f->GetName(name).Std(), kRows[row].name) << row;
        // Every name of the string list fits its name area, as the current one is drawn.
        EXPECT_LE(9 + fx->StringWidth(name, 3), FXListPalette::kNameWidth) << kRows[row].name;
    }
    EXPECT_EQ(row, 35);
    EXPECT_EQ(FX::current, Row(0)); // the bank FX, made last
    EXPECT_EQ(fx->type, "FX  "_4cc);
    EXPECT_EQ(BasePalette::FindPalette("FX  "_4cc), fx);
    EXPECT_EQ(fx->GetSize(), (OSIPoint{560, 128}));
    EXPECT_EQ(fx->GetContentOrigin(), (OSIPoint{40, 1024 - 128 - 4}));
    EXPECT_TRUE(fx->IsVisible());
    EXPECT_EQ(CurrentTool(), proxy);
    // The current name is white; the others are grey, with no white in their name areas.
    EXPECT_GT(CountOf(FXListPalette::NameRect(0), 0xFFFFFF), 20);
    EXPECT_GT(CountOf(FXListPalette::NameRect(1), 0xA0A0A0), 20);
    for (int32_t r = 1; r < 35; ++r)
        EXPECT_EQ(CountOf(FXListPalette::NameRect(r), 0xFFFFFF), 0) << r;
    // Only the FX workspace shows it.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kWax));
    EXPECT_FALSE(fx->IsVisible());
}

TEST_F(FXListPaletteTest, BadgesFollowTheOptionsWord) {
    for (int32_t row = 0; row < 35; ++row) {
        const OSIRect badge = FXListPalette::BadgeRect(row);
        const uint32_t kind = kRows[row].word >> 24;
        const int32_t white = CountOf(badge, 0xFFFFFF);
        if (kind == 1) {
            EXPECT_GT(white, 20) << kRows[row].name; // the word "Edit"
        } else {
            EXPECT_EQ(white, 0) << kRows[row].name;
        }
        const uint32_t colour = kRows[row].word & 0xFFFFFF;
        if (kind == 2) {
            // The swatch fills the badge area inset by 3 px, and nothing outside it.
            OSIRect swatch = badge;
            swatch.Inset(3, 3);
            EXPECT_EQ(CountOf(swatch, colour), 26 * 10) << kRows[row].name;
            EXPECT_EQ(CountOf(badge, colour), CountOf(swatch, colour)) << kRows[row].name;
        }
    }
    // A row without options, such as the stretch FX, has its badge area as the empty panel.
    EXPECT_EQ(Pixels(FXListPalette::BadgeRect(RowOfId("fxST"_4cc))),
              Pixels(FXListPalette::BadgeRect(RowOfId("fxBA"_4cc))));
}

TEST_F(FXListPaletteTest, ScreenshotShowsTheRowsNextToTheToolPalette) {
    // Twist current, to show a marked row away from the top.
    Click(NamePoint(RowOfId("fxTS"_4cc)));
    Shot("fx-list-palette.png");
    EXPECT_EQ(FX::current->id, "fxTS"_4cc);
    EXPECT_GT(CountOf(FXListPalette::NameRect(RowOfId("fxTS"_4cc)), 0xFFFFFF), 20);
    EXPECT_EQ(CountOf(FXListPalette::NameRect(0), 0xFFFFFF), 0);
}

TEST_F(FXListPaletteTest, ANamePressMakesItCurrentAndSelectsTheProxy) {
    ToolPalette::Get()->SelectTool(Tool::FindTool("bmMO"_4cc));
    ASSERT_NE(CurrentTool(), proxy);
    paltest::gNotices.clear();
    const int32_t twist = RowOfId("fxTS"_4cc);
    Press(NamePoint(twist));
    // The press alone picks, and the two rows are repainted at once.
    EXPECT_EQ(FX::current, Row(twist));
    EXPECT_EQ(CurrentTool(), proxy);
    EXPECT_NE(std::find(paltest::gNotices.begin(), paltest::gNotices.end(), "activate fxFX"),
              paltest::gNotices.end());
    EXPECT_GT(CountOf(FXListPalette::NameRect(twist), 0xFFFFFF), 20);
    EXPECT_EQ(CountOf(FXListPalette::NameRect(0), 0xFFFFFF), 0);
    Release();
    EXPECT_TRUE(fxtest::gCalls.empty()); // no options
    // A press on the name of the current FX keeps it and keeps the proxy.
    Click(NamePoint(twist));
    EXPECT_EQ(FX::current, Row(twist));
    EXPECT_EQ(CurrentTool(), proxy);
}

TEST_F(FXListPaletteTest, TheBadgeOpensTheOptionsOnlyWhenReleasedOverIt) {
    const int32_t zigzag = RowOfId("fxZZ"_4cc), waves = RowOfId("fxWA"_4cc);
    struct Case {
        int32_t row;
        bool releaseOver;
    } cases[] = {{zigzag, true}, {waves, false}};
    for (const Case& c : cases) {
        fxtest::gCalls.clear();
        ToolPalette::Get()->SelectTool(Tool::FindTool("bmMO"_4cc));
        const OSIRect badge = FXListPalette::BadgeRect(c.row);
        Paint();
        const std::vector<uint32_t> before = Pixels(badge);
        Press(BadgePoint(c.row));
        EXPECT_EQ(FX::current, Row(c.row)) << c.row;
        EXPECT_EQ(CurrentTool(), proxy) << c.row;
        EXPECT_NE(Pixels(badge), before) << c.row; // shown inverted
        if (!c.releaseOver) MoveTo(NamePoint(c.row));
        Release();
        Paint();
        EXPECT_EQ(Pixels(badge), before) << c.row;
        EXPECT_EQ(fxtest::gCalls, c.releaseOver ? std::vector<std::string>{"options fxZZ"}
                                                : std::vector<std::string>{})
            << c.row;
        EXPECT_EQ(FX::current, Row(c.row)) << c.row;
    }
}

TEST_F(FXListPaletteTest, DraggingOutOfAPressedBadgeAndBackTogglesItsInversion) {
    const int32_t row = RowOfId("fxCG"_4cc);
    const OSIRect badge = FXListPalette::BadgeRect(row);
    Paint();
    const std::vector<uint32_t> plain = Pixels(badge);
    Press(BadgePoint(row));
    const std::vector<uint32_t> inverted = Pixels(badge);
    ASSERT_NE(inverted, plain);
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(inverted[i], ~plain[i] & 0xFFFFFF) << i;
    MoveTo(BadgePoint(row + 1)); // the next row's badge is not the pressed one
    EXPECT_EQ(Pixels(badge), plain);
    MoveTo(Screen(100, row * 16 + 2));
    EXPECT_EQ(Pixels(badge), inverted);
    MoveTo(Screen(100, row * 16 + 4)); // moving within keeps it inverted once
    EXPECT_EQ(Pixels(badge), inverted);
    MoveTo(Screen(-20, row * 16 + 2)); // off the palette
    EXPECT_EQ(Pixels(badge), plain);
    Release();
    EXPECT_EQ(Pixels(badge), plain);
    EXPECT_TRUE(fxtest::gCalls.empty());
}

TEST_F(FXListPaletteTest, ABadgeAreaWithoutOptionsTakesNoPress) {
    const int32_t twist = RowOfId("fxTS"_4cc);
    Click(NamePoint(twist));
    ToolPalette::Get()->SelectTool(Tool::FindTool("bmMO"_4cc));
    Tool* navigation = CurrentTool();
    paltest::gNotices.clear();
    Paint();
    const std::vector<uint32_t> before = Pixels(FXListPalette::RowRect(0));
    Click(BadgePoint(0)); // the bank FX has no options
    EXPECT_EQ(FX::current, Row(twist));
    EXPECT_EQ(CurrentTool(), navigation);
    EXPECT_TRUE(paltest::gNotices.empty());
    EXPECT_EQ(Pixels(FXListPalette::RowRect(0)), before);
    EXPECT_TRUE(fxtest::gCalls.empty());
}

TEST_F(FXListPaletteTest, AnUnknownOptionsKindDrawsNoBadgeButTakesPresses) {
    auto* bend = static_cast<fxtest::TestFX*>(Row(2));
    bend->word = 0x03FFFFFF;
    fx->InvalRect(nullptr);
    Paint();
    EXPECT_EQ(Pixels(FXListPalette::BadgeRect(2)), Pixels(FXListPalette::BadgeRect(0)));
    Click(BadgePoint(2));
    EXPECT_EQ(FX::current, bend);
    EXPECT_EQ(fxtest::gCalls, std::vector<std::string>{"options fxBN"});
}

TEST_F(FXListPaletteTest, AColourBadgeShowsTheNewColourOnceThePaletteIsInvalidated) {
    const int32_t row = RowOfId("fxPN"_4cc);
    OSIRect swatch = FXListPalette::BadgeRect(row);
    swatch.Inset(3, 3);
    auto* noise = static_cast<fxtest::TestFX*>(Row(row));
    noise->word = fxtest::Colour(0xFF8000);
    // What the colour FX's options window does as it closes.
    fx->InvalRect(nullptr);
    Paint();
    EXPECT_EQ(CountOf(swatch, 0xFF8000), 26 * 10);
    EXPECT_EQ(CountOf(swatch, 0x20A040), 0);
}

// No FX made: the list is empty, the palette holds no row and takes every press as nothing.
class EmptyFXListTest : public paltest::ToolPaletteTest {
protected:
    void SetUp() override {
        RegisterFXListPalette();
        OSIInstallControls();
        paltest::ToolPaletteTest::SetUp();
    }
    void TearDown() override {
        paltest::ToolPaletteTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kFXList, nullptr);
    }
};

TEST_F(EmptyFXListTest, HoldsNoRowAndIgnoresPresses) {
    FXListPalette* fx = FXListPalette::Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(FX::listHead, nullptr);
    EXPECT_EQ(FX::current, nullptr);
    // No row to hold: the content keeps its width and its place below the title bar, which
    // shows the title.
    EXPECT_EQ(fx->GetSize(), (OSIPoint{0, 128}));
    EXPECT_EQ(fx->GetContentOrigin(), (OSIPoint{40, 1024 - 128 - 4}));
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kFX));
    Shot("fx-list-empty.png");
    int32_t white = 0;
    for (int h = 892; h < 1020; ++h)
        for (int v = 26; v < 40; ++v)
            white += At(OSIPoint{int16_t(v), int16_t(h)}) == 0xFFFFFF;
    EXPECT_GT(white, 10);
    OSIEvent e;
    e.what = kOSIMouseDown;
    e.where.Set(10, 5);
    fx->BeginDraw();
    fx->MouseEvent(e);
    e.what = kOSIMouseUp;
    fx->MouseEvent(e);
    fx->EndDraw();
    EXPECT_EQ(FX::current, nullptr);
    EXPECT_EQ(FXListPalette::NameHit(e.where), nullptr);
    EXPECT_EQ(FXListPalette::BadgeHit(e.where), nullptr);
}

} // namespace
