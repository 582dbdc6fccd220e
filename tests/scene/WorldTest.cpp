// The World: background colour along rays in every mode, the uniform-background query, the
// backdrop's size for a camera, animated settings and their clamps, and the backdrop picture
// copied beside a document saved elsewhere.
#include <cmath>
#include <filesystem>

#include "platform/draw/OSINoise.h"
#include "scene/world/WorldPicture.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

// A picture whose colour is (u, v, 0.5) at (u, v).
class TestPicture : public WorldPicture {
public:
    void SampleColour(float out[3], float u, float v) override {
        out[0] = u;
        out[1] = v;
        out[2] = 0.5f;
    }
    void Release() override { ++releases; }
    [[nodiscard]] OSIErr ExportWithPlugIn(const OSIFileSpec&, PlugInRecord*) override {
        return kOSIErrOpen;
    }
    int releases = 0;
};

// Finds pictures in the document's folder as the materials layer does.
class TestPictureServices : public WorldPictureServices {
public:
    [[nodiscard]] OSIErr SetFromPath(WorldPicture** slot, OSIString* path) override {
        *slot = nullptr;
        if (path->IsEmpty()) return kOSINoErr;
        OSIString name;
        OSIFileSpec named;
        EXPECT_EQ(named.SetPath(*path), 0);
        named.GetName(&name);
        OSIFile file;
        EXPECT_EQ(file.SetInSameFolder(Project::Instance()->documentFile, name), 0);
        if (!file.Exists()) {
            path->Clear();
            return kOSINoErr;
        }
        *slot = &picture;
        return kOSINoErr;
    }
    TestPicture picture;
};

class WorldTest : public DocumentTest {
protected:
    WorldTest() {
        EXPECT_EQ(OSIInitNoise(), 0);
        SetWorldPictureServices(&services);
    }
    ~WorldTest() override { SetWorldPictureServices(nullptr); }

    // Colour along the direction from the origin; checks the direction comes back x 32000.
    OSIVector3 Colour(World* w, OSIVector3 o, OSIVector3 d) {
        const float origin[3] = {o.x, o.y, o.z};
        float dir[3] = {d.x, d.y, d.z};
        float c[3] = {-1, -1, -1};
        w->BackgroundColour(origin, dir, c);
        EXPECT_EQ(dir[0], d.x * 32000.0f);
        EXPECT_EQ(dir[1], d.y * 32000.0f);
        EXPECT_EQ(dir[2], d.z * 32000.0f);
        return {c[0], c[1], c[2]};
    }

    TestPictureServices services;
};

TEST_F(WorldTest, FlatModesAndTheUniformQuery) {
    World* w = World::Get();
    EXPECT_EQ(w->mode, kWorldSolid);
    EXPECT_EQ(w->flags, 0x890u);
    w->settings.solidColour[0] = 0.25f;
    float u[3];
    ExpectVectorNear(Colour(w, {0, 0, 0}, {0, 0, -1}), 0.25f, 0, 0, 0);
    EXPECT_TRUE(w->GetUniformBackground(u));
    EXPECT_EQ(u[0], 0.25f);
    w->mode = kWorldBlack;
    ExpectVectorNear(Colour(w, {0, 0, 0}, {1, 2, 3}), 0, 0, 0, 0);
    EXPECT_TRUE(w->GetUniformBackground(u));
    EXPECT_EQ(u[0], 0.0f);
    // A backdrop without a picture is black everywhere.
    w->mode = kWorldBackdrop;
    ExpectVectorNear(Colour(w, {0, 0, 0}, {0, 0, -1}), 0, 0, 0, 0);
    EXPECT_TRUE(w->GetUniformBackground(u));
    w->mode = kWorldSky;
    EXPECT_FALSE(w->GetUniformBackground(u));
    w->mode = 17; // any other value is the sky
    EXPECT_FALSE(w->GetUniformBackground(u));
}

