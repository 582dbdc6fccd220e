// The shader palette with the real start-up on the headless screen, in the Shaders workspace
// with a sphere as the edited object: its place and rows, dragging a strength bar with the
// pointer (one undo step), replacing an element from a pop-up (one undo step), the swatch's
// options window narrowing the refreshed rows, loading and saving material files through the
// items, and a screenshot checked pixel by pixel.
#include <filesystem>

#include "app/views/ModelWindow.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "materials/elements/ConstantElements.h"
#include "materials/options/ShaderElementWindow.h"
#include "materials/shader/Shader.h"
#include "palettes/shader/MaterialFile.h"
#include "palettes/shader/ShaderPalette.h"
#include "platform/host/Host.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIScreen.h"
#include "scene/display/DisplaySettings.h"
#include "scene/document/Undo.h"
#include "tests/app/ViewsTestSupport.h"
#include "tests/materials/TexturePictures.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlValues.h"
#include "platform/windows/OSIControlLayerValues.h"

namespace {

constexpr uint32_t kBarFill = 0xC8C8C8; // the raised bar
constexpr uint32_t kBarRest = 0x828282; // the track past it

// Open and save dialogs answered by script; replacing a file is accepted.
class Dialogs : public mattest::ScriptedOpenDialog {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

class ShaderPaletteTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The material file types of the dialogs.
        RegisterPlugIn(
            new PlugInRecord(ShaderPalette::kMaterialSaveKind, "Quelvaris 2.0 Material", ".MTL"));
        RegisterPlugIn(new PlugInRecord(ShaderPalette::kMaterialOpenKind, "Quelvaris 2.0 Material",
                                        "MTRL .MTL"));
        RegisterShaderPalette();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        NewDocument();
        sphere = Mesh::CreateFromDataResource(kStockSphere, {100, 100, 100});
        ASSERT_NE(sphere, nullptr);
        record->rect.Set(40, 60, 600, 560);
        shaders = WorkSpace::Get(WorkSpaceKind::kShaders);
        shaders->SetEditedObject(sphere);
        WorkSpace::SetCurrent(shaders);
        palette = ShaderPalette::Get();
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(UndoReset(), kOSINoErr);
        Drain();
    }
    void TearDown() override {
        while (ShaderElementWindow* w = ShaderElementWindow::FirstOpen())
            delete w;
        EXPECT_EQ(OpenShaderUndoCount(), 0);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
        ViewsTest::TearDown();
        UnloadPlugIns();
        RegisterPaletteMaker(PaletteSlot::kShader, nullptr);
        EXPECT_EQ(ShaderPalette::Get(), nullptr);
        EXPECT_EQ(GetShaderEditHost(), nullptr);
        EXPECT_EQ(GetDisplaySettings().reflectionPicture, nullptr);
    }

    Shader* Material() { return static_cast<Shader*>(sphere->GetShader()); }
    ShaderElement* Channel(int32_t i) { return *Material()->GetChannel(i); }
    OSIRect Item(int32_t id) {
        OSIRect r;
        OSIControl* c = palette->GetControl(id);
        EXPECT_NE(c, nullptr) << id;
        if (c) c->GetRect(&r);
        return r;
    }
    int32_t PopUp(int32_t row) {
        return OSIControlIntValue(palette, ShaderPalette::kPopUpItem + row);
    }
    // The item handler as the dispatch calls it, inside a drawing bracket.
    void Change(int32_t id) {
        OSIEvent e;
        e.message = id;
        e.control = palette->GetControl(id);
        e.window = palette;
        palette->BeginDraw();
        palette->ControlChanged(e);
        palette->EndDraw();
    }
    void Choose(int32_t row, int32_t menuIndex) {
        palette->GetControl(ShaderPalette::kPopUpItem + row)
            ->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &menuIndex);
        Change(ShaderPalette::kPopUpItem + row);
    }
    // The pointer on the screen at a content point of the palette.
    void Pointer(int h, int v) {
        const OSIPoint o = palette->GetContentOrigin();
        HostInputMouseMove(o.h + h, o.v + v);
        Drain();
    }
    void Button(bool down) {
        HostInputButton(VK_LBUTTON, down);
        Drain();
    }
    // Screen pixel at a content point of the palette.
    uint32_t At(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        palette->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }
    int32_t Steps() { return UndoGetRing().current; }
    // Row i's bar on the screen is raised up to trunc(amount x 100) px into its track and
    // flat after that (away from the printed value, which is centred).
    void ExpectBar(int32_t i, float amount) {
        const OSIRect bar = Item(ShaderPalette::kBarItem + i);
        const int filled = int(amount * 100.0f);
        if (filled >= 4) {
            EXPECT_EQ(At(bar.left + 2 + filled - 3, bar.bottom - 4), kBarFill) << i;
        }
        if (filled < 100) {
            EXPECT_EQ(At(bar.left + 2 + filled + 1, bar.bottom - 4), kBarRest) << i;
        }
    }

    Mesh* sphere = nullptr;
    WorkSpace* shaders = nullptr;
    ShaderPalette* palette = nullptr;
};

