// The palettes of the program as it starts them, with a document open, on every workspace: the
// tool palette's buttons side by side without overlap and its width that of its widest row,
// at every icon size; no palette over the document's name at the desk's bottom right; and
// screenshots of the Mask, Tools and Composer tool palettes and of the desk's bottom strip on
// each workspace tab.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/palette/BasePalette.h"
#include "app/toolpalette/ToolPalette.h"
#include "app/workspace/WorkSpace.h"
#include "app/workspace/WorkSpaceDocument.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/fx/FXListPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "palettes/shader/ShaderPalette.h"
#include "palettes/wax/WaxPalette.h"
#include "platform/events/OSIClock.h"
#include "platform/host/Host.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "tests/app/ViewsTestSupport.h"
#include "tests/fixtures/GoldenImage.h"
#include "tools/fx/FXFX.h"
#include "tools/sculpt/SculptTools.h"

namespace {

// The document's name: long enough to reach under the palettes at the bottom right.
constexpr const char* kDocumentName = "a-document-with-a-rather-long-name.CMF";
constexpr int kDeskTextStyle = 3;

const char* const kTabNames[12] = {"tasks", "mask",   "tools",   "fx",        "relief", "morph",
                                   "paint", "mapper", "shaders", "biosphere", "wax",    "composer"};

// The document commands' dialogs answered with one path; an opened document shows its name.
class Shell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    void DocumentOpened() override { WorkSpaceDocumentOpened(); }
    void DocumentClosed() override { WorkSpaceDocumentClosed(); }
    void ReportError(OSIErr) override {}
    uint32_t NewSceneObjects() override { return 0; }
    std::string path;
};

bool Overlap(const OSIRect& a, const OSIRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Text(const OSIRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

std::string ShotFolder() {
    const std::string folder = BuildDir() + "/screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

// The screen inside a rectangle (screen coordinates, cut to the screen), as an opaque picture.
rescomp::Picture Capture(OSIRect r) {
    r.right = int16_t(std::min<int>(r.right, HostScreen().width));
    r.bottom = int16_t(std::min<int>(r.bottom, HostScreen().height));
    rescomp::Picture p{r.right - r.left, r.bottom - r.top, {}};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            p.pixels.push_back(HostScreen().At(x, y) | 0xFF000000u);
    return p;
}

class PaletteLayoutTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The palettes and tools of the program.
        RegisterBrushPalette();
        RegisterColorPalette();
        RegisterFXListPalette();
        RegisterMorphTargetsPalette();
        RegisterWaxPalette();
        RegisterReliefworksImagePalette();
        RegisterShaderPalette();
        RegisterSculptTools();
        RegisterFXTools();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        savedTics_ = gPreferences.TICS;
        gPreferences.TICS = 2;
        ToolPalette::Get()->IconSizeChanged();
        shell.path = dir.File(kDocumentName);
        SetDocumentShell(&shell);
        ASSERT_EQ(::NewDocument(), kOSINoErr);
        palette = ToolPalette::Get();
        ASSERT_NE(palette, nullptr);
        Drain();
    }
    void TearDown() override {
        gPreferences.TICS = savedTics_;
        (void)CloseDocument();
        SetDocumentShell(nullptr);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
        ViewsTest::TearDown();
        for (PaletteSlot slot :
             {PaletteSlot::kFXList, PaletteSlot::kReliefworksImage, PaletteSlot::kMorphTargets,
              PaletteSlot::kShader, PaletteSlot::kWax, PaletteSlot::kBrush, PaletteSlot::kColour})
            RegisterPaletteMaker(slot, nullptr);
    }

    // The buttons of the current workspace's tool palette, in content coordinates.
    std::vector<std::pair<Tool*, OSIRect>> Buttons() {
        std::vector<std::pair<Tool*, OSIRect>> out;
        for (Tool* t = palette->workSpace->toolList; t; t = t->nextInList) {
            const OSIPoint at = palette->ButtonOrigin(t);
            OSIPoint size;
            t->IconSize(size);
            OSIRect r;
            r.Set(at.h, at.v, at.h + size.h, at.v + size.v);
            out.emplace_back(t, r);
        }
        return out;
    }

    Shell shell;
    ToolPalette* palette = nullptr;

private:
    int32_t savedTics_ = 2;
};

TEST_F(PaletteLayoutTest, ToolPaletteButtonsNeverOverlapAndThePaletteIsAsWideAsItsWidestRow) {
    for (int32_t tics : {2, 1, 0}) {
        gPreferences.TICS = tics;
        palette->IconSizeChanged();
        for (int32_t k = 0; k < kWorkSpaceKindCount; ++k) {
            const auto kind = WorkSpaceKind(k);
            if (kind == WorkSpaceKind::kEmpty) continue;
            WorkSpace::SetCurrent(WorkSpace::Get(kind));
            ASSERT_EQ(palette->workSpace, WorkSpace::Get(kind));
            const auto buttons = Buttons();
            if (buttons.empty()) { // no tool of its list is built yet: an empty palette
                EXPECT_EQ(palette->GetSize(), (OSIPoint{0, 0})) << k;
                continue;
            }
            std::map<int, int> rowWidth; // summed button widths per row (by its top)
            int bottom = 0;
            for (size_t i = 0; i < buttons.size(); ++i) {
                const OSIRect& a = buttons[i].second;
                rowWidth[a.top] += a.right - a.left;
                bottom = std::max<int>(bottom, a.bottom);
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_FALSE(Overlap(a, buttons[j].second))
                        << "workspace " << k << ", icon size " << tics << ": button " << i << " "
                        << Text(a) << " and button " << j << " " << Text(buttons[j].second);
            }
            int widest = 0;
            for (const auto& [top, width] : rowWidth)
                widest = std::max(widest, width);
            const OSIPoint size = palette->GetSize();
            EXPECT_EQ(size.h, widest) << "workspace " << k << ", icon size " << tics;
            EXPECT_EQ(size.v, bottom) << "workspace " << k << ", icon size " << tics;
        }
    }
    // The Mask workspace lays its unmask and mask tools in pairs: the area rectangle and the
    // whole mesh share a row each, half a button apiece, the unmask tool on the left.
    gPreferences.TICS = 2;
    palette->IconSizeChanged();
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kMask));
    for (auto [unmask, mask] : {std::pair{"maUR"_4cc, "maMR"_4cc}, {"maUA"_4cc, "maMA"_4cc}}) {
        Tool* left = Tool::FindTool(unmask);
        Tool* right = Tool::FindTool(mask);
        ASSERT_TRUE(left && right);
        const OSIPoint l = palette->ButtonOrigin(left), r = palette->ButtonOrigin(right);
        EXPECT_EQ(l.h, 0);
        EXPECT_EQ(r.v, l.v);
        EXPECT_EQ(r.h, 32);
    }
}

