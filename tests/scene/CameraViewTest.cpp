/*
 * Checks the view matrices, up vectors, view numbers, factory results and default names of the
 * free camera and of the four fixed ones. Camera::Create makes another free camera per call, while
 * the fixed classes keep one instance that Get builds on demand and Instance merely reports. The
 * tests set eye, target, bank or parent, then read the result back through ComputeViewMatrix,
 * whose matrix holds its translation in elements 3, 7 and 11. Cameras enter the scene's root list
 * when they are made, so a test that wants one under a parent unlinks it first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using CameraViewTest = CameraLightTest;

TEST_F(CameraViewTest, DefaultCameraFieldsAndViewMatrix) {
    Camera* c = Camera::Create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), "CAM "_4cc);
    EXPECT_EQ(c->flags, 0x30810u);
    EXPECT_EQ(c->perspective, 1);
    EXPECT_EQ(c->orientationLocked, 0);
    EXPECT_EQ(c->orthoScale, 1.0f / 300.0f);
    EXPECT_EQ(c->fieldOfView, 50.0f);
    EXPECT_EQ(c->KeyFrames(), nullptr);
    EXPECT_EQ(Object::RootList(), c);
    ExpectVectorNear(c->up, -0.24507f, 0.90676f, -0.34310f, 1e-5f);

    OSIMatrix v;
    c->ComputeViewMatrix(v);
    // The third row is the unit vector from target to eye, followed by the negated distance. With
    // the eye at (250, 200, 350) and the target at the origin, the distance is sqrt(225000) =
    // 474.34 and the row begins 250 / 474.34 = 0.52705. The second row is the up vector checked
    // above.
    ExpectMatrixNear(v,
                     {0.81373f, 0.0f, -0.58124f, 0.0f, -0.24507f, 0.90676f, -0.34310f, 0.0f,
                      0.52705f, 0.42164f, 0.73786f, -474.34165f, 0.0f, 0.0f, 0.0f, 1.0f},
                     2e-4f);
    ExpectVectorNear(MatrixTransformPoint(v, c->eye), 0.0f, 0.0f, 0.0f, 1e-3f);
    // The target lies on the view axis at negative z, since the camera looks down -z.
    ExpectVectorNear(MatrixTransformPoint(v, c->target), 0.0f, 0.0f, -474.34165f, 1e-3f);
}

TEST_F(CameraViewTest, FixedCameraPlacements) {
    CameraFront* front = CameraFront::Get();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(CameraFront::Get(), front); // one instance
    OSIMatrix v;
    front->ComputeViewMatrix(v);
    ExpectMatrixNear(v, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -4000, 0, 0, 0, 1}, 0.0f);

    CameraTop* top = CameraTop::Get();
    ExpectVectorNear(top->up, 0.0f, 0.0f, -1.0f, 0.0f);
    top->ComputeViewMatrix(v);
    OSIMatrix dir = v;
    // With the translation cleared the transform turns directions and does not move them. World -z
    // must come out as the view's up.
    dir[3] = dir[7] = dir[11] = 0.0f;
    ExpectVectorNear(MatrixTransformPoint(dir, {1, 0, 0}), 1.0f, 0.0f, 0.0f, 1e-6f);
    ExpectVectorNear(MatrixTransformPoint(dir, {0, 0, -1}), 0.0f, 1.0f, 0.0f, 1e-6f);

    CameraRight* right = CameraRight::Get();
    right->ComputeViewMatrix(v);
    dir = v;
    dir[3] = dir[7] = dir[11] = 0.0f;
    // Seen from the right, world -z points to the right of the picture while +y stays up.
    ExpectVectorNear(MatrixTransformPoint(dir, {0, 0, -1}), 1.0f, 0.0f, 0.0f, 1e-6f);
    ExpectVectorNear(right->up, 0.0f, 1.0f, 0.0f, 1e-6f);

    CameraIso* iso = CameraIso::Get();
    ExpectVectorNear(iso->up, -0.24507f, 0.90676f, -0.34310f, 1e-5f);
    EXPECT_EQ(iso->orientationLocked, 0);
    EXPECT_EQ(front->orientationLocked, 1);

    const struct {
        Camera* c;
        OSIType type;
        uint32_t flags;
        OSIVector3 normal;
    } table[] = {{front, "CAMF"_4cc, 0x200C0, {0, 0, 1}},
                 {right, "CAMR"_4cc, 0x200C0, {1, 0, 0}},
                 {top, "CAMT"_4cc, 0x200C0, {0, 1, 0}},
                 {iso, "CAMI"_4cc, 0x300C0, {0, 1, 0}}};
    for (const auto& row : table) {
        EXPECT_EQ(row.c->GetType(), row.type);
        EXPECT_EQ(row.c->flags, row.flags);
        EXPECT_FALSE(row.c->flags & kObjectInCameraViews);
        EXPECT_EQ(row.c->perspective, 0);
        ExpectVectorNear(row.c->workPlaneNormal, row.normal.x, row.normal.y, row.normal.z, 0);
        EXPECT_TRUE(Object::IsInScene(row.c));
    }
}

TEST_F(CameraViewTest, BankTurnsTheUpVectorAboutTheViewingDirection) {
    Camera* c = Camera::Create();
    c->eye = {0, 0, 100};
    c->target = {0, 0, 0};
    const struct {
        float bank;
        OSIVector3 up;
    } table[] = {{0, {0, 1, 0}}, {30, {0.5f, 0.86603f, 0}}, {90, {1, 0, 0}}, {-90, {-1, 0, 0}}};
    // With the eye on +z the expected up vector is (sin bank, cos bank, 0): 30 gives (0.5,
    // 0.86603, 0) and -90 gives (-1, 0, 0).
    for (const auto& row : table) {
        c->bank = row.bank;
        c->UpdateUpVector();
        ExpectVectorNear(c->up, row.up.x, row.up.y, row.up.z, 1e-5f);
    }
    // Eye on the target: the camera looks down -z from the eye.
    c->eye = c->target = {5, 6, 7};
    c->bank = 30;
    OSIMatrix v;
    c->ComputeViewMatrix(v);
    // The last table row left up at (-1, 0, 0), so this holds only if ComputeViewMatrix refreshes
    // the up vector from the bank itself.
    ExpectVectorNear(c->up, 0.5f, 0.86603f, 0, 1e-5f);
    ExpectVectorNear(MatrixTransformPoint(v, {5, 6, 7}), 0, 0, 0, 1e-5f);
    ExpectVectorNear(MatrixTransformPoint(v, {5, 6, 0}), 0, 0, -7, 1e-5f);
}

TEST_F(CameraViewTest, CameraUnderATranslatedParent) {
    auto* parent = new TestObject;
    parent->local.Translate(0, 0, 100);
    Camera* c = Camera::Create();
    OSIMatrix atRoot;
    c->ComputeViewMatrix(atRoot);
    c->Unlink();
    parent->AddChild(c);

    OSIMatrix v, expected, shift;
    c->ComputeViewMatrix(v);
    shift.SetIdentity();
    shift.Translate(0, 0, -100);
    // A point is first taken back through the parent's shift and then through the root view, so
    // the product is the root view times a translation by -100. The last element of the third row
    // becomes -474.34 - 0.73786 * 100 = -548.13.
    atRoot.Multiply(expected, shift);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-3f) << i;
    OSIVector3 e, t;
    ExpectVectorNear(c->GetWorldEye(e), 250, 200, 450, 0);
    ExpectVectorNear(c->GetWorldTarget(t), 0, 0, 100, 0);
}

TEST_F(CameraViewTest, ViewCameraLookupNeverMakesACamera) {
    EXPECT_EQ(GetViewCamera(1), nullptr);
    // The lookup of view 1 above must not have built the front camera.
    EXPECT_EQ(CameraFront::Instance(), nullptr);
    EXPECT_EQ(GetViewCamera(5), nullptr);
    CameraFront* front = CameraFront::Get();
    CameraTop* top = CameraTop::Get();
    CameraRight* right = CameraRight::Get();
    CameraIso* iso = CameraIso::Get();
    auto* parent = new TestObject;
    Camera* free = Camera::Create();
    free->Unlink();
    parent->AddChild(free);
    Camera::Create();
    // Views 1 to 4 are the fixed cameras in the order front, top, right, isometric. View 5 finds
    // the free camera although it hangs under a parent, and view 6 is null although a second free
    // camera is at the root.
    const Camera* expected[] = {nullptr, front, top, right, iso, free, nullptr};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetViewCamera(i), expected[i]) << i;
    EXPECT_EQ(GetViewCamera(-1), nullptr);
}

TEST_F(CameraViewTest, DeletedFixedCameraIsBuiltAfresh) {
    CameraFront* front = CameraFront::Get();
    // The moved eye tells a rebuilt camera from the old one. Comparing addresses would not, since
    // the allocator may hand out the same one again.
    front->eye = {1, 2, 3};
    delete front;
    EXPECT_EQ(CameraFront::Instance(), nullptr);
    EXPECT_EQ(GetViewCamera(1), nullptr);
    CameraFront* again = CameraFront::Get();
    ASSERT_NE(again, nullptr);
    ExpectVectorNear(again->eye, 0, 0, 4000, 0);
}

TEST_F(CameraViewTest, FactoryMakesFreeCamerasAndAnswersTheFixedOnes) {
    Object* a = Object::Create("CAM "_4cc);
    Object* b = Object::Create("CAM "_4cc);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    Object* front = Object::Create("CAMF"_4cc);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front, CameraFront::Instance());
    EXPECT_EQ(Object::Create("CAMF"_4cc), front);
    Object* fixed[] = {Object::Create("CAMR"_4cc), Object::Create("CAMT"_4cc),
                       Object::Create("CAMI"_4cc)};
    EXPECT_EQ(fixed[0], CameraRight::Instance());
    EXPECT_EQ(fixed[1], CameraTop::Instance());
    EXPECT_EQ(fixed[2], CameraIso::Instance());
    // The two free cameras were made first; sorting puts the fixed ones ahead of them.
    Object::SortScene();
    std::vector<OSIType> order;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        order.push_back(o->GetType());
    EXPECT_EQ(order, (std::vector<OSIType>{"CAMF"_4cc, "CAMR"_4cc, "CAMT"_4cc, "CAMI"_4cc,
                                           "CAM "_4cc, "CAM "_4cc}));
}

TEST_F(CameraViewTest, DefaultNamesComeFromTheSceneNamesList) {
    ResourceSandbox box;
    const std::string compiled = BuildDir() + "/Quelvaris/Resources/STRN/R0103.RES";
    ASSERT_TRUE(std::filesystem::exists(compiled));
    // copy_file does not make missing folders, and the list must be in place before the first
    // Create, because names are given at creation.
    std::filesystem::create_directories(box.Dir().SystemFile("program/Resources/STRN"));
    std::filesystem::copy_file(compiled, SystemPath(box.ProgramResource("STRN", 103)));

    EXPECT_EQ(Camera::Create()->name.Std(), "Camera");
    EXPECT_EQ(CameraFront::Get()->name.Std(), "Front");
    EXPECT_EQ(CameraRight::Get()->name.Std(), "Right");
    EXPECT_EQ(CameraTop::Get()->name.Std(), "Top");
    EXPECT_EQ(CameraIso::Get()->name.Std(), "Isometric");
    for (Light* l :
         {static_cast<Light*>(LightParallel::Create()), static_cast<Light*>(LightSpot::Create()),
          static_cast<Light*>(LightRadial::Create())})
        EXPECT_EQ(l->name.Std(), "Light");
}

TEST_F(CameraViewTest, WithoutTheNamesListNamesStayEmpty) {
    ResourceSandbox box;
    // A missing list leaves the name empty and does not stop the object from being made.
    EXPECT_TRUE(Camera::Create()->name.IsEmpty());
    EXPECT_TRUE(LightRadial::Create()->name.IsEmpty());
}

} // namespace
} // namespace scenetest