TEST_F(WorldTest, BackdropPictureOnItsPlane) {
    PutFile(DocPath("pic.png"), Bytes{1, 2, 3});
    ASSERT_EQ(ResetProject(Spec(DocPath())), 0);
    World* w = World::Get();
    ASSERT_EQ(w->SetPicturePath("pic.png"), 0);
    ASSERT_NE(w->Picture(), nullptr);
    w->mode = kWorldBackdrop;
    float u[3];
    EXPECT_FALSE(w->GetUniformBackground(u));
    w->backdropDepth = -100.0f;
    w->backdropWidth = 200.0f;
    w->backdropHeight = 100.0f;
    struct Case {
        OSIVector3 origin, dir, colour;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -1}, {0.5f, 0.5f, 0.5f}},    // the middle
        {{-100, 0, 0}, {0, 0, -1}, {0.0f, 0.5f, 0.5f}}, // u = 0, the edge, sampled
        {{100, 50, 0}, {0, 0, -1}, {1.0f, 1.0f, 0.5f}}, // u = v = 1
        {{100.5f, 0, 0}, {0, 0, -1}, {0, 0, 0}},        // just outside
        {{0, 0, 0}, {1, 0, -1}, {1.0f, 0.5f, 0.5f}},    // slanted onto the right edge
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}},              // away from the plane
        {{0, 0, -150}, {0, 0, -1}, {0, 0, 0}},          // starting behind it
    };
    for (const Case& c : cases) {
        const OSIVector3 got = Colour(w, c.origin, c.dir);
        ExpectVectorNear(got, c.colour.x, c.colour.y, c.colour.z, 1e-6f);
    }
    // A path naming no file in the document's folder is cleared without error.
    EXPECT_EQ(w->SetPicturePath("missing.png"), 0);
    EXPECT_TRUE(w->picturePath.IsEmpty());
    EXPECT_EQ(w->Picture(), nullptr);
}

TEST_F(WorldTest, SkyUpHorizontalAndDown) {
    World* w = World::Get();
    w->mode = kWorldSky;
    w->settings.hazeColour[0] = 0.9f; // tell haze from clouds
    const WorldSettings& s = w->settings;
    // Straight up: sky colour, clouds where the noise passes 0.45, haze k = 1 / 26.
    const float t = 0.75f - 0.6f * s.cloudCover;
    EXPECT_FLOAT_EQ(t, 0.45f);
    float c[3] = {s.skyColour[0], s.skyColour[1], s.skyColour[2]};
    const float n = OSIValueNoise2(0.0f, 0.0f, 9);
    auto mix = [&](const float* other, float f) {
        for (int i = 0; i < 3; ++i)
            c[i] = c[i] * (1 - f) + other[i] * f;
    };
    if (n > t + 0.2f)
        mix(s.cloudColour, 1.0f);
    else if (n > t)
        mix(s.cloudColour, (n - t) / 0.2f);
    if (n > t) mix(s.cloudShadeColour, (n - t) / (1 - t));
    mix(s.hazeColour, 1.0f / 26.0f);
    ExpectVectorNear(Colour(w, {0, 0, 0}, {0, 1, 0}), c[0], c[1], c[2], 1e-5f);
    // Horizontal: no clouds, all haze.
    ExpectVectorNear(Colour(w, {0, 0, 0}, {1, 0, 0}), 0.9f, 1.0f, 1.0f, 1e-6f);
    // Down: the ground colour hazed by |s.y|.
    const float k = 1.0f / 26.0f;
    ExpectVectorNear(Colour(w, {0, 0, 0}, {0, -2, 0}), 0.3f * (1 - k) + 0.9f * k,
                     0.3f * (1 - k) + k, 0.3f * (1 - k) + k, 1e-6f);
}

