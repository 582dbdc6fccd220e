// The height-image palette on the headless screen with the real start-up: pictures written as
// PNG files and chosen through a scripted open dialog, scaled to 256 x 256; the channel
// switches, brightness and contrast against tables worked out by hand; settings out of range;
// height lookups at the edges; clearing; the replay's save and restore; and a screenshot whose
// preview pixels are checked.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/palette/BasePalette.h"
#include "buildtools/rescomp/ResPict.h"
#include "io/services/ProgramFileServices.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIFileDialog.h"
#include "platform/windows/OSIScreen.h"
#include "tests/app/AppFixture.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

using Palette = ReliefworksImagePalette;

// Answers each open dialog with the next scripted path; "" or none left cancels.
class ScriptedOpen : public OSIFileDialogUI {
public:
    bool Run(const Request&, std::string* path, int32_t* filterIndex) override {
        ++runs;
        *path = answers.empty() ? "" : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        *filterIndex = 1;
        return !path->empty();
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> answers;
    int runs = 0;
};

class ReliefworksImagePaletteTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        SetAppFileServices(&services);
        RegisterReliefworksImagePalette();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        OSISetFileDialogUI(&dialog);
        palette = Palette::Get();
        ASSERT_NE(palette, nullptr);
        BasePalette::ShowPalettes(0x80000084); // the Reliefworks workspace's set
        Paint();
    }
    void TearDown() override {
        OSIInstallControls(); // the real dialogs back
        AppDeskTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kReliefworksImage, nullptr);
        SetAppFileServices(nullptr);
        EXPECT_EQ(Palette::Get(), nullptr);
    }

    // A PNG file of w x h pixels 0xAARRGGBB from pixel(x, y), in the test's folder.
    template <class F> std::string WritePicture(const std::string& name, int w, int h, F pixel) {
        rescomp::Picture p{w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.pixels.push_back(pixel(x, y));
        const rescomp::Bytes png = rescomp::WritePng(p);
        dir.Write(name, std::vector<uint8_t>(png.begin(), png.end()));
        return dir.File(name);
    }
    // One row of pixels, one column each.
    std::string WriteRow(const std::string& name, const std::vector<uint32_t>& row) {
        return WritePicture(name, int(row.size()), 1, [&](int x, int) { return row[x]; });
    }
    // Loads through the palette's load item, the dialog answering with the path.
    void Load(const std::string& path) {
        dialog.answers = {path};
        Change(Palette::kLoadItem);
    }

    void Change(int32_t id) {
        OSIEvent e;
        e.message = id;
        palette->ControlChanged(e);
    }
    void SetSwitches(bool top, bool red, bool green, bool blue) {
        const bool on[4] = {top, red, green, blue};
        for (int i = 0; i < 4; ++i) {
            const int32_t v = on[i];
            palette->GetControl(Palette::kTopByteItem + i)
                ->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        }
        Change(Palette::kBlueItem);
    }
    // As a drag does it: inside the dispatch's drawing bracket, so the control redraws.
    void SetSlider(int32_t id, float value) {
        palette->BeginDraw();
        palette->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        Change(id);
        palette->EndDraw();
    }
    float Slider(int32_t id) {
        float v = -1;
        palette->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    uint32_t HeightPixel(int x, int y) { return palette->HeightImage()->Row(y)[x]; }
    // The height of the middle of column i of an n-column row picture.
    uint32_t StripeHeight(int i, int n) {
        const uint32_t word = HeightPixel((2 * i + 1) * 256 / (2 * n), 128);
        EXPECT_EQ(word, (word & 0xFF) * 0x010101u) << "not a grey height word: " << std::hex
                                                     << word;
        return word & 0xFF;
    }
    std::vector<uint32_t> Stripes(int n) {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(StripeHeight(i, n));
        return out;
    }
    // Every word of the height image is a grey height with a top byte of 0.
    bool AllGrey() {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t w = HeightPixel(x, y);
                if (w != (w & 0xFF) * 0x010101u) return false;
            }
        return true;
    }
    std::vector<uint32_t> HeightCopy() {
        const OSIImage* h = palette->HeightImage();
        return std::vector<uint32_t>(h->GetPixels(), h->GetPixels() + 256 * 256);
    }
    uint32_t At(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        palette->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }
    OSIRect Item(int32_t id) {
        OSIRect r;
        palette->GetControl(id)->GetRect(&r);
        return r;
    }

    ProgramFileServices services;
    ScriptedOpen dialog;
    Palette* palette = nullptr;
};

