// Framing in the camera view, against hand and double-precision computations: a fixed view
// camera slides and scales, a free orthographic camera keeps its direction and centres the
// box on its target, a perspective camera aims at the box centre and widens to the widest
// point with 5 % margin; the empty cases keep the camera, the key and the undo step.
#include <cmath>

#include "app/desk/AppDeskWindow.h"
#include "scene/camera/CameraKF.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace camtest {
namespace {

class CameraFramingTest : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        // Only the objects each test makes are framed.
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
            o->flags |= kObjectHidden;
    }
    // A flat mesh through the points (a fan of triangles, its normals irrelevant here).
    Mesh* Points(const std::vector<OSIVector3>& points) {
        std::vector<geomtest::Tri> tris;
        for (int i = 1; i + 1 < int(points.size()); ++i)
            tris.push_back({0, i, i + 1});
        Mesh* m = geomtest::MakeMesh(points, tris);
        EXPECT_NE(m, nullptr);
        return m;
    }
    void Show(Camera* c) {
        view->SetObject(c);
        ASSERT_EQ(cameraRecord->camera, c);
    }
    static void ExpectPoint(const OSIVector3& p, double x, double y, double z, double tol,
                            const char* what) {
        EXPECT_NEAR(p.x, x, tol) << what;
        EXPECT_NEAR(p.y, y, tol) << what;
        EXPECT_NEAR(p.z, z, tol) << what;
    }
};

TEST_F(CameraFramingTest, AFixedViewCameraSlidesSidewaysAndScalesToTheBox) {
    Camera* front = CameraFront::Get();
    Show(front);
    Points({{100, 50, 0}, {300, 50, 30}, {300, 250, -20}, {100, 250, 0}});
    const UndoRing before = UndoGetRing();
    Choose(kCameraFrameMenu, 0);
    // The box's centre (200, 150) comes onto the axis; the direction stays -z.
    ExpectPoint(front->eye, 200, 150, 4000, 1e-2, "eye");
    ExpectPoint(front->target, 200, 150, 0, 1e-2, "target");
    // Half-extents 100 and 100, with 5 % margin.
    EXPECT_NEAR(front->orthoScale, 1.0 / 105.0, 1e-7);
    auto* key = static_cast<CameraKF*>(front->FindKeyFrameAt(0.0f));
    ASSERT_NE(key, nullptr);
    ExpectPoint(key->eye, 200, 150, 4000, 1e-2, "key eye");
    EXPECT_EQ(key->orthoScale, front->orthoScale);
    EXPECT_EQ(StepsSince(before), 1);
    // Undo puts the key back as it was before the fit.
    ASSERT_EQ(Undo(), 0);
    key = static_cast<CameraKF*>(front->FindKeyFrameAt(0.0f));
    ASSERT_NE(key, nullptr);
    ExpectPoint(key->eye, 0, 0, 4000, 1e-3, "key eye after undo");
    EXPECT_NEAR(key->orthoScale, 1.0 / 300.0, 1e-9);
}

