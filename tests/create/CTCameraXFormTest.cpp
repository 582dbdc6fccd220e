// The camera tools on the camera view's default scene: which views refuse which tools, the
// key-frame offer, each tool's change computed from the key frame and the whole movement since
// the press, and the undo step of the release.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera/CameraKF.h"
#include "scene/document/Undo.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tools/create/CTCameraXForm.h"

namespace {

using camtest::CameraViewTest;
using camtest::StepsSince;
using createtest::Gesture;

// Built from an unsigned literal because the top bit is set, which makes the int32_t negative. The
// release of an accepted gesture returns this value, while its press and drag return kQuick.
constexpr int32_t kAll = int32_t(0x80000001u);
constexpr int32_t kQuick = 0x40000002;
// The free camera starts with a key at 0 only, so at time 1 it has none until KeyFree writes one.
constexpr float kNow = 1.0f;

class CTCameraXFormTest : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        Project::Get()->currentTime = kNow;
        SetModelViewServices(&offers);
        tools[0] = new CTCameraOrbit();
        tools[1] = new CTCameraPan();
        tools[2] = new CTCameraDolly();
        tools[3] = new CTCameraTrack();
        tools[4] = new CTCameraZoom();
        tools[5] = new CTCameraBank();
    }
    void TearDown() override {
        // The probe is a member of this fixture, so it must be unhooked before the fixture goes
        // away.
        SetModelViewServices(nullptr);
        CameraViewTest::TearDown();
    }
    // The free camera placed and keyed at the current time.
    void KeyFree(OSIVector3 eye, OSIVector3 target, float bank = 0, float fov = 50) {
        // The fields are set first because the key is made from the camera's current state. A
        // failed assertion here leaves only this helper; the calling test goes on.
        camera->eye = eye;
        camera->target = target;
        camera->bank = bank;
        camera->fieldOfView = fov;
        ASSERT_EQ(camera->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
    }
    CTCameraXForm* Tool(OSIType id) {
        for (CTCameraXForm* t : tools)
            if (t->id == id) return t;
        return nullptr;
    }

    createtest::OfferProbe offers;
    CTCameraXForm* tools[6] = {};
};

void ExpectNear(const OSIVector3& got, const OSIVector3& want, const char* what,
                double tolerance = 1e-3) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(CTCameraXFormTest, WhichViewsTakeWhichTools) {
    // Front, top and right refuse the four turning tools; iso takes all six; none of the
    // four fixed cameras asks for a key frame, their one key answers for every time.
    const char* const names[6] = {"orbit", "pan", "dolly", "track", "zoom", "bank"};
    const bool turning[6] = {true, true, true, false, false, true};
    for (int32_t view = 1; view <= 4; ++view) {
        Camera* c = GetViewCamera(view);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->orientationLocked, view == 4 ? 0 : 1) << view;
        for (int k = 0; k < 6; ++k) {
            Gesture g(tools[k], c);
            const UndoRing before = UndoGetRing();
            // A refused press must leave the whole gesture dead: the drag and the release return 0
            // as well, and no undo step is written.
            const bool refused = view != 4 && turning[k];
            EXPECT_EQ(g.Press(100, 100), refused ? 0 : kQuick) << view << " " << names[k];
            EXPECT_EQ(g.Drag(100, 60), refused ? 0 : kQuick) << view << " " << names[k];
            EXPECT_EQ(g.Release(), refused ? 0 : kAll) << view << " " << names[k];
            EXPECT_EQ(StepsSince(before), refused ? 0 : 1) << view << " " << names[k];
        }
    }
    EXPECT_TRUE(offers.offers.empty());
}

TEST_F(CTCameraXFormTest, TheZoomOfAnAxisViewScalesIt) {
    Camera* front = GetViewCamera(1);
    ASSERT_EQ(front->perspective, 0);
    const float scale = front->orthoScale, fov = front->fieldOfView;
    Gesture g(Tool("ctCZ"_4cc), front);
    g.Press(100, 100);
    g.Drag(100, 90); // 10 pixels up: larger
    // The slider multiplies the scale by 3e8 over 500 pixels, so 10 pixels give 3e8^(10/500),
    // about 1.478. An orthographic view zooms by this scale and leaves the field of view alone.
    EXPECT_NEAR(front->orthoScale / scale, std::pow(300000000.0, 10.0 / 500), 1e-4);
    EXPECT_EQ(front->fieldOfView, fov);
    g.Release();
}