TEST_F(WorldTest, PrepareRenderSizesTheBackdropAndTurnsTheSky) {
    World* w = World::Get();
    Camera* cam = Camera::Create();
    cam->viewportWidth = 200.0f;
    cam->viewportHeight = 100.0f;
    OSIMatrix view;
    view.SetIdentity();
    ASSERT_EQ(w->PrepareRender(0.0f, view, cam), 0);
    const float f = float(6000.0 * std::tan(50.0 * kOSIPi / 360.0)) * 1.005f;
    EXPECT_NEAR(w->backdropWidth, 2 * f, 1e-2f);
    EXPECT_NEAR(w->backdropHeight, f, 1e-2f);
    cam->perspective = 0;
    cam->viewportWidth = 50.0f;
    ASSERT_EQ(w->PrepareRender(0.0f, view, cam), 0);
    EXPECT_NEAR(w->backdropWidth, 600.0f * 1.005f, 1e-2f);
    EXPECT_NEAR(w->backdropHeight, 1200.0f * 1.005f, 1e-2f);
    // A view turned half a turn about y: straight ahead in view space is +z in the world.
    view.SetRotation(float(kOSIPi), 0, 1, 0);
    ASSERT_EQ(w->PrepareRender(0.0f, view, nullptr), 0);
    EXPECT_EQ(w->backdropWidth, 1.0f);
    const OSIVector3 ahead = MatrixTransformPoint(w->viewRotation, {0, 0, -1});
    ExpectVectorNear(ahead, 0, 0, 1, 1e-4f);
    w->EndRender(0.0f);
    EXPECT_EQ(w->viewRotation[0], 1.0f);
    EXPECT_EQ(w->viewRotation[2], 0.0f);
}