TEST_F(PaletteLayoutTest, ScreenshotsOfTheMaskToolsAndComposerToolPalettes) {
    const std::string folder = ShotFolder();
    for (auto [kind, name] : {std::pair{WorkSpaceKind::kMask, "mask"},
                              {WorkSpaceKind::kTools, "tools"},
                              {WorkSpaceKind::kComposer, "composer"}}) {
        WorkSpace::SetCurrent(WorkSpace::Get(kind));
        Drain();
        const OSIRect frameRect = palette->GetFrameRect();
        const std::string path = folder + "/tool-palette-" + name + ".png";
        golden::SavePng(Capture(frameRect), path);
        EXPECT_TRUE(std::filesystem::exists(path));
        // Every pixel of a button row is a button's: the palette shows no background beside
        // its buttons (grey 160 of an erased content) in the rows the buttons fill.
        const OSIPoint origin = palette->GetContentOrigin();
        for (const auto& [tool, r] : Buttons()) {
            const int y = origin.v + (r.top + r.bottom) / 2;
            for (int x = origin.h; x < origin.h + palette->GetSize().h; ++x)
                ASSERT_NE(HostScreen().At(x, y) & 0xFFFFFF, 0xA0A0A0u) << name << " " << x;
        }
    }
}

TEST_F(PaletteLayoutTest, NoPaletteCoversTheDocumentNameOnAnyTab) {
    const OSIPoint deskSize = desk->GetSize();
    const int W = deskSize.h, H = deskSize.v;
    OSIString name(kDocumentName);
    const int w = desk->StringWidth(name, kDeskTextStyle);
    // Where the desk draws the name: its right edge 16 pixels from the desk's, its top 20
    // pixels above the bottom, in the bottom strip the desk repaints for it.
    OSIRect nameRect;
    nameRect.Set(W - 16 - w, H - 20, W - 16, H);
    // The name as it shows with only the tool palette out, at the left: the BioSphere tab.
    desk->SelectWorkSpaceTab(9);
    Drain();
    const rescomp::Picture bare = Capture(nameRect);
    int ink = 0;
    for (uint32_t p : bare.pixels)
        ink += (p & 0xFFFFFF) == 0x505050u;
    ASSERT_GT(ink, 20) << "the name is drawn in grey 80";

    const std::string folder = ShotFolder();
    const int shadow = OSIWindow::DeskShadowMargin();
    OSIRect strip;
    strip.Set(0, H - 120, W, H);
    for (int32_t tab = 0; tab < 12; ++tab) {
        desk->SelectWorkSpaceTab(tab);
        (void)desk->FadeStep(OSIGetSeconds()); // the bar lights the new tab, as its thread does
        Drain();
        golden::SavePng(Capture(strip), folder + "/desk-bottom-" + std::to_string(tab) + "-" +
                                            kTabNames[tab] + ".png");
        if (tab >= 4 && tab <= 6) { // the tabs with palettes at the bottom right: the whole desk
            EXPECT_TRUE(HostSaveScreenPng(folder + "/desk-" + kTabNames[tab] + ".png"));
        }
        for (BasePalette* p = BasePalette::GetFirstPalette(); p; p = p->next) {
            if (!p->IsVisible()) continue;
            // The palette's frame with the shadow it casts to the right and below.
            OSIRect covered = p->GetFrameRect();
            covered.right = int16_t(covered.right + shadow);
            covered.bottom = int16_t(covered.bottom + shadow);
            EXPECT_FALSE(Overlap(covered, nameRect))
                << "tab " << tab << ": palette " << Text(covered) << " over the name "
                << Text(nameRect);
        }
        EXPECT_EQ(golden::CountDiffering(bare, Capture(nameRect)), 0) << "tab " << tab;
    }
}

} // namespace
