// The element swatch, the amount bar and the element pop-up on the headless desk, and a
// screenshot of a material's channel rows beside an options window.
#include <filesystem>

#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TileElements.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/materials/OptionsTestSupport.h"

namespace mattest {
namespace {

// Channel rows as the shader palette lays them out: bar 100 + i, pop-up 200 + i, swatch 300 + i.
std::string RowsTemplate() {
    std::string t = "name \"Rows\"\ntitle \"Material\"\nposition 40 600\nsize 330 300\n"
                    "minsize 0 0\nmaxsize 0 0\nflags 0x408\n";
    for (int i = 0; i < 8; ++i) {
        const int top = 8 + 40 * i;
        t += "control \"USER\" id " + std::to_string(300 + i) + " flags 0x10 rect " +
             std::to_string(top) + " 8 " + std::to_string(top + 32) +
             " 40 title \"\" params 0 0 0\n";
        t += "control \"MENU\" id " + std::to_string(200 + i) + " flags 0x10 rect " +
             std::to_string(top) + " 48 " + std::to_string(top + 20) +
             " 168 title \"\" params 0 0 2000\n";
        t += "control \"USER\" id " + std::to_string(100 + i) + " flags 0x10 rect " +
             std::to_string(top + 22) + " 48 " + std::to_string(top + 38) +
             " 152 title \"\" params 0 0 0\n";
    }
    return t;
}

class RowsWindow : public OSIWindow {
public:
    RowsWindow() : OSIWindow(9300, 0) { Show(true); }
};

class SwatchTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        PutTemplate(box_, 9300, RowsTemplate());
        rows = new RowsWindow;
        Drain();
    }
    void TearDown() override {
        delete rows;
        OptionsTest::TearDown();
    }
    void Draw(ShaderElement* e, int row, float low = 0.0f, float high = 100.0f) {
        rows->BeginDraw();
        e->DrawPreview(rows, rows->GetControl(300 + row), rows->GetControl(100 + row), low, high);
        const int32_t menu = e->GetMenuIndex();
        rows->GetControl(200 + row)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &menu);
        rows->GetControl(200 + row)->Draw();
        rows->EndDraw();
        Drain();
    }
    uint32_t SwatchAt(int row, int x, int y) { return ContentPixel(rows, 8 + x, 8 + 40 * row + y); }
    uint32_t BarAt(int row, int x, int y) { return ContentPixel(rows, 48 + x, 30 + 40 * row + y); }

    RowsWindow* rows = nullptr;
};

