// The element options windows on the headless desk: placement by depth, the controls written
// from the element and read back into it, the preview and the chain redraw, and a screenshot of
// every window kind.
#include <cmath>
#include <filesystem>
#include <string>

#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TileElements.h"
#include "materials/elements/TextureElement.h"
#include "materials/elements/TimeElement.h"
#include "materials/options/CompositeOptions.h"
#include "materials/options/LeafOptions.h"
#include "scene/document/Project.h"
#include "tests/materials/OptionsTestSupport.h"
#include "tests/materials/TexturePictures.h"
#include "ui/controls/OSIControlEdit.h"
#include "ui/controls/OSIPopUpServices.h"

namespace mattest {
namespace {

using OptionsWindowTest = OptionsTest;

// Every pop-up menu answered with one choice, as the user picking it.
class ChoosingMenus : public OSINoPopUpServices {
public:
    explicit ChoosingMenus(int32_t choice) : choice_(choice) { OSISetPopUpServices(this); }
    ~ChoosingMenus() override { OSISetPopUpServices(nullptr); }
    int32_t RunMenu(OSIPoint&, const OSIStringList*, int32_t) override {
        ++runs;
        return choice_;
    }
    int runs = 0;

private:
    int32_t choice_;
};

OSIPoint Origin(const OSIWindow* w) {
    return w->GetContentOrigin();
}

TEST_F(OptionsWindowTest, NestedWindowsCascadeByDepth) {
    // Mixers nested three deep: each window opens its first input's window one level down.
    std::unique_ptr<SEMixer> root(SEMixer::Create());
    ShaderElement* level = root.get();
    for (int i = 0; i < 3; ++i) {
        SEMixer* inner = SEMixer::Create();
        static_cast<SEComposite*>(level)->SetSub(0, inner);
        level = inner;
    }
    root->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Depth(), 0);
    EXPECT_EQ(w->Parent(), nullptr);
    for (int depth = 1; depth <= 3; ++depth) {
        const int before = host.redraws;
        Changed(w, 100);
        EXPECT_EQ(host.redraws, before) << "opening a window is not a change";
        ShaderElementWindow* child = Newest();
        ASSERT_NE(child, w);
        EXPECT_EQ(child->Depth(), depth);
        EXPECT_EQ(child->Parent(), w);
        EXPECT_EQ(child->Element(), static_cast<SEComposite*>(w->Element())->Sub(0));
        w = child;
    }
    Drain();
    EXPECT_EQ(Origin(w).h, 196);
    EXPECT_EQ(Origin(w).v, 196);
    EXPECT_EQ(Origin(w->Parent()).h, 164);
    EXPECT_TRUE(w->GetTitle() == OSIString("Mixer"));
}

TEST_F(OptionsWindowTest, ScaledPatternShowsWholePercents) {
    std::unique_ptr<SENoise> noise(SENoise::Create());
    noise->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->GetTitle() == OSIString("Noise"));
    EXPECT_EQ(Int(w, 10), 100);
    EXPECT_EQ(Float(w, 300), 100.0f);
    EXPECT_EQ(Float(w, 301), 100.0f);
    EXPECT_EQ(Int(w, 200), 0);
    EXPECT_EQ(Int(w, 201), 1);
    delete w;

    noise->scale = 1.239f;
    noise->OpenOptions(0, nullptr);
    w = Newest();
    EXPECT_EQ(Int(w, 10), 123);
    EXPECT_EQ(noise->scale, 1.239f); // untouched until the control changes
    Enter(w, 10, 123.0f);
    EXPECT_FLOAT_EQ(noise->scale, 1.23f);
    Enter(w, 301, 50.0f);
    EXPECT_FLOAT_EQ(noise->Sub(1)->amount, 0.5f);
    EXPECT_EQ(host.redraws, 2);
}

TEST_F(OptionsWindowTest, TileWindowShowsAndSetsItsFields) {
    std::unique_ptr<SEBricks> bricks(SEBricks::Create());
    bricks->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    EXPECT_TRUE(w->GetTitle() == OSIString("Bricks"));
    EXPECT_FLOAT_EQ(Float(w, 10), 100.0f);
    EXPECT_FLOAT_EQ(Float(w, 11), 100.0f);
    EXPECT_NEAR(Float(w, 12), 9.0f, 1e-3);
    EXPECT_FLOAT_EQ(Float(w, 13), 0.0f);
    EXPECT_EQ(Int(w, 14), 0);
    EXPECT_EQ(Int(w, 202), 1); // black joints
    Enter(w, 12, 20.0f);
    EXPECT_FLOAT_EQ(bricks->jointWidth, 0.2f);
    EnterInt(w, 14, 5);
    EXPECT_EQ(bricks->tileFlags, 1);
    EnterInt(w, 14, 0);
    EXPECT_EQ(bricks->tileFlags, 0);

    std::unique_ptr<SECheckboard> board(SECheckboard::Create());
    board->OpenOptions(0, nullptr);
    EXPECT_EQ(Int(Newest(), 14), 1);
    EXPECT_TRUE(Newest()->GetTitle() == OSIString("Checkboard"));
}

