// Brush strokes of the sculpting brushes on a small mesh: the recorded step (a 188-byte header,
// a bCON record per accepted event and a bEND record), its replay, a recorded setting out of
// range refused, and the kernels' displacements, masks and untouched vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "platform/draw/OSINoise.h"
#include "platform/io/OSIFile.h"
#include "scene/object/MeshRecords.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/SculptBrushes.h"

namespace {

class BrushStepTest : public geomtest::GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        ASSERT_EQ(OSIInitNoise(), 0);
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris");
        tip = Brush::Create();
        kept = Brush::Create();
        ASSERT_NE(kept, nullptr);
        kept->Unlink();
        e.brush = tip;
        e.savedBrush = kept;
        SetBrushStroke(&e);
        // A flat grid of 21 x 21 vertices, 10 units apart, centred on the origin, facing +z.
        grid = geomtest::MakeFlatGrid(20, 10);
        ASSERT_NE(grid, nullptr);
        c.object = grid;
        c.viewMatrix.SetIdentity();
        c.hasTimes = 1;
    }
    void TearDown() override {
        SetBrushStroke(nullptr);
        SetRecordingStream(nullptr);
        delete kept;
        Brush::DeleteAll();
        OSISetProgramFolder(saved_);
        GeometryTest::TearDown();
    }
    ToolContext& At(float x, float y, float t) {
        c.currentPlanePoint = {x, y, 0};
        c.currentTime = t;
        return c;
    }
    std::vector<OSIVector3> Positions() const {
        std::vector<OSIVector3> out;
        for (MeshVertex* v = grid->vertices; v; v = v->next)
            out.push_back(v->position);
        return out;
    }
    // Press at x0, drags to each x (0.1 s apart), release at the last.
    void Stroke(Tool& tool, std::initializer_list<float> xs, float x0 = -40) {
        float t = 1.0f;
        (void)tool.MouseDown(&At(x0, 0, t));
        (void)tool.MouseDrag(&At(x0, 0, t)); // refused: the press's own time
        float last = x0;
        for (float x : xs) {
            t += 0.1f;
            (void)tool.MouseDrag(&At(x, 0, t));
            last = x;
        }
        (void)tool.MouseUp(&At(last, 0, t + 0.1f));
    }

    BrushStroke e;
    Brush* tip = nullptr;
    Brush* kept = nullptr;
    Object* grid = nullptr;
    ToolContext c;

private:
    std::string saved_;
};

TEST_F(BrushStepTest, PlanarMovesOnlyWhatTheDabsReachByTheirWeight) {
    ToolsBrushPlanar planar;
    e.size = 30.0f;
    // Half-masked and fully masked vertices on the path.
    MeshVertex* half = nullptr;
    MeshVertex* held = nullptr;
    for (MeshVertex* v = grid->vertices; v; v = v->next) {
        if (v->position.x == 0 && v->position.y == 0) held = v;
        if (v->position.x == 40 && v->position.y == 0) half = v;
    }
    ASSERT_TRUE(half && held);
    held->colour &= 0x00FFFFFFu;
    half->colour = (half->colour & 0x00FFFFFFu) | 0x80000000u;
    const std::vector<OSIVector3> start = Positions();
    Stroke(planar, {0, 40});
    const std::vector<OSIVector3> end = Positions();
    size_t i = 0;
    int moved = 0;
    for (MeshVertex* v = grid->vertices; v; v = v->next, ++i) {
        const float dz = end[i].z - start[i].z;
        EXPECT_EQ(end[i].x, start[i].x);
        EXPECT_EQ(end[i].y, start[i].y);
        EXPECT_LE(dz, 0.0f);
        EXPECT_GE(dz, -20.0f - 1e-4f); // two dabs of at most 10
        if (std::fabs(start[i].y) > 30 || start[i].x < -30 || start[i].x > 70) {
            EXPECT_EQ(std::memcmp(&end[i], &start[i], sizeof(OSIVector3)), 0) << "untouched " << i;
        }
        moved += dz != 0.0f;
    }
    EXPECT_GT(moved, 5);
    EXPECT_EQ(held->position.z, 0.0f);
    // The half-masked vertex, under the second dab's centre, moved 128/255 of a free one's 10.
    EXPECT_NEAR(half->position.z, -10.0f * 128.0f / 255.0f, 0.6f);
}

