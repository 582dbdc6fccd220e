// Surface shading with a light that adds fixed terms and records what it is handed: the default
// material, glow raising the diffuse light, the received glow words, the secondary rays' depth
// and weight limits, refraction through a black channel, faces seen from behind, unclamped
// results and the order in which the channels are evaluated.
#include <cmath>

#include "materials/elements/ConstantElements.h"
#include "render/shading/SurfaceShading.h"
#include "tests/render/ShadingTestSupport.h"

namespace rendertest {
namespace {

constexpr float kGrey = 128.0f / 255.0f; // the test meshes' vertex colour

// A triangle facing the camera at world z = 0 (render z = -10); a large quad behind the eye
// (render z = +2) that mirror rays meet and a floor (render z = -15) that refracted rays meet.
class ShadingTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        AddCamera();
        world->mode = kWorldSolid;
        world->settings.solidColour[0] = 0.1f;
        world->settings.solidColour[1] = 0.2f;
        world->settings.solidColour[2] = 0.3f;
        light = new CountingLight;
        light->flags &= ~kObjectHidden;
    }
    void TearDown() override {
        renderer.reset();
        delete light;
        RenderTest::TearDown();
    }
    Mesh* Face(bool fromBehind = false) {
        face = AddMesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}},
                       {fromBehind ? Tri{0, 2, 1} : Tri{0, 1, 2}});
        return face;
    }
    void Surroundings() {
        const float h = 40;
        AddMesh({{-h, -h, 12}, {h, -h, 12}, {h, h, 12}, {-h, h, 12}}, {{0, 1, 2}, {0, 2, 3}});
        AddMesh({{-h, -h, -5}, {h, -h, -5}, {h, h, -5}, {-h, h, -5}}, {{0, 1, 2}, {0, 2, 3}});
    }
    Shader* Material() { return static_cast<Shader*>(face->GetShader()); }
    void Build() {
        SetOutput(8, 8, 0x200);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->PrepareVertexColours();
    }
    SurfaceSample Shade(float u, float v, int32_t depth = 0, float weight = 1.0f) {
        SurfaceSample s;
        s.face = face->faces;
        s.u = u;
        s.v = v;
        s.depth = depth;
        s.weight = weight;
        ShadeSurfaceSample(renderer->context, s);
        return s;
    }
    // The render-space z of every surface the light was asked about, in order.
    std::vector<float> ShadedDepths() const {
        std::vector<float> z;
        for (const OSIVector3& p : light->points)
            z.push_back(std::round(p.z));
        return z;
    }

    CountingLight* light = nullptr;
    Mesh* face = nullptr;
    std::unique_ptr<LumicastRenderer> renderer;
};

void ExpectColour(const SurfaceSample& s, float r, float g, float b, float eps = 1e-5f) {
    EXPECT_NEAR(s.colour[0], r, eps);
    EXPECT_NEAR(s.colour[1], g, eps);
    EXPECT_NEAR(s.colour[2], b, eps);
}

TEST_F(ShadingTest, DefaultMaterialIsPaintTimesDiffusePlusHalfTheHighlight) {
    Face();
    light->diffuse = {0.3f, 0.6f, 0.9f};
    light->highlight = {0.2f, 0.4f, 0.1f};
    Build();
    const SurfaceSample s = Shade(0.25f, 0.25f);
    ExpectColour(s, kGrey * 0.3f + 0.1f, kGrey * 0.6f + 0.2f, kGrey * 0.9f + 0.05f);
    ASSERT_EQ(light->calls, 1);
    EXPECT_FLOAT_EQ(light->exponents[0], 10.9999f);
    EXPECT_EQ(light->shadowSwitches[0], int32_t(kRenderReceivesShadows));
    // The hit point: w P0 + u P1 + v P2 in render space.
    EXPECT_NEAR(light->points[0].x, -0.25f, 1e-6f);
    EXPECT_NEAR(light->points[0].y, -0.5f, 1e-6f);
    EXPECT_NEAR(light->points[0].z, -10.0f, 1e-5f);
    // The normal faces the viewer with unit length.
    EXPECT_NEAR(light->normals[0].z, 1.0f, 1e-5f);
}

