// Light shading: spot cones, the highlight term, what each kind adds to vertices, surfaces and
// points in space, the shadow rays each kind casts (seen through a double of the renderer's
// queries) and soft shadows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/draw/OSINoise.h"
#include "scene/light/LightRenderHooks.h"
#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

// The renderer's queries as the tests play them: every call is recorded, and `shadow` decides
// what a shadow ray meets (by default nothing).
class ShadowDouble : public LightRenderHooks {
public:
    struct Call {
        OSIVector3 origin, direction;
        bool unbounded;
    };
    ShadowDouble() { Register(this); }
    ~ShadowDouble() override { Register(nullptr); }
    bool RenderShadowsOn() override { return true; }
    int32_t SceneShadowTest(const float* o, const float* d, bool unbounded, float* t) override {
        shadows.push_back({{o[0], o[1], o[2]}, {d[0], d[1], d[2]}, unbounded});
        return shadow ? shadow(shadows.back(), t) : 0;
    }
    bool SceneOcclusionTest(const float* o, const float* d, bool unbounded) override {
        occlusions.push_back({{o[0], o[1], o[2]}, {d[0], d[1], d[2]}, unbounded});
        return occluded;
    }
    void ResetShadowCaches() override {}

    std::function<int32_t(const Call&, float*)> shadow;
    bool occluded = false;
    std::vector<Call> shadows, occlusions;
};

int32_t Opaque(const ShadowDouble::Call&, float* t) {
    t[0] = t[1] = t[2] = 0.0f;
    return 1;
}

OSIMatrix Identity() {
    OSIMatrix m;
    m.SetIdentity();
    return m;
}

MeshVertex VertexAt(const OSIVector3& p, const OSIVector3& n) {
    MeshVertex v;
    v.position = p;
    v.normal = n;
    return v;
}

OSIVector3 Normalised(OSIVector3 v) {
    Vector3Normalize(v);
    return v;
}

void ExpectColour(const OSIFloatColor& c, float r, float g, float b, float eps = 1e-6f) {
    EXPECT_NEAR(c.r, r, eps);
    EXPECT_NEAR(c.g, g, eps);
    EXPECT_NEAR(c.b, b, eps);
}

const OSIFloatColor kBlack{0.0f, 0.0f, 0.0f};

// Places a light for the lit views and for a render alike.
void PlaceBoth(Light* l, const OSIMatrix& toSpace) {
    l->PrepareLighting(toSpace);
    l->PrepareRenderLighting(toSpace);
}

class LightShadingTest : public CameraLightTest {
protected:
    void SetUp() override { ASSERT_EQ(OSIInitNoise(), 0); }
    void TearDown() override {
        EXPECT_EQ(OSIFreeNoise(), 0);
        CameraLightTest::TearDown();
    }
    // A spot at the origin aiming down -z with the default cone (inner 40, outer 60 degrees).
    LightSpot* DownSpot() {
        LightSpot* s = LightSpot::Create();
        s->position = {0, 0, 0};
        s->target = {0, 0, -100};
        PlaceBoth(s, Identity());
        return s;
    }
};