TEST_F(ShaderPaletteTest, ShowsTheEightChannelsOfTheEditedObject) {
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(BasePalette::FindPalette("SHDR"_4cc), palette);
    const OSIPoint screen = OSIGetScreenSize(), size = palette->GetSize();
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{40, int16_t(screen.h - size.h - 4)}));
    EXPECT_EQ(GetShaderEditHost(), palette);
    EXPECT_NE(ShaderReferenceImage(), nullptr);
    EXPECT_EQ(GetDisplaySettings().reflectionPicture, palette->EnvironmentPicture());
    // The default material: paint, a grey colour, five values and none.
    const int32_t kinds[kChannelCount] = {8, 5, 7, 7, 7, 7, 7, 6};
    for (int32_t i = 0; i < kChannelCount; ++i)
        EXPECT_EQ(PopUp(i), kinds[i]) << i;
    // Grey 0.5 in the second swatch; the paint's bar full, the shininess value's at 0.1,
    // the other values' empty.
    const OSIRect swatch = Item(ShaderPalette::kSwatchItem + 1);
    EXPECT_EQ(At(swatch.left + 16, swatch.top + 16), 0x7F7F7Fu);
    const float amounts[] = {1, 1, 0.1f, 0, 0, 0, 0};
    for (int32_t i = 0; i < 7; ++i)
        ExpectBar(i, amounts[i]);
    // Only the Shaders set shows it.
    BasePalette::ShowPalettes(0x80000080);
    EXPECT_FALSE(palette->IsVisible());
}

TEST_F(ShaderPaletteTest, RefractionBarsRangeFromOneToFour) {
    struct Case {
        int32_t channel;
        float low, high;
    } cases[] = {{0, 0, 100}, {4, 0, 100}, {5, 1, 4}, {7, 0, 100}};
    for (const Case& c : cases) {
        float low = -1, high = -1;
        ShaderPalette::DisplayRange(c.channel, &low, &high);
        EXPECT_EQ(low, c.low) << c.channel;
        EXPECT_EQ(high, c.high) << c.channel;
    }
}

TEST_F(ShaderPaletteTest, DraggingABarIsOneUndoStep) {
    const OSIRect bar = Item(ShaderPalette::kBarItem + 3);
    const int v = (bar.top + bar.bottom) / 2;
    const int32_t start = Steps();
    const float before = Channel(3)->amount, other = Channel(2)->amount;
    Pointer(bar.left + 52, v);
    Button(true);
    EXPECT_FLOAT_EQ(Channel(3)->amount, 0.5f);
    EXPECT_EQ(ShaderPalette::pressedRow, 3);
    EXPECT_EQ(OpenShaderUndoCount(), 1);
    // The drag goes on past both ends of the bar and out of it.
    struct Move {
        int h, v;
        float amount;
    } moves[] = {{bar.left + 2, v, 0.0f},
                 {bar.left - 30, v + 40, 0.0f},
                 {bar.left + 102, v, 1.0f},
                 {bar.left + 160, v - 30, 1.0f},
                 {bar.left + 27, v, 0.25f}};
    for (const Move& m : moves) {
        Pointer(m.h, m.v);
        EXPECT_FLOAT_EQ(Channel(3)->amount, m.amount) << m.h << "," << m.v;
    }
    EXPECT_EQ(Steps(), start); // nothing recorded while the button is down
    Button(false);
    EXPECT_EQ(OpenShaderUndoCount(), 0);
    EXPECT_EQ(Steps(), (start + 1) % kUndoLevelCount);
    ExpectBar(3, 0.25f);
    // Other channels were left alone.
    EXPECT_EQ(Channel(2)->amount, other);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Channel(3)->amount, before);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_FLOAT_EQ(Channel(3)->amount, 0.25f);

    // A press beside every bar starts nothing, and its drag and release change nothing.
    const int32_t after = Steps();
    Pointer(bar.left - 2, v);
    Button(true);
    Pointer(bar.left + 60, v);
    Button(false);
    EXPECT_EQ(ShaderPalette::pressedRow, -1);
    EXPECT_EQ(Steps(), after);
    EXPECT_FLOAT_EQ(Channel(3)->amount, 0.25f);
}