TEST_F(CTCameraXFormTest, AFreeCameraWithoutAKeyIsOffered) {
    ASSERT_EQ(camera->FindKeyFrameAt(kNow), nullptr); // keyed at 0 only
    const OSIVector3 eye = camera->eye;
    for (CTCameraXForm* t : tools) {
        offers.offers.clear();
        Gesture g(t, camera);
        const UndoRing before = UndoGetRing();
        // The press itself makes the offer and returns 0; without a key the drag and the release
        // that follow change nothing.
        EXPECT_EQ(g.Press(100, 100), 0);
        ASSERT_EQ(offers.offers.size(), 1u);
        EXPECT_EQ(offers.offers[0], camera);
        EXPECT_EQ(g.Drag(160, 30), 0);
        EXPECT_EQ(g.Release(), 0);
        EXPECT_EQ(StepsSince(before), 0);
        ExpectNear(camera->eye, eye, "unchanged");
    }
}

// The zoom is half a degree per pixel, counted from the press at y = 100 and the keyed 50 degrees.
// 400 down gives 50 - 200 = -150, held at 0.1; 2100 up gives 50 + 1050 = 1100, held at 179.9.
TEST_F(CTCameraXFormTest, PerspectiveZoomLimits) {
    KeyFree({0, 10, 40}, {0, 0, 0});
    Gesture g(Tool("ctCZ"_4cc), camera);
    g.Press(100, 100);
    g.Drag(100, 120); // 20 down: 10 degrees narrower
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
    g.Drag(100, 500); // 400 down
    EXPECT_FLOAT_EQ(camera->fieldOfView, 0.1f);
    g.Drag(100, -2000);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 179.9f);
    g.Release();
}

TEST_F(CTCameraXFormTest, OrthographicZoomSlider) {
    Camera* iso = GetViewCamera(4);
    ASSERT_EQ(iso->perspective, 0);
    ASSERT_FLOAT_EQ(iso->orthoScale, 1.0f / 300);
    // The slider position of 1/300 is 500 ln 1000 / ln 3e8, about 176.95.
    const double start = 500 * std::log(1000.0) / std::log(300000000.0);
    ASSERT_NEAR(start, 176.95, 0.01);
    struct Case {
        float up; // pixels
        double scale;
    };
    // The scale is 1/300000 x 3e8^(p/500) for a slider position p from 0 to 500, so it runs from
    // about 3.33e-6 to 1000. Starting at 176.95, the upper end is 323.05 pixels away and the lower
    // end 176.95. That is why 323 and -176 still follow the curve, while 324 and -177 already give
    // the end values and larger movements change nothing more.
    const Case cases[] = {
        {0, 1.0 / 300},
        {100, 1.0 / 300000 * std::pow(300000000.0, (start + 100) / 500)},
        {323, 1.0 / 300000 * std::pow(300000000.0, (start + 323) / 500)},
        {324, 1000},
        {900, 1000},
        {-176, 1.0 / 300000 * std::pow(300000000.0, (start - 176) / 500)},
        {-177, 3.3333333e-6},
        {-600, 3.3333333e-6},
    };
    Gesture g(Tool("ctCZ"_4cc), iso);
    g.Press(100, 100);
    for (const Case& k : cases) {
        g.Drag(100, 100 - k.up);
        // The ratio is compared because the scales differ by a factor of up to 3e8, too much for
        // one absolute tolerance.
        EXPECT_NEAR(iso->orthoScale / k.scale, 1.0, 2e-5) << k.up;
    }
    g.Release();
}

