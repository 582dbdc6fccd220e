// The colour control (COLR), its picker window and the colour dialog on the headless back end:
// the swatch composed from the control bitmap, the three hot spots, the picker's fields and
// their change reports, and the dialog confirmed, cancelled and closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/app/OSIAccelerators.h"
#include "platform/image/OSIImage.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIColorDialog.h"
#include "ui/controls/OSIColorPicker.h"
#include "ui/controls/OSIControlColor.h"
#include "ui/controls/OSIControlEdit.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

class ColorWindow : public OSIWindow {
public:
    explicit ColorWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlChanged(OSIEvent& e) override { changes.push_back(e.message); }
    std::vector<int32_t> changes;
};

std::string Source(const std::string& path) {
    std::ifstream in(SourceDir() + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Content at (200, 100): a colour control from a 200 x 100 record holding (0.5, 0, 0), a
// second one, and a text box.
const char* kColorTemplate =
    "title \"Colours\"\nposition 100 200\nsize 200 300\nflags 0x483\n"
    "control \"COLR\" id 1 flags 0x30 rect 10 10 110 210 title \"\" params 0 0 500\n"
    "control \"COLR\" id 2 flags 0x10 rect 60 10 97 61 title \"\" params 2000 0 1000\n";

class ColorControlTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        PutTemplate(box_, 630, kColorTemplate);
        PutTemplate(box_, 8000, Source("resources/WIND/8000.txt"));
        PutTemplate(box_, 8004, Source("resources/WIND/8004.txt"));
        w = new ColorWindow(630);
        Drain();
    }

    OSIControlColor* Swatch(int id) { return dynamic_cast<OSIControlColor*>(w->GetControl(id)); }
    void ClickAt(int x, int y) {
        HostInputMouseMove(x, y);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
    }
    // A press on the control at (dh, dv) from its top-left corner.
    void ClickSpot(OSIControlColor* c, int dh, int dv) {
        OSIPoint p;
        p.Set(c->Rect().left + dh, c->Rect().top + dv);
        w->LocalToGlobal(p);
        ClickAt(p.h, p.v);
        Drain();
    }
    float Field(OSIWindow* window, int id) {
        float v = -1;
        window->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    // Where the colour dialog opens, and where its buttons and close box are on the screen.
    struct DialogPlaces {
        OSIPoint ok, cancel, add, custom0, close;
    };
    DialogPlaces Places() {
        uint32_t custom[16] = {};
        bool confirmed = false;
        OSIColor chosen;
        auto* d = new OSIColorDialogWindow(chosen, custom, &confirmed, &chosen);
        auto centre = [&](int id) {
            const OSIRect r = d->GetControl(id)->Rect();
            OSIPoint p;
            p.Set((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            d->LocalToGlobal(p);
            return p;
        };
        DialogPlaces places{centre(OSIColorDialogWindow::kOK),
                            centre(OSIColorDialogWindow::kCancel),
                            centre(OSIColorDialogWindow::kAddCustom),
                            {},
                            {}};
        const OSIRect grid = d->GetControl(OSIColorDialogWindow::kCustom)->Rect();
        places.custom0.Set(grid.left + 5, grid.top + 5);
        d->LocalToGlobal(places.custom0);
        Drain();
        std::filesystem::create_directories(BuildDir() + "/screenshots");
        EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/colour-dialog.png"));
        const OSIRect frame = d->GetFrameRect();
        for (int x = frame.right - 1; x > frame.left && !places.close.h; --x)
            for (int y = frame.top; y < frame.top + 20 && !places.close.h; ++y) {
                OSIPoint p;
                p.Set(x, y);
                if (d->FindPart(p) == OSIWindow::kPartCloseBox) places.close = p;
            }
        delete d;
        Drain();
        return places;
    }
    int OpenWindows() {
        int n = 0;
        for (HostWindow* h = HostGetTopChild(desk->GetHandle()); h; h = HostGetNextSibling(h))
            ++n;
        return n;
    }

    ColorWindow* w = nullptr;
};

TEST_F(ColorControlTest, TheSwatchIsFixedInSizeAndHoldsItsColour) {
    OSIControlColor* c = Swatch(1);
    EXPECT_EQ(c->Rect().left, 10);
    EXPECT_EQ(c->Rect().top, 10);
    EXPECT_EQ(c->Rect().right - c->Rect().left, 51);
    EXPECT_EQ(c->Rect().bottom - c->Rect().top, 37);
    EXPECT_EQ(c->GetFlags() & OSIControl::kFocusable, 0);
    float rgb[3] = {};
    Swatch(2)->GetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 2.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);
    int32_t packed = 0;
    Swatch(2)->GetValue(OSIControl::kTagColor, OSIControl::kFormatInt, &packed);
    EXPECT_EQ(packed, 0xFFFF00);
    // The title is not the swatch's to give; the focus never comes to it.
    OSIString out("kept");
    c->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &out);
    EXPECT_EQ(out.Std(), "kept");
    EXPECT_EQ(w->GetFocusedControl(), nullptr);
}

TEST_F(ColorControlTest, TheSwatchIsTheBaseTilePlusTheWeightedColours) {
    OSIControlColor* c = Swatch(1);
    const OSIImage* bitmap = OSIGetControlBitmap();
    ASSERT_TRUE(bitmap);
    // The expected pixel, from the tiles of the source picture: base + c x weight / 256.
    auto expected = [&](int x, int y, uint32_t a, uint32_t b) {
        const uint32_t* px = bitmap->GetPixels();
        const uint32_t base = px[size_t(90 + y) * bitmap->Stride() + x] & 0xFFFFFF;
        const uint32_t mask = px[size_t(90 + y) * bitmap->Stride() + 51 + x];
        const uint32_t w1 = (mask >> 16) & 0xFF, w2 = (mask >> 8) & 0xFF;
        uint32_t out = base;
        for (int shift : {16, 8, 0})
            out += ((((a >> shift) & 0xFF) * w1 >> 8) + (((b >> shift) & 0xFF) * w2 >> 8)) << shift;
        return out;
    };
    const int L = 200 + 10, T = 100 + 10;
    const uint32_t red = 0x7F0000; // (0.5, 0, 0)
    for (auto [x, y] : {std::pair{8, 8}, {30, 30}, {40, 5}, {5, 30}, {20, 18}, {0, 0}})
        EXPECT_EQ(ScreenAt(L + x, T + y), expected(x, y, red, red)) << x << "," << y;
    EXPECT_EQ(ScreenAt(L + 8, T + 8), 0x7E0000u); // full weight: 127 x 255 / 256
    // Two colours: the first in the upper left, the second in the lower right.
    const OSIFloatColor first{0, 0, 1}, second{0, 1, 0};
    c->DrawColorPair(&first, &second);
    EXPECT_EQ(ScreenAt(L + 8, T + 8), 0x0000FEu);
    EXPECT_EQ(ScreenAt(L + 30, T + 30), 0x00FE00u);
    // The pair of its own colour draws what Draw draws.
    const OSIFloatColor own = c->Color();
    c->DrawColorPair(&own, &own);
    EXPECT_EQ(ScreenAt(L + 30, T + 30), expected(30, 30, red, red));
    // Components outside 0..1 are drawn clamped.
    EXPECT_EQ(ScreenAt(200 + 10 + 8, 100 + 60 + 8), 0xFEFE00u);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/colour-swatch.png"));
}

TEST_F(ColorControlTest, ThePickerShowsTheColourInPercentAndOpensOnce) {
    OSIControlColor* c = Swatch(1);
    const int before = OpenWindows();
    ClickSpot(c, 40, 5);
    OSIColorPicker* picker = c->GetPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->GetParent(), w);
    // Its content opens 4 pixels right of the control, level with its top.
    EXPECT_EQ(picker->GetContentOrigin().h, 200 + 10 + 51 + 4);
    EXPECT_EQ(picker->GetContentOrigin().v, 100 + 10);
    const float expected[6] = {50, 0, 0, 0, 100, 25};
    for (int id = 1; id <= 6; ++id)
        EXPECT_FLOAT_EQ(Field(picker, id), expected[id - 1]) << id;
    EXPECT_TRUE(w->changes.empty());
    Drain();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/colour-picker.png"));
    // A second click on the spot opens no second picker.
    ClickSpot(c, 40, 5);
    EXPECT_EQ(c->GetPicker(), picker);
    EXPECT_EQ(OpenWindows(), before + 1);
    // Outside the three spots nothing happens.
    ClickSpot(c, 20, 18);
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(ColorControlTest, EditingAPickerFieldChangesTheColourAndTellsTheOwnerOnce) {
    OSIControlColor* c = Swatch(1);
    ClickSpot(c, 40, 5);
    OSIColorPicker* picker = c->GetPicker();
    ASSERT_TRUE(picker);
    // Saturation 0: grey at the lightness shown; the hue field stays as it was.
    auto* saturation = dynamic_cast<OSIControlNumEdit*>(picker->GetControl(5));
    const HostRect field = HostGetWindowRect(saturation->GetEdit()->GetHandle());
    ClickAt(field.left + 2, field.top + 4);
    Drain();
    HostSendMessage(saturation->GetEdit()->GetHandle(), EM_SETSEL, 0, -1);
    HostInputText("0");
    Drain();
    EXPECT_FLOAT_EQ(c->Color().r, 0.25f);
    EXPECT_FLOAT_EQ(c->Color().g, 0.25f);
    EXPECT_FLOAT_EQ(c->Color().b, 0.25f);
    EXPECT_FLOAT_EQ(Field(picker, 1), 25.0f);
    EXPECT_FLOAT_EQ(Field(picker, 4), 0.0f);
    ASSERT_EQ(w->changes.size(), 1u);
    EXPECT_EQ(w->changes[0], 1);
    // The swatch shows the new colour at once.
    EXPECT_EQ(ScreenAt(200 + 10 + 8, 100 + 10 + 8), 0x3E3E3Eu);
}

TEST_F(ColorControlTest, ClosingThePickerOrItsOwnerDeletesItOnce) {
    OSIControlColor* c = Swatch(1);
    ClickSpot(c, 40, 5);
    ASSERT_TRUE(c->GetPicker());
    OSIEvent e;
    c->GetPicker()->CloseRequest(e);
    Drain();
    EXPECT_EQ(c->GetPicker(), nullptr);
    // A fresh picker, and the owner closed with it open: the picker goes first (ASan watches).
    ClickSpot(c, 40, 5);
    ASSERT_TRUE(c->GetPicker());
    const int before = OpenWindows();
    delete w;
    Drain();
    EXPECT_EQ(OpenWindows(), before - 2);
}

// The dialog runs its own loop inside the press on the dialog spot. Each scenario queues the
// dialog's input when the dialog is asked for, after the press has been taken: the pump reads
// the pointer when it takes a click, so a scenario has one click at most, then keys.
class ScriptedColorDialog : public OSIColorDialogUI {
public:
    bool Run(OSIColor& colour, uint32_t (&custom)[16]) override {
        if (script) script();
        return real.Run(colour, custom);
    }
    std::function<void()> script;
    OSIControlsColorDialog real;
};

class ColorDialogTest : public ColorControlTest {
protected:
    void SetUp() override {
        ColorControlTest::SetUp();
        ASSERT_EQ(OSIInitAccelerators(), 0); // Return: the front window's default button
        OSIAddCommandKey(0, 0, 0);
        OSISetColorDialogUI(&dialog);
        at = Places();
        ASSERT_NE(at.close.h, 0);
    }
    void TearDown() override {
        OSISetColorDialogUI(nullptr);
        ColorControlTest::TearDown();
        OSIFreeAccelerators();
    }
    void Pick(OSIControlColor* c, std::function<void()> script) {
        dialog.script = std::move(script);
        ClickSpot(c, 5, 30);
    }
    void Key(int vk) {
        HostInputKey(vk, true);
        HostInputKey(vk, false);
    }

    ScriptedColorDialog dialog;
    DialogPlaces at;
};

TEST_F(ColorDialogTest, ConfirmedGivesItsColourCancelledAndClosedLeaveIt) {
    OSIControlColor* c = Swatch(1);
    const int windows = OpenWindows();
    for (OSIPoint end : {at.cancel, at.close}) {
        Pick(c, [&] {
            HostInputText("10"); // into the red box, which has the focus with its text selected
            ClickAt(end.h, end.v);
        });
        EXPECT_EQ(c->Color().r, 0.5f); // not even quantised
        EXPECT_EQ(c->Color().g, 0.0f);
        EXPECT_TRUE(w->changes.empty());
        EXPECT_EQ(OpenWindows(), windows);
    }
    Pick(c, [&] {
        HostInputText("200");
        ClickAt(at.ok.h, at.ok.v);
    });
    EXPECT_FLOAT_EQ(c->Color().r, 200.0f / 255.0f);
    EXPECT_EQ(c->Color().g, 0.0f);
    EXPECT_EQ(c->Color().b, 0.0f);
    EXPECT_EQ(w->changes, std::vector<int32_t>({1}));
    EXPECT_EQ(OpenWindows(), windows);
}

TEST_F(ColorDialogTest, TheHueBoxTurnsTheColourAndReturnConfirms) {
    OSIControlColor* c = Swatch(1); // (127, 0, 0): hue 0, saturation 100, lightness 25
    Pick(c, [&] {
        Key(VK_TAB);
        Key(VK_TAB);
        Key(VK_TAB); // the hue box, its text selected
        HostInputText("120");
        Key(VK_RETURN);
    });
    EXPECT_EQ(c->Color().r, 0.0f);
    EXPECT_NEAR(c->Color().g, 127.0f / 255.0f, 1.5f / 255.0f);
    EXPECT_EQ(c->Color().b, 0.0f);
    EXPECT_EQ(w->changes, std::vector<int32_t>({1}));
}

TEST_F(ColorDialogTest, CustomColoursStayForTheNextDialog) {
    OSIControlColor* c = Swatch(2); // (1, 2, 0): enters the dialog as (255, 255, 0)
    Pick(c, [&] {
        ClickAt(at.add.h, at.add.v);
        Key(VK_RETURN);
    });
    EXPECT_EQ(c->Color().g, 1.0f); // confirmed: quantised to the byte it entered as
    // The first custom cell of the next dialog holds it.
    OSIControlColor* d = Swatch(1);
    Pick(d, [&] {
        ClickAt(at.custom0.h, at.custom0.v);
        Key(VK_RETURN);
    });
    EXPECT_EQ(d->Color().r, 1.0f);
    EXPECT_EQ(d->Color().g, 1.0f);
    EXPECT_EQ(d->Color().b, 0.0f);
    EXPECT_EQ(w->changes, std::vector<int32_t>({2, 1}));
}

} // namespace