TEST_F(ShadingTest, ReceivedGlowStartsTheColour) {
    Face();
    Build();
    // All words 0: exactly black without light.
    EXPECT_EQ(Shade(0.2f, 0.3f).colour[0], 0.0f);
    EXPECT_EQ(Shade(0.2f, 0.3f).colour[1], 0.0f);
    // One corner lit: the start colour is interpolated over the face.
    MeshVertex* c1 = face->faces->corner[1].vertex;
    c1->shade = 0x00FF8000u;
    ExpectColour(Shade(0.2f, 0.3f), 0.2f, 0.2f * 128.0f / 255.0f, 0.0f);
    for (MeshVertex* v = face->vertices; v; v = v->next)
        v->shade = 0x000000FFu;
    ExpectColour(Shade(0.2f, 0.3f), 0.0f, 0.0f, 1.0f);
}

TEST_F(ShadingTest, GlowRaisesDiffuseBelowOneOnly) {
    struct Case {
        float d, glow, want;
    };
    for (const Case c : {Case{0.4f, 0.5f, 0.7f}, Case{1.2f, 0.5f, 1.2f}, Case{1.0f, 0.9f, 1.0f},
                         Case{0.0f, 0.25f, 0.25f}}) {
        SCOPED_TRACE(c.d);
        Face();
        ASSERT_TRUE(Material()->SetChannel(kChannelColour, SEColor::CreateRGB(1, 1, 1)));
        ASSERT_TRUE(Material()->SetChannel(kChannelLuminosity, SEValue::CreateValue(c.glow)));
        ASSERT_TRUE(Material()->SetChannel(kChannelSpecular, SEValue::CreateValue(0)));
        light->diffuse = {c.d, c.d, c.d};
        Build();
        ExpectColour(Shade(0.3f, 0.3f), c.want, c.want, c.want);
        renderer.reset();
        Object::DeleteScene();
        RenderTest::SetUp();
        AddCamera();
    }
}

TEST_F(ShadingTest, ResultsAreNotClamped) {
    Face();
    ASSERT_TRUE(Material()->SetChannel(kChannelColour, SEColor::CreateRGB(1, 1, 1)));
    light->diffuse = {2.5f, -1.0f, 0.5f};
    light->highlight = {0.0f, -0.5f, 3.0f};
    Build();
    ExpectColour(Shade(0.3f, 0.3f), 2.5f, -1.25f, 2.0f);
}