TEST_F(CTCameraXFormTest, DollyAndBank) {
    KeyFree({0, 10, 40}, {0, 2, 0}, 5);
    // The eye's offset from the target, (0, 8, 40), is multiplied by 1 minus the pixels down over
    // 100. 100 down gives 0, 150 down gives -0.5 and the eye (0, -2, -20), 50 up gives 1.5 and the
    // eye (0, 14, 60).
    Gesture dolly(Tool("ctCD"_4cc), camera);
    dolly.Press(100, 100);
    dolly.Drag(100, 200); // 100 down: onto the target
    ExpectNear(camera->eye, {0, 2, 0}, "on the target");
    dolly.Drag(100, 250); // through it
    ExpectNear(camera->eye, {0, 2 - 4, -20}, "beyond");
    dolly.Drag(100, 50); // 50 up: half as far again away
    ExpectNear(camera->eye, {0, 14, 60}, "away");
    ExpectNear(camera->target, {0, 2, 0}, "the target stays");
    // Back at the start point before the release, so the stored key equals the old one and the
    // bank begins with the eye at (0, 10, 40).
    dolly.Drag(100, 100);
    dolly.Release();
    Gesture bank(Tool("ctCB"_4cc), camera);
    bank.Press(300, 100);
    bank.Drag(200, 100); // 100 left
    // 1.1459166 degrees per pixel is 0.02 radian; left adds and right subtracts. The 30 pixels
    // down in the next drag must not matter.
    EXPECT_NEAR(camera->bank, 5 + 114.59166, 1e-4);
    bank.Drag(350, 130);
    EXPECT_NEAR(camera->bank, 5 - 50 * 1.1459166, 1e-4);
    ExpectNear(camera->eye, {0, 10, 40}, "bank leaves the eye");
    bank.Release();
}

TEST_F(CTCameraXFormTest, OrbitPanAndTrack) {
    const OSIVector3 e{0, 10, 40}, t{0, 2, 0};
    KeyFree(e, t);
    // Orbit 50 pixels left: the eye turns by 1 radian about the vertical through the target.
    Gesture orbit(Tool("ctCO"_4cc), camera);
    orbit.Press(300, 100);
    orbit.Drag(250, 100);
    // The offset (0, 8, 40) turns about the vertical and keeps its height, which puts the eye at
    // about (33.66, 10, 21.61).
    ExpectNear(camera->eye, {float(40 * std::sin(1.0)), 10, float(40 * std::cos(1.0))}, "orbit");
    ExpectNear(camera->target, t, "orbit keeps the target");
    orbit.Drag(300, 100);
    orbit.Release();
    // Pan 50 pixels right: the target turns by -1 radian about the vertical through the eye.
    Gesture pan(Tool("ctCP"_4cc), camera);
    pan.Press(300, 100);
    pan.Drag(350, 100);
    // Seen from the eye the target lies at (0, -8, -40); turned, it comes to about (33.66, 2,
    // 18.39).
    ExpectNear(camera->target, {float(40 * std::sin(1.0)), 2, float(40 - 40 * std::cos(1.0))},
               "pan");
    ExpectNear(camera->eye, e, "pan keeps the eye");
    pan.Drag(300, 100);
    pan.Release();
    // Track: one unit per pixel across the view, eye and target together.
    const camtest::Basis basis(e, t, {0, 1, 0});
    Gesture track(Tool("ctCT"_4cc), camera);
    track.Press(300, 100);
    track.Drag(297, 104); // dx = 3 (left), dy = -4 (down)
    // The expected move is dx times basis.r minus dy times basis.u. It is added alike to eye and
    // target, so the viewing direction and the distance stay.
    const double off[3] = {3 * basis.r[0] + 4 * basis.u[0], 3 * basis.r[1] + 4 * basis.u[1],
                           3 * basis.r[2] + 4 * basis.u[2]};
    ExpectNear(camera->eye, {float(e.x + off[0]), float(e.y + off[1]), float(e.z + off[2])},
               "track eye");
    ExpectNear(camera->target, {float(t.x + off[0]), float(t.y + off[1]), float(t.z + off[2])},
               "track target");
    track.Release();
}

TEST_F(CTCameraXFormTest, LookingStraightDownTheVerticalDragTurnsAboutZ) {
    // With the eye straight above the target the line of sight is parallel to the vertical, so
    // their cross product is zero and gives no axis for the vertical drag. The expected values
    // take z as the axis: the offset (0, 10, 0) turns by 1 radian to about (-8.41, 5.40, 0).
    KeyFree({0, 10, 0}, {0, 0, 0});
    Gesture orbit(Tool("ctCO"_4cc), camera);
    orbit.Press(100, 100);
    orbit.Drag(100, 50); // dy = 50: 1 radian
    ExpectNear(camera->eye, {float(-10 * std::sin(1.0)), float(10 * std::cos(1.0)), 0}, "orbit");
    orbit.Drag(100, 100);
    orbit.Release();
    Gesture pan(Tool("ctCP"_4cc), camera);
    pan.Press(100, 100);
    pan.Drag(100, 50);
    // The same turn about z, applied to the target's offset (0, -10, 0) from the eye, gives about
    // (8.41, 4.60, 0).
    ExpectNear(camera->target, {float(10 * std::sin(1.0)), float(10 - 10 * std::cos(1.0)), 0},
               "pan");
    pan.Release();
}

