/*
 * Checks that a camera, a parallel light and a spot light behave alike as objects with a first
 * point and a target, and that a radial light differs by working from its position alone. The
 * shared cases put all three in the same pose, so one set of expected numbers serves them all.
 * Rays pick a handle, picks set the selection flags, and those flags decide which points a
 * transform moves. Later tests follow the same points into local frames, view-space lists and
 * render placement. The selection list and the registered render hooks are shared beyond one
 * object, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/handles/TwoPointHandles.h"
#include "scene/light/LightRenderHooks.h"
#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using HandleTest = CameraLightTest;

// The two-point objects, each placed with its first point at the origin and its target at
// (100, 0, 0).
struct TwoPoint {
    Object* object;
    // Both pointers lead into the object itself, so a write through them moves the object, and
    // they are usable only while it lives. For the camera, the first point is the eye.
    OSIVector3* first;
    OSIVector3* target;
};

std::vector<TwoPoint> MakeTwoPointObjects() {
    Camera* c = Camera::Create();
    LightParallel* p = LightParallel::Create();
    LightSpot* s = LightSpot::Create();
    std::vector<TwoPoint> v = {
        {c, &c->eye, &c->target}, {p, &p->position, &p->target}, {s, &s->position, &s->target}};
    for (TwoPoint& t : v) {
        *t.first = {0, 0, 0};
        *t.target = {100, 0, 0};
    }
    return v;
}

// The ray starts at y = 100 and its direction has unit length, so a hit on top of a handle of
// radius 12 centred at y = 0 lies at distance 100 - 12 = 88.
OSIRay Down(float x, float z) {
    return OSIRay{{x, 100, z}, {0, -1, 0}};
}

// The codes are 2 for the first point, 1 for the target, 3 for the aim line and 0 for a miss. The
// first point wins even when the target is nearer: from x = 200 the target is hit at 88, yet the
// result is 2 at 200 - 12 = 188. On the aim line, a ray 5 off the axis meets the radius 12
// cylinder at height sqrt(144 - 25) = sqrt(119).
TEST_F(HandleTest, PickTable) {
    const struct {
        const char* what;
        OSIRay ray;
        int32_t code;
        float distance;
    } table[] = {
        {"through both spheres, target nearer", {{200, 0, 0}, {-1, 0, 0}}, 2, 188},
        {"on the target only", Down(100, 0), 1, 88},
        {"within 12 of the aim line", Down(50, 5), 3, 100 - std::sqrt(119.0f)},
        {"past the target's end", Down(120, 0), 0, 0},
        {"before the first point", Down(-20, 0), 0, 0},
        {"beside the aim line", Down(50, 13), 0, 0},
        // A ray from inside a handle does not hit that handle (a view from the first point).
        {"from the first point, away from the target", {{0, 0, 0}, {0, 1, 0}}, 0, 0},
        {"from the first point, to the target", {{0, 0, 0}, {1, 0, 0}}, 1, 88},
        {"from within the first sphere, across", {{3, 4, 0}, {0, 0, -1}}, 0, 0},
        {"from within the aim line's cylinder", {{50, 5, 0}, {0, 1, 0}}, 0, 0},
        {"from within the target's sphere", {{100, 0, 5}, {0, 0, 1}}, 0, 0},
        {"from within the target's sphere, to the first", {{105, 0, 0}, {-1, 0, 0}}, 2, 93},
        {"from just outside the first sphere", {{0, 0, -12.5f}, {0, 0, 1}}, 2, 0.5f},
    };
    for (const TwoPoint& t : MakeTwoPointObjects()) {
        for (const auto& row : table) {
            float d = -1;
            EXPECT_EQ(t.object->PickDistance(row.ray, &d), row.code) << row.what;
            // A miss promises no distance, so d is compared only when a handle was hit.
            if (row.code) {
                EXPECT_NEAR(d, row.distance, 1e-3f) << row.what;
            }
        }
    }
    LightRadial* r = LightRadial::Create();
    r->position = {0, 0, 0};
    float d = 0;
    EXPECT_EQ(r->PickDistance(Down(0, 0), &d), 2);
    EXPECT_NEAR(d, 88, 1e-4f);
    // The radial light has a target field, but neither a ray through it nor one through the line
    // towards it counts as a hit.
    r->target = {100, 0, 0};
    EXPECT_EQ(r->PickDistance(Down(100, 0), &d), 0);
    EXPECT_EQ(r->PickDistance(Down(50, 0), &d), 0);
}

TEST_F(HandleTest, PickingFollowsTheParents) {
    auto* parent = new TestObject;
    parent->local.Translate(0, 0, 500);
    for (const TwoPoint& t : MakeTwoPointObjects()) {
        // Takes the object out of the list it was created in before it gets a new parent.
        t.object->Unlink();
        parent->AddChild(t.object);
        float d = 0;
        // Rays are in world space while the points are local to the parent. The target at local
        // (100, 0, 0) is now at world (100, 0, 500), so the ray at z = 0 misses and the one at z =
        // 500 hits.
        EXPECT_EQ(t.object->PickDistance(Down(100, 0), &d), 0);
        EXPECT_EQ(t.object->PickDistance(Down(100, 500), &d), 1);
    }
}

// Select and Deselect return whether they changed anything, which is why repeating a call gives
// false. The object stays in the selection list as long as one of its two handles is selected, and
// leaves it with the last one.
TEST_F(HandleTest, SelectAndDeselectHandles) {
    for (const TwoPoint& t : MakeTwoPointObjects()) {
        Object* o = t.object;
        // Starts from no selected handle, whatever flags Create set.
        o->flags &= ~kHandleBoth;
        const OSIRay onTarget = Down(100, 0), onFirst = Down(0, 0);
        EXPECT_TRUE(o->Select(nullptr));
        EXPECT_EQ(o->flags & kHandleBoth, kHandleBoth);
        EXPECT_FALSE(o->Select(nullptr));
        EXPECT_FALSE(o->Select(&onTarget));
        EXPECT_EQ(Object::SelectionList(), o);

        // Only the handle under the ray is dropped; the first point keeps the object in the list.
        EXPECT_TRUE(o->Deselect(&onTarget));
        EXPECT_EQ(o->flags & kHandleBoth, kHandleFirst);
        EXPECT_EQ(Object::SelectionList(), o);
        EXPECT_FALSE(o->Deselect(&onTarget));
        EXPECT_TRUE(o->Deselect(&onFirst));
        EXPECT_EQ(Object::SelectionList(), nullptr);

        EXPECT_TRUE(o->Select(&onTarget));
        EXPECT_EQ(o->flags & kHandleBoth, kHandleTarget);
        EXPECT_EQ(Object::SelectionList(), o);
        const OSIRay miss = Down(500, 500);
        EXPECT_TRUE(o->Select(&miss)); // a miss stands for both
        EXPECT_EQ(o->flags & kHandleBoth, kHandleBoth);
        EXPECT_TRUE(o->Deselect(nullptr));
        // Each pass has to end with an empty list, because the next object is expected to be the
        // list's head as soon as it is selected.
        EXPECT_EQ(Object::SelectionList(), nullptr);
        EXPECT_FALSE(o->Deselect(nullptr));
    }
    // The radial light is selected as a whole.
    LightRadial* r = LightRadial::Create();
    // This ray runs through the target and not through the position, yet selecting still sets the
    // first handle's flag, the only one that counts for this light.
    const OSIRay onTarget = Down(0, 150);
    r->target = {0, 0, 150};
    EXPECT_TRUE(r->Select(&onTarget));
    EXPECT_EQ(r->flags & kHandleBoth, kHandleFirst);
    EXPECT_TRUE(r->Deselect(nullptr));
}

// With kTransformSelectedHandles a point moves only if its flag is set, with mode 0 both points
// move whatever the flags, and mode 2 changes nothing. The target therefore goes from 100 to 105,
// stays there while no flag is set, and reaches 110 with the mode 0 move.
TEST_F(HandleTest, TransformMovesTheSelectedHandles) {
    OSIMatrix shift;
    shift.SetIdentity();
    shift.Translate(5, 0, 0);
    const int32_t selectedOnly = int32_t(kTransformSelectedHandles);
    for (const TwoPoint& t : MakeTwoPointObjects()) {
        Object* o = t.object;
        o->flags = (o->flags & ~kHandleBoth) | kHandleTarget;
        o->Transform(shift, selectedOnly);
        ExpectVectorNear(*t.first, 0, 0, 0, 0);
        ExpectVectorNear(*t.target, 105, 0, 0, 0);
        o->flags &= ~kHandleBoth;
        o->Transform(shift, selectedOnly);
        ExpectVectorNear(*t.target, 105, 0, 0, 0);
        o->Transform(shift, 0); // the framing move: both points
        ExpectVectorNear(*t.first, 5, 0, 0, 0);
        ExpectVectorNear(*t.target, 110, 0, 0, 0);
        o->Transform(shift, 2); // no such mode
        ExpectVectorNear(*t.first, 5, 0, 0, 0);
    }
    LightRadial* r = LightRadial::Create();
    // Even with no handle flag set, the selected-handles mode moves the radial light's position,
    // and its target stays behind.
    r->flags &= ~kHandleBoth;
    r->Transform(shift, selectedOnly);
    ExpectVectorNear(r->position, 5, 200, 200, 0);
    ExpectVectorNear(r->target, 0, 150, 150, 0);
}

// The shift is meant in world axes. Under a parent turned a quarter about y, world x lies along
// the local z axis, so adding 5 to the local x would move the target the wrong way.
TEST_F(HandleTest, WorldMoveUnderARotatedParent) {
    auto* parent = new TestObject;
    parent->local.Rotate(float(kOSIPi / 2), 0, 1, 0);
    OSIMatrix shift;
    shift.SetIdentity();
    shift.Translate(5, 0, 0);
    for (const TwoPoint& t : MakeTwoPointObjects()) {
        t.object->Unlink();
        parent->AddChild(t.object);
        // The parent does not move, so one matrix serves to compare the target before and after.
        const OSIMatrix w = t.object->GetParentWorldMatrix();
        const OSIVector3 before = MatrixTransformPoint(w, *t.target);
        t.object->Transform(shift, 0);
        const OSIVector3 after = MatrixTransformPoint(w, *t.target);
        ExpectVectorNear(after, before.x + 5, before.y, before.z, 1e-4f);
    }
}

// The bank angle is kept as a number and the up vector is derived from it and the aim, so a
// transform changes up only through the two points. Looking down -z with a bank of 30 degrees, up
// is (sin 30, cos 30, 0) = (0.5, 0.866, 0).
TEST_F(HandleTest, CameraTransformKeepsTheBank) {
    Camera* c = Camera::Create();
    c->eye = {0, 0, 100};
    c->target = {0, 0, 0};
    c->bank = 30;
    c->UpdateUpVector();
    // A roll about the aim line moves neither point; the roll itself is lost.
    OSIMatrix roll;
    roll.SetIdentity();
    roll.Rotate(1.0f, 0, 0, 1);
    c->Transform(roll, 0);
    ExpectVectorNear(c->eye, 0, 0, 100, 1e-4f);
    ExpectVectorNear(c->target, 0, 0, 0, 1e-4f);
    EXPECT_EQ(c->bank, 30.0f);
    ExpectVectorNear(c->up, 0.5f, 0.86603f, 0, 1e-5f);
    // Moving the target alone turns the up vector with the new aim.
    c->flags = (c->flags & ~kHandleBoth) | kHandleTarget;
    OSIMatrix lift;
    lift.SetIdentity();
    // Takes the target to (0, -100, 100), straight below the eye at (0, 0, 100), so the up vector
    // is also tried with a vertical aim.
    lift.Translate(0, -100, 100);
    c->Transform(lift, int32_t(kTransformSelectedHandles));
    ExpectVectorNear(c->target, 0, -100, 100, 1e-4f);
    EXPECT_EQ(c->bank, 30.0f);
    Camera check;
    check.eye = c->eye;
    check.target = c->target;
    check.bank = 30;
    check.UpdateUpVector();
    // The tolerance of 0 demands the very result that UpdateUpVector gives for the same eye,
    // target and bank.
    ExpectVectorNear(c->up, check.up.x, check.up.y, check.up.z, 0);
}

TEST_F(HandleTest, LocalFramesAtTheTarget) {
    LightParallel* p = LightParallel::Create();
    // Matrices are row by row with the translation in elements 3, 7 and 11. The origin is the
    // target (0, 150, 150), and the third column points from there back to the light at (0, 200,
    // 200), which gives (0, 0.707, 0.707).
    ExpectMatrixNear(
        p->GetLocalMatrix(),
        {1, 0, 0, 0, 0, 0.70711f, 0.70711f, 150, 0, -0.70711f, 0.70711f, 150, 0, 0, 0, 1}, 1e-4f);
    LightSpot* s = LightSpot::Create();
    // Coinciding points give no axis, so the target is taken as 1 lower in z: the frame has the
    // world axes and its origin at z = 30 - 1 = 29.
    s->position = s->target = {10, 20, 30};
    ExpectMatrixNear(s->GetLocalMatrix(), {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 29, 0, 0, 0, 1},
                     1e-5f);
    s->position = {0, 100, 0};
    s->target = {0, 0, 0};
    ExpectMatrixNear(s->GetLocalMatrix(), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}, 1e-5f);
    LightRadial* r = LightRadial::Create();
    // With no aim to follow, the frame is a plain translation to the position.
    ExpectMatrixNear(r->GetLocalMatrix(), {1, 0, 0, 0, 0, 1, 0, 200, 0, 0, 1, 200, 0, 0, 0, 1}, 0);

    // The camera frame maps its origin to the target and (0, 0, d) to the eye; a child rides
    // on that frame.
    Camera* c = Camera::Create();
    const OSIMatrix f = c->GetLocalMatrix();
    const float d = std::sqrt(250.0f * 250 + 200 * 200 + 350 * 350);
    ExpectVectorNear(MatrixTransformPoint(f, {0, 0, 0}), 0, 0, 0, 1e-3f);
    ExpectVectorNear(MatrixTransformPoint(f, {0, 0, d}), 250, 200, 350, 1e-2f);
    ExpectVectorNear({f[1], f[5], f[9]}, c->up.x, c->up.y, c->up.z, 1e-5f);
    LightRadial* child = LightRadial::Create();
    child->Unlink();
    c->AddChild(child);
    const OSIMatrix w = child->GetParentWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(w[i], f[i]);
}

// The vertices returned by TransformToView belong to the class and not to the object: a second
// light of the same kind gets the same pointer and overwrites the first one's points. A caller has
// to use them before the next call for that class. Calls for another class leave them alone.
TEST_F(HandleTest, ViewPointListsBelongToTheClass) {
    LightParallel* a = LightParallel::Create();
    LightParallel* b = LightParallel::Create();
    b->position = {1, 2, 3};
    b->target = {4, 5, 6};
    OSIMatrix id;
    id.SetIdentity();
    MeshVertex* first = a->TransformToView(id);
    EXPECT_EQ(b->TransformToView(id), first);
    ExpectVectorNear(first->viewPosition, 1, 2, 3, 0);
    ASSERT_NE(first->next, nullptr);
    ExpectVectorNear(first->next->viewPosition, 4, 5, 6, 0);
    EXPECT_EQ(first->next->next, nullptr);

    MeshVertex* spot = LightSpot::Create()->TransformToView(id);
    EXPECT_NE(spot, first);
    ExpectVectorNear(first->viewPosition, 1, 2, 3, 0);

    MeshVertex* radial = LightRadial::Create()->TransformToView(id);
    EXPECT_EQ(radial->next, nullptr);
    ExpectVectorNear(radial->viewPosition, 0, 200, 200, 0);

    Camera* c = Camera::Create();
    MeshVertex* cam = c->TransformToView(id);
    ExpectVectorNear(cam->viewPosition, 250, 200, 350, 0);
    ASSERT_NE(cam->next, nullptr);
    ExpectVectorNear(cam->next->viewPosition, 0, 0, 0, 0);
    EXPECT_EQ(cam->next->next, nullptr);
    // With the camera's own view matrix the points are in eye space.
    OSIMatrix view;
    c->ComputeViewMatrix(view);
    cam = c->TransformToView(view);
    ExpectVectorNear(cam->viewPosition, 0, 0, 0, 1e-3f);
    // The camera looks along negative z in eye space, so the target lies at minus the eye's
    // distance, sqrt(250² + 200² + 350²) = 474.34.
    ExpectVectorNear(cam->next->viewPosition, 0, 0, -474.34165f, 1e-3f);
}

// The renderer's side as the tests see it: only the shadow switch matters here.
class RenderHooksDouble : public LightRenderHooks {
public:
    // Registration is global and the destructor clears it without looking at who is registered, so
    // two doubles must not overlap in lifetime.
    explicit RenderHooksDouble(bool shadowsOn) : on(shadowsOn) { Register(this); }
    ~RenderHooksDouble() override { Register(nullptr); }
    bool RenderShadowsOn() override { return on; }
    int32_t SceneShadowTest(const float*, const float*, bool, float*) override { return 0; }
    bool SceneOcclusionTest(const float*, const float*, bool) override { return false; }
    void ResetShadowCaches() override {}
    bool on;
};

TEST_F(HandleTest, RenderPreparationPlacesTheLights) {
    OSIMatrix view;
    view.SetIdentity();
    // Carries the default light position (0, 200, 200) to (0, 200, -800), which shows that the
    // render placement has the view matrix applied.
    view.Translate(0, 0, -1000);
    LightParallel* p = LightParallel::Create();
    LightSpot* s = LightSpot::Create();
    LightRadial* r = LightRadial::Create();
    p->intensity = 2;
    ASSERT_EQ(p->SetKeyFrameAt(0, kKeyPartsAll), 0);
    p->intensity = 7; // put back by the evaluation
    s->intensity = -1;
    s->colour = {0.5f, 1, 1};
    s->outerConeAngle = 60;
    s->innerConeAngle = 0;

    {
        RenderHooksDouble hooks(true);
        ASSERT_EQ(p->PrepareRender(0, view, nullptr), 0);
        ASSERT_EQ(s->PrepareRender(0, view, nullptr), 0);
        r->flags &= ~kObjectCastsShadows;
        ASSERT_EQ(r->PrepareRender(0, view, nullptr), 0);
    }
    EXPECT_EQ(p->intensity, 2.0f);
    // Intensity scales the colour without an upper limit at 1, while the spot's negative intensity
    // below ends at black.
    EXPECT_EQ(p->renderPlacement.shadingColour, (OSIFloatColor{2, 2, 2}));
    ExpectVectorNear(p->renderPlacement.worldPosition, 0, 200, -800, 0);
    // The parallel light's direction points from the target to the light, the spot's from the
    // light to the target, hence the opposite signs.
    ExpectVectorNear(p->renderPlacement.worldDirection, 0, 0.70711f, 0.70711f, 1e-5f);
    EXPECT_EQ(p->shadowsActive, 1);
    EXPECT_EQ(s->renderPlacement.shadingColour, (OSIFloatColor{0, 0, 0}));
    ExpectVectorNear(s->renderPlacement.worldDirection, 0, -0.70711f, -0.70711f, 1e-5f);
    // The outer angle goes into the cosine whole, not halved: 60 degrees gives about 0.5.
    EXPECT_NEAR(s->renderPlacement.cosOuterCone, 0.50000076f, 1e-7f);
    EXPECT_EQ(s->renderPlacement.cosInnerCone, 1.0f);
    ExpectVectorNear(r->renderPlacement.worldPosition, 0, 200, -800, 0);
    EXPECT_EQ(r->shadowsActive, 0);

    RenderHooksDouble hooks(false);
    ASSERT_EQ(p->PrepareRender(0, view, nullptr), 0);
    EXPECT_EQ(p->shadowsActive, 0);
    // Coinciding points give no direction.
    s->target = s->position;
    ASSERT_EQ(s->PrepareRender(0, view, nullptr), 0);
    ExpectVectorNear(s->renderPlacement.worldDirection, 0, 0, 0, 0);
    // The end of the frame evaluates the light again.
    p->intensity = 9;
    p->EndRender(3);
    // The single key holds intensity 2, so the 9 set by hand does not survive.
    EXPECT_EQ(p->intensity, 2.0f);
}

// Relies on no hooks being registered, which is why the double above unregisters itself.
TEST_F(HandleTest, WithoutRenderHooksNoLightCastsShadows) {
    LightSpot* s = LightSpot::Create();
    OSIMatrix view;
    view.SetIdentity();
    ASSERT_EQ(s->PrepareRender(0, view, nullptr), 0);
    EXPECT_EQ(s->shadowsActive, 0);
}

} // namespace
} // namespace scenetest