TEST_F(ShadingTest, SecondaryRaysByTransparencyWeightAndDepth) {
    struct Case {
        const char* what;
        float reflection, transparency, refraction;
        int32_t depth;
        float weight;
        std::vector<float> shaded; // render z of the surfaces the light saw
    };
    const std::vector<Case> cases = {
        {"mirror", 1, 0, 0, 0, 1, {-10, 2}},
        {"mirror at depth 7", 1, 0, 0, 7, 1, {-10, 2}},
        {"nothing at depth 8", 1, 1, 0, 8, 1, {-10}},
        {"transparency 1: refraction, no mirror", 1, 1, 0, 0, 1, {-10, -15}},
        {"weight x t at the limit: nothing", 0, 0.5f, 0, 0, 0.015f, {-10}},
        {"weight x t above it", 0, 0.5f, 0, 0, 0.016f, {-10, -15}},
        {"mirror and refraction", 0.5f, 0.5f, 0, 0, 1, {-10, 2, -15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Face();
        Surroundings();
        ASSERT_TRUE(Material()->SetChannel(kChannelReflection, SEValue::CreateValue(c.reflection)));
        ASSERT_TRUE(
            Material()->SetChannel(kChannelTransparency, SEValue::CreateValue(c.transparency)));
        ASSERT_TRUE(Material()->SetChannel(kChannelRefraction, SEValue::CreateValue(c.refraction)));
        light->diffuse = {0.5f, 0.5f, 0.5f};
        Build();
        light->points.clear();
        const SurfaceSample s = Shade(0.25f, 0.25f, c.depth, c.weight);
        EXPECT_EQ(ShadedDepths(), c.shaded);
        if (c.shaded.size() == 1) // opaque and mirror-free: not scaled by 1 - t
            ExpectColour(s, kGrey * 0.5f, kGrey * 0.5f, kGrey * 0.5f);
        renderer.reset();
        Object::DeleteScene();
        RenderTest::SetUp();
        AddCamera();
        delete light;
        light = new CountingLight;
        light->flags &= ~kObjectHidden;
    }
}

TEST_F(ShadingTest, TransparentSurfaceBlendsWhatItSeesThrough) {
    // Nothing behind: the refracted ray takes the background; a black refraction channel keeps
    // the direction (index 1).
    Face();
    ASSERT_TRUE(Material()->SetChannel(kChannelTransparency, SEValue::CreateValue(0.6f)));
    ASSERT_TRUE(Material()->SetChannel(kChannelSpecular, SEValue::CreateValue(1)));
    light->diffuse = {0.5f, 0.5f, 0.5f};
    light->highlight = {0.1f, 0.1f, 0.1f};
    Build();
    const float t = 0.3333f * 1.8f;
    const SurfaceSample s = Shade(0.25f, 0.25f);
    ExpectColour(s, (1 - t) * kGrey * 0.5f + t * 0.1f + 0.1f,
                 (1 - t) * kGrey * 0.5f + t * 0.2f + 0.1f,
                 (1 - t) * kGrey * 0.5f + t * 0.3f + 0.1f);
}

TEST_F(ShadingTest, BlackRefractionChannelKeepsTheViewDirection) {
    Face();
    Surroundings();
    ASSERT_TRUE(Material()->SetChannel(kChannelTransparency, SEValue::CreateValue(1)));
    Build();
    light->points.clear();
    Shade(0.25f, 0.25f);
    ASSERT_EQ(light->points.size(), 2u);
    // From the eye through (-0.25, -0.5, -10) on to z = -15: x and y grow by 1.5.
    EXPECT_NEAR(light->points[1].x, -0.375f, 1e-3f);
    EXPECT_NEAR(light->points[1].y, -0.75f, 1e-3f);
}

TEST_F(ShadingTest, FaceSeenFromBehindTurnsItsNormalFirst) {
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind);
        Face(behind);
        Build();
        light->normals.clear();
        light->reflections.clear();
        Shade(0.25f, 0.25f);
        ASSERT_EQ(light->normals.size(), 1u);
        EXPECT_NEAR(light->normals[0].z, 1.0f, 1e-5f); // towards the eye either way
        EXPECT_GT(light->reflections[0].z, 0.9f);      // the mirror direction comes back
        renderer.reset();
        Object::DeleteScene();
        RenderTest::SetUp();
        AddCamera();
    }
}

TEST_F(ShadingTest, ChannelsAreEvaluatedInOrder) {
    Face();
    std::vector<std::string> log;
    const char* names[kChannelCount] = {"colour",       "specular",   "shininess",  "glow",
                                        "transparency", "refraction", "reflection", "bump"};
    for (int32_t ch = 0; ch < kChannelCount; ++ch)
        SetTestChannel(Material(), ch, kConstVaries, {0.3f, 0.3f, 0.3f}, &log, names[ch]);
    Build();
    Shade(0.25f, 0.25f);
    const std::vector<std::string> want = {"bump",       "bump",    "bump",         "shininess",
                                           "colour",     "glow",    "transparency", "reflection",
                                           "refraction", "specular"};
    EXPECT_EQ(log, want);
    // Constant channels are served from the cache: nothing is evaluated.
    log.clear();
    renderer.reset();
    for (int32_t ch = 0; ch < kChannelCount; ++ch)
        SetTestChannel(Material(), ch, kConstValue, {0.3f, 0.3f, 0.3f}, &log, names[ch]);
    Build();
    Shade(0.25f, 0.25f);
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace rendertest