TEST_F(CTCameraXFormTest, BackAtTheStartPointTheCameraIsItsKey) {
    KeyFree({3, 10, 40}, {1, 2, -1}, 12, 44);
    for (CTCameraXForm* t : tools) {
        Gesture g(t, camera);
        g.Press(200, 150);
        // The two stops lie on different sides of the start, so a tool that added up single steps
        // instead of working from the press could come back with an error.
        g.Drag(260, 90);
        g.Drag(130, 230);
        g.Drag(200, 150);
        const auto* key = dynamic_cast<CameraKF*>(camera->FindKeyFrameAt(kNow));
        ASSERT_NE(key, nullptr);
        ExpectNear(camera->eye, key->eye, "eye", 1e-4);
        ExpectNear(camera->target, key->target, "target", 1e-4);
        EXPECT_NEAR(camera->bank, key->bank, 1e-4);
        EXPECT_NEAR(camera->fieldOfView, key->fieldOfView, 1e-4);
        g.Release();
    }
}

TEST_F(CTCameraXFormTest, AClickWritesAStepOfEqualRecords) {
    KeyFree({3, 10, 40}, {1, 2, -1}, 12, 44);
    Gesture g(Tool("ctCO"_4cc), camera);
    const UndoRing before = UndoGetRing();
    g.Press(200, 150);
    EXPECT_EQ(g.Release(), kAll);
    EXPECT_EQ(StepsSince(before), 1);
    CameraKF* undo = CameraKF::Create();
    CameraKF* redo = CameraKF::Create();
    ASSERT_TRUE(undo && redo);
    // The eyes start at a value the camera does not have here, so a replay that fills in nothing
    // is noticed.
    undo->eye = redo->eye = {-1, -1, -1};
    ASSERT_EQ(UndoReplayKeyFrameChanges(camera, redo, undo), kOSINoErr);
    ExpectNear(undo->eye, {3, 10, 40}, "undo eye", 0);
    ExpectNear(redo->eye, undo->eye, "equal eyes", 0);
    ExpectNear(redo->target, undo->target, "equal targets", 0);
    EXPECT_EQ(redo->bank, undo->bank);
    EXPECT_EQ(undo->fieldOfView, 44);
    EXPECT_EQ(redo->fieldOfView, undo->fieldOfView);
    EXPECT_EQ(redo->orthoScale, undo->orthoScale);
    delete undo;
    delete redo;
}

TEST_F(CTCameraXFormTest, UndoPutsTheKeyBackToThePress) {
    KeyFree({0, 10, 40}, {0, 2, 0});
    Gesture g(Tool("ctCD"_4cc), camera);
    g.Press(100, 100);
    g.Drag(100, 150);
    g.Release();
    auto* key = dynamic_cast<CameraKF*>(camera->FindKeyFrameAt(kNow));
    ASSERT_NE(key, nullptr);
    // 50 pixels down halve the offset (0, 8, 40) to (0, 4, 20), which puts the eye at (0, 6, 20).
    ExpectNear(key->eye, {0, 6, 20}, "stored at the release");
    ASSERT_EQ(Undo(), kOSINoErr);
    // The key is looked up again after the undo and after the redo, since the earlier pointer need
    // not be the camera's key any more.
    key = dynamic_cast<CameraKF*>(camera->FindKeyFrameAt(kNow));
    ASSERT_NE(key, nullptr);
    ExpectNear(key->eye, {0, 10, 40}, "the press's");
    ASSERT_EQ(Redo(), kOSINoErr);
    key = dynamic_cast<CameraKF*>(camera->FindKeyFrameAt(kNow));
    ExpectNear(key->eye, {0, 6, 20}, "again");
}

} // namespace