TEST_F(ShaderPaletteTest, PopUpReplacesTheElementAsOneUndoStep) {
    const int32_t start = Steps();
    Choose(3, 12); // noise
    EXPECT_EQ(Channel(3)->GetMenuIndex(), 12);
    EXPECT_EQ(PopUp(3), 12);
    EXPECT_EQ(Steps(), (start + 1) % kUndoLevelCount);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Channel(3)->GetMenuIndex(), 7);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(Channel(3)->GetMenuIndex(), 12);
    // A texture whose picture choice is cancelled: the element stays, the pop-up shows it
    // again, and the step is still recorded.
    Dialogs dialogs; // no answers: cancelled
    ShaderElement* kept = Channel(3);
    Choose(3, 9);
    EXPECT_EQ(Channel(3), kept);
    EXPECT_EQ(PopUp(3), 12);
    EXPECT_EQ(Steps(), (start + 2) % kUndoLevelCount);
}

TEST_F(ShaderPaletteTest, SwatchOptionsNarrowTheRefreshToTheirRow) {
    Change(ShaderPalette::kSwatchItem + 1); // the grey colour element
    ShaderElementWindow* window = ShaderElementWindow::FirstOpen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Element(), Channel(1));
    EXPECT_EQ(palette->rowMask, 1 << 1);
    // Channel 0 changes behind the palette's back; an update refreshes row 1 only.
    Material()->SetChannel(0, ShaderElement::CreateByMenuIndex(12));
    const float red[3] = {1, 0, 0};
    window->GetControl(100)->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, red);
    OSIEvent e;
    e.message = 100;
    e.control = window->GetControl(100);
    e.window = window;
    window->ControlChanged(e);
    Drain();
    const OSIRect swatch = Item(ShaderPalette::kSwatchItem + 1);
    EXPECT_EQ(At(swatch.left + 16, swatch.top + 16), 0xFF0000u);
    EXPECT_EQ(PopUp(1), 2); // red
    EXPECT_EQ(PopUp(0), 8); // still paint
    // Closing the window gives every row back.
    delete window;
    EXPECT_EQ(palette->rowMask, -1);
    WorkSpace::DrawWindows(shaders, nullptr, 1);
    EXPECT_EQ(PopUp(0), 12);
    // An element without options beeps and narrows nothing.
    const int beeps = HostBeepCount();
    Change(ShaderPalette::kSwatchItem + 7);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(ShaderElementWindow::FirstOpen(), nullptr);
    EXPECT_EQ(palette->rowMask, -1);
    // An update from the palette itself leaves its rows as it drew them.
    Material()->SetChannel(2, ShaderElement::CreateByMenuIndex(17));
    WorkSpace::DrawWindows(shaders, palette, 1);
    EXPECT_EQ(PopUp(2), 7);
}