// The checkerboard's horizontal scale typed into its window, as percent: the preview's tiles
// are those of the scale about the middle of the (u, v) square, half a unit divided by the
// scale wide. A scale below 100 makes tiles wider than the preview's half, so the preview
// shows the four tiles around its middle whatever that scale is.
TEST_F(OptionsWindowTest, CheckerboardTilesFollowTheTypedScale) {
    std::unique_ptr<SECheckboard> board(SECheckboard::Create());
    board->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    Drain();
    auto* field = dynamic_cast<OSIControlTextEntry*>(w->GetControl(10));
    ASSERT_NE(field, nullptr);
    HostWindow* edit = field->GetEdit()->GetHandle();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    for (int percent : {10, 25, 100, 400}) {
        // Typed as the user types it: a click into the field, its text selected and replaced.
        const HostRect r = HostGetWindowRect(edit);
        HostInputMouseMove(r.left + 2, r.top + 4);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
        HostSendMessage(edit, EM_SETSEL, 0, -1);
        for (char ch : std::to_string(percent)) {
            HostInputText(std::string(1, ch));
            Drain();
        }
        EXPECT_FLOAT_EQ(board->scaleU, percent / 100.0f);
        EXPECT_FLOAT_EQ(board->scaleV, 1.0f);
        // Tile (i, j) counted from the middle: i = floor((2u - 1) s), j = floor(2v - 1); the
        // first (white) sub-element where i + j is odd, the second (red) where it is even.
        const double s = percent / 100.0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const double u = x / 128.0, v = (127 - y) / 128.0;
                const double across = (2 * u - 1) * s, down = 2 * v - 1;
                // Pixels on a tile's edge may take either side.
                if (across == std::floor(across) || down == std::floor(down)) continue;
                const long parity = std::lround(std::floor(across) + std::floor(down));
                const uint32_t expected = (parity % 2 != 0) ? 0xFFFFFFu : 0xFF0000u;
                ASSERT_EQ(PreviewAt(w, x, y), expected) << percent << "% at " << x << ", " << y;
            }
        }
        int changes = 0; // between the pixels of row 32 that lie inside tiles
        uint32_t last = PreviewAt(w, 1, 32);
        for (int x = 2; x < 128; ++x) {
            if (x % 16 == 0) continue; // where edges may lie
            const uint32_t p = PreviewAt(w, x, 32);
            changes += p != last;
            last = p;
        }
        // Along a row: one change at the middle up to 100 %, one every 16 pixels at 400 %.
        EXPECT_EQ(changes, percent <= 100 ? 1 : 7) << percent;
        EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/options-checkerboard-" +
                                      std::to_string(percent) + ".png"));
    }
    // With joints the small scales part: a joint reaches wj / 4 scaled units, wj / (4 s) in u,
    // to each side of a tile's edge, so the joints along the middle widen as the scale falls.
    Enter(w, 12, 10.0f);
    for (int percent : {10, 25, 100}) {
        Enter(w, 10, float(percent));
        Drain();
        const double reach = 0.1 / (4 * (percent / 100.0));
        int expected = 0, black = 0;
        for (int x = 32; x < 96; ++x) {
            const double off = std::fabs(x / 128.0 - 0.5);
            if (off == reach) continue;
            expected += off < reach;
            black += PreviewAt(w, x, 32) == 0;
        }
        EXPECT_EQ(black, expected) << percent;
    }
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/options-checkerboard-joints.png"));
}