// Grey pixels of these values, one column each, for the brightness and contrast tables.
const std::vector<uint32_t> kGreys = {0, 60, 127, 128, 200, 255};

std::vector<uint32_t> GreyRow() {
    std::vector<uint32_t> row;
    for (uint32_t g : kGreys)
        row.push_back(0xFF000000u | g * 0x010101u);
    return row;
}

TEST_F(ReliefworksImagePaletteTest, StartsEmptyInTheLowerRightCornerWithTheItemsSettings) {
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(palette->type, "RELF"_4cc);
    EXPECT_EQ(BasePalette::FindPalette("RELF"_4cc), palette);
    const OSIPoint screen = OSIGetScreenSize(), size = palette->GetSize();
    // 4 pixels from the right edge; its frame's bottom border (1 pixel) and the shadow under
    // it end where the desk's 20-pixel bottom strip of texts begins.
    const int shadow = OSIWindow::DeskShadowMargin();
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{int16_t(screen.v - 20 - shadow - 1 - size.v),
                                                     int16_t(screen.h - size.h - 4)}));
    // The template's switches: red, green and blue on; brightness 50 and contrast 0.
    EXPECT_EQ(palette->channelMask, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(palette->brightness, 0.5f);
    EXPECT_FLOAT_EQ(palette->contrast, 0.0f);
    EXPECT_FALSE(palette->HasImage());
    EXPECT_EQ(palette->HeightAt(0, 0), 0.0f);
    ASSERT_NE(palette->HeightImage(), nullptr);
    EXPECT_EQ(palette->HeightImage()->Width(), 256);
    EXPECT_EQ(palette->HeightImage()->Height(), 256);
    // Only the Reliefworks set shows it.
    BasePalette::ShowPalettes(0x80000088);
    EXPECT_FALSE(palette->IsVisible());
}

TEST_F(ReliefworksImagePaletteTest, PicturesOfAnySizeGiveTheSameHeights) {
    // Quadrants: red (255 / 3 = 85), white (255), black (0), 0x306090 ((48 + 96 + 144) / 3 =
    // 96), at three sizes, one of them not square.
    auto quadrants = [](int w, int h) {
        return [w, h](int x, int y) -> uint32_t {
            static const uint32_t c[2][2] = {{0xFFFF0000, 0xFFFFFFFF}, {0xFF000000, 0xFF306090}};
            return c[y * 2 / h][x * 2 / w];
        };
    };
    struct Size {
        int w, h;
    } sizes[] = {{2, 2}, {300, 300}, {1000, 600}};
    for (const Size& s : sizes) {
        Load(WritePicture("q.png", s.w, s.h, quadrants(s.w, s.h)));
        ASSERT_TRUE(palette->HasImage()) << s.w << "x" << s.h;
        EXPECT_EQ(palette->SourcePicture()->Width(), 256);
        EXPECT_EQ(palette->SourcePicture()->Height(), 256);
        EXPECT_FLOAT_EQ(palette->HeightAt(-0.5f, 0.5f), 85 / 255.0f) << s.w;
        EXPECT_FLOAT_EQ(palette->HeightAt(0.5f, 0.5f), 1.0f) << s.w;
        EXPECT_FLOAT_EQ(palette->HeightAt(-0.5f, -0.5f), 0.0f) << s.w;
        EXPECT_FLOAT_EQ(palette->HeightAt(0.5f, -0.5f), 96 / 255.0f) << s.w;
        EXPECT_TRUE(AllGrey());
    }
    EXPECT_EQ(dialog.runs, 3);
}

