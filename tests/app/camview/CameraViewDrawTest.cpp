// The camera view's drawing: the frame a recording context sees (background, projection of
// each kind of camera, the grid and the axis, the objects in tree order with the camera's
// display mode, the tool's feedback), the display modes 0-15 chosen from the menu reaching
// every drawn object, and the default scene drawn by SoftDraw, saved for a look and checked
// at pixels projected by an independent computation.
#include <cmath>

#include "app/camview/CameraProjection.h"
#include "app/prefs/Preferences.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/fixtures/LeakCheck.h"

namespace camtest {
namespace {

// Channels within 1 of each other (the rasteriser truncates where the packing rounds).
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 1) return false;
    return true;
}

uint32_t Packed(float r, float g, float b) {
    auto byte = [](float f) { return uint32_t(f * 255.0f + 0.5f); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

TEST_F(CameraViewTest, AFrameDrawsTheGridTheAxisAndTheObjectsThroughTheCamera) {
    auto* tool = new ProbeTool("toBR"_4cc, "tool", log);
    composer->currentTool = tool;
    // Hide the default scene's objects; probes in a small tree take their place.
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        o->flags &= ~kObjectInCameraViews;
    auto* a = new ProbeObject("a", log);
    auto* b = new ProbeObject("b", log, false);
    auto* c = new ProbeObject("c", log);
    auto* d = new ProbeObject("d", log);
    b->Unlink();
    a->AddChild(b);
    c->Unlink();
    b->AddChild(c);
    d->Unlink();
    camera->AddChild(d);
    camera->flags |= kObjectInCameraViews; // the shown camera is never drawn in its own view
    log.clear();

    FrameRecorder rec(400, 380);
    view->Draw(&rec, 2);
    const float* bg = gPreferences.COLS[2];
    EXPECT_EQ(rec.background[0], bg[0]);
    EXPECT_EQ(rec.background[2], bg[2]);
    ASSERT_EQ(rec.projection.size(), 3u);
    EXPECT_EQ(rec.projection[0], 0.0f);
    EXPECT_FLOAT_EQ(rec.projection[1], float(50.0 * 3.14159 / 180.0));
    EXPECT_EQ(rec.projection[2], 8000.0f);
    // 21 grid primitives, then the axis, each two or four line vertices.
    ASSERT_EQ(rec.prims.size(), 22u);
    for (int i = -10; i <= 10; ++i) {
        const auto& p = rec.prims[size_t(i + 10)];
        EXPECT_EQ(p.mode, OSIContext::kLines);
        ASSERT_EQ(p.v.size(), 4u);
        const uint32_t colour = i == 0 ? 0xFF0000u : Packed(0.0f, 0.3f, 0.6f);
        EXPECT_EQ(p.v[0].colour, colour) << i;
        const float at = 20.0f * float(i);
        EXPECT_EQ(p.v[0].p.x, at);
        EXPECT_EQ(p.v[0].p.z, -200.0f);
        EXPECT_EQ(p.v[1].p.z, 200.0f);
        EXPECT_EQ(p.v[2].p.x, -200.0f);
        EXPECT_EQ(p.v[3].p.x, 200.0f);
        EXPECT_EQ(p.v[3].p.z, at);
        EXPECT_EQ(p.v[3].p.y, 0.0f);
    }
    const auto& axis = rec.prims[21];
    ASSERT_EQ(axis.v.size(), 2u);
    EXPECT_EQ(axis.v[0].colour, 0xFF0000u);
    EXPECT_EQ(axis.v[0].p.y, -100.0f);
    EXPECT_EQ(axis.v[1].p.y, 100.0f);
    // In tree order (the camera comes before the probes on the root list), with the camera's
    // display mode (3) and the update word; a hidden parent's child and the shown camera's
    // child are drawn, the hidden one and the camera are not.
    EXPECT_EQ(Calls(), "d:30002 a:30002 c:30002 tool:feedback(null)");
    EXPECT_EQ(rec.endFrames, 1);

    // An orthographic camera projects with its scale and depth 32000.
    view->SetObject(CameraTop::Get());
    FrameRecorder top(400, 380);
    view->Draw(&top, 1);
    ASSERT_EQ(top.projection.size(), 3u);
    EXPECT_EQ(top.projection[0], 1.0f);
    EXPECT_FLOAT_EQ(top.projection[1], 1.0f / 300.0f);
    EXPECT_EQ(top.projection[2], 32000.0f);
    log.clear();

    // A refused frame draws nothing and is not ended.
    FrameRecorder refused(400, 380);
    refused.refuse = 1;
    view->Draw(&refused, 1);
    EXPECT_TRUE(refused.prims.empty());
    EXPECT_EQ(refused.endFrames, 0);
    EXPECT_EQ(Calls(), "");
}

TEST_F(CameraViewTest, ACameraThatProjectsNothingShowsItsBackgroundOnly) {
    auto* probe = new ProbeObject("p", log);
    (void)probe;
    log.clear();
    camera->fieldOfView = 0.0f;
    FrameRecorder rec(400, 380);
    view->Draw(&rec, 1);
    EXPECT_EQ(rec.frames, 1);
    EXPECT_EQ(rec.endFrames, 1);
    EXPECT_TRUE(rec.prims.empty());
    EXPECT_TRUE(rec.projection.empty());
    EXPECT_EQ(Calls(), "");
    camera->fieldOfView = 50.0f;
    FrameRecorder none(0, 0); // a view of no size
    view->Draw(&none, 1);
    EXPECT_TRUE(none.prims.empty());
    // The real view draws such a camera without trouble too.
    camera->fieldOfView = 0.0f;
    view->DrawNow(1);
    camera->fieldOfView = 50.0f;
}

TEST_F(CameraViewTest, DisplayModesChosenFromTheMenuReachEveryDrawnObject) {
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        o->flags &= ~kObjectInCameraViews;
    auto* a = new ProbeObject("a", log);
    auto* b = new ProbeObject("b", log);
    b->Unlink();
    a->AddChild(b);
    auto* c = new ProbeObject("c", log);
    (void)c;
    const uint32_t others = camera->flags & ~kObjectDisplayModeMask;
    for (int32_t mode = 0; mode < 16; ++mode) {
        log.clear();
        Choose(kCameraDisplayMenu, mode);
        char want[64];
        const uint32_t m = uint32_t(mode) << 16 | 1;
        snprintf(want, sizeof want, "a:%X b:%X c:%X", m, m, m);
        EXPECT_EQ(Calls(), want) << "mode " << mode;
        EXPECT_EQ(view->GetDisplayMode(), mode);
        EXPECT_EQ(camera->flags & ~kObjectDisplayModeMask, others) << "other bits kept";
    }
    // Modulo 16; a negative mode changes nothing and draws nothing.
    view->SetDisplayMode(17);
    EXPECT_EQ(view->GetDisplayMode(), 1);
    log.clear();
    Choose(kCameraDisplayMenu, -1);
    EXPECT_EQ(view->GetDisplayMode(), 1);
    EXPECT_EQ(Calls(), "");
    // Pressing the menu marks the shown camera's mode.
    view->SetDisplayMode(2);
    Press(kCameraDisplayMenu);
    auto* control = dynamic_cast<OSIControlArrowPopUp*>(view->GetControl(kCameraDisplayMenu));
    ASSERT_NE(control, nullptr);
    for (int32_t i = 0; i < control->Items().Count(); ++i)
        EXPECT_EQ(control->Items().GetItem(i).At(1), i == 2 ? '1' : '0') << i;
}

// What the view of the default scene must show, whatever draws it; saved as `png`.
void ExpectDefaultScene(CameraWindow* view, Camera* camera, const std::string& png) {
    view->DrawNow(1);
    const OSIRect area = view->ViewArea();
    OSIPoint origin;
    origin.Set(area.left, area.top);
    view->LocalToGlobal(origin);
    auto screen = [&](double x, double y) {
        return HostScreen().At(origin.h + int(std::lround(x)), origin.v + int(std::lround(y))) &
               0xFFFFFFu;
    };
    // Pixels of world points on the ground, projected with the independent camera frame.
    const Basis b(camera->eye, camera->target, {0, 1, 0});
    const double w = 400, h = 380, f = 0.5 / std::tan(50.0 * 0.5 * 3.14159 / 180.0) * 380;
    auto pixel = [&](double x, double z, double* px, double* py) {
        const double p[3] = {x, 0, z};
        double c[3];
        b.ToCamera(p, c);
        *px = w / 2 + f * c[0] / c[2];
        *py = h / 2 - f * c[1] / c[2];
    };
    // Near a line the pixel or one of its neighbours carries the line's colour.
    auto lineNear = [&](double x, double z, uint32_t colour) {
        double px, py;
        pixel(x, z, &px, &py);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(screen(px + dx, py + dy), colour)) return true;
        return false;
    };
    const uint32_t red = 0xFF0000u, blue = Packed(0.0f, 0.3f, 0.6f);
    EXPECT_TRUE(lineNear(170, 0, red)) << "the red line along x";
    EXPECT_TRUE(lineNear(0, 170, red)) << "the red line along z";
    EXPECT_TRUE(lineNear(100, 170, blue)) << "the blue line x = 100";
    EXPECT_TRUE(lineNear(-170, -60, blue)) << "the blue line z = -60";
    const float* bg = gPreferences.COLS[2];
    EXPECT_TRUE(Near(screen(390, 8), Packed(bg[0], bg[1], bg[2]))) << "the background";
    // The default sphere covers the view's centre, where the camera looks.
    const uint32_t centre = screen(200, 190);
    EXPECT_FALSE(Near(centre, Packed(bg[0], bg[1], bg[2])));
    EXPECT_NE(centre, red);
    // The pick ray of the blue line's pixel comes down on that line.
    double px, py;
    pixel(100, 170, &px, &py);
    const OSIRay ray = CameraPickRay(*camera, {float(px), float(py)}, 400, 380);
    const OSIVector3 ground = CameraPlanePoint(*camera, ray);
    EXPECT_NEAR(ground.x, 100.0, 1.5);
    EXPECT_NEAR(ground.z, 170.0, 1.5);

    const OSIRect fr = view->GetFrameRect();
    rescomp::Picture shot{fr.right - fr.left, fr.bottom - fr.top, {}};
    for (int y = fr.top; y < fr.bottom; ++y)
        for (int x = fr.left; x < fr.right; ++x)
            shot.pixels.push_back(HostScreen().At(x, y) | 0xFF000000u);
    golden::SavePng(shot, BuildDir() + "/tests/" + png);
}

TEST_F(CameraViewTest, TheDefaultSceneOverItsGridThroughSoftDraw) {
    EXPECT_EQ(view->GetContext()->GetName().Std(), "SoftDraw");
    Drain();
    ExpectDefaultScene(view, camera, "camera-view-softdraw.png");
}

TEST_F(CameraViewTest, TheDefaultSceneOverItsGridThroughOpenGL) {
    if (!OSIContextOpenGL::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here";
    LeakCheckOff driverAllocations;
    gPreferences.EN3D = 1;
    cameraRecord->CloseWindow();
    composer->OpenWindow(cameraRecord);
    view = dynamic_cast<CameraWindow*>(cameraRecord->window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetContext()->GetName().Std(), "OpenGL");
    Drain();
    ExpectDefaultScene(view, camera, "camera-view-opengl.png");
    cameraRecord->CloseWindow();
    gPreferences.EN3D = 0;
}

} // namespace
} // namespace camtest