TEST_F(OptionsWindowTest, PictureInPictureWindow) {
    std::unique_ptr<SEPIP> pip(SEPIP::Create());
    pip->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    EXPECT_TRUE(w->GetTitle() == OSIString("PIP"));
    const int32_t ids[] = {10, 11, 12, 13};
    const float want[] = {10, 10, 40, 40};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Float(w, ids[i]), want[i], 1e-4) << ids[i];
    EXPECT_EQ(Int(w, 200), 0);
    EXPECT_EQ(Int(w, 201), 1);
    EXPECT_EQ(Float(w, 300), 100.0f);
    Enter(w, 12, 80.0f);
    EXPECT_FLOAT_EQ(pip->right, 0.8f);
    Enter(w, 11, 5.0f);
    EXPECT_FLOAT_EQ(pip->top, 0.05f);
    const int before = host.redraws;
    Changed(w, 100);
    EXPECT_EQ(host.redraws, before);
    ASSERT_NE(Newest(), w);
    EXPECT_EQ(Newest()->Depth(), 1);
    EXPECT_EQ(Newest()->Element(), pip->Sub(0));
}

TEST_F(OptionsWindowTest, ColourAndParquetWindows) {
    std::unique_ptr<SEColor> colour(SEColor::CreateRGB(0.2f, 0.4f, 0.6f));
    colour->amount = 0.5f;
    colour->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->GetTitle() == OSIString("Colour")); // the template's title
    float rgb[3] = {};
    w->GetControl(100)->GetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
    EXPECT_EQ(std::vector<float>(rgb, rgb + 3), (std::vector<float>{0.2f, 0.4f, 0.6f}));
    const float red[3] = {1, 0, 0};
    w->GetControl(100)->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, red);
    Changed(w, 100);
    EXPECT_EQ(colour->colour, (OSIFloatColor{1, 0, 0}));
    EXPECT_EQ(colour->amount, 0.5f);

    std::unique_ptr<SEParquet> parquet(SEParquet::Create());
    parquet->OpenOptions(0, nullptr);
    w = Newest();
    EXPECT_TRUE(w->GetTitle() == OSIString("Parquet"));
    EXPECT_NEAR(Float(w, 11), 4.0f, 1e-4);
    Enter(w, 300, 50.0f);
    EXPECT_FLOAT_EQ(parquet->Sub(0)->amount, 0.5f);
    Enter(w, 13, 0.25f);
    EXPECT_FLOAT_EQ(parquet->grainWave, 0.25f);
    Changed(w, 100);
    EXPECT_EQ(Newest()->Depth(), 1);
    EXPECT_EQ(Newest()->Parent(), w);
}

TEST_F(OptionsWindowTest, PreviewIsTheElementTruncatedAndClamped) {
    std::unique_ptr<SEColor> colour(SEColor::CreateRGB(0.999f, -1.0f, 2.0f));
    colour->OpenOptions(0, nullptr);
    Drain();
    ShaderElementWindow* w = Newest();
    for (int p : {0, 64, 127})
        EXPECT_EQ(PreviewAt(w, p, p), 0xFE00FFu) << p;
    // An edit in a nested window redraws that window and its parents, never its children.
    std::unique_ptr<SEAdd> add(SEAdd::Create()); // white + black
    add->OpenOptions(0, nullptr);
    ShaderElementWindow* top = Newest();
    Changed(top, 101);
    ShaderElementWindow* second = Newest();
    Drain();
    EXPECT_EQ(PreviewAt(top, 10, 10), 0xFFFFFFu);
    const float blue[3] = {0, 0, 1};
    second->GetControl(100)->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, blue);
    Changed(second, 100);
    Changed(top, 100); // a third window under the top one, on the white element
    ShaderElementWindow* third = Newest();
    Drain();
    const float red[3] = {1, 0, 0};
    third->GetControl(100)->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, red);
    Changed(third, 100);
    Drain();
    EXPECT_EQ(PreviewAt(top, 10, 10), 0xFF00FFu); // red + blue
    EXPECT_EQ(PreviewAt(third, 10, 10), 0xFF0000u);
    EXPECT_EQ(PreviewAt(second, 10, 10), 0x0000FFu);
}

