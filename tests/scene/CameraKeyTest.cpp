/*
 * Stores a live camera's fields in keys and evaluates them back: SetKeyFrameAt copies the parts
 * named by a mask into the key at a time, and SetTime or a render hook writes the keys' values
 * over the fields. The tests therefore change the fields between the two calls, so that a value
 * found afterwards must have come from a key. A mask of all ones takes the children along, which
 * kKeyPartsAll does not. Fixed cameras differ in holding one key that serves whatever time is
 * asked for.
 */
#include <gtest/gtest.h>

#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using CameraKeyTest = CameraLightTest;

TEST_F(CameraKeyTest, NewKeyStartsWithTheCamerasValues) {
    Camera* c = Camera::Create();
    c->fieldOfView = 20;
    c->bank = 5;
    ASSERT_EQ(c->SetKeyFrameAt(1.0f, kKeyPartPlacement), 0);
    auto* k = static_cast<CameraKF*>(c->KeyFrames());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->time, 1.0f);
    EXPECT_EQ(k->fieldOfView, 20.0f); // not stored by the mask, still defined
    EXPECT_EQ(k->bank, 5.0f);
}

TEST_F(CameraKeyTest, EvaluationBetweenAndBeyondTwoKeys) {
    Camera* c = Camera::Create();
    c->eye = {0, 0, 100};
    ASSERT_EQ(c->SetKeyFrameAt(0, kKeyPartsAll), 0);
    c->eye = {100, 0, 100};
    c->fieldOfView = 30;
    ASSERT_EQ(c->SetKeyFrameAt(10, kKeyPartsAll), 0);

    // Between the keys x runs linearly, 100 * 5 / 10 = 50 at time 5; before the first key and
    // after the last the nearest key's value holds, so -3 gives 0 and 12 gives 100.
    const struct {
        float t;
        float x;
    } table[] = {{5, 50}, {-3, 0}, {0, 0}, {10, 100}, {12, 100}};
    for (const auto& row : table) {
        ASSERT_EQ(c->SetTime(row.t, kKeyPartsAll), 0);
        ExpectVectorNear(c->eye, row.x, 0, 100, 1e-4f);
    }
    // Mask 2 alone: the projection follows the keys, the placement stays.
    c->SetTime(0, kKeyPartsAll);
    const OSIVector3 up = c->up;
    c->eye = {1, 1, 1};
    ASSERT_EQ(c->SetTime(10, kKeyPartState), 0);
    EXPECT_EQ(c->fieldOfView, 30.0f);
    ExpectVectorNear(c->eye, 1, 1, 1, 0);
    ExpectVectorNear(c->up, up.x, up.y, up.z, 0);
}

TEST_F(CameraKeyTest, EvaluationUpdatesTheUpVector) {
    Camera* c = Camera::Create();
    c->eye = {0, 0, 100};
    c->bank = 30;
    ASSERT_EQ(c->SetKeyFrameAt(0, kKeyPartsAll), 0);
    // Bank and up vector are put back to level first, so the tilt found below can only come from
    // SetTime: sin 30 = 0.5 and cos 30 = 0.86603.
    c->bank = 0;
    c->UpdateUpVector();
    ASSERT_EQ(c->SetTime(4, kKeyPartsAll), 0);
    ExpectVectorNear(c->up, 0.5f, 0.86603f, 0, 1e-5f);
}