TEST_F(SwatchTest, WhiteSwatchAndPaintShowsTheReferencePicture) {
    std::unique_ptr<SEColor> white(SEColor::Create());
    Draw(white.get(), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(white->preview->Row(y)[x], 0x00FFFFFFu) << x << "," << y;
    EXPECT_EQ(SwatchAt(0, 5, 5), 0xFFFFFFu);

    // Paint draws the reference picture: the swatch's (x, y) samples the 64 x 64 picture at
    // column 2x and row 2y + 2 exactly (the last row clamps to the picture's bottom row).
    const rescomp::Picture ref = golden::LoadPng(SourceDir() + "/resources/PICT/102.png");
    ASSERT_EQ(ref.width, 64);
    std::unique_ptr<SEPaint> paint(SEPaint::Create());
    Draw(paint.get(), 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t want = ref.pixels[size_t(std::min(2 * y + 2, 63) * 64 + 2 * x)];
            ASSERT_LE(golden::ChannelDiff(paint->preview->Row(y)[x], want), 1) << x << "," << y;
        }
    paint->amount = 0.5f;
    Draw(paint.get(), 1);
    const uint32_t half = paint->preview->Row(16)[16];
    const uint32_t full = ref.pixels[size_t(34 * 64 + 32)];
    EXPECT_NEAR(double(half & 0xFF), double(full & 0xFF) / 2, 1.0);
}

TEST_F(SwatchTest, AmountBarLengthsAndTrack) {
    std::unique_ptr<SEValue> value(SEValue::CreateValue(0.2f));
    Draw(value.get(), 0);
    // Track from x 2; the raised bar is 20 pixels, its inside grey 200; the rest grey 130. (The
    // value's text sits in the middle, x 30 to 75.)
    EXPECT_EQ(BarAt(0, 2, 8), 0xFFFFFFu);  // the bar's white left edge
    EXPECT_EQ(BarAt(0, 4, 3), 0xC8C8C8u);  // inside the bar
    EXPECT_EQ(BarAt(0, 21, 8), 0x646464u); // its dark right edge
    EXPECT_EQ(BarAt(0, 23, 3), 0x828282u); // the track beyond
    EXPECT_EQ(BarAt(0, 90, 8), 0x828282u);
    EXPECT_EQ(BarAt(0, 1, 8), 0u); // the black frame
    int ink = 0;                   // the text "20.000" in black (smoothed) between the two
    for (int x = 30; x < 75; ++x)
        for (int y = 2; y < 14; ++y)
            ink += golden::ChannelDiff(BarAt(0, x, y), 0) < 64;
    EXPECT_GT(ink, 20);
    // 1.7 from a file: the bar stops at 100 pixels; a negative amount has no bar.
    value->amount = 1.7f;
    Draw(value.get(), 1);
    EXPECT_EQ(BarAt(1, 101, 8), 0x646464u);
    value->amount = -0.25f;
    Draw(value.get(), 2);
    EXPECT_EQ(BarAt(2, 2, 3), 0x828282u);
    EXPECT_EQ(BarAt(2, 4, 3), 0x828282u);
}

TEST_F(SwatchTest, PopUpChoiceReplacesTheSlot) {
    ShaderElement* slot = SEValue::Create();
    OSIControl* popUp = rows->GetControl(200);
    int32_t entry = 4;
    popUp->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &entry);
    ShaderElement* made = ShaderElement::ReplaceFromPopUp(popUp, &slot);
    ASSERT_EQ(made, slot);
    ASSERT_EQ(slot->GetTypeId(), 1);
    EXPECT_EQ(static_cast<SEColor*>(slot)->colour, (OSIFloatColor{0, 0, 1}));
    EXPECT_EQ(Int(rows, 200), 4);
    // Entry 5 makes white, which the pop-up then shows as entry 0.
    entry = 5;
    popUp->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &entry);
    ASSERT_TRUE(ShaderElement::ReplaceFromPopUp(popUp, &slot));
    EXPECT_EQ(Int(rows, 200), 0);
    // The texture entry with its file dialog cancelled, and no entry at all: nothing made, the
    // slot keeps its element and the pop-up shows it again.
    entry = 9;
    popUp->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &entry);
    EXPECT_EQ(ShaderElement::ReplaceFromPopUp(popUp, &slot), nullptr);
    EXPECT_EQ(Int(rows, 200), 0);
    ShaderElement* kept = slot;
    entry = 40;
    popUp->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &entry);
    EXPECT_EQ(ShaderElement::ReplaceFromPopUp(popUp, &slot), nullptr);
    EXPECT_EQ(slot, kept);
    EXPECT_EQ(Int(rows, 200), 0);
    delete slot;
}

TEST_F(SwatchTest, ScreenshotOfChannelRowsAndAnOptionsWindow) {
    Shader* material = EditedMaterial();
    SEMarble* marble = SEMarble::Create();
    marble->SetSub(1, SEColor::CreateRGB(0.45f, 0.2f, 0.1f));
    material->SetChannel(0, marble);
    SEBricks* bricks = SEBricks::Create();
    bricks->SetSub(0, SEPaint::Create());
    material->SetChannel(3, bricks);
    SEPIP* pip = SEPIP::Create();
    pip->SetSub(1, SECheckboard::Create());
    material->SetChannel(6, pip);
    (*material->GetChannel(2))->amount = 0.3f;
    for (int i = 0; i < kChannelCount; ++i)
        Draw(*material->GetChannel(i), i, i == 5 ? 1.0f : 0.0f, i == 5 ? 4.0f : 100.0f);
    bricks->OpenOptions(0, nullptr);
    Drain();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/material-swatches.png"));
    // The bricks' options window shows the paint tiles lit by the reference picture.
    ShaderElementWindow* w = Newest();
    EXPECT_NE(PreviewAt(w, 64, 40), PreviewAt(w, 64, 2));
}

} // namespace
} // namespace mattest
