// Volumes and the smoke volume: the volume list, records and keys, the ray-sphere test, the march
// (sample counts, early stop, lights, scaled parents), overlapping volumes, the smoke medium and
// its clamped keys, and the volume in the views.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSINoise.h"
#include "scene/volume/VolSmoke.h"
#include "tests/scene/CameraLightSupport.h"
#include "tests/scene/SceneTestObjects.h"

namespace scenetest {
namespace {

OSIMatrix Identity() {
    OSIMatrix m;
    m.SetIdentity();
    return m;
}

OSIMatrix Scale(float x, float y, float z) {
    OSIMatrix m = Identity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// A volume of the base medium (black, density 1) that records where it is sampled.
class SampledVolume : public Volumetric {
public:
    SampledVolume() {
        type_ = "VSMO"_4cc;
        AddToScene();
    }
    void GetVolumeColour(const OSIVector3& p, float colour[3], float* density) const override {
        samples.push_back(p);
        colour[0] = tint[0];
        colour[1] = tint[1];
        colour[2] = tint[2];
        *density = rho;
    }
    float tint[3] = {0, 0, 0};
    float rho = 1.0f;
    mutable std::vector<OSIVector3> samples;
};

class VolumeTest : public CameraLightTest {
protected:
    VolumeTest() {
        saved_ = Object::RegisterType("VSMO"_4cc, nullptr);
        VolSmoke::RegisterType();
    }
    ~VolumeTest() override { Object::RegisterType("VSMO"_4cc, saved_); }
    void SetUp() override {
        CameraLightTest::SetUp();
        ASSERT_EQ(OSIInitNoise(), 0);
    }
    void TearDown() override {
        CameraLightTest::TearDown();
        EXPECT_EQ(volumeList, nullptr);
    }
    // A white radial light of brightness 1, placed for a render in world space.
    LightRadial* WhiteLight() {
        LightRadial* l = LightRadial::Create();
        l->PrepareRenderLighting(Identity());
        return l;
    }
    // Reads one record into the scene; the object it made (the last root), or null.
    Object* ReadRecord(const Bytes& bytes, OSIErr* status) {
        Object* before = LastRoot();
        *status = ReadScene(bytes);
        Object* last = LastRoot();
        return *status == 0 && last != before ? last : nullptr;
    }
    static Object* LastRoot() {
        Object* last = nullptr;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            last = o;
        return last;
    }
    static void Prepare(Volumetric* v) { ASSERT_EQ(v->PrepareRender(0, Identity(), nullptr), 0); }

private:
    Object::Maker saved_;
};

TEST_F(VolumeTest, NewVolumesAndTheVolumeList) {
    VolSmoke* a = VolSmoke::Create();
    VolSmoke* b = VolSmoke::Create();
    VolSmoke* c = VolSmoke::Create();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(volumeList, c);
    ExpectVectorNear(a->centre, 0, 0, 0, 0);
    EXPECT_EQ(a->radius, 1.0f);
    EXPECT_EQ(a->DiameterSteps(), 32);
    EXPECT_EQ(a->jitter, 0.35f);
    EXPECT_EQ(a->flags, 0x810u);
    EXPECT_EQ(a->name, OSIString("Smoke"));
    EXPECT_EQ(a->density, 0.5f);
    EXPECT_EQ(a->frequency, 1.0f);
    EXPECT_EQ(a->GetType(), "VSMO"_4cc);
    // Deleting the middle, the head and the last keeps the rest linked in order.
    VolSmoke* d = VolSmoke::Create();
    delete b;
    EXPECT_EQ(volumeList, d);
    EXPECT_EQ(d->nextVolume, c);
    EXPECT_EQ(c->nextVolume, a);
    delete d;
    EXPECT_EQ(volumeList, c);
    delete a;
    EXPECT_EQ(c->nextVolume, nullptr);
    delete c;
    EXPECT_EQ(volumeList, nullptr);
}

TEST_F(VolumeTest, RecordVolumeChunkAndClampedSteps) {
    VolSmoke* v = VolSmoke::Create();
    v->SetDiameterSteps(64);
    v->jitter = 0.25f;
    const Bytes only = Record(v, kVolumeChunk);
    Bytes expected;
    Put(expected, "VSMO"_4cc);
    Put(expected, 32);
    for (uint32_t w : {4u, 24u, 0x10000u, 4u, 64u, 0x20000u, 4u})
        Put(expected, w);
    PutFloat(expected, 0.25f);
    EXPECT_EQ(only, expected);
    int32_t size = 0;
    ASSERT_EQ(v->Write(nullptr, &size, kVolumeChunk | kChunkFlags), 0);
    EXPECT_EQ(size, 8 + 32 + 12);

    // Settings from a file: extra sub-chunks and foreign chunks are skipped; steps are clamped.
    struct Case {
        uint32_t steps;
        int32_t expected;
    };
    for (const Case& c : {Case{16, 16}, Case{0x7FFFFFFF, kVolumeMaxSteps}, Case{0, 1},
                          Case{uint32_t(-5), 1}, Case{1024, 1024}}) {
        Bytes body;
        for (uint32_t w : {0x80000u, 4u, 0xAABBCCDDu}) // a colour chunk, foreign here
            Put(body, w);
        for (uint32_t w : {4u, 36u, 0x30000u, 4u, 7u, 0x10000u, 4u, c.steps, 0x20000u, 4u})
            Put(body, w);
        PutFloat(body, 0.5f);
        Bytes record;
        Put(record, "VSMO"_4cc);
        Put(record, uint32_t(body.size()));
        record.insert(record.end(), body.begin(), body.end());
        OSIErr status = 1;
        Object* o = ReadRecord(record, &status);
        ASSERT_EQ(status, 0);
        auto* read = dynamic_cast<VolSmoke*>(o);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->DiameterSteps(), c.expected) << c.steps;
        EXPECT_EQ(read->jitter, 0.5f);
        delete o;
    }
    v->SetDiameterSteps(1 << 30);
    EXPECT_EQ(v->DiameterSteps(), kVolumeMaxSteps);
}

TEST_F(VolumeTest, SmokeRecordAndKeysRoundTripByteForByte) {
    VolSmoke* v = VolSmoke::Create();
    v->centre = {1, 2, 3};
    v->radius = 4;
    v->smokeColour[1] = 0.25f;
    v->density = 0.75f;
    ASSERT_EQ(v->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    v->radius = 9;
    v->frequency = 3;
    ASSERT_EQ(v->SetKeyFrameAt(2.0f, kKeyPartsAll), 0);
    int32_t keySize = 0;
    ASSERT_EQ(v->KeyFrames()->Write(nullptr, &keySize, 0xFFFFFFFF), 0);
    EXPECT_EQ(keySize, 8 + 12 + 12 + 24 + 64);
    const Bytes bytes = Record(v);
    OSIErr status = 1;
    Object* o = ReadRecord(bytes, &status);
    ASSERT_EQ(status, 0);
    auto* back = dynamic_cast<VolSmoke*>(o);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->radius, 1.0f); // the keys carry the values until the next evaluation
    ASSERT_EQ(back->SetTime(2.0f, kKeyPartsAll), 0);
    EXPECT_EQ(back->radius, 9.0f);
    EXPECT_EQ(back->frequency, 3.0f);
    EXPECT_EQ(back->smokeColour[1], 0.25f);
    back->AdoptLoadedIds();
    EXPECT_EQ(Record(back), bytes);

    // A key written with the settings chunk only changes only the settings of a key it is read
    // into; an unknown sub-chunk inside it is skipped.
    auto* key = static_cast<VolSmokeKF*>(v->KeyFrames());
    Bytes settings = WriteWith([&](OSIFile* f) { return key->Write(f, nullptr, 4); });
    ASSERT_EQ(settings.size(), size_t(8 + 64));
    VolSmokeKF* into = VolSmokeKF::Create();
    into->radius = 7;
    into->time = 5;
    ASSERT_EQ(ReadWith(settings,
                       [&](OSIFile* f) {
                           if (OSIErr err = f->Seek(0, 8)) return err;
                           return into->Read(f, 64);
                       }),
              0);
    EXPECT_EQ(into->radius, 7.0f);
    EXPECT_EQ(into->time, 5.0f);
    EXPECT_EQ(into->frequency, key->frequency);
    EXPECT_EQ(into->density, key->density);
    delete into;
}

TEST_F(VolumeTest, IntersectRayEntersLeavesAndMisses) {
    VolSmoke* v = VolSmoke::Create();
    v->centre = {0, 0, -10};
    v->radius = 2;
    Prepare(v);
    float entry = 0, exit = 0;
    EXPECT_TRUE(v->IntersectRay({0, 0, 0}, {0, 0, -1}, &entry, &exit));
    EXPECT_FLOAT_EQ(entry, 8);
    EXPECT_FLOAT_EQ(exit, 12);
    EXPECT_TRUE(v->IntersectRay({0, 0, -10}, {0, 0, -1}, &entry, &exit)); // inside
    EXPECT_EQ(entry, 0.0f);
    EXPECT_FLOAT_EQ(exit, 2);
    struct Miss {
        const char* what;
        OSIVector3 origin, direction;
    };
    for (const Miss& m : {Miss{"touch", {2, 0, 0}, {0, 0, -1}}, Miss{"away", {0, 0, 0}, {0, 0, 1}},
                          Miss{"aside", {5, 0, 0}, {0, 0, -1}}}) {
        EXPECT_FALSE(v->IntersectRay(m.origin, m.direction, &entry, &exit)) << m.what;
        EXPECT_EQ(entry, -1.0f) << m.what;
        EXPECT_EQ(exit, -1.0f) << m.what;
    }
    v->flags |= kObjectHidden;
    EXPECT_FALSE(v->IntersectRay({0, 0, 0}, {0, 0, -1}, &entry, &exit));
    EXPECT_EQ(entry, -1.0f);
}

TEST_F(VolumeTest, MarchCountsSamplesAndStopsEarly) {
    auto* v = new SampledVolume;
    v->radius = 10;
    v->jitter = 0;
    Prepare(v);
    WhiteLight();
    float c[3];
    float t = 0;

    // A chord through the centre: at most diameterSteps samples, evenly from end to end.
    v->rho = 0.001f;
    v->TraceRay({-50, 0, 0}, {50, 0, 0}, c, &t);
    EXPECT_GE(v->samples.size(), 31u);
    EXPECT_LE(v->samples.size(), 32u);
    EXPECT_NEAR(v->samples.front().x, -10, 1e-4f);
    EXPECT_NEAR(v->samples.back().x, 10, 1e-4f);
    // Black medium under white light: darkens what lies behind and adds no colour.
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_LT(t, 1.0f);
    const float expectedT = std::pow(1.0f - 0.001f * (0.01f / float(v->samples.size()) * 20.0f),
                                     float(v->samples.size()));
    EXPECT_NEAR(t, expectedT, 1e-6f);

    // A stretch too short for two samples takes one, exactly at its start.
    v->samples.clear();
    v->jitter = 0.35f;
    v->TraceRay({0, 0, 0}, {0.1f, 0, 0}, c, &t);
    ASSERT_EQ(v->samples.size(), 1u);
    ExpectVectorNear(v->samples[0], 0, 0, 0, 0);

    // A miss: colour 0, transmittance 1, nothing sampled.
    v->samples.clear();
    v->TraceRay({-50, 20, 0}, {50, 20, 0}, c, &t);
    EXPECT_EQ(t, 1.0f);
    EXPECT_TRUE(v->samples.empty());

    // Dense medium: the march stops once T falls below 0.01 and returns that T, not 0.
    v->samples.clear();
    v->jitter = 0;
    v->SetDiameterSteps(8);
    v->rho = 100.0f; // weighted per sample: 100 x 0.01 / 8 x 20 = 2.5, capped at 1
    v->tint[0] = 1;
    v->TraceRay({-50, 0, 0}, {50, 0, 0}, c, &t);
    EXPECT_EQ(v->samples.size(), 1u);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(c[0], 1.0f);
    v->rho = 112.0f; // 0.35 a sample: T 0.65, 0.4225, ... below 0.01 after 11 samples
    v->SetDiameterSteps(64);
    v->samples.clear();
    const float weight = std::min(1.0f, 112.0f * ((0.01f / 64.0f) * 20.0f));
    v->TraceRay({-50, 0, 0}, {50, 0, 0}, c, &t);
    float expect = 1.0f;
    size_t n = 0;
    while (expect >= 0.01f) {
        expect *= 1.0f - weight;
        ++n;
    }
    EXPECT_EQ(v->samples.size(), n);
    EXPECT_FLOAT_EQ(t, expect);
    EXPECT_GT(t, 0.0f);
}

TEST_F(VolumeTest, AbsentLightLightsNothingAndHiddenLightsLightTheSmoke) {
    VolSmoke* v = VolSmoke::Create();
    v->radius = 1000;
    v->density = 1; // solid smoke: density 1 at every point
    Prepare(v);
    float c[3];
    float t = 0;
    v->TraceRay({-5000, 0, 0}, {5000, 0, 0}, c, &t);
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
    // A hidden light is left out of surface shading only: the smoke takes it as any other.
    LightRadial* l = WhiteLight();
    l->flags |= kObjectHidden;
    OSINoiseResetRandom(); // both marches draw the same jitter
    v->TraceRay({-5000, 0, 0}, {5000, 0, 0}, c, &t);
    EXPECT_LT(t, 0.01f);
    EXPECT_GT(c[0], 0.9f); // white smoke in white light
    const float hidden[3] = {c[0], c[1], c[2]};
    const float hiddenT = t;
    l->flags &= ~kObjectHidden;
    OSINoiseResetRandom();
    v->TraceRay({-5000, 0, 0}, {5000, 0, 0}, c, &t);
    EXPECT_EQ(t, hiddenT);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(c[k], hidden[k]) << k;
}

TEST_F(VolumeTest, ScaledParentMarchesInsideItsOwnSphere) {
    auto* parent = new TestObject;
    parent->local = Scale(2, 2, 2);
    auto* v = new SampledVolume;
    v->Unlink();
    parent->AddChild(v);
    v->jitter = 0;
    Prepare(v);
    EXPECT_FLOAT_EQ(v->renderRadius, 2);
    WhiteLight();
    float c[3], t;
    v->rho = 0.001f;
    v->TraceRay({-50, 0, 0}, {50, 0, 0}, c, &t);
    // Samples lie on the volume-space chord of the unit sphere, and a chord through the
    // centre takes diameterSteps of them.
    ASSERT_GE(v->samples.size(), 31u);
    EXPECT_LE(v->samples.size(), 32u);
    for (const OSIVector3& p : v->samples)
        EXPECT_LE(std::fabs(p.x), 1.0001f);
    EXPECT_NEAR(v->samples.front().x, -1, 1e-5f);
}

TEST_F(VolumeTest, OverlapBelongsToTheVolumeEnteredFirst) {
    auto* back = new SampledVolume;
    back->centre = {0, 0, -20};
    back->radius = 10;
    auto* front = new SampledVolume;
    front->centre = {0, 0, -12};
    front->radius = 5;
    for (SampledVolume* v : {back, front}) {
        v->rho = 0.001f;
        v->jitter = 0;
        Prepare(v);
    }
    WhiteLight();
    float colour[3] = {1, 1, 1};
    MarchVolumes({0, 0, 0}, {0, 0, -100}, colour);
    // The front volume [7, 17] is entered first and marched whole; the back one [10, 30] only
    // from 17 on.
    ASSERT_FALSE(front->samples.empty());
    ASSERT_FALSE(back->samples.empty());
    EXPECT_NEAR(front->samples.front().z, -7, 1e-4f);
    EXPECT_NEAR(front->samples.back().z, -17, 1e-4f);
    EXPECT_NEAR(back->samples.front().z, -17, 1e-4f);
    EXPECT_NEAR(back->samples.back().z, -30, 1e-4f);
    EXPECT_LT(colour[0], 1.0f);
    // Equal entries go to the volume later in the list (the older one).
    front->samples.clear();
    back->samples.clear();
    front->centre = back->centre = {0, 0, -20};
    front->radius = back->radius = 10;
    Prepare(front);
    Prepare(back);
    MarchVolumes({0, 0, 0}, {0, 0, -100}, colour);
    EXPECT_FALSE(back->samples.empty());
    EXPECT_TRUE(front->samples.empty());
}

TEST_F(VolumeTest, SmokeDensityFromNoise) {
    VolSmoke* v = VolSmoke::Create();
    float c[3];
    float d = -1;
    const OSIVector3 points[] = {{0, 0, 0}, {37, -5, 12}, {300, 200, -100}, {-1000, 7, 3}};
    for (const OSIVector3& p : points) {
        v->density = 0;
        v->GetVolumeColour(p, c, &d);
        EXPECT_EQ(d, 0.0f);
        v->density = 1;
        v->GetVolumeColour(p, c, &d);
        EXPECT_FLOAT_EQ(d, 1.0f);
        // No contrast: v = 0.5 everywhere and the density equals the setting.
        v->contrast = 0;
        for (float setting : {0.2f, 0.5f, 0.8f}) {
            v->density = setting;
            v->GetVolumeColour(p, c, &d);
            EXPECT_NEAR(d, setting, 1e-6f);
        }
        // Defaults: the contrasted noise itself, computed independently.
        v->contrast = 0.5f;
        v->density = 0.5f;
        v->GetVolumeColour(p, c, &d);
        const float s = 0.01f;
        double n = 0;
        for (float scale = 0.5f; scale > 0.05f; scale *= 0.5f)
            n += double(OSINoise3(s * p.x / scale, s * p.y / scale, s * p.z / scale)) * scale;
        const double expected = std::clamp((n - 0.5) * 10.0 + 0.5, 0.0, 1.0);
        EXPECT_NEAR(d, expected, 1e-5) << p.x;
        EXPECT_EQ(c[0], 1.0f);
    }
    // No frequency: the same smoke everywhere.
    v->frequency = 0;
    float first = 0;
    v->GetVolumeColour(points[0], c, &first);
    for (const OSIVector3& p : points) {
        v->GetVolumeColour(p, c, &d);
        EXPECT_EQ(d, first);
    }
}

TEST_F(VolumeTest, OvershootingKeysAreClamped) {
    VolSmoke* v = VolSmoke::Create();
    // Keys that swing hard so the spline overshoots between them.
    const float values[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        v->density = v->contrast = values[i];
        v->frequency = 10 * values[i];
        v->smokeColour[0] = values[i];
        v->radius = 5 * (1 - values[i]);
        ASSERT_EQ(v->SetKeyFrameAt(float(i), kKeyPartsAll), 0);
    }
    bool sawTop = false, sawBottom = false;
    for (float time = 0; time <= 3.0f; time += 0.05f) {
        ASSERT_EQ(v->SetTime(time, kKeyPartsAll), 0);
        EXPECT_GE(v->density, 0.0f);
        EXPECT_LE(v->density, 1.0f);
        EXPECT_LE(v->contrast, 1.0f);
        EXPECT_LE(v->frequency, 10.0f);
        EXPECT_GE(v->frequency, 0.0f);
        EXPECT_LE(v->smokeColour[0], 1.0f);
        EXPECT_GE(v->radius, 0.0f);
        sawTop = sawTop || v->density == 1.0f;
        sawBottom = sawBottom || v->radius == 0.0f;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawBottom);
    // A value from outside its range is kept until the next evaluation.
    v->density = 1.5f;
    ASSERT_EQ(v->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
    EXPECT_EQ(v->density, 1.5f);
    ASSERT_EQ(v->SetTime(1.0f, kKeyPartsAll), 0);
    EXPECT_EQ(v->density, 1.0f);
    // Without keys nothing changes.
    VolSmoke* bare = VolSmoke::Create();
    bare->density = 7;
    EXPECT_EQ(bare->SetTime(1.0f, kKeyPartsAll), 0);
    EXPECT_EQ(bare->density, 7.0f);
}

// Records the line strips a volume draws.
class StripRecorder : public OSIContext {
public:
    StripRecorder() : OSIContext(static_cast<OSIImage*>(nullptr)) {}
    void Begin(int32_t mode) override { strips.push_back({mode, {}, GetCurrentColor()[0]}); }
    void Vertex(float x, float y, float z) override { strips.back().points.push_back({x, y, z}); }
    struct Strip {
        int32_t mode;
        std::vector<OSIVector3> points;
        float red;
    };
    std::vector<Strip> strips;
};

TEST_F(VolumeTest, VolumeInTheViews) {
    VolSmoke* v = VolSmoke::Create();
    // Seven view points in order.
    MeshVertex* p = v->TransformToView(Identity());
    const float expected[7][3] = {{0, 0, 0},  {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int count = 0;
    for (; p; p = p->next, ++count) {
        ASSERT_LT(count, 7);
        ExpectVectorNear(p->viewPosition, expected[count][0], expected[count][1],
                         expected[count][2], 0);
    }
    EXPECT_EQ(count, 7);

    // Three strips of 37 points on the sphere, black, or red when selected.
    v->centre = {5, 0, 0};
    v->radius = 2;
    StripRecorder rec;
    v->DrawInView(&rec, 0);
    ASSERT_EQ(rec.strips.size(), 3u);
    for (const auto& s : rec.strips) {
        EXPECT_EQ(s.mode, OSIContext::kLineStrip);
        EXPECT_EQ(s.points.size(), 37u);
        EXPECT_EQ(s.red, 0.0f);
        for (const OSIVector3& q : s.points)
            EXPECT_NEAR(std::hypot(q.x - 5, q.y, q.z), 2.0f, 1e-5f);
    }
    EXPECT_EQ(rec.strips[0].points[9].y, 0.0f); // the x-z circle
    EXPECT_TRUE(v->Select(nullptr));
    EXPECT_FALSE(v->Select(nullptr));
    EXPECT_EQ(Object::SelectionList(), v);
    rec.strips.clear();
    v->DrawInView(&rec, 0);
    EXPECT_EQ(rec.strips[0].red, 1.0f);
    EXPECT_TRUE(v->Deselect(nullptr));
    EXPECT_FALSE(v->Deselect(nullptr));
    EXPECT_EQ(Object::SelectionList(), nullptr);

    // Picking: any ray through the ball, not only the circles.
    float d = 0;
    OSIRay through{{5.5f, 0.3f, 50}, {0, 0, -1}};
    EXPECT_EQ(v->PickDistance(through, &d), 2);
    EXPECT_NEAR(d, 50 - std::sqrt(4 - 0.25f - 0.09f), 1e-3f);
    OSIRay past{{8, 0, 50}, {0, 0, -1}};
    EXPECT_EQ(v->PickDistance(past, &d), 0);

    // Transforms: a uniform scale about the centre doubles the radius; a stretch along y keeps
    // it; bit 31 changes nothing.
    OSIMatrix m = Scale(2, 2, 2);
    m.m[3] = -5; // about (5, 0, 0)
    v->Transform(m, int32_t(0x80000000u));
    ExpectVectorNear(v->centre, 5, 0, 0, 1e-5f);
    EXPECT_NEAR(v->radius, 4, 1e-5f);
    v->Transform(Scale(1, 2, 1), 0);
    EXPECT_NEAR(v->radius, 4, 1e-5f);
    const OSIMatrix local = v->GetLocalMatrix();
    EXPECT_EQ(local.m[3], 5.0f);
    EXPECT_EQ(local.m[0], 1.0f);
}

} // namespace
} // namespace scenetest
