// Window-parameter records: the seven layouts on a 1024 x 768 screen (figures worked out by
// hand from the default rectangles), the lists, and the MWIN and CWIN records inside a
// document's workspace-state chunk, byte for byte and against damaged input.
#include <cstring>
#include <memory>
#include <vector>

#include "app/prefs/Preferences.h"
#include "scene/object/ChunkIO.h"
#include "tests/app/ViewsTestSupport.h"

namespace {

struct LayoutCase {
    int32_t layout;
    OSIRect model;     // left, top, right, bottom as Set takes them
    int32_t modelView; // standard orientation
    OSIRect camera;
    int32_t cameraIndex;
};

OSIRect R(int l, int t, int r, int b) {
    OSIRect x;
    x.Set(l, t, r, b);
    return x;
}

using WindowParamsTest = ViewsTest;

// Icon size 48: model default (56, 19, 888, 744), camera default (56, 19, 1020, 624).
TEST_F(WindowParamsTest, LayoutsDivideTheDefaultRectangles) {
    gPreferences.TICS = 1;
    const LayoutCase cases[] = {
        {0, R(272, 181, 672, 581), 0, R(218, 81, 858, 561), 5},
        {1, R(168, 181, 568, 581), 0, R(234, 121, 634, 521), 4},
        {2, R(576, 211, 776, 411), 1, R(642, 151, 842, 351), 2},
        {3, R(56, 43, 470, 381), 2, R(56, 43, 536, 321), 2},
        {4, R(474, 43, 888, 381), 6, R(540, 43, 1020, 321), 4},
        {5, R(56, 405, 470, 743), 0, R(56, 345, 536, 623), 1},
        {6, R(474, 405, 888, 743), 1, R(540, 345, 1020, 623), 3},
    };
    std::unique_ptr<ModelWindowParams> model(ModelWindowParams::Create());
    std::unique_ptr<CameraWindowParams> camera(CameraWindowParams::Create());
    ASSERT_TRUE(model && camera);
    model->viewZoom.SetIdentity();
    model->viewZoom.Scale(2, 2, 2);
    for (const LayoutCase& c : cases) {
        model->SetLayout(c.layout);
        camera->SetLayout(c.layout);
        EXPECT_EQ(model->rect, c.model) << c.layout;
        EXPECT_EQ(model->viewRotation.FindStandardView(), c.modelView) << c.layout;
        EXPECT_EQ(model->viewZoom[0], 2.0f) << "layouts leave the zoom alone";
        EXPECT_EQ(camera->rect, c.camera) << c.layout;
        EXPECT_EQ(camera->viewIndex, c.cameraIndex) << c.layout;
    }
    // Numbers outside 0-6 change nothing.
    const OSIRect kept = model->rect;
    for (int32_t n : {-1, 7, 100}) {
        model->SetLayout(n);
        camera->SetLayout(n);
        EXPECT_EQ(model->rect, kept);
        EXPECT_EQ(camera->viewIndex, 3);
    }
    // The icon-size preference moves the left edge: 40 for the small icons, 72 for the large.
    gPreferences.TICS = 0;
    model->SetLayout(3);
    EXPECT_EQ(model->rect.left, 40);
    gPreferences.TICS = 2;
    model->SetLayout(3);
    EXPECT_EQ(model->rect.left, 72);
    gPreferences.SetDefaults();
}

TEST_F(WindowParamsTest, NewRecordsAndTheirLists) {
    ModelWindowParams* a = ModelWindowParams::Create();
    ModelWindowParams* b = ModelWindowParams::Create();
    ASSERT_TRUE(a && b);
    // Newest first.
    EXPECT_EQ(ModelWindowParams::First(), b);
    EXPECT_EQ(b->Next(), a);
    EXPECT_EQ(a->viewRotation.FindStandardView(), 0);
    EXPECT_EQ(a->lightRotation.FindStandardViewInverse(), 6);
    EXPECT_EQ(a->viewPan.FindStandardView(), 0); // identity
    EXPECT_EQ(a->TurntableMode(), kTurntableOff);
    EXPECT_EQ(a->verticalSpeed, -0.25f);
    EXPECT_EQ(a->allAxesSpeeds[2], 0.3f);
    delete b;
    EXPECT_EQ(ModelWindowParams::First(), a);
    EXPECT_EQ(a->next, nullptr);

    // A document marks itself modified whenever a record comes or goes.
    Project* project = Project::Get();
    ASSERT_NE(project, nullptr);
    // A new Project holds one record of each kind.
    EXPECT_EQ(CountModelParams(), 1);
    EXPECT_EQ(CountCameraParams(), 1);
    project->documentModified = 0;
    ModelWindowParams* c = ModelWindowParams::Create();
    EXPECT_EQ(project->documentModified, 1);
    project->documentModified = 0;
    delete c;
    EXPECT_EQ(project->documentModified, 1);
    // Deleting the document deletes every record.
    Object::DeleteScene();
    EXPECT_EQ(CountModelParams(), 0);
    EXPECT_EQ(CountCameraParams(), 0);
}

// The workspace-state chunk of the Project, written to a memory stream: its bytes.
std::vector<uint8_t> WriteChunk() {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    int32_t size = -1;
    Project* p = Project::Instance();
    EXPECT_EQ(p->WriteWorkspaceChunk(nullptr, &size, kProjectChunkWorkspace), 0);
    EXPECT_EQ(p->WriteWorkspaceChunk(&f, nullptr, kProjectChunkWorkspace), 0);
    EXPECT_EQ(f.Length(), size);
    std::vector<uint8_t> bytes(size_t(f.Length()));
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), 0);
    EXPECT_EQ(f.Close(), 0);
    return bytes;
}

