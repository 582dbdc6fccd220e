// The background passes and the smoke along view rays: the one packed value of a solid
// background, one ray per shading run, the coarse pass's samples, the rays of an orthographic
// camera, the volume compositing table, and an orthographic view through a smoke slab.
#include <cmath>
#include <set>

#include "platform/draw/OSINoise.h"
#include "render/background/Background.h"
#include "scene/light/LightKinds.h"
#include "scene/volume/Volumetric.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {
namespace {

// A volume whose medium is given by a function of volume space; every sample point is kept.
class TestVolume : public Volumetric {
public:
    TestVolume(const OSIVector3& c, float r, float rho) : density(rho) {
        type_ = "VSMO"_4cc;
        AddToScene();
        centre = c;
        radius = r;
        jitter = 0.0f;
    }
    void GetVolumeColour(const OSIVector3& p, float colour[3], float* d) const override {
        samples.push_back(p);
        colour[0] = colour[1] = colour[2] = 1.0f;
        *d = (p.z <= zTop && p.z >= zBottom) ? density : 0.0f;
    }
    float density;
    float zTop = 1e30f, zBottom = -1e30f;
    mutable std::vector<OSIVector3> samples;
};

class BackgroundTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Light::RegisterTypes();
        ASSERT_EQ(OSIInitNoise(), 0);
    }
    void Prepare(Volumetric* v) {
        OSIMatrix identity;
        identity.SetIdentity();
        ASSERT_EQ(v->PrepareRender(0, identity, nullptr), 0);
    }
    // Band ready for the background passes, every slot empty.
    std::unique_ptr<LumicastRenderer> Band(int32_t w, int32_t h, uint32_t flags) {
        SetOutput(w, h, flags);
        auto r = MakeRenderer();
        EXPECT_NE(r, nullptr);
        if (!r) return r;
        EXPECT_EQ(r->AllocateBandBuffer(), 0);
        EXPECT_TRUE(r->NextBand());
        return r;
    }
};

TEST_F(BackgroundTest, SolidBackgroundFillsEveryUncolouredSlot) {
    AddCamera();
    world->settings.solidColour[0] = 0.2f;
    world->settings.solidColour[1] = 0.6f;
    world->settings.solidColour[2] = 1.5f; // limited to 255
    const SampleSlot solid = 51u << 24 | 153u << 16 | 255u << 8 | 0x7F;
    for (bool coarse : {false, true}) {
        auto r = Band(5, 3, 0x42);
        ASSERT_NE(r, nullptr);
        const int32_t s = r->samplesPerSide;
        *r->SlotAt(0, 0) = 0x123456FF;  // a surface keeps its colour
        *r->SlotAt(4, 4) = FaceSlot(7); // a face nobody shaded takes the background
        *r->SlotAt(6, 0) = 0xABCDEF7F;  // so does nothing else that is coloured
        if (coarse)
            while (r->BackgroundRowCoarse()) {
            }
        else
            while (r->BackgroundRow()) {
            }
        EXPECT_EQ(r->backgroundRow, 0);
        for (int32_t y = 0; y < r->bandSampleRows; ++y)
            for (int32_t c = 0; c < r->sampleRowLength; ++c) {
                const SampleSlot v = *r->SlotAt(c, y);
                const bool visited = !coarse || (c % s == 0 && y % s == 0);
                if (c == 0 && y == 0)
                    EXPECT_EQ(v, 0x123456FFu);
                else if (c == 6 && y == 0)
                    EXPECT_EQ(v, 0xABCDEF7Fu);
                else
                    EXPECT_EQ(v, visited ? solid : (c == 4 && y == 4 ? FaceSlot(7) : 0u))
                        << coarse << " " << c << ", " << y;
            }
    }
}

TEST_F(BackgroundTest, OneRayPerShadingRun) {
    AddCamera();
    world->mode = kWorldSky;
    auto r = Band(6, 2, 0x02); // S = 4, runs of R = 4
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->shadeRunMask, 3);
    *r->SlotAt(4, 1) = 0x000000FF; // the run 4-7 of row 1 starts with a surface
    *r->SlotAt(6, 1) = 0x000000FF;
    while (r->BackgroundRow()) {
    }
    auto along = [&](int32_t c, int32_t y) {
        float o[3], d[3], colour[3];
        r->SampleRay(float(c), float(y), o, d);
        BackgroundAlongRay(o, d, colour);
        return PackColour(colour, kSlotBackground);
    };
    std::set<SampleSlot> distinct;
    for (int32_t y = 0; y < r->bandSampleRows; ++y)
        for (int32_t run = 0; run < r->sampleRowLength; run += 4) {
            const int32_t first = (y == 1 && run == 4) ? 5 : run;
            const SampleSlot v = along(first, y);
            distinct.insert(v);
            for (int32_t c = run; c < run + 4; ++c) {
                if (y == 1 && (c == 4 || c == 6)) continue;
                EXPECT_EQ(*r->SlotAt(c, y), v) << c << ", " << y;
            }
        }
    EXPECT_GT(distinct.size(), 1u); // the sky does vary
}