TEST_F(CameraKeyTest, WithoutKeysNothingChangesChildrenIncluded) {
    Camera* c = Camera::Create();
    Camera* child = Camera::Create();
    child->Unlink();
    c->AddChild(child);
    child->eye = {1, 2, 3};
    ASSERT_EQ(child->SetKeyFrameAt(0, kKeyPartsAll), 0);
    // The child's fields now differ from its key, so an evaluation that reached it would show as
    // (1, 2, 3).
    child->eye = {9, 9, 9};
    c->eye = {4, 4, 4};
    // The parent has no key, so the call succeeds without going down to the child, although the
    // mask asks for children.
    EXPECT_EQ(c->SetTime(0, 0xFFFFFFFF), 0);
    ExpectVectorNear(c->eye, 4, 4, 4, 0);
    ExpectVectorNear(child->eye, 9, 9, 9, 0);
    // With a key, a negative mask reaches the child.
    ASSERT_EQ(c->SetKeyFrameAt(0, kKeyPartsAll), 0);
    EXPECT_EQ(c->SetTime(0, 0xFFFFFFFF), 0);
    ExpectVectorNear(child->eye, 1, 2, 3, 0);
}

TEST_F(CameraKeyTest, StoringWithTheChildrenKeysThemToo) {
    Camera* c = Camera::Create();
    LightRadial* child = LightRadial::Create();
    child->Unlink();
    c->AddChild(child);
    ASSERT_EQ(c->SetKeyFrameAt(2, 0xFFFFFFFF), 0);
    ASSERT_NE(child->FindKeyFrameAt(2), nullptr);
    ASSERT_EQ(c->SetKeyFrameAt(3, kKeyPartsAll), 0);
    EXPECT_EQ(child->FindKeyFrameAt(3), nullptr);
}

TEST_F(CameraKeyTest, KeyFoundOnlyAtItsExactTime) {
    Camera* c = Camera::Create();
    ASSERT_EQ(c->SetKeyFrameAt(0.5f, kKeyPartsAll), 0);
    EXPECT_EQ(c->FindKeyFrameAt(0.49999f), nullptr);
    EXPECT_EQ(c->FindKeyFrameAt(0.5f), c->KeyFrames());
}

TEST_F(CameraKeyTest, FixedCameraKeepsOneKeyAtItsFirstTime) {
    CameraFront* front = CameraFront::Get();
    EXPECT_EQ(front->FindKeyFrameAt(0), nullptr);
    ASSERT_EQ(front->SetKeyFrameAt(0, kKeyPartsAll), 0);
    front->orthoScale = 0.01f;
    // The second store goes into the existing key and leaves its time at 0, so the count stays 1
    // while orthoScale becomes 0.01.
    ASSERT_EQ(front->SetKeyFrameAt(7, kKeyPartsAll), 0);
    ASSERT_EQ(front->CountKeyFrames(), 1);
    ObjectKF* k = front->KeyFrames();
    EXPECT_EQ(k->time, 0.0f);
    EXPECT_EQ(static_cast<CameraKF*>(k)->orthoScale, 0.01f);
    EXPECT_EQ(front->FindKeyFrameAt(3), k);
    ObjectKF* again = nullptr;
    ASSERT_EQ(front->NewKeyFrame(&again), 0);
    EXPECT_EQ(again, k);
    front->orthoScale = 1;
    ASSERT_EQ(front->SetTime(123, kKeyPartsAll), 0);
    EXPECT_EQ(front->orthoScale, 0.01f);
}

TEST_F(CameraKeyTest, RenderHooksEvaluateTheCameraAlone) {
    Camera* c = Camera::Create();
    c->fieldOfView = 10;
    ASSERT_EQ(c->SetKeyFrameAt(0, kKeyPartsAll), 0);
    c->fieldOfView = 90;
    ASSERT_EQ(c->SetKeyFrameAt(1, kKeyPartsAll), 0);
    OSIMatrix view;
    view.SetIdentity();
    // The first argument of PrepareRender and the argument of EndRender are times: rendering at 0
    // brings in the first key's 10, and ending at 1 returns the camera to the second key's 90.
    EXPECT_EQ(c->PrepareRender(0, view, nullptr), 0);
    EXPECT_EQ(c->fieldOfView, 10.0f);
    c->EndRender(1);
    EXPECT_EQ(c->fieldOfView, 90.0f);
}

} // namespace
} // namespace scenetest