// Reads a whole chunk (header included) back through the Project.
OSIErr ReadChunk(const std::vector<uint8_t>& bytes) {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    EXPECT_EQ(f.Write(bytes.data(), int32_t(bytes.size())), 0);
    EXPECT_EQ(f.Seek(0, 8), 0);
    const OSIErr err = Project::Instance()->ReadWorkspaceChunk(&f, int32_t(bytes.size()) - 8);
    EXPECT_EQ(f.Close(), 0);
    return err;
}

uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint32_t Bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

TEST_F(WindowParamsTest, ThreeModelAndTwoCameraViewsRoundTripInADocument) {
    ASSERT_NE(Project::Get(), nullptr);
    DeleteAllWindowParams();
    for (int i = 0; i < 3; ++i) {
        ModelWindowParams* p = ModelWindowParams::Create();
        p->SetLayout(3 + i);
        p->viewPan.Translate(float(i), -2.5f, 0.0f);
        p->viewZoom.Scale(1.5f, 1.5f, 1.5f);
        p->lightRotation.SetStandardViewInverse(i);
        p->SetTurntableModeField(i);
        p->verticalSpeed = 0.5f * float(i) - 0.25f;
        p->allAxesSpeeds[1] = float(i);
    }
    for (int i = 0; i < 2; ++i) {
        CameraWindowParams* c = CameraWindowParams::Create();
        c->SetLayout(5 + i);
        c->reserved = 77 + i;
    }
    const std::vector<uint8_t> first = WriteChunk();
    // The size pass: 292 per model view, 24 per camera view, plus the chunk's header (the tools
    // of this test write nothing).
    ASSERT_EQ(first.size(), size_t(8 + 3 * 292 + 2 * 24));
    EXPECT_EQ(WordAt(first, 0), kProjectChunkWorkspace);
    EXPECT_EQ(WordAt(first, 4), uint32_t(3 * 292 + 2 * 24));

    // The newest model record comes first: layout 5, mode 2, vertical speed 0.75.
    const size_t m = 8;
    EXPECT_EQ(WordAt(first, m), "MWIN"_4cc);
    EXPECT_EQ(WordAt(first, m + 4), 284u);
    EXPECT_EQ(WordAt(first, m + 8), uint32_t(405) << 16 | 56u);   // top, left
    EXPECT_EQ(WordAt(first, m + 12), uint32_t(743) << 16 | 470u); // bottom, right
    EXPECT_EQ(WordAt(first, m + 16), Bits(1.0f));                 // Front: identity
    EXPECT_EQ(WordAt(first, m + 80 + 4 * 3), Bits(2.0f));         // pan x
    EXPECT_EQ(WordAt(first, m + 80 + 4 * 7), Bits(-2.5f));        // pan y
    EXPECT_EQ(WordAt(first, m + 144), Bits(1.5f));                // zoom
    EXPECT_EQ(WordAt(first, m + 272), 2u);                        // turntable mode
    EXPECT_EQ(WordAt(first, m + 276), Bits(0.75f));
    EXPECT_EQ(WordAt(first, m + 280), Bits(0.1f));
    EXPECT_EQ(WordAt(first, m + 284), Bits(2.0f));
    EXPECT_EQ(WordAt(first, m + 288), Bits(0.3f));
    const size_t c = 8 + 3 * 292;
    EXPECT_EQ(WordAt(first, c), "CWIN"_4cc);
    EXPECT_EQ(WordAt(first, c + 4), 16u);
    EXPECT_EQ(WordAt(first, c + 16), 78u); // reserved
    EXPECT_EQ(WordAt(first, c + 20), 3u);  // layout 6: the right camera

    // Reading replaces the records and reverses each list; reading twice gives the first order
    // back, byte for byte.
    ASSERT_EQ(ReadChunk(first), 0);
    EXPECT_EQ(CountModelParams(), 3);
    EXPECT_EQ(CountCameraParams(), 2);
    const std::vector<uint8_t> second = WriteChunk();
    ASSERT_EQ(second.size(), first.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&second[8 + 292 * i], &first[8 + 292 * (2 - i)], 292), 0) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&second[c + 24 * i], &first[c + 24 * (1 - i)], 24), 0) << i;
    ASSERT_EQ(ReadChunk(second), 0);
    EXPECT_EQ(WriteChunk(), first);
    // Reading leaves every record without a window.
    for (ModelWindowParams* p = ModelWindowParams::First(); p; p = p->Next())
        EXPECT_EQ(p->window, nullptr);
}