TEST_F(BackgroundTest, OrthographicRays) {
    Camera* c = AddCamera(10.0f, 0);
    c->orthoScale = 0.01f;
    auto r = Band(8, 6, 0x01); // 16 x 12 samples: cx 8, cy 6, s = 6
    ASSERT_NE(r, nullptr);
    float o[3], d[3];
    r->SampleRay(8, 6, o, d);
    EXPECT_EQ(o[0], 0.0f);
    EXPECT_EQ(o[1], 0.0f);
    EXPECT_EQ(o[2], 0.0f);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(d[2], -1.0f);
    r->SampleRay(8, 7, o, d);
    EXPECT_FLOAT_EQ(o[1], -1.0f / (6 * 0.01f));
    EXPECT_EQ(d[2], -1.0f);
    // Perspective: the ray through the centre runs along -z, one at the shorter side's edge
    // at half the view angle.
    c->perspective = 1;
    c->fieldOfView = 90.0f;
    r->SampleRay(8, 6, o, d);
    EXPECT_FLOAT_EQ(d[2], -1.0f);
    r->SampleRay(8, 0, o, d);
    EXPECT_NEAR(d[1] / -d[2], std::tan(3.14159 / 4), 1e-5);
}

TEST_F(BackgroundTest, VolumeCompositingTable) {
    auto* a = new TestVolume({0, 0, -20}, 5, 0.0f);
    Prepare(a);
    float colour[3] = {0.25f, 0.5f, 0.75f};
    auto march = [&](float fromZ, float toZ) { MarchVolumes({0, 0, fromZ}, {0, 0, toZ}, colour); };
    // From equal to to: nothing changes, nothing is marched.
    march(-3, -3);
    EXPECT_TRUE(a->samples.empty());
    // A volume beyond the stretch's end is not composited.
    march(0, -14);
    EXPECT_TRUE(a->samples.empty());
    EXPECT_EQ(colour[1], 0.5f);
    // A stretch starting inside the volume starts its march at the origin.
    march(-18, -100);
    ASSERT_FALSE(a->samples.empty());
    EXPECT_NEAR(a->samples.front().z, -18, 1e-4f);
    EXPECT_NEAR(a->samples.back().z, -25, 1e-4f);
    // Nested: a volume inside an earlier one's stretch adds nothing; one overlapping it adds
    // only the part beyond the earlier exit.
    auto* inner = new TestVolume({0, 0, -20}, 2, 0.0f);
    auto* overlapping = new TestVolume({0, 0, -27}, 4, 0.0f);
    for (Volumetric* v : {static_cast<Volumetric*>(inner), static_cast<Volumetric*>(overlapping)})
        Prepare(v);
    a->samples.clear();
    march(0, -100);
    EXPECT_NEAR(a->samples.front().z, -15, 1e-4f);
    EXPECT_TRUE(inner->samples.empty());
    ASSERT_FALSE(overlapping->samples.empty());
    EXPECT_NEAR(overlapping->samples.front().z, -25, 1e-4f);
    EXPECT_NEAR(overlapping->samples.back().z, -31, 1e-4f);
    // Equal entries: the later volume of the list goes first (the list is newest first).
    auto* twin = new TestVolume({0, 0, -20}, 5, 0.0f);
    Prepare(twin);
    a->samples.clear();
    twin->samples.clear();
    march(0, -100);
    EXPECT_FALSE(a->samples.empty());
    EXPECT_TRUE(twin->samples.empty());
}

// An orthographic view into a slab of smoke: every ray runs straight along -z from its own
// origin, so every pixel sees the same smoke. A stretch that ended at 32000 x d from the
// render-space origin would cross the slab on a slant and differ from pixel to pixel.
TEST_F(BackgroundTest, OrthographicSmokeSlabIsTheSameInEveryPixel) {
    Camera* c = AddCamera(10.0f, 0);
    c->orthoScale = 1e-4f; // ray origins up to 10000 units off the axis
    world->settings.solidColour[0] = world->settings.solidColour[1] =
        world->settings.solidColour[2] = 0.0f;
    ASSERT_NE(LightParallel::Create(), nullptr);
    auto* slab = new TestVolume({0, 0, 0}, 1e6f, 0.005f);
    slab->SetDiameterSteps(kVolumeMaxSteps);
    slab->zTop = -12000.0f;
    slab->zBottom = -20000.0f;
    SetOutput(8, 8, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(RenderFrameHeadless(*r));
    const std::vector<uint32_t> p = Pixels();
    EXPECT_NE(p[0] & 0xFFFFFF, 0u); // some smoke is seen
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 1; y < 8; ++y)
            EXPECT_EQ(p[size_t(y * 8 + x)], p[size_t(x)]) << x << ", " << y;
    // And each ray's samples lie on its own line.
    float o[3], d[3];
    r->SampleRay(0, 0, o, d);
    slab->samples.clear();
    float colour[3] = {0, 0, 0};
    BackgroundAlongRay(o, d, colour);
    ASSERT_FALSE(slab->samples.empty());
    for (const OSIVector3& s : slab->samples) {
        EXPECT_NEAR(s.x, o[0], 1e-2f);
        EXPECT_NEAR(s.y, o[1], 1e-2f);
    }
}

} // namespace
} // namespace rendertest
