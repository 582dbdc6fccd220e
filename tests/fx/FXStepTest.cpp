// The steps of the one-amount FX and of the FX without options: recorded through the recording
// calls at mouse up under the FX's own id, read back as the task player and the step list read
// them, the status texts, the replay's refusals (a payload cut short or of another size, a
// frame or amount that cannot be used) and the replay in the recorded frame.
#include <limits>
#include <memory>

#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXFX.h"
#include "tools/fx/FXBend.h"
#include "tools/fx/FXContrast.h"
#include "tools/fx/FXRelief.h"
#include "tools/fx/FXShift.h"
#include "tools/sculpt/SculptBrushes.h"

namespace fxmesh {
namespace {

class FXStepTest : public FXMeshTest {
protected:
    void SetUp() override {
        FXMeshTest::SetUp();
        ASSERT_EQ(stream.OpenScratch(), 0);
    }
    // The step at the stream's start as the player reads it: id and size, then the payload.
    void ReadHead(OSIType* id, int32_t* size) {
        ASSERT_EQ(stream.Seek(0, 0), 0);
        ASSERT_EQ(stream.ReadLong(id), 0);
        ASSERT_EQ(stream.ReadLong(size), 0);
    }
    // A step written word by word: id, size, matrix, amount; `keep` bytes of it.
    void WriteStep(OSIType id, int32_t size, const OSIMatrix& m, float amount, int32_t keep = 76) {
        OSIFile f;
        ASSERT_EQ(f.OpenScratch(), 0);
        ASSERT_EQ(f.WriteLong(int32_t(id)), 0);
        ASSERT_EQ(f.WriteLong(size), 0);
        ASSERT_EQ(f.WriteLongs(m.m, 16), 0);
        ASSERT_EQ(f.WriteFloat(amount), 0);
        ASSERT_EQ(f.Seek(0, 0), 0);
        ASSERT_EQ(stream.Seek(0, 0), 0);
        ASSERT_EQ(stream.Truncate(), 0);
        ASSERT_EQ(stream.CopyFrom(f, keep), 0);
        ASSERT_EQ(stream.Seek(0, 8), 0);
    }
    OSIFile stream;
};

TEST_F(FXStepTest, AStrokeRecordsSeventySixBytesUnderItsOwnIdAndCommitsOneUndoStep) {
    SetRecordingStream(&stream);
    FXBulge bulge;
    const OSIMatrix frame = TurnedFrame();
    const UndoRing before = UndoGetRing();
    (void)Drag(bulge, 0.8f, frame);
    EXPECT_EQ(bulge.MouseUp(&c), int32_t(0x80000001u));
    EXPECT_NE(UndoGetRing().current, before.current);
    const Points bulged = Positions(mesh);
    ASSERT_EQ(stream.Length(), 76);
    OSIType id = 0;
    int32_t size = 0;
    ReadHead(&id, &size);
    EXPECT_EQ(id, "fxBU"_4cc);
    EXPECT_EQ(size, 68);
    OSIMatrix m;
    float amount = 0;
    ASSERT_EQ(stream.ReadLongs(m.m, 16), 0);
    ASSERT_EQ(stream.ReadLong(&amount), 0);
    EXPECT_EQ(std::memcmp(m.m, frame.m, 64), 0);
    EXPECT_EQ(amount, 0.8f);
    // The key holds the bulged positions: one undo brings the cylinder back.
    ASSERT_EQ(Undo(), 0);
    EXPECT_FALSE(SameBytes(Positions(mesh), bulged));
    EXPECT_NEAR(Vertex(At(2, 0))->position.x, kRadius, 1e-5);
}

TEST_F(FXStepTest, ThroughTheProxyTheStepCarriesTheFXsOwnId) {
    SetRecordingStream(&stream);
    FXTwist twist;
    FXFX proxy;
    FX::current = &twist;
    c.currentUnit.x = 0.7f;
    (void)proxy.MouseDown(&c);
    (void)proxy.MouseDrag(&c);
    EXPECT_EQ(proxy.MouseUp(&c), int32_t(0x80000001u));
    OSIType id = 0;
    int32_t size = 0;
    ReadHead(&id, &size);
    EXPECT_EQ(id, "fxTS"_4cc);
    EXPECT_EQ(stream.Length(), 76);
}

TEST_F(FXStepTest, ABrushStrokeAndAnFXStepLandInOneStreamInTheirOrder) {
    Brush* tip = Brush::Create();
    Brush* kept = Brush::Create();
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(kept, nullptr);
    kept->Unlink();
    BrushStroke engine;
    engine.brush = tip;
    engine.savedBrush = kept;
    engine.size = 30.0f;
    SetBrushStroke(&engine);
    SetRecordingStream(&stream);
    ToolsBrushSpheric spheric;
    c.viewMatrix.SetIdentity();
    c.hasTimes = 1;
    float t = 1.0f;
    for (float x : {-20.0f, 0.0f, 20.0f}) {
        c.currentPlanePoint = {x, 0, 0};
        c.currentTime = t += 0.1f;
        (void)(x < -10 ? spheric.MouseDown(&c) : spheric.MouseDrag(&c));
    }
    (void)spheric.MouseUp(&c);
    FXBulge bulge;
    (void)Stroke(bulge, 0.75f);
    SetRecordingStream(nullptr);
    SetBrushStroke(nullptr);
    delete kept;
    Brush::DeleteAll();
    // Walked as the player walks it.
    std::vector<OSIType> ids;
    ASSERT_EQ(stream.Seek(0, 0), 0);
    while (stream.Position() < stream.Length()) {
        OSIType id = 0;
        int32_t size = 0;
        ASSERT_EQ(stream.ReadLong(&id), 0);
        ASSERT_EQ(stream.ReadLong(&size), 0);
        ASSERT_EQ(stream.Seek(1, size), 0);
        ids.push_back(id);
    }
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids.front(), spheric.id);
    EXPECT_EQ(ids[ids.size() - 2], "bEND"_4cc);
    EXPECT_EQ(ids.back(), "fxBU"_4cc);
}

TEST_F(FXStepTest, StatusTextsAtTheEdgesAndTheMiddleOfTheView) {
    FXBulge bulge;
    FXContrast contrast;
    const float width = 640;
    struct {
        float x;
        const char* centred;
        const char* plain;
    } cases[] = {{0, "-100.000", "0.000"}, {320, "0.000", "50.000"}, {640, "100.000", "100.000"}};
    for (const auto& tc : cases) {
        c.SetEvent({tc.x, 100}, {width, 480}, 0.0f, OSITabletState{}, false, nullptr);
        OSIString a, b;
        bulge.StatusText(&c, a);
        contrast.StatusText(&c, b);
        EXPECT_EQ(a.Std(), tc.centred);
        EXPECT_EQ(b.Std(), tc.plain);
    }
}

TEST_F(FXStepTest, TheStepListDescribesTheStepAndStopsAtItsEnd) {
    SetRecordingStream(&stream);
    FXBulge bulge;
    c.SetEvent({640, 100}, {640, 480}, 0.0f, OSITabletState{}, false, nullptr);
    (void)bulge.MouseDown(&c);
    (void)bulge.MouseDrag(&c);
    (void)bulge.MouseUp(&c);
    SetRecordingStream(nullptr);
    OSIType id = 0;
    int32_t size = 0;
    ReadHead(&id, &size);
    OSIString text;
    ASSERT_EQ(bulge.DescribeStep(&stream, size, text), 0);
    EXPECT_EQ(text.Std(), "Bulge   100.000");
    EXPECT_EQ(stream.Position(), 76);

    FXContrast contrast;
    OSIMatrix identity;
    identity.SetIdentity();
    WriteStep("fxCO"_4cc, 68, identity, 0.25f);
    ASSERT_EQ(contrast.DescribeStep(&stream, 68, text), 0);
    EXPECT_EQ(text.Std(), "Contrast   25.000");
    // A payload cut short: the stream's status, the text as it was.
    WriteStep("fxCO"_4cc, 68, identity, 0.25f, 40);
    text = OSIString("kept");
    EXPECT_NE(contrast.DescribeStep(&stream, 68, text), 0);
    EXPECT_EQ(text.Std(), "kept");
}

TEST_F(FXStepTest, AStepThatCannotBeUsedReplaysNothingAndLeavesTheStreamAtItsEnd) {
    OSIMatrix identity;
    identity.SetIdentity();
    OSIMatrix withNaN = identity;
    withNaN[5] = std::numeric_limits<float>::quiet_NaN();
    OSIMatrix zero = identity;
    for (float& e : zero.m)
        e = 0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t size;
        OSIMatrix m;
        float amount;
        int32_t keep;
        int32_t end; // where the stream must stand afterwards
    } cases[] = {
        {"cut inside the matrix", 68, identity, 0.9f, 40, 40},
        {"a payload of 64", 64, identity, 0.9f, 76, 72},
        {"a NaN matrix element", 68, withNaN, 0.9f, 76, 76},
        {"an all-zero matrix", 68, zero, 0.9f, 76, 76},
        {"a NaN amount", 68, identity, nan, 76, 76},
    };
    const Points saved = Positions(mesh);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        for (bool plain : {false, true}) {
            std::unique_ptr<Tool> fx(plain ? static_cast<Tool*>(new FXContrast)
                                           : static_cast<Tool*>(new FXBend));
            WriteStep(fx->id, tc.size, tc.m, tc.amount, tc.keep);
            const UndoRing ring = UndoGetRing();
            ToolContext player;
            player.object = mesh;
            EXPECT_NE(fx->ReplayStep(&stream, tc.size, &player), 0);
            EXPECT_EQ(stream.Position(), tc.end);
            EXPECT_TRUE(SameBytes(Positions(mesh), saved));
            EXPECT_EQ(UndoGetRing().current, ring.current) << "nothing committed";
        }
    }
    // Amounts beyond 0..1 are a step's own business.
    FXScale scale;
    WriteStep(scale.id, 68, identity, 1.5f);
    ToolContext player;
    player.object = mesh;
    EXPECT_EQ(scale.ReplayStep(&stream, 68, &player), 0);
    EXPECT_EQ(stream.Position(), 76);
    EXPECT_NEAR(Vertex(At(4, 0))->position.y, 50.0f * 2.8f, 1e-3); // 1 + 1 x 2 x 0.9
}