TEST_F(WindowParamsTest, SizePassWritesNothing) {
    std::unique_ptr<ModelWindowParams> model(ModelWindowParams::Create());
    std::unique_ptr<CameraWindowParams> camera(CameraWindowParams::Create());
    int32_t size = 10;
    EXPECT_EQ(model->Write(nullptr, &size), 0);
    EXPECT_EQ(size, 10 + 292);
    EXPECT_EQ(camera->Write(nullptr, &size), 0);
    EXPECT_EQ(size, 10 + 292 + 24);
    EXPECT_EQ(WriteAllWindowParams(nullptr, &size), 0);
    EXPECT_EQ(size, 10 + 2 * (292 + 24));
}

// A sub-record of the given tag and declared payload, filled with `fill` bytes.
std::vector<uint8_t> Chunk(const std::vector<std::vector<uint8_t>>& subs) {
    std::vector<uint8_t> b = {0, 0x10, 0, 0, 0, 0, 0, 0};
    for (const auto& s : subs)
        b.insert(b.end(), s.begin(), s.end());
    const uint32_t n = uint32_t(b.size() - 8);
    b[4] = uint8_t(n >> 24), b[5] = uint8_t(n >> 16), b[6] = uint8_t(n >> 8), b[7] = uint8_t(n);
    return b;
}

std::vector<uint8_t> Sub(OSIType tag, uint32_t declared, size_t actual) {
    std::vector<uint8_t> b;
    for (uint32_t w : {uint32_t(tag), declared})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(w >> s));
    b.resize(b.size() + actual, 0);
    return b;
}

// Sub-records are read by their declared size: a short one is refused with status 1 and makes
// no record; a longer one is read and what follows its known fields is passed over.
TEST_F(WindowParamsTest, SubRecordsAreReadByTheirDeclaredSize) {
    ASSERT_NE(Project::Get(), nullptr);
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk;
        OSIErr status;
        int models, cameras;
    } cases[] = {
        {"short MWIN", Chunk({Sub("MWIN"_4cc, 100, 100)}), kOSIErrOpen, 0, 0},
        {"empty MWIN", Chunk({Sub("MWIN"_4cc, 0, 0)}), kOSIErrOpen, 0, 0},
        {"short CWIN", Chunk({Sub("CWIN"_4cc, 12, 12)}), kOSIErrOpen, 0, 0},
        {"longer MWIN, then CWIN", Chunk({Sub("MWIN"_4cc, 300, 300), Sub("CWIN"_4cc, 16, 16)}),
         kOSINoErr, 1, 1},
        {"longer CWIN", Chunk({Sub("CWIN"_4cc, 40, 40)}), kOSINoErr, 0, 1},
        {"MWIN past the chunk's end", Chunk({Sub("MWIN"_4cc, 284, 200)}), kChunkErrDamaged, 0, 0},
        {"unknown sub-record", Chunk({Sub("XWIN"_4cc, 4, 4), Sub("CWIN"_4cc, 16, 16)}), kOSINoErr,
         0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadChunk(c.chunk), c.status) << c.what;
        EXPECT_EQ(CountModelParams(), c.models) << c.what;
        EXPECT_EQ(CountCameraParams(), c.cameras) << c.what;
    }
    // The all-zero payload reads as zero matrices and mode 0, exactly as stored.
    ASSERT_EQ(ReadChunk(Chunk({Sub("MWIN"_4cc, 284, 284)})), 0);
    ASSERT_NE(ModelWindowParams::First(), nullptr);
    EXPECT_EQ(ModelWindowParams::First()->viewZoom[0], 0.0f);
    EXPECT_EQ(ModelWindowParams::First()->rect, R(0, 0, 0, 0));
}

} // namespace