TEST_F(ReliefworksImagePaletteTest, ChannelSwitchesAverageTheSelectedBytes) {
    // Pure blue, then a pixel with distinct bytes: top 200, red 100, green 50, blue 20.
    Load(WriteRow("blue.png", {0xFF0000FF}));
    SetSwitches(false, false, false, true);
    EXPECT_EQ(palette->channelMask, 0x000000FFu);
    EXPECT_EQ(StripeHeight(0, 1), 255u);
    SetSwitches(false, true, true, true);
    EXPECT_EQ(StripeHeight(0, 1), 85u);

    Load(WriteRow("bytes.png", {0xC8643214}));
    struct Case {
        bool top, red, green, blue;
        uint32_t mask, height;
    } cases[] = {
        {false, false, false, false, 0x00000000, 0}, // none: the offset alone
        {false, false, false, true, 0x000000FF, 20},
        {false, false, true, false, 0x0000FF00, 50},
        {false, true, false, false, 0x00FF0000, 100},
        {true, false, false, false, 0xFF000000, 200},
        {false, true, true, true, 0x00FFFFFF, 56},  // 170 / 3
        {true, true, true, true, 0xFFFFFFFF, 92},   // 370 / 4
        {true, false, false, true, 0xFF0000FF, 110}, // 220 / 2
        {false, true, true, false, 0x00FFFF00, 75},  // 150 / 2
    };
    for (const Case& c : cases) {
        SetSwitches(c.top, c.red, c.green, c.blue);
        EXPECT_EQ(palette->channelMask, c.mask);
        EXPECT_EQ(StripeHeight(0, 1), c.height) << std::hex << c.mask;
    }
    // With no switch on every pixel has the same height: brightness 100 gives 128.
    SetSwitches(false, false, false, false);
    SetSlider(Palette::kBrightnessItem, 100);
    EXPECT_EQ(StripeHeight(0, 1), 128u);
    EXPECT_TRUE(AllGrey());
}

TEST_F(ReliefworksImagePaletteTest, BrightnessAndContrastFollowTheirTables) {
    Load(WriteRow("greys.png", GreyRow()));
    ASSERT_EQ(Stripes(6), kGreys); // 50 and 0 leave the heights as they are
    struct Case {
        float brightness, contrast;
        std::vector<uint32_t> heights; // for 0, 60, 127, 128, 200, 255
    } cases[] = {
        // Brightness 0: 128 less, clamped at 0.
        {0, 0, {0, 0, 0, 0, 72, 127}},
        // Brightness 25: trunc(0.25 x 256) - 128 = -64.
        {25, 0, {0, 0, 63, 64, 136, 191}},
        // Brightness 100: 128 more, clamped at 255.
        {100, 0, {128, 188, 255, 255, 255, 255}},
        // Contrast 100: two levels split at 128.
        {50, 100, {0, 0, 0, 255, 255, 255}},
        // Contrast 50: k = 128; below 128 halved, above 255 - (255 - a) / 2.
        {50, 50, {0, 30, 63, 192, 228, 255}},
        // Contrast 25: k = 192; 60 x 192 / 256 = 45, 127 x 0.75 = 95, 255 - 95, 255 - 41.
        {50, 25, {0, 45, 95, 160, 214, 255}},
        // Brightness 75 (+64) then contrast 50: 64 -> 32, 124 -> 62, 191 -> 255 - 32,
        // 192 -> 255 - 31.
        {75, 50, {32, 62, 223, 224, 255, 255}},
    };
    for (const Case& c : cases) {
        SetSlider(Palette::kBrightnessItem, c.brightness);
        SetSlider(Palette::kContrastItem, c.contrast);
        EXPECT_EQ(Stripes(6), c.heights) << c.brightness << " " << c.contrast;
    }
    EXPECT_TRUE(AllGrey());
}