TEST_F(FXStepTest, ALiveDragInAFrameThatCannotBeInvertedChangesNothing) {
    OSIMatrix flat;
    flat.SetIdentity();
    flat[10] = 0.0f; // z squashed away
    const Points saved = Positions(mesh);
    FXTwist twist;
    FXNoise noise;
    for (Tool* fx : std::initializer_list<Tool*>{&twist, &noise}) {
        EXPECT_EQ(Drag(*fx, 1.0f, flat), 0);
        EXPECT_TRUE(SameBytes(Positions(mesh), saved));
    }
}

TEST_F(FXStepTest, AReplayDeformsInTheRecordedFrameWhateverTheViewNow) {
    SetRecordingStream(&stream);
    FXTwist twist;
    (void)Drag(twist, 0.9f, TurnedFrame());
    (void)twist.MouseUp(&c);
    SetRecordingStream(nullptr);
    const Points live = Positions(mesh);
    ASSERT_EQ(Undo(), 0);
    OSIType id = 0;
    int32_t size = 0;
    ReadHead(&id, &size);
    ToolContext player;
    player.object = mesh;
    player.viewRotation.SetEulerRotation(1.0f, -0.4f, 0.2f); // the view turned since
    ASSERT_EQ(twist.ReplayStep(&stream, size, &player), 0);
    EXPECT_EQ(stream.Position(), 76);
    const Points replayed = Positions(mesh);
    for (size_t k = 0; k < live.size(); ++k)
        EXPECT_LT(Distance(replayed[k], live[k]), 1e-4f) << k;
}

