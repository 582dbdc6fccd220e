/*
 * Checks how lights start out, enter and leave the scene's light lists, and store and replay key
 * frames. lightList runs newest first, while BuildVisibleLightList links the lights that are not
 * hidden into a second list in construction order. Hiding a light shows there only after a
 * rebuild, but destroying one takes it off both lists at once. The list heads are shared state, so
 * tests that compare whole lists must start with no lights. The key tests store fields with
 * SetKeyFrameAt, change them, and expect SetTime to bring them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using LightTest = CameraLightTest;

// Each light has a separate next pointer for each list, so it can be on both at once; the pointer
// to member picks which one to follow.
std::vector<Light*> Walk(Light* head, Light* Light::*link) {
    std::vector<Light*> v;
    for (Light* l = head; l; l = l->*link)
        v.push_back(l);
    return v;
}
std::vector<Light*> All() {
    return Walk(lightList, &Light::nextLight);
}
std::vector<Light*> Visible() {
    return Walk(visibleLightList, &Light::nextVisibleLight);
}

TEST_F(LightTest, EveryKindStartsWithTheSameSettings) {
    BuildVisibleLightList();
    EXPECT_EQ(visibleLightList, nullptr);
    const struct {
        Light* light;
        OSIType type;
    } table[] = {{LightParallel::Create(), "LIGP"_4cc},
                 {LightSpot::Create(), "LIGS"_4cc},
                 {LightRadial::Create(), "LIGR"_4cc}};
    for (const auto& row : table) {
        Light* l = row.light;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->GetType(), row.type);
        EXPECT_EQ(l->flags, 0x3B10u);
        EXPECT_TRUE(l->flags & kObjectCastsShadows);
        EXPECT_EQ(l->colour, (OSIFloatColor{1, 1, 1}));
        EXPECT_EQ(l->intensity, 1.0f);
        ExpectVectorNear(l->position, 0, 200, 200, 0);
        ExpectVectorNear(l->target, 0, 150, 150, 0);
        EXPECT_EQ(l->outerConeAngle, 60.0f);
        EXPECT_EQ(l->innerConeAngle, 40.0f);
        EXPECT_EQ(l->softShadowRadius, 0.0f);
        EXPECT_EQ(l->KeyFrames(), nullptr);
        EXPECT_EQ(l->GetParent(), nullptr);
        EXPECT_TRUE(Object::IsInScene(l));
    }
    EXPECT_EQ(Object::Create("LIGS"_4cc)->GetType(), "LIGS"_4cc);
}

TEST_F(LightTest, ListsInConstructionOrderAndHiddenLightsPassedOver) {
    Light* a = LightParallel::Create();
    Light* b = LightSpot::Create();
    Light* c = LightRadial::Create();
    EXPECT_EQ(All(), (std::vector<Light*>{c, b, a}));
    BuildVisibleLightList();
    EXPECT_EQ(Visible(), (std::vector<Light*>{a, b, c}));

    b->flags |= kObjectHidden;
    EXPECT_EQ(Visible(), (std::vector<Light*>{a, b, c})); // until the next rebuild
    BuildVisibleLightList();
    EXPECT_EQ(Visible(), (std::vector<Light*>{a, c}));
    EXPECT_EQ(All(), (std::vector<Light*>{c, b, a}));
    b->flags &= ~kObjectHidden;
    BuildVisibleLightList();
    EXPECT_EQ(Visible(), (std::vector<Light*>{a, b, c}));
}

TEST_F(LightTest, DestroyedLightLeavesBothListsAtOnce) {
    Light* a = LightParallel::Create();
    Light* b = LightSpot::Create();
    Light* c = LightRadial::Create();
    BuildVisibleLightList();
    delete b;
    EXPECT_EQ(All(), (std::vector<Light*>{c, a}));
    EXPECT_EQ(Visible(), (std::vector<Light*>{a, c})); // no rebuild needed
    delete a;
    EXPECT_EQ(Visible(), (std::vector<Light*>{c}));
    delete c;
    EXPECT_EQ(lightList, nullptr);
    EXPECT_EQ(visibleLightList, nullptr);

    // A light under another object, and one hidden since the last rebuild.
    auto* parent = new TestObject;
    Light* child = LightRadial::Create();
    // A new light is already in the scene, so it is unlinked before it gets its parent. Deleting
    // the parent must later take it off both lists.
    child->Unlink();
    parent->AddChild(child);
    Light* hidden = LightParallel::Create();
    hidden->flags |= kObjectHidden;
    BuildVisibleLightList();
    // The rebuild left this light out, so its destructor must cope with a light that is on
    // lightList alone.
    delete hidden;
    delete parent;
    EXPECT_EQ(lightList, nullptr);
    EXPECT_EQ(visibleLightList, nullptr);
}

TEST_F(LightTest, OneKeyGivesItsValuesAtAnyTime) {
    Light* l = LightSpot::Create();
    l->intensity = 3;
    l->position = {1, 2, 3};
    l->colour = {0.5f, 0.25f, 0};
    ASSERT_EQ(l->SetKeyFrameAt(4, kKeyPartsAll), 0);
    // Times before, on and after the single key must all give its values. Intensity and position
    // are zeroed in each pass so that a SetTime that writes nothing fails.
    for (float t : {-10.0f, 4.0f, 100.0f}) {
        l->intensity = 0;
        l->position = {0, 0, 0};
        ASSERT_EQ(l->SetTime(t, kKeyPartsAll), 0);
        EXPECT_EQ(l->intensity, 3.0f);
        ExpectVectorNear(l->position, 1, 2, 3, 0);
        EXPECT_EQ(l->colour, (OSIFloatColor{0.5f, 0.25f, 0}));
    }
}

TEST_F(LightTest, BlendOvershootsExceptTheColour) {
    Light* l = LightRadial::Create();
    const float values[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        l->intensity = values[i];
        l->colour = {values[i], 0, 0};
        ASSERT_EQ(l->SetKeyFrameAt(float(i), kKeyPartsAll), 0);
    }
    ASSERT_EQ(l->SetTime(1.5f, kKeyPartsAll), 0);
    // Both neighbouring keys hold 1, but the curve still carries the rise from 0: a slope of (1 -
    // 0) / 2 = 0.5 at key 1, times the Hermite weight 0.125 at the halfway point, adds 0.0625. Red
    // has the same key values and must stay at exactly 1.
    EXPECT_NEAR(l->intensity, 1.0625f, 1e-6f);
    EXPECT_EQ(l->colour.r, 1.0f);
}

TEST_F(LightTest, KeyWithoutTheSettingsPartHoldsTheKeyDefaults) {
    Light* l = LightParallel::Create();
    l->intensity = 5;
    l->position = {7, 8, 9};
    ASSERT_EQ(l->SetKeyFrameAt(0, kKeyPartPlacement), 0);
    auto* k = static_cast<LightKF*>(l->KeyFrames());
    ExpectVectorNear(k->position, 7, 8, 9, 0);
    // The light's 5 is not stored, as only placement was asked for. The radius of 10 below is also
    // the key's own default; a new light has 0.
    EXPECT_EQ(k->intensity, 1.0f);
    EXPECT_EQ(k->softShadowRadius, 10.0f);
    EXPECT_EQ(k->outerConeAngle, 60.0f);
    EXPECT_EQ(k->innerConeAngle, 40.0f);
}

TEST_F(LightTest, WithoutKeysNothingChangesChildrenIncluded) {
    Light* l = LightRadial::Create();
    Light* child = LightRadial::Create();
    child->Unlink();
    l->AddChild(child);
    child->intensity = 2;
    ASSERT_EQ(child->SetKeyFrameAt(0, kKeyPartsAll), 0);
    child->intensity = 9;
    l->intensity = 4;
    // The child has a key at 0 holding 2, yet keeps its 9: a parent without keys does not pass the
    // time on, even with all part bits set.
    EXPECT_EQ(l->SetTime(0, 0xFFFFFFFF), 0);
    EXPECT_EQ(l->intensity, 4.0f);
    EXPECT_EQ(child->intensity, 9.0f);
    ASSERT_EQ(l->SetKeyFrameAt(0, 0xFFFFFFFF), 0); // keys the child's current state too
    child->intensity = 1;
    EXPECT_EQ(l->SetTime(0, 0xFFFFFFFF), 0);
    EXPECT_EQ(child->intensity, 9.0f);
}

} // namespace
} // namespace scenetest