// One dab of the spheric brush against the weight worked out here from the brush's definition:
// a linear profile 1 - r, no noise, the frame centred on the point under the dab with its depth
// axis from the grid's centre; every vertex moves by -10 w along that axis.
TEST_F(BrushStepTest, SphericMovesEachVertexByTheWeightAlongTheAxisFromTheCentre) {
    ToolsBrushSpheric spheric;
    e.size = 30.0f;
    e.strength = 0.8f;
    tip->noise = 0.0f;
    for (int i = 0; i < Brush::kTableSize; ++i)
        tip->table[i] = 1.0f - float(i) / 255.0f;
    MeshVertex* half = nullptr;
    for (MeshVertex* v = grid->vertices; v; v = v->next)
        if (v->position.x == 30 && v->position.y == 20) half = v;
    ASSERT_NE(half, nullptr);
    half->colour = (half->colour & 0x00FFFFFFu) | 0x80000000u;
    const std::vector<OSIVector3> start = Positions();
    Stroke(spheric, {40}, 40); // one dab at (40, 0)
    // The grid's box is centred on the origin: the axis runs from there to (40, 0, 0).
    const double px = 40, py = 0, dx = 1, dy = 0;
    size_t i = 0;
    int inside = 0, outside = 0;
    for (MeshVertex* v = grid->vertices; v; v = v->next, ++i) {
        const double qx = start[i].x - px, qy = start[i].y - py;
        const double z = qx * dx + qy * dy;                 // along the axis
        const double across = std::fabs(qx * dy - qy * dx); // in the brush's plane
        if (across > 30.0 * std::sqrt(2.0) + 1e-3 || std::fabs(z) > 30.0 + 1e-3) {
            EXPECT_EQ(std::memcmp(&v->position, &start[i], sizeof(OSIVector3)), 0) << i;
            ++outside;
            continue;
        }
        if (across > 30.0 - 1e-3 || std::fabs(std::fabs(z) - 30.0) < 1e-3) continue; // the rim
        const double m = double(v->colour >> 24) / 255.0;
        const double w = (1.0 - across / 30.0) * (1.0 - std::fabs(z) / 30.0) * 0.8 * m;
        EXPECT_NEAR(v->position.x, start[i].x - 10.0 * w * dx, 2e-5) << i;
        EXPECT_NEAR(v->position.y, start[i].y - 10.0 * w * dy, 2e-5) << i;
        EXPECT_EQ(v->position.z, 0.0f) << i;
        ++inside;
    }
    EXPECT_EQ(inside, 5 * 5); // x 20..60, y -20..20
    EXPECT_GT(outside, 300);
    // The half-masked vertex at (30, 20): 128/255 of (1 - 20/30)(1 - 10/30) x 0.8 x 10.
    EXPECT_NEAR(half->position.x, 30.0 - 10.0 * (1.0 / 3) * (2.0 / 3) * 0.8 * 128 / 255, 2e-5);
}

// Under a turned and shifted view, each sculpting brush leaves every vertex beyond the reach of
// its dabs bit for bit as it was (only what a dab touched is carried back from view space).
TEST_F(BrushStepTest, VerticesBeyondTheDabsStayBitIdenticalUnderATurnedView) {
    ToolsBrushSpheric spheric;
    ToolsBrushCylindric cylindric;
    ToolsBrushPlanar planar;
    ToolsBrushPinch pinch;
    ToolsBrushSmooth smooth;
    ToolsBrushNormal normal;
    ToolsBrushSmudge smudge;
    Tool* const brushes[] = {&spheric, &cylindric, &planar, &pinch, &smooth, &normal, &smudge};
    c.viewMatrix.SetEulerRotation(0.35f, 0.2f, 0.5f);
    c.viewMatrix.Translate(3.25f, -1.5f, 7.0f);
    e.size = 25.0f;
    const std::vector<OSIVector3> start = Positions();
    const std::vector<float> dabs = {-60, -40};
    const double reach = 25.0 * std::sqrt(3.0) + 10.0 * double(dabs.size()) + 1.0;
    for (Tool* brush : brushes) {
        SCOPED_TRACE(brush->name.Std());
        size_t i = 0;
        for (MeshVertex* v = grid->vertices; v; v = v->next, ++i)
            v->position = start[i];
        Stroke(*brush, {-60, -40}, -80);
        i = 0;
        int far = 0, moved = 0;
        for (MeshVertex* v = grid->vertices; v; v = v->next, ++i) {
            const OSIVector3 s = MatrixTransformPoint(c.viewMatrix, start[i]);
            bool near = false;
            for (float d : dabs)
                near = near || std::hypot(double(s.x) - d, double(s.y)) <= reach;
            const bool same = std::memcmp(&v->position, &start[i], sizeof(OSIVector3)) == 0;
            if (!near) {
                EXPECT_TRUE(same) << i;
                ++far;
            }
            moved += !same;
        }
        EXPECT_GT(far, 100);
        EXPECT_GT(moved, 0);
    }
}

TEST_F(BrushStepTest, PinchAndSmoothIgnoreTheSign) {
    ToolsBrushPinch pinch;
    e.size = 30.0f;
    e.strength = -1.0f;
    Stroke(pinch, {0}, 0);
    for (MeshVertex* v = grid->vertices; v; v = v->next) {
        EXPECT_EQ(v->position.z, 0.0f);
        EXPECT_LE(std::hypot(v->position.x, v->position.y), 150.0f); // drawn inwards, never out
    }
    ToolsBrushSmooth smooth;
    Stroke(smooth, {0}, 0);
    for (MeshVertex* v = grid->vertices; v; v = v->next)
        EXPECT_EQ(v->position.z, 0.0f) << "a flat area stays flat";
}

