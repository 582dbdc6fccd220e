// The image display window on the headless desk: a picture opened through the picture reader
// at its zoom index and window size, the zoom steps with their scroll limits, cursor and
// dragging, a picture too large for 16-bit rectangles at 500%, the close dialog's four paths
// with a scripted save, and a damaged file that opens no window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "buildtools/rescomp/ResStrn.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/image/OSIPictureReader.h"
#include "tests/fixtures/Magick.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlMenu.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIPopUpServices.h"
#include "ui/imagewin/OSIDisplayImage.h"
#include "ui/popups/OSIPopUpsInstall.h"
#include "ui/imagewin/OSIDisplayImageLoss.h"
#include "ui/imagewin/OSIOpenImage.h"

namespace {

int gImageWindowsAlive = 0;

// An image window whose save answers what the test asks and counts its calls.
class TestImageWindow : public OSIDisplayImage {
public:
    TestImageWindow(std::unique_ptr<OSIImage> image, bool unsaved)
        : OSIDisplayImage(std::move(image), unsaved) {
        ++gImageWindowsAlive;
    }
    ~TestImageWindow() override { --gImageWindowsAlive; }
    OSIErr SaveImage() override {
        ++saves;
        return saveStatus;
    }
    void Draw(OSIEvent& event) override {
        ++draws;
        OSIDisplayImage::Draw(event);
    }
    OSIErr saveStatus = kOSINoErr;
    int saves = 0;
    int draws = 0;
};

// Pixel (x, y) of the test pictures: red and green ramps, blue 40.
uint32_t PictureAt(int x, int y) {
    return uint32_t((x * 5) % 256) << 16 | uint32_t((y * 3) % 256) << 8 | 40u;
}

std::unique_ptr<OSIImage> Picture(int width, int height) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->Row(y)[x] = PictureAt(x, y);
    return image;
}

int DialogsOpen() {
    int n = 0;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        n += dynamic_cast<OSIDisplayImageLoss*>(w) != nullptr;
    return n;
}

class DisplayImageTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        for (int n : {8002, 8003})
            PutTemplate(box_, n,
                        rescomp::ReadWholeFile(SourceDir() + "/resources/WIND/" +
                                               std::to_string(n) + ".txt"));
        box_.PutProgramResource(
            "STRN", 8002,
            rescomp::CompileStrn(rescomp::ReadWholeFile(SourceDir() + "/resources/STRN/8002.txt")));
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        OSISetPopUpServices(nullptr);
        InterfaceTest::TearDown();
        EXPECT_EQ(gImageWindowsAlive, 0);
        gImageWindowsAlive = 0;
    }
    TestImageWindow* Open(int width, int height, bool unsaved) {
        auto* w = new TestImageWindow(Picture(width, height), unsaved);
        Drain();
        return w;
    }
    // The window's content pixel at (h, v), from the composited screen.
    static uint32_t At(OSIWindow* w, int h, int v) {
        const OSIPoint o = w->GetContentOrigin();
        return ScreenAt(o.h + h, o.v + v);
    }
    // A click on the control with that id.
    void Click(OSIWindow* w, int32_t id) {
        OSIRect r;
        w->GetControl(id)->GetRect(&r);
        OSIPoint p;
        p.Set((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        w->LocalToGlobal(p);
        HostInputMouseMove(p.h, p.v);
        HostInputButton(VK_LBUTTON, true);
        Pump(3);
        HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    // Press at content (h, v), drag by (dh, dv), release.
    void Drag(OSIWindow* w, int h, int v, int dh, int dv) {
        const OSIPoint o = w->GetContentOrigin();
        HostInputMouseMove(o.h + h, o.v + v);
        HostInputButton(VK_LBUTTON, true);
        Pump(3);
        HostInputMouseMove(o.h + h + dh, o.v + v + dv);
        Pump(3);
        HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    void SetZoomIndex(OSIWindow* w, int32_t index) {
        OSIControl* menu = w->GetControl(OSIDisplayImage::kZoomMenu);
        menu->SetValue(OSIControl::kTagValue, 1, &index);
        OSINotifyControlChanged(w, menu);
        Drain();
    }
    int16_t CursorAt(OSIDisplayImage* w, int h, int v) {
        OSIEvent e;
        e.where.Set(h, v);
        return w->GetCursor(e);
    }
    static void ExpectLimits(const OSIDisplayImage* w, int top, int left, int bottom, int right) {
        const OSIDisplayImage::Limits& l = w->GetScrollLimits();
        EXPECT_EQ(l.top, top);
        EXPECT_EQ(l.left, left);
        EXPECT_EQ(l.bottom, bottom);
        EXPECT_EQ(l.right, right);
    }
    static void Screenshot(const std::string& name) {
        std::filesystem::create_directories(BuildDir() + "/screenshots");
        EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/" + name));
    }
};

TEST_F(DisplayImageTest, APictureOpensThroughTheReaderCentredAtItsZoom) {
    QV_REQUIRE_MAGICK();
    TempDir dir;
    ASSERT_TRUE(magick::Run({"-size", "100x50", "gradient:yellow-navy", "PNG24:" + dir.SystemFile("p.png")}));
    const magick::Pixels expected = magick::Decode(dir, "p.png");
    OSIErr status = -1;
    OSIDisplayImage* w = OSIOpenImageWindow(
        OSIString(dir.File("p.png").c_str()),
        [](std::unique_ptr<OSIImage> image) {
            return new TestImageWindow(std::move(image), false);
        },
        &status);
    ASSERT_EQ(status, kOSINoErr);
    ASSERT_TRUE(w);
    Drain();
    // 100 x 50 on 1024 x 768: content 200 x 200 centred, zoom 100 (index 4).
    EXPECT_EQ(w->GetSize().h, 200);
    EXPECT_EQ(w->GetSize().v, 200);
    EXPECT_EQ(w->GetContentOrigin().h, 412);
    EXPECT_EQ(w->GetContentOrigin().v, 284);
    EXPECT_EQ(w->GetZoom(), 100);
    int32_t index = -1;
    w->GetControl(OSIDisplayImage::kZoomMenu)->GetValue(OSIControl::kTagValue, 1, &index);
    EXPECT_EQ(index, 4);
    OSIRect a;
    w->GetControl(OSIDisplayImage::kImageArea)->GetRect(&a);
    EXPECT_EQ(a.top, 22);
    EXPECT_EQ(a.bottom, 200);
    EXPECT_EQ(a.right, 200);
    ExpectLimits(w, 0, 0, 0, 0);
    // The picture centred in the area: (50, 86) to (150, 136), grey 160 around it.
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 9)
            ASSERT_EQ(At(w, 50 + x, 86 + y), expected.argb[size_t(y * 100 + x)] & 0xFFFFFF);
    EXPECT_EQ(At(w, 49, 100), 0xA0A0A0u);
    EXPECT_EQ(At(w, 150, 100), 0xA0A0A0u);
    EXPECT_EQ(At(w, 60, 85), 0xA0A0A0u);
    EXPECT_EQ(At(w, 60, 136), 0xA0A0A0u);
    // Arrow cursor; dragging moves and draws nothing.
    EXPECT_EQ(CursorAt(w, 100, 100), 0);
    const int draws = static_cast<TestImageWindow*>(w)->draws;
    Drag(w, 100, 100, 30, 20);
    EXPECT_EQ(w->GetScroll(), OSIDisplayImage::Offset{});
    EXPECT_EQ(static_cast<TestImageWindow*>(w)->draws, draws);
    EXPECT_EQ(At(w, 50, 86), expected.argb[0] & 0xFFFFFF);
    Screenshot("image-window.png");
    delete w;
}

TEST_F(DisplayImageTest, ADamagedFileOpensNoWindow) {
    TempDir dir;
    std::unique_ptr<OSIImage> picture = Picture(20, 10);
    HostPixels px;
    px.Resize(20, 10);
    ASSERT_TRUE(HostWritePng(px, dir.File("whole.png")));
    std::vector<uint8_t> png = dir.Read("whole.png");
    png.resize(png.size() / 2);
    dir.Write("half.png", png);
    dir.Write("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    int windows = 0;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        ++windows;
    for (const char* name : {"half.png", "text.png", "missing.png"}) {
        SCOPED_TRACE(name);
        bool made = false;
        OSIErr status = 0;
        EXPECT_EQ(OSIOpenImageWindow(
                      OSIString(dir.File(name).c_str()),
                      [&made](std::unique_ptr<OSIImage>) -> OSIDisplayImage* {
                          made = true;
                          return nullptr;
                      },
                      &status),
                  nullptr);
        EXPECT_EQ(status, kOSIErrOpen);
        EXPECT_FALSE(made);
    }
    int after = 0;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        ++after;
    EXPECT_EQ(after, windows);
}

TEST_F(DisplayImageTest, ZoomStepsFromSmallestToLargest) {
    TestImageWindow* w = Open(100, 50, false);
    // Area 200 x 178 from (0, 22): limits from the centred image's overhang.
    struct Step {
        int zoom, top, left, bottom, right;
    };
    const Step steps[9] = {
        {5, 0, 0, 0, 0},      {10, 0, 0, 0, 0},          {25, 0, 0, 0, 0},
        {50, 0, 0, 0, 0},     {100, 0, 0, 0, 0},         {200, 0, 0, 0, 0},
        {300, 0, -50, 0, 50}, {400, -11, -100, 11, 100}, {500, -36, -150, 36, 150}};
    // The menu's item i names step i.
    const auto* menu = dynamic_cast<OSIControlMenu*>(w->GetControl(OSIDisplayImage::kZoomMenu));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->Items().Count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        OSIString label, suffix;
        int state = 0;
        menu->Items().GetChoiceItem(i, &label, &suffix, &state);
        EXPECT_EQ(label.Std(), std::to_string(steps[i].zoom) + "%");
        SetZoomIndex(w, i);
        EXPECT_EQ(w->GetZoom(), steps[i].zoom);
        ExpectLimits(w, steps[i].top, steps[i].left, steps[i].bottom, steps[i].right);
        EXPECT_EQ(CursorAt(w, 100, 100), steps[i].right ? 5 : 0);
        // The area's centre (100, 111) samples the picture as a stretched copy of the centred
        // image (left and top halved) does.
        const int sw = 100 * steps[i].zoom / 100, sh = 50 * steps[i].zoom / 100;
        const int left = (200 - sw) / 2, top = (22 + 200 - sh) / 2;
        EXPECT_EQ(At(w, 100, 111), PictureAt((100 - left) * 100 / sw, (111 - top) * 50 / sh));
    }
    EXPECT_EQ(CursorAt(w, 100, 10), 0); // over the strip
    // At 500%, a drag further than the limits stops at the image's edge.
    Drag(w, 100, 100, 400, 10);
    EXPECT_EQ(w->GetScroll(), (OSIDisplayImage::Offset{150, 10}));
    // The image's left edge now at the area's: top = -14 + 10.
    EXPECT_EQ(At(w, 0, 100), PictureAt(0, (100 + 4) / 5));
    EXPECT_EQ(At(w, 4, 60), PictureAt(0, (60 + 4) / 5));
    EXPECT_EQ(At(w, 5, 60), PictureAt(1, (60 + 4) / 5));
    // Further right at the limit: nothing moves, nothing is drawn.
    const int draws = w->draws;
    Drag(w, 100, 100, 50, 0);
    EXPECT_EQ(w->GetScroll(), (OSIDisplayImage::Offset{150, 10}));
    EXPECT_EQ(w->draws, draws);
    Screenshot("image-window-500.png");
    // Back to a step that fits: centred again.
    SetZoomIndex(w, 4);
    EXPECT_EQ(w->GetScroll(), OSIDisplayImage::Offset{});
    EXPECT_EQ(At(w, 50, 86), PictureAt(0, 0));
    delete w;
}

TEST_F(DisplayImageTest, TheZoomMenuChosenWithTheMouse) {
    OSIInstallPopUps();
    TestImageWindow* w = Open(100, 50, false);
    // The menu opens below its button (content (4, 1) to (80, 21)), rows 14 pixels high after
    // a 2-pixel margin: releasing on row 8 chooses 500%.
    const OSIPoint o = w->GetContentOrigin();
    int polls = 0;
    HostSetPumpHook([&] {
        ++polls;
        if (polls == 3) HostInputMouseMove(o.h + 35, o.v + 21 + 2 + 14 * 8 + 7);
        if (polls == 6) HostInputButton(VK_LBUTTON, false);
        if (polls > 400) HostInputButton(VK_LBUTTON, polls % 2 == 0);
    });
    HostInputMouseMove(o.h + 40, o.v + 10);
    HostInputButton(VK_LBUTTON, true);
    Drain();
    HostSetPumpHook(nullptr);
    EXPECT_EQ(w->GetZoom(), 500);
    ExpectLimits(w, -36, -150, 36, 150);
    delete w;
}

TEST_F(DisplayImageTest, LargePicturesFitTheDeskAndPass16BitsAt500) {
    // 2000 x 1000: content 960 x 704, the largest fitting step is 25%.
    TestImageWindow* w = Open(2000, 1000, false);
    EXPECT_EQ(w->GetSize().h, 960);
    EXPECT_EQ(w->GetSize().v, 704);
    EXPECT_EQ(w->GetZoom(), 25);
    delete w;
    // 20000 x 200 does not fit even at 5%: shown at 5%.
    w = Open(20000, 200, false);
    EXPECT_EQ(w->GetZoom(), 5);
    // Content 960 x 222, area 960 x 200 from (0, 22). At 500% the image is 100000 x 1000:
    // centred at (-49520, -378).
    SetZoomIndex(w, 8);
    ExpectLimits(w, -400, -49520, 400, 49520);
    // Dragged to its right end, its last columns show, five pixels each.
    for (int i = 0; i < 62 && w->GetScroll().h > -49520; ++i)
        Drag(w, 900, 100, -800, 0);
    ASSERT_EQ(w->GetScroll().h, -49520);
    EXPECT_EQ(At(w, 959, 100), PictureAt(19999, (100 + 378) / 5));
    EXPECT_EQ(At(w, 955, 100), PictureAt(19999, (100 + 378) / 5));
    EXPECT_EQ(At(w, 954, 100), PictureAt(19998, (100 + 378) / 5));
    Screenshot("image-window-wide-500.png");
    delete w;
}

// The four answers of the close dialog, each from a fresh unsaved window: whether the image
// window and the dialog remain, how often the image was saved, and the flag afterwards.
TEST_F(DisplayImageTest, TheCloseDialogsFourPaths) {
    struct Path {
        const char* what;
        int32_t button;
        OSIErr saveStatus;
        bool windowStays, dialogStays;
        int saves;
    };
    const Path paths[] = {
        {"save ok", OSIDisplayImageLoss::kSave, kOSINoErr, false, false, 1},
        {"save fails", OSIDisplayImageLoss::kSave, kOSIErrIO, true, true, 1},
        {"keep", OSIDisplayImageLoss::kKeep, kOSINoErr, true, false, 0},
        {"discard", OSIDisplayImageLoss::kDiscard, kOSINoErr, false, false, 0},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        TestImageWindow* w = Open(100, 50, true);
        w->saveStatus = p.saveStatus;
        const int beeps = HostBeepCount();
        w->CloseRequest(gOSIEvent);
        Drain();
        OSIDisplayImageLoss* dialog = w->GetCloseDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetOwner(), w);
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(gImageWindowsAlive, 1);
        Click(dialog, p.button);
        EXPECT_EQ(gImageWindowsAlive, p.windowStays ? 1 : 0);
        EXPECT_EQ(DialogsOpen(), p.dialogStays ? 1 : 0);
        if (!p.windowStays) continue;
        EXPECT_EQ(w->saves, p.saves);
        EXPECT_TRUE(w->IsUnsaved());
        EXPECT_TRUE(w->GetImage());
        // The window refers to its dialog exactly while the dialog is open.
        EXPECT_EQ(w->GetCloseDialog() != nullptr, p.dialogStays);
        delete w; // takes an open dialog with it
        EXPECT_EQ(DialogsOpen(), 0);
    }
}

TEST_F(DisplayImageTest, ASecondCloseRequestBringsTheOpenDialogToTheFront) {
    TestImageWindow* w = Open(100, 50, true);
    w->CloseRequest(gOSIEvent);
    Drain();
    OSIDisplayImageLoss* dialog = w->GetCloseDialog();
    ASSERT_TRUE(dialog);
    Screenshot("image-close-dialog.png");
    w->Select();
    Drain();
    EXPECT_EQ(OSIWindow::GetFront(false), w);
    w->CloseRequest(gOSIEvent);
    Drain();
    EXPECT_EQ(w->GetCloseDialog(), dialog);
    EXPECT_EQ(DialogsOpen(), 1);
    EXPECT_EQ(OSIWindow::GetFront(false), dialog);
    // Answers given twice before the posts are handled end each window once.
    OSINotifyControlChanged(dialog, dialog->GetControl(OSIDisplayImageLoss::kDiscard));
    OSINotifyControlChanged(dialog, dialog->GetControl(OSIDisplayImageLoss::kKeep));
    OSINotifyControlChanged(dialog, dialog->GetControl(OSIDisplayImageLoss::kSave));
    Drain();
    EXPECT_EQ(gImageWindowsAlive, 0);
    EXPECT_EQ(DialogsOpen(), 0);
}

// The window deleted while its dialog's own deletion is still posted: each goes once.
TEST_F(DisplayImageTest, TheWindowGoesWhileItsDialogIsClosing) {
    TestImageWindow* w = Open(100, 50, true);
    w->CloseRequest(gOSIEvent);
    Drain();
    OSIDisplayImageLoss* dialog = w->GetCloseDialog();
    ASSERT_TRUE(dialog);
    OSINotifyControlChanged(dialog, dialog->GetControl(OSIDisplayImageLoss::kKeep));
    EXPECT_EQ(DialogsOpen(), 1); // posted, not yet gone
    delete w;
    EXPECT_EQ(dialog->GetOwner(), nullptr);
    Drain();
    EXPECT_EQ(DialogsOpen(), 0);
}

// Without its dialog's template the dialog cannot be made: the window closes without asking.
TEST_F(DisplayImageTest, WithoutADialogTheUnsavedWindowClosesAtOnce) {
    std::filesystem::remove(SystemPath(box_.ProgramResource("WIND", OSIDisplayImageLoss::kTemplate)));
    TestImageWindow* w = Open(100, 50, true);
    w->CloseRequest(gOSIEvent);
    EXPECT_EQ(w->GetCloseDialog(), nullptr);
    Drain();
    EXPECT_EQ(gImageWindowsAlive, 0);
    EXPECT_EQ(DialogsOpen(), 0);
}

TEST_F(DisplayImageTest, SavedWithTheSaveButtonItClosesAtOnce) {
    TestImageWindow* w = Open(100, 50, true);
    w->saveStatus = kOSIErrIO;
    Click(w, OSIDisplayImage::kSaveButton);
    EXPECT_EQ(w->saves, 1);
    EXPECT_TRUE(w->IsUnsaved()); // a failed save changes nothing
    w->saveStatus = kOSINoErr;
    Click(w, OSIDisplayImage::kSaveButton);
    EXPECT_EQ(w->saves, 2);
    EXPECT_FALSE(w->IsUnsaved());
    const int beeps = HostBeepCount();
    w->CloseRequest(gOSIEvent);
    w->CloseRequest(gOSIEvent); // posted once, deleted once
    Drain();
    EXPECT_EQ(gImageWindowsAlive, 0);
    EXPECT_EQ(DialogsOpen(), 0);
    EXPECT_EQ(HostBeepCount(), beeps);
}

TEST_F(DisplayImageTest, ResizingKeepsTheZoomAndReclampsTheImage) {
    TestImageWindow* w = Open(100, 50, false);
    SetZoomIndex(w, 8); // 500 x 250 in 200 x 178
    Drag(w, 100, 100, 400, 100);
    EXPECT_EQ(w->GetScroll(), (OSIDisplayImage::Offset{150, 36}));
    OSIPoint size;
    size.Set(400, 300); // area 400 x 278: limits +-50 and 0
    w->SetSize(size);
    Drain();
    EXPECT_EQ(w->GetZoom(), 500);
    ExpectLimits(w, 0, -50, 0, 50);
    EXPECT_EQ(w->GetScroll(), (OSIDisplayImage::Offset{50, 0}));
    delete w;
}

} // namespace