TEST_F(FXStepTest, NoiseDrawsTheTableByVertexWhateverElseDraws) {
    const Points saved = Positions(mesh);
    FXNoise noise;
    (void)Drag(noise, 0.9f);
    const Points first = Positions(mesh);
    for (int i = 0; i < 17; ++i)
        (void)OSINoiseNextRandom(); // a stroke's noise, a shadow march ...
    (void)noise.MouseDrag(&c);
    EXPECT_TRUE(SameBytes(Positions(mesh), first));
    // The shared position is the others': an apply neither moves nor restarts it.
    OSINoiseResetRandom();
    for (int i = 0; i < 5; ++i)
        (void)OSINoiseNextRandom();
    (void)noise.MouseDrag(&c);
    EXPECT_EQ(OSINoiseNextRandom(), OSINoiseRandomAt(5));
    // A replayed step of the same amount on the same mesh, with the table moved again.
    (void)OSINoiseNextRandom();
    Restore(saved);
    (void)Drag(noise, 0.9f);
    EXPECT_TRUE(SameBytes(Positions(mesh), first));
    // What a restart of the table before each apply gives when nothing else draws.
    std::vector<OSIVector3> normals;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->position = v->backupPosition;
    mesh->ComputeFaceNormals();
    mesh->ComputeVertexNormals();
    OSINoiseResetRandom();
    size_t k = 0;
    for (MeshVertex* v = mesh->vertices; v; v = v->next, ++k) {
        const float d = float(OSINoiseNextRandom() * 0.9) * 0.8f * 50.0f; // r = 50
        const OSIVector3 p = v->backupPosition;
        EXPECT_LT(Distance(first[k], {p.x + d * v->normal.x, p.y + d * v->normal.y,
                                      p.z + d * v->normal.z}),
                  1e-4f)
            << k;
    }
}

} // namespace
} // namespace fxmesh