TEST_F(WorldTest, KeysBlendAndClamp) {
    World* w = World::Get();
    ASSERT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    w->settings.hazeAmount = 1.5f;
    w->settings.hazeFalloff = -3.0f;
    w->settings.skyColour[2] = 0.2f;
    ASSERT_EQ(w->SetKeyFrameAt(10.0f, kKeyPartsAll), 0);
    ASSERT_EQ(w->SetTime(10.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(w->settings.hazeAmount, 1.0f);
    EXPECT_EQ(w->settings.hazeFalloff, 0.0f);
    ASSERT_EQ(w->SetTime(5.0f, 0xFFFFFFFF), 0);
    EXPECT_NEAR(w->settings.skyColour[2], 0.4f, 1e-5f);
    // Mode and depth are not animated.
    w->mode = kWorldBlack;
    ASSERT_EQ(w->SetTime(0.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(w->mode, kWorldBlack);
    EXPECT_NEAR(w->settings.skyColour[2], 0.6f, 1e-6f);
}

TEST_F(WorldTest, BackdropCopyNeverTakesAnotherFilesName) {
    namespace fs = std::filesystem;
    const std::string other = sandbox.Dir().File("other");
    fs::create_directories(SystemPath(other));
    const Bytes picture{9, 8, 7, 6};
    PutFile(DocPath("pic.png"), picture);
    ASSERT_EQ(ResetProject(Spec(DocPath())), 0);
    World* w = World::Get();
    ASSERT_EQ(w->SetPicturePath("pic.png"), 0);
    const OSIFileSpec dest = Spec(other + "/copy.cmf");

    // Nothing there: copied under its own name.
    ASSERT_EQ(w->PrepareSave(dest, nullptr), 0);
    EXPECT_EQ(w->exportName.Std(), "pic.png");
    EXPECT_EQ(FileBytes(other + "/pic.png"), picture);
    // The same picture there already: taken as it is.
    ASSERT_EQ(w->PrepareSave(dest, nullptr), 0);
    EXPECT_EQ(w->exportName.Std(), "pic.png");
    // A different file of that name: left alone, the copy gets a free name.
    PutFile(other + "/pic.png", Bytes{1});
    ASSERT_EQ(w->PrepareSave(dest, nullptr), 0);
    EXPECT_EQ(w->exportName.Std(), "pic-1.png");
    EXPECT_EQ(FileBytes(other + "/pic.png"), Bytes{1});
    EXPECT_EQ(FileBytes(other + "/pic-1.png"), picture);
    // Saved into its own folder: nothing to copy.
    ASSERT_EQ(w->PrepareSave(Spec(DocPath("again.cmf")), nullptr), 0);
    EXPECT_EQ(w->exportName.Std(), "pic.png");

    // The saved document names the copy.
    shell.answer = other + "/copy.cmf";
    PutFile(other + "/pic.png", Bytes{2});
    fs::remove(SystemPath(other + "/pic-1.png"));
    w->SetKeyFrameAt(0.0f, kKeyPartsAll);
    ASSERT_EQ(SaveDocumentAs(), 0);
    EXPECT_EQ(World::Instance()->picturePath.Std(), "pic-1.png");
    EXPECT_NE(World::Instance()->Picture(), nullptr);

    // A source that is gone: the copy fails and leaves nothing behind.
    fs::remove(SystemPath(other + "/pic-1.png"));
    fs::remove(SystemPath(other + "/pic.png"));
    PutFile(other + "/pic.png", Bytes{3});
    const std::string third = sandbox.Dir().File("third");
    fs::create_directories(SystemPath(third));
    fs::remove(SystemPath(other + "/pic.png"));
    ASSERT_EQ(World::Instance()->SetPicturePath("pic-1.png"), 0); // cleared: the file is gone
    EXPECT_EQ(World::Instance()->Picture(), nullptr);
    EXPECT_EQ(World::Instance()->PrepareSave(Spec(third + "/x.cmf"), nullptr), 0);
    EXPECT_TRUE(fs::is_empty(SystemPath(third)));
}

TEST_F(WorldTest, FailedCopyLeavesNoPartialFile) {
    namespace fs = std::filesystem;
    PutFile(DocPath("pic.png"), Bytes(100000, 5));
    ASSERT_EQ(ResetProject(Spec(DocPath())), 0);
    World* w = World::Get();
    ASSERT_EQ(w->SetPicturePath("pic.png"), 0);
    const std::string other = sandbox.Dir().File("other");
    fs::create_directories(SystemPath(other));
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    EXPECT_EQ(w->PrepareSave(Spec(other + "/copy.cmf"), nullptr), kOSIErrIO);
    EXPECT_TRUE(fs::is_empty(SystemPath(other)));
    EXPECT_TRUE(w->exportName.IsEmpty());
    // The source picture's file can no longer be read: a status, no file.
    OSIReplaceFile::SetTestStreamPath("");
    fs::remove(SystemPath(DocPath("pic.png")));
    EXPECT_EQ(w->PrepareSave(Spec(other + "/copy.cmf"), nullptr), 1);
    EXPECT_TRUE(fs::is_empty(SystemPath(other)));
}

TEST_F(WorldTest, BackdropIsCopiedAndComparedInBlocks) {
    namespace fs = std::filesystem;
    const Bytes picture(8 << 20, 7);
    PutFile(DocPath("big.png"), picture);
    ASSERT_EQ(ResetProject(Spec(DocPath())), 0);
    World* w = World::Get();
    ASSERT_EQ(w->SetPicturePath("big.png"), 0);
    const std::string other = sandbox.Dir().File("other");
    fs::create_directories(SystemPath(other));
    for (int pass = 0; pass < 2; ++pass) { // a copy, then the same file found there
        PeakHeap heap;
        ASSERT_EQ(w->PrepareSave(Spec(other + "/copy.cmf"), nullptr), 0);
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), 1 << 20) << pass;
        }
        EXPECT_EQ(w->exportName.Std(), "big.png");
    }
    EXPECT_EQ(FileBytes(other + "/big.png"), picture);
}

} // namespace
} // namespace scenetest