TEST_F(OptionsWindowTest, TimeWindowDrawsItsCurve) {
    Project* project = Project::Get();
    ASSERT_TRUE(project);
    std::unique_ptr<SETime> time(SETime::Create());
    time->OpenOptions(0, nullptr);
    Drain();
    auto* w = dynamic_cast<SETimeOptions*>(Newest());
    ASSERT_TRUE(w);
    const OSIRect area = w->GetControl(100)->Rect();
    const int W = area.right - area.left, H = area.bottom - area.top;
    // A straight rising ramp from the bottom-left corner: column i at bottom - 1 - (H-2) i / W.
    for (int i : {0, W / 4, W / 2, W - 2}) {
        const int y = area.bottom - 1 - int(float(H - 2) * (float(i) / float(W)));
        EXPECT_EQ(ContentPixel(w, area.left + i, y), 0u) << i;
        EXPECT_EQ(ContentPixel(w, area.left + i, y - 3), 0xA0A0A0u) << i;
    }
    EXPECT_EQ(w->CurvePoint(0, area).v, area.bottom - 1);
    // Shape 3 chosen while the mode shows 1.
    EnterInt(w, 10, 1);
    EnterInt(w, 40, 3);
    EXPECT_EQ(time->shapeAndMode, 0x103);
    Enter(w, 30, 5.0f);
    EXPECT_EQ(time->period, 5.0f);
    // Square shape: high for the first half of the document's range, low for the second.
    EnterInt(w, 10, 0);
    EnterInt(w, 40, 2);
    Drain();
    EXPECT_EQ(ContentPixel(w, area.left + W / 4, area.top + 1), 0u);
    EXPECT_EQ(ContentPixel(w, area.left + 3 * W / 4, area.bottom - 1), 0u);
    EXPECT_EQ(ContentPixel(w, area.left + 3 * W / 4, area.top + 1), 0xA0A0A0u);
    delete project;
}

TEST_F(OptionsWindowTest, ScreenshotOfEveryWindowKind) {
    ScriptedOpenDialog dialog;
    Project* project = Project::Get();
    ASSERT_TRUE(project);
    project->currentTime = 2.5f;
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    // One element of each window kind: the menu entry that makes it, or its type.
    const struct {
        int32_t type;
        const char* file;
    } kinds[] = {{20, "add"},   {7, "noise"},  {5, "marble"}, {9, "bricks"},
                 {14, "mixer"}, {12, "twirl"}, {1, "colour"}, {13, "parquet"},
                 {15, "pip"},   {23, "time"},  {2, "texture"}};
    for (const auto& kind : kinds) {
        std::unique_ptr<ShaderElement> e(ShaderElement::CreateByType(kind.type));
        ASSERT_TRUE(e) << kind.file;
        e->OpenOptions(0, nullptr);
        ShaderElementWindow* w = Newest();
        ASSERT_TRUE(w) << kind.file;
        EXPECT_TRUE(w->IsVisible()) << kind.file;
        if (kind.type == 23) {
            // The full cosine chosen from the window's Shape menu by a click on it, so the
            // curve and the menu's label show the same state.
            ChoosingMenus menus(4);
            const OSIRect r = w->GetControl(40)->Rect();
            OSIPoint p;
            p.Set(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
            w->LocalToGlobal(p);
            HostInputMouseMove(p.h, p.v);
            HostInputButton(VK_LBUTTON, true);
            HostInputButton(VK_LBUTTON, false);
            Drain();
            EXPECT_EQ(menus.runs, 1);
            EXPECT_EQ(Int(w, 40), 4);
            EXPECT_EQ(static_cast<SETime*>(e.get())->shapeAndMode, 4);
        }
        w->RedrawChain();
        Drain();
        EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/options-" + kind.file + ".png"));
        delete w;
    }
    delete project;
}

TEST_F(OptionsWindowTest, TextureWindowScalesAndModeFlags) {
    ScriptedOpenDialog dialog; // every choice cancelled
    std::unique_ptr<SETexture> t(SETexture::Create());
    t->scaleU = 2.5f;
    t->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->GetTitle() == OSIString("Texture")); // the template's title
    EXPECT_FLOAT_EQ(Float(w, 11), 250.0f);
    EXPECT_FLOAT_EQ(Float(w, 12), 100.0f);
    EXPECT_EQ(Int(w, 20), 1);
    EXPECT_EQ(Int(w, 21), 1);
    EXPECT_EQ(Int(w, 30), 0);
    EXPECT_EQ(Int(w, 31), 0);
    Enter(w, 11, 50.0f);
    EXPECT_FLOAT_EQ(t->scaleU, 0.5f);
    EnterInt(w, 31, 1);
    EXPECT_EQ(t->mode, 11);
    // Bits no box shows are dropped at the first change of a box.
    t->mode = 0x103;
    EnterInt(w, 20, 1);
    EXPECT_EQ(t->mode, 1 + 2 + 8);
    // Choosing a picture counts as a change even when cancelled.
    const int before = host.redraws;
    Changed(w, 10);
    EXPECT_EQ(host.redraws, before + 1);
    EXPECT_EQ(t->image, nullptr);
    EXPECT_EQ(dialog.titles.size(), 1u);
}

} // namespace
} // namespace mattest