TEST_F(BrushStepTest, TheStrokeIsRecordedAndReplayed) {
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    ToolsBrushSpheric spheric;
    e.size = 30.0f;
    e.symmetry = 3;
    const std::vector<OSIVector3> start = Positions();
    Stroke(spheric, {-20, 0, 20});
    const std::vector<OSIVector3> live = Positions();
    EXPECT_EQ(stream.Position(), 188 + 3 * 100 + 100);
    SetRecordingStream(nullptr);

    // Replay on the same grid put back, with other live settings: the same result, and the
    // user's settings afterwards.
    size_t i = 0;
    for (MeshVertex* v = grid->vertices; v; v = v->next, ++i)
        v->position = start[i];
    e.symmetry = 0;
    e.size = 5.0f;
    ASSERT_EQ(stream.Seek(0, 8), 0);
    ToolContext replay;
    replay.object = grid;
    ASSERT_EQ(spheric.ReplayStep(&stream, 180, &replay), 0);
    for (int k = 0; k < 4; ++k) {
        int32_t tag = 0, size = 0;
        ASSERT_EQ(stream.ReadLong(&tag), 0);
        ASSERT_EQ(stream.ReadLong(&size), 0);
        ASSERT_EQ(size, 92);
        if (OSIType(tag) == "bCON"_4cc) {
            ASSERT_EQ(spheric.ReplayContinue(&stream, size, &replay), 0);
        } else {
            ASSERT_EQ(OSIType(tag), "bEND"_4cc);
            ASSERT_EQ(spheric.ReplayEnd(&stream, size, &replay), 0);
        }
    }
    i = 0;
    for (MeshVertex* v = grid->vertices; v; v = v->next, ++i) {
        EXPECT_NEAR(v->position.x, live[i].x, 1e-3);
        EXPECT_NEAR(v->position.z, live[i].z, 1e-3);
    }
    EXPECT_EQ(e.symmetry, 0);
    EXPECT_EQ(e.size, 5.0f);
    EXPECT_FALSE(e.replaying);

    // A recorded symmetry of 99 is refused before anything changes.
    ASSERT_EQ(stream.Seek(0, 140), 0);
    ASSERT_EQ(stream.WriteLong(0), 0);  // depth mode
    ASSERT_EQ(stream.WriteLong(99), 0); // symmetry
    ASSERT_EQ(stream.Seek(0, 8), 0);
    EXPECT_EQ(spheric.ReplayStep(&stream, 180, &replay), 1);
    EXPECT_FALSE(e.replaying);
    EXPECT_EQ(e.symmetry, 0);
    // A continuation record whose size is out of range, likewise.
    ASSERT_EQ(stream.Seek(0, 188 + 8 + 76), 0);
    ASSERT_EQ(stream.WriteFloat(1.0e9f), 0);
    ASSERT_EQ(stream.Seek(0, 188 + 8), 0);
    EXPECT_EQ(spheric.ReplayContinue(&stream, 92, &replay), 1);
    EXPECT_EQ(e.size, 5.0f);
}

} // namespace

TEST_F(BrushStepTest, AStrokeAndAnotherToolsStepShareTheStream) {
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    ToolsBrushSpheric spheric;
    Stroke(spheric, {-20, 0, 20});
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RecordLong(int32_t("fxBU"_4cc));
    RecordLong(68);
    RecordValues(m, 16);
    RecordFloat(0.75f);
    SetRecordingStream(nullptr);
    const int32_t strokeBytes = 188 + 3 * 100 + 100;
    ASSERT_EQ(stream.Length(), strokeBytes + 76);
    ASSERT_EQ(stream.Seek(0, 0), 0);
    int32_t tag = 0;
    ASSERT_EQ(stream.ReadLong(&tag), 0);
    EXPECT_EQ(OSIType(tag), spheric.id);
    ASSERT_EQ(stream.Seek(0, strokeBytes - 100), 0);
    ASSERT_EQ(stream.ReadLong(&tag), 0);
    EXPECT_EQ(OSIType(tag), "bEND"_4cc);
    ASSERT_EQ(stream.Seek(0, strokeBytes), 0);
    ASSERT_EQ(stream.ReadLong(&tag), 0);
    EXPECT_EQ(OSIType(tag), "fxBU"_4cc);
    int32_t size = 0;
    ASSERT_EQ(stream.ReadLong(&size), 0);
    EXPECT_EQ(size, 68);
    ASSERT_EQ(stream.Seek(0, strokeBytes + 72), 0);
    float amount = 0.0f;
    ASSERT_EQ(stream.ReadLong(&amount), 0);
    EXPECT_EQ(amount, 0.75f);
}