TEST_F(ReliefworksImagePaletteTest, SettingsOutOfRangeAreHeldAtTheirLimits) {
    // A replayed step writes its settings straight into the fields.
    Load(WriteRow("greys.png", GreyRow()));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float brightness, contrast;
        std::vector<uint32_t> heights;
    } cases[] = {
        // Contrast -1 (k = 512) is still in range: 60 x 2, 127 x 2, 255 - 127 x 2.
        {0.5f, -1, {0, 120, 254, 1, 145, 255}},
        // Beyond 1 and -1 the contrast counts as 1 and -1.
        {0.5f, 5, {0, 0, 0, 255, 255, 255}},
        {0.5f, 1e30f, {0, 0, 0, 255, 255, 255}},
        {0.5f, -5, {0, 120, 254, 1, 145, 255}},
        {0.5f, -inf, {0, 120, 254, 1, 145, 255}},
        // Huge brightness saturates every height.
        {1e9f, 0, {255, 255, 255, 255, 255, 255}},
        {inf, 0.3f, {255, 255, 255, 255, 255, 255}},
        {-1e9f, 0, {0, 0, 0, 0, 0, 0}},
        {-inf, -0.7f, {0, 0, 0, 0, 0, 0}},
        // 1.25 is past the item's range but computes as usual: +192.
        {1.25f, 0, {192, 252, 255, 255, 255, 255}},
        // NaN counts as 0: brightness 0 lowers by 128, contrast 0 leaves the heights.
        {nan, 0, {0, 0, 0, 0, 72, 127}},
        {0.5f, nan, {0, 60, 127, 128, 200, 255}},
    };
    for (const Case& c : cases) {
        palette->brightness = c.brightness;
        palette->contrast = c.contrast;
        palette->RebuildHeightImage();
        EXPECT_EQ(Stripes(6), c.heights) << c.brightness << " " << c.contrast;
        EXPECT_TRUE(AllGrey()) << c.brightness << " " << c.contrast;
    }
}

