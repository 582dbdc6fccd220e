// The scene ray queries: the exact triangle and box tests, the shadow cache, light filtered by
// transparent faces, the object flags each query honours, and the lights' shadow rays reaching
// the scene only while the renderer's hooks are registered.
#include <cmath>

#include "materials/elements/ConstantElements.h"
#include "render/core/RenderContext.h"
#include "render/core/SurfaceSample.h"
#include "render/queries/SceneQueries.h"
#include "scene/light/LightKinds.h"
#include "scene/light/LightRenderHooks.h"
#include "tests/render/ShadingTestSupport.h"

namespace rendertest {
namespace {

using SceneQueriesTest = RenderTest;

// Both faces cover the same triangle with opposite windings, so every row runs against a front and
// a back side, and neither may be culled. A hit needs t > 0 and counts the edges and corners as
// inside. t is measured in lengths of d, and u and v are the weights of corners 1 and 2.
TEST_F(SceneQueriesTest, RayTriangleTable) {
    Mesh* m = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
    struct Case {
        const char* what;
        float o[3], d[3];
        bool hit;
        float t, u, v;
    };
    // In the second row the ray falls from z = 4 by 2 per unit of t, so it meets the plane at t =
    // 2, not at the distance 4. The "beside" row fails because u + v = 0.6 + 0.6 is above 1,
    // although each weight alone is in range.
    const Case cases[] = {
        {"inside", {0.25f, 0.25f, 1}, {0, 0, -1}, true, 1, 0.25f, 0.25f},
        {"inside, long direction", {0.25f, 0.5f, 4}, {0, 0, -2}, true, 2, 0.25f, 0.5f},
        {"from below", {0.25f, 0.25f, -1}, {0, 0, 1}, true, 1, 0.25f, 0.25f},
        {"on an edge", {0.5f, 0, 1}, {0, 0, -1}, true, 1, 0.5f, 0},
        {"on the long edge", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1, 0.5f, 0.5f},
        {"at a corner", {1, 0, 1}, {0, 0, -1}, true, 1, 1, 0},
        {"at corner 0", {0, 0, 1}, {0, 0, -1}, true, 1, 0, 0},
        {"in the plane", {-1, 0.25f, 0}, {1, 0, 0}, false, 0, 0, 0},
        {"origin on the face (t = 0)", {0.25f, 0.25f, 0}, {0, 0, -1}, false, 0, 0, 0},
        {"face behind", {0.25f, 0.25f, -1}, {0, 0, -1}, false, 0, 0, 0},
        {"beside", {0.6f, 0.6f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"beside, left", {-0.01f, 0.5f, 1}, {0, 0, -1}, false, 0, 0, 0},
    };
    for (MeshFace* f = m->faces; f; f = f->next) { // both windings
        for (const Case& c : cases) {
            // No row expects -7, so a miss that wrote to t would show.
            float t = -7, u = -7, v = -7;
            EXPECT_EQ(RayTriangleIntersect(c.o, c.d, f, &u, &v, &t), c.hit) << c.what;
            if (!c.hit) {
                EXPECT_EQ(t, -7) << c.what;
                continue;
            }
            EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
            // The second face has corners 1 and 2 swapped.
            const bool swapped = f != m->faces;
            // Corner 1 of the second face is (0, 1, 0), so the two weights trade places: the point
            // (0.25, 0.5) gives u = 0.25 and v = 0.5 on the first face, u = 0.5 and v = 0.25 on
            // the second.
            EXPECT_NEAR(u, swapped ? c.v : c.u, 1e-6f) << c.what;
            EXPECT_NEAR(v, swapped ? c.u : c.v, 1e-6f) << c.what;
        }
    }
    // Without a u pointer only t is written.
    const float o[3] = {0.25f, 0.25f, 1}, d[3] = {0, 0, -1};
    float t = 0, v = -7;
    EXPECT_TRUE(RayTriangleIntersect(o, d, m->faces, nullptr, &v, &t));
    EXPECT_EQ(t, 1.0f);
    // v keeps its old value although its pointer is valid: the null u pointer turns off both
    // weights.
    EXPECT_EQ(v, -7);
}

TEST_F(SceneQueriesTest, RayBoxTable) {
    // The box is closed, so a point or a grazing ray on its surface counts as a hit.
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    struct Case {
        const char* what;
        float o[3], d[3];
        bool hit;
    };
    // An origin inside the box hits whatever the direction, even a zero one. The last row crosses
    // the planes of both axes, but at different times: x is within 0..1 for t = 1..2, where y is
    // only -0.9..-0.8, and y reaches 0 at t = 10, when x is already 9.
    const Case cases[] = {
        {"inside, any direction", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, true},
        {"inside, pointing out", {0.5f, 0.5f, 0.5f}, {-1, 3, 0}, true},
        {"on the boundary", {1, 1, 1}, {1, 1, 1}, true},
        {"entering along x", {-1, 0.5f, 0.5f}, {1, 0, 0}, true},
        {"entering through a corner", {-1, -1, -1}, {1, 1, 1}, true},
        {"grazing a face", {-1, 1, 0.5f}, {1, 0, 0}, true},
        {"parallel outside", {2, 0.5f, 0.5f}, {0, 1, 0}, false},
        {"parallel outside in y", {-1, 2, 0.5f}, {1, 0, 0}, false},
        {"pointing away", {-1, 0.5f, 0.5f}, {-1, 0, 0}, false},
        {"crossing planes outside", {-1, -1, 0.5f}, {1, 0.1f, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayBoxIntersect(c.o, c.d, lo, hi), c.hit) << c.what;
}

// Two quads square to z: a blocker at world z = 1 and a floor at z = 0, in render space (camera
// at z = 10) at z = -9 and -10.
class SceneScene : public RenderTest {
protected:
    // The diagonal x = y splits the quad. The points (0.3, 0.2) and (0.35, 0.25) used below both
    // lie on the x > y side, in the first triangle, so neighbouring rays meet the same face.
    Mesh* Quad(float z, float half = 2.0f) {
        return AddMesh({{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}},
                       {{0, 1, 2}, {0, 2, 3}});
    }
    // Readies the scene for queries without drawing a picture. Objects, flags and channels are set
    // up before this call, since the renderer is made from the scene as it stands.
    void Render() {
        SetOutput(8, 8, 0x200);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->PrepareVertexColours();
    }
    // The renderer goes before the scene it was made from. The hooks are registered globally and
    // would otherwise carry over into the next test. Some tests also call this by hand between
    // cases, so it must work with no renderer too.
    void TearDown() override {
        renderer.reset();
        LightRenderHooks::Register(nullptr);
        RenderTest::TearDown();
    }
    // Valid only between Render and the reset of the renderer.
    SceneQueries& Q() { return renderer->context.queries; }
    std::unique_ptr<LumicastRenderer> renderer;
};

TEST_F(SceneScene, ShadowCacheTakesOneTriangleTestAndEmptiesOnAMiss) {
    AddCamera();
    Quad(1);
    Render();
    // The origin lies between the floor plane at -10 and the blocker at -9. The direction is not
    // normalised: with the third argument false the ray is the segment t < 1, here up to z = 0.5,
    // and the blocker is met at t = 0.05.
    const float o[3] = {0.3f, 0.2f, -9.5f}, d[3] = {0, 0, 10}; // from below the blocker upwards
    float light[3] = {1, 1, 1};
    EXPECT_TRUE(Q().SceneShadowTest(o, d, false, light));
    EXPECT_EQ(light[0], 0.0f);
    ASSERT_NE(Q().CachedFace(), nullptr);
    EXPECT_NE(Q().CachedNode(), nullptr);
    EXPECT_NE(Q().CachedObject(), nullptr);
    const MeshFace* cached = Q().CachedFace();
    // The next ray starts slightly aside but meets the same triangle, so trying the cached face
    // first settles it with a single test.
    Q().triangleTests = 0;
    const float o2[3] = {0.35f, 0.25f, -9.5f};
    float light2[3] = {1, 1, 1};
    EXPECT_TRUE(Q().SceneShadowTest(o2, d, false, light2));
    EXPECT_EQ(Q().triangleTests, 1u);
    EXPECT_EQ(Q().CachedFace(), cached);
    // The occlusion test shares the cache.
    Q().triangleTests = 0;
    EXPECT_TRUE(Q().SceneOcclusionTest(o2, d, false));
    EXPECT_EQ(Q().triangleTests, 1u);
    // A segment that ends short of the blocker misses: every cache empties.
    const float shortD[3] = {0, 0, 0.4f};
    // The segment ends at -9.5 + 0.4 = -9.1, below the blocker at -9, so the light must come back
    // as it went in.
    float light3[3] = {1, 1, 1};
    EXPECT_FALSE(Q().SceneShadowTest(o2, shortD, false, light3));
    EXPECT_EQ(light3[0], 1.0f);
    EXPECT_EQ(Q().CachedFace(), nullptr);
    EXPECT_EQ(Q().CachedNode(), nullptr);
    EXPECT_EQ(Q().CachedObject(), nullptr);
    // The same ray unbounded reaches it; a face at exactly t = 1 does not count in a segment.
    EXPECT_TRUE(Q().SceneOcclusionTest(o2, shortD, true));
    // -9.5 + 0.5 is exactly -9 in floats, so t is exactly 1 with no rounding to blur the limit.
    const float exact[3] = {0, 0, 0.5f};
    EXPECT_FALSE(Q().SceneOcclusionTest(o2, exact, false));
}

TEST_F(SceneScene, TransparentFacesFilterTheLight) {
    struct Case {
        const char* what;
        int32_t answer;
        float transparency;
        float arrives;
    };
    // The light crosses two white quads, so each result is the square of one face's factor. The
    // numbers fit twice the transparency, capped at 1: 0.25 gives 0.5 per face and 0.5 x 0.5 =
    // 0.25 in all, while 0.5 and 0.75 both give 1.
    const Case cases[] = {
        {"constant 0.5: unchanged", kConstValue, 0.5f, 1.0f},
        {"constant 0.25: a quarter", kConstValue, 0.25f, 0.25f},
        {"constant 0.75: unchanged", kConstValue, 0.75f, 1.0f},
        {"evaluated 0: nothing", kConstVaries, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddCamera();
        Mesh* a = Quad(1);
        Mesh* b = Quad(2);
        for (Mesh* m : {a, b}) {
            auto* s = static_cast<Shader*>(m->GetShader());
            ASSERT_TRUE(s->SetChannel(kChannelColour, SEColor::CreateRGB(1, 1, 1)));
            const float k = c.transparency;
            SetTestChannel(s, kChannelTransparency, c.answer, {k, k, k});
        }
        Render();
        // The segment runs from -9.5 to -7.5 and so passes both quads, at -9 and -8.
        const float o[3] = {0.3f, 0.2f, -9.5f}, d[3] = {0, 0, 2};
        float light[3] = {1, 1, 1};
        // The result tells only whether an opaque face blocks the ray. Filtered light is reported
        // through the array alone, so even the last case, where nothing arrives, returns false.
        EXPECT_FALSE(Q().SceneShadowTest(o, d, false, light));
        for (float l : light)
            EXPECT_NEAR(l, c.arrives, 1e-5f);
        EXPECT_EQ(Q().CachedFace(), nullptr); // transparent faces are never cached
        // Each case needs a scene of its own. The closing SetUp leaves a fresh one for the next
        // case, or for the framework's own TearDown after the last.
        TearDown();
        SetUp();
    }
}

TEST_F(SceneScene, ObjectFlagsChooseWhatEachQuerySees) {
    AddCamera();
    Mesh* blocker = Quad(1);
    Mesh* floor = Quad(0);
    blocker->flags &= ~kObjectCastsShadows;
    floor->flags |= kObjectHidden;
    blocker->flags &= ~kObjectSecondaryRays;
    Render();
    const float up[3] = {0.3f, 0.2f, -9.5f}, d[3] = {0, 0, 10};
    float light[3] = {1, 1, 1};
    EXPECT_FALSE(Q().SceneShadowTest(up, d, false, light)); // casts no shadow...
    EXPECT_EQ(light[0], 1.0f);
    EXPECT_TRUE(Q().SceneOcclusionTest(up, d, false)); // ...but occludes
    // Looking down from above: the hidden floor is invisible to the distance query.
    const float top[3] = {0.3f, 0.2f, -5}, down[3] = {0, 0, -1};
    // From z = -5 the blocker at -9 is 4 away; the floor would give 5.
    float t = -3;
    EXPECT_TRUE(Q().SceneNearestHitDistance(top, down, &t));
    EXPECT_NEAR(t, 4, 1e-5f);
    // Below the blocker only the hidden floor lies ahead, so the query misses and must leave t
    // alone.
    const float below[3] = {0.3f, 0.2f, -9.5f};
    t = -3;
    EXPECT_FALSE(Q().SceneNearestHitDistance(below, down, &t));
    EXPECT_EQ(t, -3);
    // Secondary rays see only flag-0x1000 objects: past the blocker to the floor.
    SurfaceSample s;
    s.u = -5;
    // The floor is still hidden here, which does not matter to this query: kObjectHidden and
    // kObjectSecondaryRays act independently.
    ASSERT_TRUE(Q().SceneNearestHit(top, down, s));
    EXPECT_EQ(s.alongDirection, 1);
    EXPECT_EQ(s.direction[2], -1.0f);
    bool onFloor = false;
    for (MeshFace* f = floor->faces; f; f = f->next)
        onFloor = onFloor || s.face == f;
    EXPECT_TRUE(onFloor);
    // The flag is cleared after Render and still takes effect, so the query reads the flags when
    // it runs.
    floor->flags &= ~kObjectSecondaryRays;
    SurfaceSample untouched;
    untouched.u = -5;
    EXPECT_FALSE(Q().SceneNearestHit(top, down, untouched));
    EXPECT_EQ(untouched.u, -5);
    EXPECT_EQ(untouched.face, nullptr);
}

// With no objects each query reports a miss and leaves its output as the caller set it, for whole
// rays as well.
TEST_F(SceneScene, EmptySceneHitsNothing) {
    AddCamera();
    Render();
    const float o[3] = {0, 0, 0}, d[3] = {0, 0, -1};
    float t = 42;
    EXPECT_FALSE(Q().SceneNearestHitDistance(o, d, &t));
    EXPECT_EQ(t, 42);
    float light[3] = {1, 0.5f, 0.25f};
    EXPECT_FALSE(Q().SceneShadowTest(o, d, true, light));
    EXPECT_EQ(light[1], 0.5f);
    EXPECT_FALSE(Q().SceneOcclusionTest(o, d, true));
}

TEST_F(SceneScene, SpotLightShadowsOnlyWithTheHooksRegistered) {
    struct Case {
        bool registered;
        bool dark;
    };
    // The unregistered case shows that the light does reach the point, so the darkness in the
    // second case can only come from the shadow ray.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.registered ? "registered" : "unregistered");
        if (c.registered) RegisterRenderHooks();
        AddCamera();
        Quad(1);
        LightSpot* spot = LightSpot::Create();
        ASSERT_NE(spot, nullptr);
        spot->position = {0, 0, 5};
        spot->target = {0, 0, 0};
        Render();
        // A point of the floor plane under the blocker, facing the light.
        OSIFloatColor diffuse{0, 0, 0};
        // The point and normal are given directly in render space, so no floor mesh is needed. The
        // light, at world z = 5, is at -5 there, and the blocker at -9 stands between it and the
        // point at -10.
        spot->ShadeSurface({0.1f, 0.1f, -10}, {0, 0, 1}, nullptr, 0, &diffuse, nullptr, 1);
        if (c.dark)
            EXPECT_EQ(diffuse.r, 0.0f);
        else
            EXPECT_GT(diffuse.r, 0.1f);
        TearDown();
        SetUp();
    }
}

TEST_F(SceneScene, OnlyOneRenderHoldsTheContext) {
    AddCamera();
    Render();
    EXPECT_EQ(RenderContext::Active(), &renderer->context);
    // A second renderer is refused while the first lives, and the refused attempt must not disturb
    // the active context.
    EXPECT_EQ(MakeRenderer(), nullptr);
    renderer.reset();
    EXPECT_EQ(RenderContext::Active(), nullptr);
    // This renderer is a temporary and is destroyed within the statement, so it does not keep the
    // context for later tests.
    EXPECT_NE(MakeRenderer(), nullptr);
}

} // namespace
} // namespace rendertest