TEST_F(CameraFramingTest, AFreeOrthographicCameraCentresTheBoxOnItsTarget) {
    camera->perspective = 0;
    camera->eye = {0, 0, 500};
    camera->target = {0, 0, 0};
    camera->flags &= ~kObjectHidden;
    ASSERT_EQ(camera->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    Points({{100, 0, -40}, {-50, 0, 0}, {0, 80, 0}, {20, -20, 40}});
    view->FrameObjects(0);
    // Box in camera space: x -50..100, y -20..80, z -540..-460; centre (25, 30, -500).
    ExpectPoint(camera->target, 25, 30, 0, 1e-2, "target at the box centre");
    ExpectPoint(camera->eye, 25, 30, 500, 1e-2, "eye slid by the same offset");
    EXPECT_NEAR(camera->orthoScale, 1.0 / (75.0 * 1.05), 1e-7);
    // The box centre projects onto the view's centre.
    const Basis b(camera->eye, camera->target, {0, 1, 0});
    const double centre[3] = {25, 30, 0};
    double c[3];
    b.ToCamera(centre, c);
    EXPECT_NEAR(c[0], 0.0, 1e-2);
    EXPECT_NEAR(c[1], 0.0, 1e-2);
}

TEST_F(CameraFramingTest, APerspectiveCameraAimsAtTheBoxAndWidensToItsWidestPoint) {
    camera->eye = {0, 0, 500};
    camera->target = {0, 0, -1};
    ASSERT_EQ(camera->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    const std::vector<OSIVector3> points = {{100, 0, 0}, {-50, 0, 0}, {0, 80, 0}, {0, 0, 495}};
    Mesh* m = Points(points);
    m->Select(nullptr);
    Points({{1000, 1000, 0}, {1001, 1000, 0}, {1000, 1001, 0}}); // not selected: left out
    Choose(kCameraFrameMenu, 1);
    // The point 5 units ahead of the eye counts for nothing; the others' box centre is
    // (25, 40, 0) in the world.
    ExpectPoint(camera->target, 25, 40, 0, 1e-2, "target");
    ExpectPoint(camera->eye, 0, 0, 500, 0, "eye");
    const Basis b(camera->eye, camera->target, {0, 1, 0});
    double widest = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double p[3] = {points[i].x, points[i].y, points[i].z};
        double c[3];
        b.ToCamera(p, c);
        widest = std::max({widest, std::atan(1.05 * std::fabs(c[0]) / c[2]),
                           std::atan(1.05 * std::fabs(c[1]) / c[2])});
    }
    EXPECT_NEAR(camera->fieldOfView, 2.0 * widest * 180.0 / 3.141592653589793, 1e-3);
    const auto* key = static_cast<CameraKF*>(camera->FindKeyFrameAt(0.0f));
    EXPECT_EQ(key->fieldOfView, camera->fieldOfView);
}

TEST_F(CameraFramingTest, NothingToFrameKeepsTheCameraButStillKeysAndRecordsAStep) {
    ASSERT_EQ(camera->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    Points({{100, 0, 0}, {-50, 0, 0}, {0, 80, 0}}); // nothing selected
    auto* probe = new ProbeObject("probe", log);
    (void)probe;
    const OSIVector3 eye = camera->eye, target = camera->target;
    const float fov = camera->fieldOfView;
    const UndoRing before = UndoGetRing();
    log.clear();
    Choose(kCameraFrameMenu, 1);
    EXPECT_EQ(camera->eye.x, eye.x);
    EXPECT_EQ(camera->target.z, target.z);
    EXPECT_EQ(camera->fieldOfView, fov);
    EXPECT_EQ(StepsSince(before), 1);
    EXPECT_EQ(Calls(), "probe:30001") << "the windows redraw";

    // Perspective: everything behind the camera or within 10 units of it.
    camera->eye = {0, 0, 500};
    camera->target = {0, 0, 0};
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (o->GetType() == "MESH"_4cc) o->flags |= kObjectHidden;
    Points({{0, 0, 600}, {10, 0, 495}, {0, 10, 491}});
    view->FrameObjects(0);
    ExpectPoint(camera->target, 0, 0, 0, 0, "target kept");
    EXPECT_EQ(camera->fieldOfView, fov);

    // A single point ahead re-aims the camera but would give a field of view of 0: kept.
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (o->GetType() == "MESH"_4cc) o->flags |= kObjectHidden;
    Points({{30, 40, 0}, {30, 40, 0}, {30, 40, 0}});
    view->FrameObjects(0);
    ExpectPoint(camera->target, 30, 40, 0, 1e-2, "aimed at the point");
    EXPECT_EQ(camera->fieldOfView, fov);
}

TEST_F(CameraFramingTest, AFreeCameraWithoutAKeyAtTheTimeIsNotFramed) {
    Points({{100, 0, 0}, {-50, 0, 0}, {0, 80, 0}});
    Project::Instance()->currentTime = 1.5f; // its only key is at 0
    const OSIVector3 target = camera->target;
    const UndoRing before = UndoGetRing();
    const int beeps = HostBeepCount();
    Choose(kCameraFrameMenu, 0);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(desk->GetMessage().Std(), "The object has no key frame at the current time.");
    EXPECT_EQ(camera->target.x, target.x);
    EXPECT_EQ(StepsSince(before), 0);
    // Without a camera, and for no choice, nothing at all.
    Choose(kCameraFrameMenu, -1);
    view->SetObject(nullptr);
    Choose(kCameraFrameMenu, 0);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
}

} // namespace
} // namespace camtest