TEST_F(ReliefworksImagePaletteTest, HeightLookupsAtTheEdges) {
    // Quadrants of grey 10, 20, 30 and 40: pixel (0, 0) is 10, pixel (128, 128) is 40.
    Load(WritePicture("q.png", 2, 2, [](int x, int y) -> uint32_t {
        return 0xFF000000u | uint32_t(10 * (1 + x + 2 * y)) * 0x010101u;
    }));
    ASSERT_TRUE(palette->HasImage());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float u, v;
        uint32_t height;
    } cases[] = {
        {-1, 1, 10},         // pixel (0, 0)
        {0, 0, 40},          // pixel (128, 128)
        {1, 0, 0},           // column 256
        {0, -1, 0},          // row 256
        {0.999f, -0.999f, 40}, // pixel (255, 255)
        {-1.004f, 1.004f, 10}, // x and y -0.5: truncated toward zero, still pixel (0, 0)
        {-1.01f, 0.5f, 0},   // x -1.28: column -1
        {1e30f, 0, 0},
        {-1e30f, 0, 0},
        {nan, 0, 0},
        {0, nan, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(palette->HeightAt(c.u, c.v), c.height / 255.0f) << c.u << ", " << c.v;
}

TEST_F(ReliefworksImagePaletteTest, FailedOpensChangeNothingAndClearEmpties) {
    Load(WriteRow("grey.png", {0xFF808080}));
    ASSERT_TRUE(palette->HasImage());
    const OSIImage* kept = palette->SourcePicture();
    // Cancelled, damaged, and a picture under a name no importer takes.
    dir.Write("damaged.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0});
    WriteRow("picture.txt", {0xFFFFFFFF});
    for (const std::string& answer :
         {std::string(), dir.File("damaged.png"), dir.File("picture.txt")}) {
        Load(answer);
        EXPECT_EQ(palette->SourcePicture(), kept) << answer;
        EXPECT_EQ(StripeHeight(0, 1), 128u) << answer;
    }
    EXPECT_EQ(dialog.runs, 4);

    Paint();
    const OSIRect preview = Item(Palette::kPreviewItem);
    EXPECT_EQ(At(preview.left + 64, preview.top + 64), 0x808080u);
    Change(Palette::kClearItem);
    EXPECT_FALSE(palette->HasImage());
    EXPECT_EQ(HeightCopy(), std::vector<uint32_t>(256 * 256, 0u));
    EXPECT_EQ(palette->HeightAt(0, 0), 0.0f);
    // The preview is marked for repainting and shows the palette's grey again.
    Paint();
    EXPECT_EQ(At(preview.left + 64, preview.top + 64), 0xA0A0A0u);
}

TEST_F(ReliefworksImagePaletteTest, ReplaySaveAndRestoreGiveBackTheSavedHeights) {
    Load(WriteRow("greys.png", GreyRow()));
    SetSlider(Palette::kBrightnessItem, 25);
    SetSlider(Palette::kContrastItem, 50);
    SetSwitches(false, true, false, false);
    const std::vector<uint32_t> before = HeightCopy();
    palette->SaveSettings();
    // The recorded settings, written straight in.
    palette->channelMask = 0xFF000000u;
    palette->brightness = 0.9f;
    palette->contrast = 0.0f;
    palette->RebuildHeightImage();
    EXPECT_NE(HeightCopy(), before);
    palette->RestoreSettings();
    EXPECT_EQ(palette->channelMask, 0x00FF0000u);
    EXPECT_FLOAT_EQ(palette->brightness, 0.25f);
    EXPECT_FLOAT_EQ(palette->contrast, 0.5f);
    EXPECT_EQ(HeightCopy(), before);
    // The items still show what the user set.
    EXPECT_FLOAT_EQ(Slider(Palette::kBrightnessItem), 25);
    EXPECT_FLOAT_EQ(Slider(Palette::kContrastItem), 50);
}

TEST_F(ReliefworksImagePaletteTest, ScreenshotShowsTheHeightImageInThePreview) {
    // Four quadrants and a diagonal ramp between them: the preview shows the heights in grey.
    Load(WritePicture("scene.png", 64, 64, [](int x, int y) -> uint32_t {
        if (x < 32 && y < 32) return 0xFFFF0000; // red: 85
        if (x >= 32 && y < 32) return 0xFF00FF00 | uint32_t(x * 4); // green and blue ramp
        if (x < 32) return 0xFF202020;           // 32
        return 0xFFE0E0E0;                       // 224
    }));
    SetSlider(Palette::kContrastItem, 20);
    Paint();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/height-image-palette.png"));
    const OSIRect preview = Item(Palette::kPreviewItem);
    EXPECT_EQ(preview.right - preview.left, 128);
    // Contrast 20: k = 256 - 51 = 205. 85 -> 68, 32 -> 25, 224 -> 255 - 31 x 205 / 256 = 231.
    struct Case {
        int h, v;
        uint32_t grey;
    } cases[] = {{32, 32, 68}, {32, 96, 25}, {96, 96, 231}};
    for (const Case& c : cases)
        EXPECT_EQ(At(preview.left + c.h, preview.top + c.v), c.grey * 0x010101u) << c.h;
    // The preview shows the height image itself, pixel for pixel at half size.
    for (int v = 0; v < 128; v += 9)
        for (int h = 0; h < 128; h += 7)
            ASSERT_EQ(At(preview.left + h, preview.top + v), HeightPixel(2 * h, 2 * v)) << h << ","
                                                                                         << v;
}

} // namespace
