// The model view's drawing: the stock sphere lit in a model view with its title, on the
// headless screen through SoftDraw and through OpenGL (saved as PNG beside the tests for a
// look), and the frame's calls as a recording context sees them: the fade of an object the
// tool refuses, snap markers, the brush circle, the tool's feedback and a refused frame.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/prefs/Preferences.h"
#include "app/prefs/PreferencesWindow.h"
#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/display/DisplayTestSupport.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/fixtures/LeakCheck.h"

namespace viewtest {
namespace {

// The window's whole frame, title bar included, from the composited screen.
rescomp::Picture Capture(OSIWindow* w) {
    const OSIRect f = w->GetFrameRect();
    rescomp::Picture p{f.right - f.left, f.bottom - f.top, {}};
    for (int y = f.top; y < f.bottom; ++y)
        for (int x = f.left; x < f.right; ++x)
            p.pixels.push_back(HostScreen().At(x, y) | 0xFF000000u);
    return p;
}

uint32_t ScreenAt(int x, int y) {
    return HostScreen().At(x, y) & 0xFFFFFF;
}

int Brightness(uint32_t p) {
    return int(p >> 16 & 255) + int(p >> 8 & 255) + int(p & 255);
}

class ModelViewDrawTest : public ModelViewTest {
protected:
    // The sphere at twice its size in the view, drawn; the view's centre on the screen.
    OSIPoint DrawSphere() {
        view->SetZoomPreset(6);
        Drain();
        const OSIRect area = view->ViewArea();
        OSIPoint c;
        c.Set((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        view->LocalToGlobal(c);
        return c;
    }
    // What a model view of the sphere must show, whatever draws it.
    void ExpectLitSphere(OSIPoint c) {
        const OSIRect area = view->ViewArea();
        OSIPoint corner;
        corner.Set(area.left + 2, area.top + 2);
        view->LocalToGlobal(corner);
        EXPECT_EQ(ScreenAt(corner.h, corner.v), 0xB2B2B2u) << "the background of colour 1";
        // Radius 50 x 2 x 380 / 400 = 95 pixels.
        EXPECT_NE(ScreenAt(c.h, c.v), 0xB2B2B2u);
        EXPECT_NE(ScreenAt(c.h + 88, c.v), 0xB2B2B2u);
        EXPECT_EQ(ScreenAt(c.h + 102, c.v), 0xB2B2B2u);
        EXPECT_EQ(ScreenAt(c.h, c.v - 102), 0xB2B2B2u);
        // The light of the default preset comes from the upper left: that side is brighter.
        EXPECT_GT(Brightness(ScreenAt(c.h - 50, c.v - 50)),
                  Brightness(ScreenAt(c.h + 50, c.v + 50)) + 60);
    }
};

TEST_F(ModelViewDrawTest, TheSphereLitWithItsTitleThroughSoftDraw) {
    EXPECT_EQ(view->GetContext()->GetName().Std(), "SoftDraw");
    const OSIPoint c = DrawSphere();
    ExpectLitSphere(c);
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Front )");
    golden::SavePng(Capture(view), BuildDir() + "/tests/model-view-softdraw.png");
}

TEST_F(ModelViewDrawTest, TheSphereLitWithItsTitleThroughOpenGL) {
    if (!OSIContextOpenGL::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here";
    const OSIPoint c = DrawSphere();
    const rescomp::Picture soft = Capture(view);
    {
        LeakCheckOff driverAllocations;
        gPreferences.EN3D = 1;
        record->CloseWindow();
        tools->OpenWindow(record);
        view = dynamic_cast<ModelWindow*>(record->window);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetContext()->GetName().Std(), "OpenGL");
        Drain();
        ExpectLitSphere(c);
        const rescomp::Picture gl = Capture(view);
        golden::SavePng(gl, BuildDir() + "/tests/model-view-opengl.png");
        // The two back ends cover the same pixels up to the sphere's rim and agree on its
        // colours but for rounding.
        ASSERT_EQ(gl.pixels.size(), soft.pixels.size());
        int coverage = 0, far = 0, shaded = 0;
        for (size_t i = 0; i < gl.pixels.size(); ++i) {
            const bool a = (gl.pixels[i] & 0xFFFFFF) == 0xB2B2B2u;
            const bool b = (soft.pixels[i] & 0xFFFFFF) == 0xB2B2B2u;
            shaded += !b;
            coverage += a != b;
            far += a == b && golden::ChannelDiff(gl.pixels[i], soft.pixels[i]) > 24;
        }
        std::printf("model view, OpenGL vs SoftDraw: %d of %d shaded pixels covered apart, %d "
                    "apart by more than 24\n",
                    coverage, shaded, far);
        EXPECT_LE(coverage, shaded / 20);
        EXPECT_LE(far, shaded / 50);
        record->CloseWindow();
        gPreferences.EN3D = 0;
    }
}

// A window opened over the view, then brought to the front again, leaves the view's picture
// outside it as it was; closed, it gives the covered part back.
TEST_F(ModelViewDrawTest, AWindowOverTheViewKeepsTheSceneAroundIt) {
    const OSIPoint c = DrawSphere();
    const rescomp::Picture before = Capture(view);
    const OSIRect viewFrame = view->GetFrameRect();
    OSIWindow* options = PreferencesWindow::Create();
    ASSERT_NE(options, nullptr);
    OSIPoint at;
    at.Set(c.h + 20, c.v - 40); // over the sphere's right half
    options->MoveTo(at);
    options->Select();
    Drain();
    const OSIRect cover = options->GetFrameRect();
    ASSERT_TRUE(cover.left < c.h + 88 && cover.top < c.v && cover.bottom > c.v);
    const rescomp::Picture over = Capture(view);
    int outside = 0, changed = 0;
    for (int y = viewFrame.top; y < viewFrame.bottom; ++y)
        for (int x = viewFrame.left; x < viewFrame.right; ++x) {
            OSIPoint p;
            p.Set(x, y);
            if (p.InRect(cover)) continue;
            const size_t i = size_t(y - viewFrame.top) * before.width + (x - viewFrame.left);
            ++outside;
            changed += before.pixels[i] != over.pixels[i];
        }
    EXPECT_GT(outside, 1000);
    EXPECT_EQ(changed, 0) << "of " << outside << " pixels outside the window";
    EXPECT_NE(ScreenAt(c.h - 50, c.v), 0xB2B2B2u) << "the sphere's left half";
    delete options;
    Drain();
    EXPECT_TRUE(Capture(view).pixels == before.pixels);
    ExpectLitSphere(c);
}

// Records the frame's calls; BeginFrame answers what it is told.
class FrameRecorder : public displaytest::Recorder {
public:
    OSIErr BeginFrame(float, float, float) override {
        ++begins;
        return refuse;
    }
    void EndFrame() override { ++endFrames; }
    void SetDepthTest(bool on) override {
        depthTest.push_back(on);
        Recorder::SetDepthTest(on);
    }
    OSIErr refuse = 0;
    int begins = 0, endFrames = 0;
    std::vector<bool> depthTest;
};

TEST_F(ModelViewDrawTest, TheFrameAsARecordingContextSeesIt) {
    LoggingTool* probe = Probe("toBR"_4cc, "tool");
    tools->currentTool = probe;
    // Three snap points: one switched off, one active, one plain.
    ListNode nodes[3];
    MeshVertex* v = sphere->vertices;
    for (int i = 0; i < 3; ++i, v = v->next) {
        nodes[i].item = v;
        nodes[i].next = i < 2 ? &nodes[i + 1] : nullptr;
    }
    nodes[0].value = kSnapDisabled;
    nodes[1].value = kSnapActive;
    sphere->snapPoints = &nodes[0];
    view->brushCircleShown = 1;
    view->brushCircleMatrix.SetIdentity();

    FrameRecorder accepted;
    view->Draw(&accepted, kToolRedrawFull);
    EXPECT_EQ(accepted.begins, 1);
    EXPECT_EQ(accepted.endFrames, 1);
    ASSERT_FALSE(accepted.prims.empty());
    // The object's triangles first, then three cubes of six fans, the circle and its stub.
    EXPECT_EQ(accepted.prims[0].mode, OSIContext::kTriangles);
    ASSERT_EQ(accepted.prims.size(), 1u + 18u + 2u);
    const uint32_t cubeColours[3] = {0x999999u, 0xFF0000u, 0x000000u};
    OSIMatrix m;
    view->GetViewMatrix(m);
    for (int cube = 0; cube < 3; ++cube) {
        const auto& fan = accepted.prims[1 + 6 * cube];
        EXPECT_EQ(fan.mode, OSIContext::kTriangleFan);
        EXPECT_EQ(fan.v[0].colour, cubeColours[cube]) << cube;
        // Around the point's projection, 2 units up the screen.
        const OSIVector3 at =
            MatrixTransformPoint(m, static_cast<MeshVertex*>(nodes[cube].item)->position);
        float cy = 0, cx = 0;
        for (const auto& each : fan.v) {
            cx += each.p.x / 4;
            cy += each.p.y / 4;
        }
        EXPECT_NEAR(cx, at.x, 2.01f);
        EXPECT_NEAR(cy, at.y + 2.0f, 2.01f);
    }
    const auto& circle = accepted.prims[19];
    EXPECT_EQ(circle.mode, OSIContext::kLineLoop);
    ASSERT_EQ(circle.v.size(), 37u);
    for (const auto& each : circle.v)
        EXPECT_NEAR(each.p.x * each.p.x + each.p.y * each.p.y, 1.0f, 1e-5f);
    EXPECT_EQ(circle.v[0].colour, 0u);
    EXPECT_EQ(accepted.prims[20].mode, OSIContext::kLines);
    EXPECT_EQ(accepted.prims[20].v[1].p.z, 0.1f);
    // Depth test on for the frame, off for the circle.
    EXPECT_EQ(accepted.depthTest, std::vector<bool>({true, false}));
    EXPECT_EQ(Calls(), "tool:feedback");
    EXPECT_EQ(probe->feedbackObject, sphere);

    // A tool that refuses the object: the same triangles, their colours pulled 200/256 of the
    // way toward the background.
    probe->accepts = 0;
    FrameRecorder refused;
    view->Draw(&refused, kToolRedrawFull);
    ASSERT_EQ(refused.prims[0].v.size(), accepted.prims[0].v.size());
    for (size_t i = 0; i < 30; ++i) {
        const uint32_t before = accepted.prims[0].v[i].colour, after = refused.prims[0].v[i].colour;
        for (int s = 0; s < 24; s += 8) {
            const int want = (178 * 200 + int(before >> s & 255) * 56) / 256;
            EXPECT_NEAR(int(after >> s & 255), want, 1) << i;
        }
    }
    sphere->snapPoints = nullptr;

    // A frame the context refuses: nothing drawn, no end of frame.
    FrameRecorder refusing;
    refusing.refuse = 1;
    view->Draw(&refusing, kToolRedrawFull);
    EXPECT_EQ(refusing.begins, 1);
    EXPECT_EQ(refusing.endFrames, 0);
    EXPECT_TRUE(refusing.prims.empty());
}

} // namespace
} // namespace viewtest