TEST_F(LightShadingTest, SpotConeFactorByAngle) {
    LightSpot* s = DownSpot();
    const double rad = kOSIPi / 180.0;
    const float cosOuter = float(std::cos(60.0 * rad)), cosInner = float(std::cos(40.0 * rad));
    struct Case {
        double degrees;
        float factor;
    } cases[] = {
        {0, 1.0f},
        {30, 1.0f},
        {50, (float(std::cos(50.0 * rad)) - cosOuter) / (cosInner - cosOuter)},
        {61, 0.0f},
        {90, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const OSIVector3 p{float(100 * std::sin(c.degrees * rad)), 0,
                           float(-100 * std::cos(c.degrees * rad))};
        const OSIVector3 toLight = Normalised({-p.x, -p.y, -p.z});
        // A surface facing the light gets the cone factor alone, from every operation.
        OSIFloatColor vertex = kBlack, diffuse = kBlack, point = kBlack;
        s->AddVertexDiffuse(VertexAt(p, toLight), &vertex);
        s->ShadeSurface(p, toLight, nullptr, 0, &diffuse, nullptr, 1);
        s->AddLightAtPoint(p, &point, 1);
        ExpectColour(vertex, c.factor, c.factor, c.factor, 1e-5f);
        ExpectColour(diffuse, c.factor, c.factor, c.factor, 1e-5f);
        ExpectColour(point, c.factor, c.factor, c.factor, 1e-5f);
        // Halfway up the ramp the cone factor is about 0.537, whatever the formula above says.
        if (c.degrees == 50) {
            EXPECT_NEAR(vertex.r, 0.537f, 1e-3f);
        }
        // The intensities cut at the outer cone only, without the ramp.
        float d = -7, h = -7;
        EXPECT_EQ(s->SurfaceIntensities(p, toLight, toLight, 0, 1, &d, &h), c.degrees < 60 ? 1 : 0);
        EXPECT_NEAR(d, c.degrees < 60 ? 1.0f : -7.0f, 1e-5f);
    }
    // An inner angle at or above the outer one: a hard edge at the outer angle.
    s->innerConeAngle = 70;
    PlaceBoth(s, Identity());
    for (double degrees : {30.0, 59.0, 61.0}) {
        const OSIVector3 p{float(100 * std::sin(degrees * rad)), 0,
                           float(-100 * std::cos(degrees * rad))};
        OSIFloatColor acc = kBlack;
        s->AddVertexDiffuse(VertexAt(p, Normalised({-p.x, -p.y, -p.z})), &acc);
        EXPECT_NEAR(acc.r, degrees < 60 ? 1.0f : 0.0f, 1e-5f) << degrees;
    }
}

TEST_F(LightShadingTest, HighlightTermAndThresholds) {
    LightParallel* l = LightParallel::Create();
    l->position = {0, 100, 0};
    l->target = {0, 0, 0};
    l->intensity = 2;
    PlaceBoth(l, Identity());
    ExpectVectorNear(l->renderPlacement.worldDirection, 0, 1, 0, 0);
    const OSIVector3 p{0, 0, 0}, up{0, 1, 0};
    struct Case {
        float c, k, term; // reflection . light, highlight size, expected term
        int32_t code;     // with the normal facing the light
    } cases[] = {
        {0.9f, 6.0f, 5.4f / 65.4f, 1},  // the rational form: about 0.0826
        {0.5f, 6.0f, 3.0f / 303.0f, 1}, // just above the image renderer's 0.005
        {0.3f, 6.0f, 0.0f, 1},          // 0.00427: below it, no highlight
        {0.99f, 600.0f, 594.0f / 600.0f, 2},
        {1.0f, 0.0f, 0.0f, 1}, // size 0: no highlight, even head-on
        {-0.5f, 6.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        const OSIVector3 r{std::sqrt(1 - c.c * c.c), c.c, 0};
        OSIFloatColor diffuse = kBlack, highlight = kBlack;
        l->ShadeSurface(p, up, &r, c.k, &diffuse, &highlight, 1);
        ExpectColour(diffuse, 2, 2, 2);
        ExpectColour(highlight, 2 * c.term, 2 * c.term, 2 * c.term, 1e-5f);
        float d = 0, h = 0;
        EXPECT_EQ(l->SurfaceIntensities(p, up, r, c.k, 1, &d, &h), c.code);
        EXPECT_NEAR(d, 2.0f, 1e-6f);
        // Below the image renderer's floor the term is still reported; with c <= 0 it is c.
        const float reported = c.c <= 0 ? c.c : (c.c == 0.3f ? 1.8f / 421.8f : c.term);
        EXPECT_NEAR(h, 2 * reported, 1e-5f);
        EXPECT_FALSE(std::isnan(h));
    }
    // The rational form's highlight at c = 0.9 and size 6 is about 0.0826 of the intensity,
    // worked out by hand rather than by the table's own formula.
    {
        const OSIVector3 r{std::sqrt(1 - 0.81f), 0.9f, 0};
        OSIFloatColor diffuse = kBlack, highlight = kBlack;
        l->ShadeSurface(p, up, &r, 6.0f, &diffuse, &highlight, 1);
        EXPECT_NEAR(highlight.r, 2 * 0.0826f, 2e-4f);
    }
    // A surface turned away whose reflection points at the light: highlight without diffuse.
    const OSIVector3 down{0, -1, 0}, r{0, 1, 0};
    OSIFloatColor diffuse = kBlack, highlight = kBlack;
    l->ShadeSurface(p, down, &r, 600, &diffuse, &highlight, 1);
    ExpectColour(diffuse, 0, 0, 0);
    ExpectColour(highlight, 2, 2, 2);
    float d = 0, h = 0;
    EXPECT_EQ(l->SurfaceIntensities(p, down, r, 600, 1, &d, &h), 2);
    EXPECT_EQ(d, -2.0f);
}

TEST_F(LightShadingTest, ParallelLightDependsOnTheDirectionAlone) {
    LightParallel* l = LightParallel::Create();
    const OSIVector3 pos{30, 80, 50}, tgt{10, 20, -40};
    const OSIVector3 p{1, 2, 3}, n = Normalised({0.2f, 1, 0.3f}), r = Normalised({0.1f, 1, 0.1f});
    auto shade = [&](const OSIVector3& offset) {
        l->position = {pos.x + offset.x, pos.y + offset.y, pos.z + offset.z};
        l->target = {tgt.x + offset.x, tgt.y + offset.y, tgt.z + offset.z};
        PlaceBoth(l, Identity());
        OSIFloatColor d = kBlack, h = kBlack;
        l->ShadeSurface(p, n, &r, 40, &d, &h, 1);
        return std::pair{d, h};
    };
    const auto base = shade({0, 0, 0});
    EXPECT_GT(base.first.r, 0.5f);
    EXPECT_GT(base.second.r, 0.005f);
    for (const OSIVector3& offset :
         {OSIVector3{1024, -2048, 512}, OSIVector3{-65536, 0, 131072}, OSIVector3{-3, 7, 11}}) {
        const auto moved = shade(offset);
        ExpectColour(moved.first, base.first.r, base.first.g, base.first.b, 1e-5f);
        ExpectColour(moved.second, base.second.r, base.second.g, base.second.b, 1e-5f);
    }
    // A light in a parent frame is placed through the parent's world matrix, then the one given.
    auto* parent = new TestObject;
    parent->local.Scale(1, 1, -1);
    l->Unlink();
    parent->AddChild(l);
    l->position = pos;
    l->target = tgt;
    OSIMatrix shift = Identity();
    shift.Translate(500, 0, 0);
    PlaceBoth(l, shift);
    const OSIVector3 expected = Normalised({20, 60, -90});
    ExpectVectorNear(l->renderPlacement.worldDirection, expected.x, expected.y, expected.z, 1e-6f);
    ExpectVectorNear(l->renderPlacement.worldPosition, 530, 80, -50, 0);
}

TEST_F(LightShadingTest, NegativeIntensityOrColourAddsNoLight) {
    LightRadial* l = LightRadial::Create();
    l->position = {0, 10, 0};
    l->intensity = -1.5f;
    PlaceBoth(l, Identity());
    ExpectColour(l->renderPlacement.shadingColour, 0, 0, 0);
    const OSIVector3 p{0, 0, 0}, up{0, 1, 0};
    OSIFloatColor d = kBlack, h = kBlack, v = kBlack, at = kBlack;
    l->ShadeSurface(p, up, &up, 600, &d, &h, 1);
    l->AddVertexDiffuse(VertexAt(p, up), &v);
    l->AddLightAtPoint(p, &at, 1);
    for (const OSIFloatColor& c : {d, h, v, at})
        ExpectColour(c, 0, 0, 0);
    // The intensities are raw: negative values, with the code from the geometry alone.
    float di = 0, hi = 0;
    EXPECT_EQ(l->SurfaceIntensities(p, up, up, 600, 1, &di, &hi), 2);
    EXPECT_EQ(di, -1.5f);
    EXPECT_LT(hi, -1.4f);
    // A negative channel alone is dropped; an intensity above 1 is not limited.
    l->intensity = 3;
    l->colour = {-0.5f, 0.5f, 1};
    PlaceBoth(l, Identity());
    ExpectColour(l->renderPlacement.shadingColour, 0, 1.5f, 3);
}

TEST_F(LightShadingTest, DegenerateLightsAndPoints) {
    // A parallel light whose target is its position has no direction: no surface light, but
    // volumes still get its whole colour.
    LightParallel* p = LightParallel::Create();
    p->position = p->target = {5, 5, 5};
    PlaceBoth(p, Identity());
    ExpectVectorNear(p->renderPlacement.worldDirection, 0, 0, 0, 0);
    const OSIVector3 o{0, 0, 0}, up{0, 1, 0};
    OSIFloatColor d = kBlack, h = kBlack, v = kBlack, at = kBlack;
    p->ShadeSurface(o, up, &up, 600, &d, &h, 1);
    p->AddVertexDiffuse(VertexAt(o, up), &v);
    p->AddLightAtPoint(o, &at, 1);
    ExpectColour(d, 0, 0, 0);
    ExpectColour(h, 0, 0, 0);
    ExpectColour(v, 0, 0, 0);
    ExpectColour(at, 1, 1, 1);
    float di = 0, hi = 0;
    EXPECT_EQ(p->SurfaceIntensities(o, up, up, 600, 1, &di, &hi), 0);
    // Lit from behind: exactly zero, never negative.
    p->position = {0, -10, 0};
    p->target = {0, 0, 0};
    PlaceBoth(p, Identity());
    v = kBlack;
    p->AddVertexDiffuse(VertexAt(o, up), &v);
    EXPECT_EQ(v.r, 0.0f);

    // A point at a spot's or radial light's position: nothing, outputs untouched.
    LightSpot* s = LightSpot::Create();
    LightRadial* r = LightRadial::Create();
    s->position = r->position = {0, 0, 0};
    PlaceBoth(s, Identity());
    PlaceBoth(r, Identity());
    for (Light* l : {static_cast<Light*>(s), static_cast<Light*>(r)}) {
        OSIFloatColor dd = kBlack, hh = kBlack, vv = kBlack;
        l->ShadeSurface(o, up, &up, 600, &dd, &hh, 1);
        l->AddVertexDiffuse(VertexAt(o, up), &vv);
        ExpectColour(dd, 0, 0, 0);
        ExpectColour(hh, 0, 0, 0);
        ExpectColour(vv, 0, 0, 0);
        float d1 = 42, h1 = 43;
        EXPECT_EQ(l->SurfaceIntensities(o, up, up, 600, 1, &d1, &h1), 0);
        EXPECT_EQ(d1, 42.0f);
        EXPECT_EQ(h1, 43.0f);
    }
    OSIFloatColor spotAt = kBlack, radialAt = kBlack;
    s->AddLightAtPoint(o, &spotAt, 1);
    r->AddLightAtPoint(o, &radialAt, 1);
    ExpectColour(spotAt, 0, 0, 0);
    ExpectColour(radialAt, 1, 1, 1); // no shadow ray: the full colour
    ShadowDouble hooks;
    r->shadowsActive = 1;
    radialAt = kBlack;
    r->AddLightAtPoint(o, &radialAt, 1); // a shadow ray would have no segment: nothing
    ExpectColour(radialAt, 0, 0, 0);
    EXPECT_TRUE(hooks.shadows.empty());
}

TEST_F(LightShadingTest, ShadowRaysOfEachKind) {
    ShadowDouble hooks;
    LightParallel* p = LightParallel::Create();
    LightSpot* s = LightSpot::Create();
    LightRadial* r = LightRadial::Create();
    p->position = s->position = r->position = {0, 100, 0};
    p->target = s->target = {0, 0, 0};
    for (Light* l : {static_cast<Light*>(p), static_cast<Light*>(s), static_cast<Light*>(r)}) {
        PlaceBoth(l, Identity());
        l->shadowsActive = 1;
    }
    const OSIVector3 at{0, 0, 0}, up{0, 1, 0};

    // Parallel: 0.05 out along the normal, unbounded, towards the light.
    OSIFloatColor d = kBlack;
    p->ShadeSurface(at, up, nullptr, 0, &d, nullptr, 1);
    ASSERT_EQ(hooks.shadows.size(), 1u);
    ExpectVectorNear(hooks.shadows[0].origin, 0, 0.05f, 0, 1e-7f);
    ExpectVectorNear(hooks.shadows[0].direction, 0, 1, 0, 0);
    EXPECT_TRUE(hooks.shadows[0].unbounded);
    // Spot and radial: 0.05 towards the light, the segment V to 0.05 past it.
    for (Light* l : {static_cast<Light*>(s), static_cast<Light*>(r)}) {
        hooks.shadows.clear();
        l->ShadeSurface(at, up, nullptr, 0, &d, nullptr, 1);
        ASSERT_EQ(hooks.shadows.size(), 1u);
        ExpectVectorNear(hooks.shadows[0].origin, 0, 0.05f, 0, 1e-7f);
        ExpectVectorNear(hooks.shadows[0].direction, 0, 100, 0, 0);
        EXPECT_FALSE(hooks.shadows[0].unbounded);
    }

    // Blocked: both terms become (0, 0, 0); filtered: multiplied per channel.
    const OSIVector3 refl{0, 1, 0};
    for (Light* l : {static_cast<Light*>(p), static_cast<Light*>(s), static_cast<Light*>(r)}) {
        OSIFloatColor dd = kBlack, hh = kBlack;
        hooks.shadow = Opaque;
        l->ShadeSurface(at, up, &refl, 600, &dd, &hh, 1);
        ExpectColour(dd, 0, 0, 0);
        ExpectColour(hh, 0, 0, 0);
        hooks.shadow = [](const ShadowDouble::Call&, float* t) {
            t[0] *= 0.5f;
            t[2] *= 0.25f;
            return 2;
        };
        l->ShadeSurface(at, up, &refl, 600, &dd, &hh, 1);
        ExpectColour(dd, 0.5f, 1, 0.25f);
        ExpectColour(hh, 0.5f, 1, 0.25f);
        OSIFloatColor vol = kBlack;
        l->AddLightAtPoint(at, &vol, 1);
        ExpectColour(vol, 0.5f, 1, 0.25f);
    }
    // Volumes: the ray starts at the point itself.
    hooks.shadows.clear();
    OSIFloatColor vol = kBlack;
    s->AddLightAtPoint(at, &vol, 1);
    ASSERT_EQ(hooks.shadows.size(), 1u);
    ExpectVectorNear(hooks.shadows[0].origin, 0, 0, 0, 0);
    ExpectVectorNear(hooks.shadows[0].direction, 0, 100, 0, 0);

    // No ray without both switches, or without a term to shade.
    hooks.shadows.clear();
    hooks.shadow = Opaque;
    for (Light* l : {static_cast<Light*>(p), static_cast<Light*>(s), static_cast<Light*>(r)}) {
        OSIFloatColor dd = kBlack, vv = kBlack;
        l->ShadeSurface(at, up, nullptr, 0, &dd, nullptr, 0);
        l->AddLightAtPoint(at, &vv, 0);
        ExpectColour(dd, 1, 1, 1);
        ExpectColour(vv, 1, 1, 1);
        l->shadowsActive = 0;
        l->ShadeSurface(at, up, nullptr, 0, &dd, nullptr, 1);
        l->shadowsActive = 1;
        const OSIVector3 down{0, -1, 0};
        l->ShadeSurface(at, down, nullptr, 0, &dd, nullptr, 1);
        ExpectColour(dd, 2, 2, 2);
    }
    EXPECT_TRUE(hooks.shadows.empty());

    // The vector renderer: every face blocks, the outputs keep their unshadowed values.
    hooks.occluded = true;
    for (Light* l : {static_cast<Light*>(p), static_cast<Light*>(s), static_cast<Light*>(r)}) {
        hooks.occlusions.clear();
        float di = 0, hi = 0;
        EXPECT_EQ(l->SurfaceIntensities(at, up, refl, 600, 1, &di, &hi), 0);
        EXPECT_EQ(di, 1.0f);
        EXPECT_NEAR(hi, 1.0f, 1e-6f);
        ASSERT_EQ(hooks.occlusions.size(), 1u);
        ExpectVectorNear(hooks.occlusions[0].origin, 0, 0.05f, 0, 1e-7f);
        EXPECT_EQ(hooks.occlusions[0].unbounded, l == p);
        EXPECT_EQ(l->SurfaceIntensities(at, up, refl, 600, 0, &di, &hi), 2);
    }
    EXPECT_TRUE(hooks.shadows.empty());
}

TEST_F(LightShadingTest, SoftShadowsCastSevenOrNineteenRays) {
    ShadowDouble hooks;
    LightRadial* r = LightRadial::Create();
    r->position = {0, 100, 0};
    r->softShadowRadius = 4;
    PlaceBoth(r, Identity());
    r->shadowsActive = 1;
    const OSIVector3 at{0, 0, 0}, up{0, 1, 0};

    // Clear of everything: exactly (1, 1, 1) after 7 rays.
    OSIFloatColor d = kBlack;
    r->ShadeSurface(at, up, nullptr, 0, &d, nullptr, 1);
    EXPECT_EQ(hooks.shadows.size(), 7u);
    ExpectColour(d, 1, 1, 1, 0);
    // Every ray runs from the offset origin to a point of the disc square to V (straight up
    // here: the disc lies in the x-z plane); the first near the centre.
    for (size_t i = 0; i < hooks.shadows.size(); ++i) {
        const ShadowDouble::Call& c = hooks.shadows[i];
        ExpectVectorNear(c.origin, 0, 0.05f, 0, 1e-7f);
        EXPECT_FALSE(c.unbounded);
        EXPECT_EQ(c.direction.y, 100.0f);
        const float off = std::hypot(c.direction.x, c.direction.z);
        EXPECT_LE(off, 4 * (i == 0 ? 0.107f : 0.973f)) << i;
        if (i > 0) {
            EXPECT_GE(off, 4 * 0.7f) << i; // rays 1-6: the outer ring
        }
    }
    // Wholly blocked: (0, 0, 0) after 7 rays.
    hooks.shadows.clear();
    hooks.shadow = Opaque;
    d = kBlack;
    r->ShadeSurface(at, up, nullptr, 0, &d, nullptr, 1);
    EXPECT_EQ(hooks.shadows.size(), 7u);
    ExpectColour(d, 0, 0, 0, 0);
    // A penumbra: one of the first ring blocked makes 19 rays, even when the rest agree.
    hooks.shadows.clear();
    hooks.shadow = [&](const ShadowDouble::Call&, float* t) {
        if (hooks.shadows.size() != 3) return 0;
        t[0] = t[1] = t[2] = 0.0f;
        return 1;
    };
    d = kBlack;
    OSINoiseResetRandom();
    r->ShadeSurface(at, up, nullptr, 0, &d, nullptr, 1);
    EXPECT_EQ(hooks.shadows.size(), 19u);
    EXPECT_EQ(d.r, 18.0f * (1.0f / 19.0f));
    // Nineteen rays draw 57 random values.
    const float after = OSINoiseNextRandom();
    OSINoiseResetRandom();
    for (int i = 0; i < 57; ++i)
        OSINoiseNextRandom();
    EXPECT_EQ(after, OSINoiseNextRandom());
    // Straight below the light the axes turn: the disc still lies square to V.
    hooks.shadows.clear();
    hooks.shadow = nullptr;
    OSIFloatColor t;
    r->SoftShadowTransmission({0, 0, 0}, {0, -10, 0}, &t);
    ASSERT_EQ(hooks.shadows.size(), 7u);
    for (const auto& c : hooks.shadows)
        EXPECT_EQ(c.direction.y, -10.0f);
    // Each ray draws three random values.
    OSINoiseResetRandom();
    r->SoftShadowTransmission({0, 0, 0}, {3, 4, 0}, &t);
    const float next = OSINoiseNextRandom();
    OSINoiseResetRandom();
    for (int i = 0; i < 21; ++i)
        OSINoiseNextRandom();
    EXPECT_EQ(next, OSINoiseNextRandom());
}

TEST_F(LightShadingTest, ViewsAndRendersKeepTheirOwnPlacementAndList) {
    LightRadial* r = LightRadial::Create();
    r->position = {0, 100, 0};
    OSIMatrix shifted = Identity();
    shifted.m[3] = 500; // the render's space: world moved 500 along x
    r->PrepareRenderLighting(shifted);
    // A lit redraw of the views places the light in an object's own space meanwhile.
    OSIMatrix object = Identity();
    object.m[7] = -40;
    r->PrepareLighting(object);
    ExpectVectorNear(r->renderPlacement.worldPosition, 500, 100, 0, 0);
    ExpectVectorNear(r->viewPlacement.worldPosition, 0, 60, 0, 0);
    OSIFloatColor d = kBlack;
    const OSIVector3 up{0, 1, 0};
    r->ShadeSurface({500, 0, 0}, up, nullptr, 0, &d, nullptr, 0);
    ExpectColour(d, 1, 1, 1); // straight below the render's light
    MeshVertex v;
    v.position = {0, 0, 0};
    v.normal = up;
    OSIFloatColor vd = kBlack;
    r->AddVertexDiffuse(v, &vd);
    ExpectColour(vd, 1, 1, 1); // straight below the views' light

    // The render's list is its own: rebuilding the views' list leaves it linked as it was.
    LightRadial* hidden = LightRadial::Create();
    hidden->flags |= kObjectHidden;
    BuildRenderLightList();
    ASSERT_EQ(renderLightList, r);
    EXPECT_EQ(r->nextRenderLight, nullptr);
    hidden->flags &= ~kObjectHidden;
    BuildVisibleLightList();
    EXPECT_EQ(renderLightList, r);
    EXPECT_EQ(r->nextRenderLight, nullptr);
    EXPECT_EQ(visibleLightList, r);
    EXPECT_EQ(r->nextVisibleLight, hidden);
    delete r;
    EXPECT_EQ(renderLightList, nullptr);
}

} // namespace
} // namespace scenetest
