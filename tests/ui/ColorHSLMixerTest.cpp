// The HSL mixer on the headless back end: the field as drawn on the screen, the colour under
// the pointer going live into the colour control, and the mixer closed with and without a mix.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/events/OSIClock.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "tests/ui/support/PollScript.h"
#include "ui/controls/OSIControlColor.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIColorHSLMixer.h"
#include "ui/popups/OSIPopUpsInstall.h"

namespace {

class MixerWindow : public OSIWindow {
public:
    explicit MixerWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlChanged(OSIEvent& e) override { changes.push_back(e.message); }
    std::vector<int32_t> changes;
};

// A colour control holding (0.5, 0, 0), its window's content at (200, 100).
const char* kTemplate = "title \"Mixer\"\nposition 100 200\nsize 200 300\nflags 0x483\n"
                        "control \"COLR\" id 1 flags 0x30 rect 10 10 110 210 title \"\" "
                        "params 0 0 500\n";

uint32_t Rgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class ColorHSLMixerTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        OSIInstallPopUps();
        PutTemplate(box_, 631, kTemplate);
        w = new MixerWindow(631);
        Drain();
        control = dynamic_cast<OSIControlColor*>(w->GetControl(1));
        ASSERT_TRUE(control);
        // Where the control opens the mixer: 51 right of and 25 below its top-left corner.
        corner.Set(control->Rect().left + 51, control->Rect().top + 25);
        w->LocalToGlobal(corner);
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        InterfaceTest::TearDown();
    }
    // The screen point of a mixer content point.
    OSIPoint At(int h, int v) const {
        OSIPoint p;
        p.Set(corner.h + h, corner.v + v);
        return p;
    }
    // Presses the control's mixer spot: the control opens the mixer and tracks it.
    void PressSpot(bool release) {
        OSIPoint p;
        p.Set(control->Rect().left + 40, control->Rect().top + 30);
        w->LocalToGlobal(p);
        HostInputMouseMove(p.h, p.v);
        HostInputButton(VK_LBUTTON, true);
        if (release) HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    static void ExpectColour(const OSIFloatColor& c, float r, float g, float b) {
        EXPECT_NEAR(c.r, r, 1e-5f);
        EXPECT_NEAR(c.g, g, 1e-5f);
        EXPECT_NEAR(c.b, b, 1e-5f);
    }

    MixerWindow* w = nullptr;
    OSIControlColor* control = nullptr;
    OSIPoint corner;
    PollScript script;
    size_t step_ = 0;
};