TEST_F(ShaderPaletteTest, LoadAndSaveThroughTheItems) {
    Dialogs dialogs;
    Material()->SetChannel(0, ShaderElement::CreateByMenuIndex(17));
    Channel(0)->amount = 0.75f;
    // Saving writes the file of the chosen name with the material extension; no step.
    dialogs.answers = {dir.File("brick")};
    const int32_t start = Steps();
    Change(ShaderPalette::kSaveItem);
    EXPECT_EQ(Steps(), start);
    const std::string saved = dir.File("brick.MTL");
    ASSERT_TRUE(std::filesystem::exists(SystemPath(saved)));
    const auto bytes = dir.Read("brick.MTL");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SHDR");

    // Loading it into a changed material brings the bricks back, as one undo step.
    Material()->SetChannel(0, SEValue::CreateValue(0.5f));
    dialogs.answers = {saved};
    Change(ShaderPalette::kLoadItem);
    EXPECT_EQ(Channel(0)->GetMenuIndex(), 17);
    EXPECT_EQ(Channel(0)->amount, 0.75f);
    EXPECT_EQ(PopUp(0), 17); // the redraw of every window refreshed the rows
    EXPECT_EQ(Steps(), (start + 1) % kUndoLevelCount);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Channel(0)->GetMenuIndex(), 7);
    // Saving again over the file gives the same bytes.
    ASSERT_EQ(Redo(), kOSINoErr);
    dialogs.answers = {saved};
    Change(ShaderPalette::kSaveItem);
    EXPECT_EQ(dir.Read("brick.MTL"), bytes);

    // A file that is not a material, and one cut short: a beep, the line naming the file, the
    // material as it was.
    const int32_t kept = Channel(0)->GetMenuIndex();
    ShaderElement* keptElement = Channel(0);
    dir.Write("wrong.MTL", {'S', 'H', 'D', 'X', 0, 0, 0, 0});
    auto cut = bytes;
    cut.resize(bytes.size() - 5);
    dir.Write("cut.MTL", cut);
    for (const char* name : {"wrong.MTL", "cut.MTL"}) {
        const int beeps = HostBeepCount();
        dialogs.answers = {dir.File(name)};
        Change(ShaderPalette::kLoadItem);
        EXPECT_EQ(HostBeepCount(), beeps + 1) << name;
        EXPECT_EQ(desk->GetMessage().Std(),
                  std::string(name) + " could not be opened: it is damaged or not a material file.")
            << name;
        EXPECT_EQ(Channel(0), keptElement) << name;
        EXPECT_EQ(Channel(0)->GetMenuIndex(), kept) << name;
    }
    // A cancelled dialog changes nothing.
    dialogs.answers = {};
    Change(ShaderPalette::kLoadItem);
    EXPECT_EQ(Channel(0), keptElement);
}

TEST_F(ShaderPaletteTest, NothingHappensWithoutAnEditedObject) {
    shaders->SetEditedObject(nullptr);
    const int32_t start = Steps();
    const float amount = Channel(3)->amount;
    const OSIRect bar = Item(ShaderPalette::kBarItem + 3);
    Pointer(bar.left + 20, (bar.top + bar.bottom) / 2);
    Button(true);
    Button(false);
    Choose(3, 12);
    EXPECT_EQ(Steps(), start);
    EXPECT_EQ(Channel(3)->amount, amount);
    EXPECT_EQ(Channel(3)->GetMenuIndex(), 7);
    EXPECT_EQ(ShaderPalette::EditedMaterial(), nullptr);
}

TEST_F(ShaderPaletteTest, ScreenshotShowsTheRows) {
    const int32_t kinds[kChannelCount] = {12, 2, 7, 17, 18, 23, 27, 6};
    for (int32_t i = 0; i < kChannelCount; ++i) {
        Material()->SetChannel(i, ShaderElement::CreateByMenuIndex(kinds[i]));
        Channel(i)->amount = 0.125f * float(i + 1);
    }
    WorkSpace::DrawWindows(shaders, nullptr, 1);
    palette->InvalRect(nullptr);
    Drain();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/shader-palette.png"));
    for (int32_t i = 0; i < kChannelCount; ++i)
        EXPECT_EQ(PopUp(i), kinds[i]) << i;
    // Red at amount 0.25 in the second swatch (255 x 0.25, truncated); each bar filled to
    // its amount, 12.5 px per row.
    const OSIRect swatch = Item(ShaderPalette::kSwatchItem + 1);
    EXPECT_EQ(At(swatch.left + 3, swatch.top + 3), 0x3F0000u);
    for (int32_t i = 0; i < kChannelCount; ++i)
        ExpectBar(i, 0.125f * float(i + 1));
}

} // namespace