TEST_F(ColorHSLMixerTest, TheFieldOnTheScreenFollowsTheHueTableAndTheRamps) {
    OSIColorHSLMixer mixer(control, corner);
    Drain();
    const OSIPoint size = mixer.GetSize();
    EXPECT_EQ(size.h, 256);
    EXPECT_EQ(size.v, 272);
    struct Case {
        int x, y;
        uint32_t rgb;
    };
    const Case cases[] = {
        {255, 128, Rgb(255, 0, 17)}, // last column: still on the magenta side
        {0, 128, Rgb(255, 0, 0)},       {43, 128, Rgb(255, 255, 0)},
        {86, 128, Rgb(0, 255, 0)},      {129, 128, Rgb(0, 255, 255)},
        {172, 128, Rgb(0, 0, 255)},     {215, 128, Rgb(255, 0, 255)},
        {21, 128, Rgb(255, 125, 0)}, // 21 x 256 / 43 = 125
        {0, 255, Rgb(1, 0, 0)},      // bottom row: 255 x 1 / 128
        {0, 192, Rgb(127, 0, 0)},    // 255 x 64 / 128
        {0, 127, Rgb(255, 1, 1)},    // just above the hue: 255 x 1 / 128
        {0, 64, Rgb(255, 127, 127)}, // 255 x 64 / 128 lighter
        {0, 256, Rgb(0, 0, 0)},         {128, 264, Rgb(128, 128, 128)},
        {255, 271, Rgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        const OSIPoint p = At(c.x, c.y);
        EXPECT_EQ(ScreenAt(p.h, p.v), c.rgb) << c.x << "," << c.y;
    }
    for (int x = 0; x < 256; ++x) {
        const OSIPoint top = At(x, 0);
        ASSERT_EQ(ScreenAt(top.h, top.v), Rgb(255, 255, 255)) << x; // row 0 is white
    }
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/hsl-mixer.png"));
}

TEST_F(ColorHSLMixerTest, PointsMixHueAndLightnessOrGrey) {
    struct Case {
        int x, y;
        bool inside;
        float r, g, b;
    };
    const Case cases[] = {
        {17, 0, true, 1, 1, 1},
        {200, 255, true, 0, 0, 0},
        {255, 128, true, 254.f / 255, 0, 0}, // hue 1 is red, at twice lightness 127/255
        {0, 256, true, 0, 0, 0},
        {255, 271, true, 1, 1, 1},
        {128, 260, true, 128.f / 255, 128.f / 255, 128.f / 255},
        {-1, 10, false, 0, 0, 0},
        {256, 10, false, 0, 0, 0},
        {10, 272, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OSIFloatColor got{-1, -1, -1};
        OSIPoint p;
        p.Set(c.x, c.y);
        ASSERT_EQ(OSIColorHSLMixer::ColorAt(p, &got), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        ExpectColour(got, c.r, c.g, c.b);
    }
}

TEST_F(ColorHSLMixerTest, AQuickClickLeavesItOpenAndTheNextClickKeepsTheColourUnderThePointer) {
    script.Run({[] {},
                [this] {
                    const OSIPoint p = At(30, 0);
                    HostInputMouseMove(p.h, p.v);
                },
                [this] { ExpectColour(control->Color(), 1, 1, 1); },
                [this] {
                    const OSIPoint p = At(-20, 40); // off the mixer: the starting colour is back
                    HostInputMouseMove(p.h, p.v);
                },
                [this] { ExpectColour(control->Color(), 0.5f, 0, 0); },
                [this] {
                    const OSIPoint p = At(128, 265);
                    HostInputMouseMove(p.h, p.v);
                },
                [] { HostInputButton(VK_LBUTTON, true); }, [] {},
                [] { HostInputButton(VK_LBUTTON, false); }});
    PressSpot(true);
    EXPECT_LT(script.Steps(), 30u);
    ExpectColour(control->Color(), 128.f / 255, 128.f / 255, 128.f / 255);
    EXPECT_EQ(w->changes, std::vector<int32_t>{1});
    // The swatch shows the final colour alone, and the mixer is gone.
    const OSIPoint p = At(10, 10);
    EXPECT_NE(ScreenAt(p.h, p.v), Rgb(255, 255, 255));
}

TEST_F(ColorHSLMixerTest, ALongPressReleasedOutsideKeepsTheStartingColourAndReportsNothing) {
    // The press counts from when the mixer began to follow it (it follows by step 4), not from
    // here: on a busy machine opening the mixer alone can take a good part of a second.
    float tracking = -1.0f;
    bool released = false;
    HostSetPumpHook([&] {
        ++step_;
        if (step_ == 2) {
            const OSIPoint p = At(128, 260); // over the grey strip while the button is held
            HostInputMouseMove(p.h, p.v);
        }
        if (step_ == 4) {
            ExpectColour(control->Color(), 128.f / 255, 128.f / 255, 128.f / 255);
            tracking = OSIGetSeconds();
        }
        if (step_ == 5) {
            const OSIPoint p = At(300, 100);
            HostInputMouseMove(p.h, p.v);
        }
        if (!released && tracking >= 0.0f && OSIGetSeconds() - tracking > 0.6f) {
            HostInputButton(VK_LBUTTON, false);
            released = true;
        }
        if (step_ > 2000) HostInputButton(VK_LBUTTON, step_ % 2 == 0); // never hang
    });
    PressSpot(false);
    EXPECT_TRUE(released);
    EXPECT_LT(step_, 2000u);
    ExpectColour(control->Color(), 0.5f, 0, 0);
    EXPECT_TRUE(w->changes.empty());
}

} // namespace
