// Shear, twirl and zig-zag in the FX frame: one table of edge cases each, then the zig-zag's
// steps: 84 bytes under its own id, the description, the replay with the step's settings that
// leaves the tool's own, and the steps it refuses.
#include <functional>
#include <limits>
#include <memory>

#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXShear.h"
#include "tools/fx/FXZigZag.h"

namespace fxmesh {
namespace {

// Adds a scratch file to the mesh fixture for the tests that record and replay steps. Each test
// gets a new fixture, so nothing written by one is seen by another.
class FXFrameTest : public FXMeshTest {
protected:
    OSIFile stream;
};

TEST_F(FXFrameTest, ShearAndTwirl) {
    // The reference for every case below. The loop at the end restores these positions after each
    // one, so a case may leave the mesh deformed.
    const Points saved = Positions(mesh);
    const OSIMatrix frame = TurnedFrame();
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"0.5 leaves every vertex, and a masked vertex never moves", [&] {
             // Weight 0 for one vertex of the top ring, which lies well away from the centre and
             // would clearly move if its weight were ignored.
             Vertex(At(4, 1))->colour &= 0x00FFFFFFu;
             FXShear shear;
             FXTwirl twirl;
             // Tool pointers let one loop drive both FX. Restore runs after each amount, so no
             // drag builds on another.
             for (Tool* fx : std::initializer_list<Tool*>{&shear, &twirl})
                 for (float a : {0.5f, 0.0f, 1.0f}) {
                     SCOPED_TRACE(fx->name.Std() + " at " + std::to_string(a));
                     (void)Drag(*fx, a, frame);
                     const Points now = Positions(mesh);
                     for (size_t k = 0; k < now.size(); ++k)
                         if (a == 0.5f || k == size_t(At(4, 1)))
                             ASSERT_LT(Distance(now[k], saved[k]), 2e-4f) << k;
                     Restore(saved);
                 }
             // Gives the vertex its full weight again, since the next case expects every vertex to
             // follow the shear.
             Vertex(At(4, 1))->colour |= 0xFF000000u;
         }},
        {"shear at 1 slants by one unit along x per unit above the centre, z kept", [&] {
             FXShear shear;
             (void)Drag(shear, 1.0f, frame);
             // The centre comes from the bounds the shear gathered during the drag. They are used
             // together with positions taken into the frame, because the slant is straight along x
             // only there.
             const OSIVector3 m = fxleaf::Middle(shear.boundsMin, shear.boundsMax);
             const Points before = InFrame(saved, frame), after = InFrame(Positions(mesh), frame);
             bool moved = false;
             for (size_t k = 0; k < before.size(); ++k) {
                 // The move along x equals the height above the centre: a vertex 30 above it goes
                 // 30 to +x, one 30 below it goes 30 to -x.
                 EXPECT_NEAR(after[k].x - before[k].x, before[k].y - m.y, 2e-4) << k;
                 EXPECT_NEAR(after[k].y, before[k].y, 2e-4) << k;
                 EXPECT_NEAR(after[k].z, before[k].z, 2e-4) << k;
                 // Guards against an empty success: if all vertices lay near the centre's height,
                 // a shear that did nothing could pass the comparisons.
                 moved |= std::fabs(before[k].y - m.y) > 10;
             }
             EXPECT_TRUE(moved);
             // At 0 the other way.
             c.currentUnit.x = 0.0f;
             (void)shear.MouseDrag(&c);
             // This event belongs to the same drag, yet the result is compared with the positions
             // before it began. The edge amounts therefore give opposite slants from the start,
             // and the one at 0 is not added to the one at 1.
             const Points left = InFrame(Positions(mesh), frame);
             EXPECT_NEAR(left[size_t(At(4, 0))].x - before[size_t(At(4, 0))].x,
                         -(before[size_t(At(4, 0))].y - m.y), 2e-4);
         }},
        {"twirl at 1 turns the middle by -3.14159, the outermost vertex and the axis stay", [&] {
             // The fan lives only as long as this case, so the context has to point back to the
             // cylinder before the case ends.
             std::unique_ptr<Mesh> fan = Fan();
             c.object = fan.get();
             FXTwirl twirl;
             (void)Drag(twirl, 1.0f);
             // The distance from the axis to the farthest vertex. It sets where the turn fades to
             // nothing.
             EXPECT_EQ(twirl.radius, 10.0f);
             const Points now = Positions(fan.get());
             EXPECT_LT(Distance(now[0], {0, 0, 2}), 1e-6f) << "the axis";
             // r = 1 of R = 10: 0.5 x -6.28318 x 0.9.
             EXPECT_NEAR(std::atan2(now[1].y, now[1].x), 0.5 * -6.28318 * 0.9, 1e-5);
             EXPECT_NEAR(std::hypot(now[1].x, now[1].y), 1.0, 1e-6);
             const Points start = {{0, 0, 2}, {1, 0, 2}, {10, 0, 2}, {0, 10, 2}, {-10, 0, 2},
                                   {0, -10, 2}};
             for (size_t k = 0; k < 6; ++k) {
                 // Vertex 1 is the one that turns. On a circle of radius 1 it can get at most 2
                 // away from its start, so 3 is a loose bound; all the others must stay put.
                 EXPECT_LT(Distance(now[k], start[k]), k == 1 ? 3.0f : 1e-5f) << k;
                 EXPECT_EQ(now[k].z, 2.0f);
             }
             // A vertex just off the axis turns by all but nothing of half a turn.
             for (size_t k = 0; k < 6; ++k)
                 geomtest::VertexTable(fan.get())[k]->position = start[k];
             // At 0.001 of 10 the weight is 0.9999. The fan has been put back first, as the
             // earlier drag had turned this vertex already.
             geomtest::VertexTable(fan.get())[1]->position = {0.001f, 0, 2};
             (void)Drag(twirl, 1.0f);
             const OSIVector3 p = geomtest::VertexTable(fan.get())[1]->position;
             // The absolute value leaves the direction out, which the check at radius 1 has
             // covered.
             EXPECT_NEAR(std::fabs(std::atan2(p.y, p.x)), 3.14159 * 0.9999, 1e-4);
             c.object = mesh;
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        tc.run();
        Restore(saved);
    }
}

TEST_F(FXFrameTest, ZigZag) {
    const Points saved = Positions(mesh);
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // Reads the mesh anew at each call, so it gives the move along x since the start of the test
    // as it stands at that moment.
    auto shift = [&](size_t k) { return Positions(mesh)[k].x - saved[k].x; };
    const Case cases[] = {
        {"0.5 moves nothing, nor does a masked vertex at 1", [&] {
             FXZigZag zz;
             for (int32_t shape : {0, 1, 2}) {
                 zz.waveShape = shape;
                 (void)Drag(zz, 0.5f, TurnedFrame());
                 const Points now = Positions(mesh);
                 for (size_t k = 0; k < now.size(); ++k)
                     ASSERT_LT(Distance(now[k], saved[k]), 2e-4f) << k;
             }
             Vertex(At(1, 0))->colour &= 0x00FFFFFFu;
             (void)Drag(zz, 1.0f);
             EXPECT_EQ(shift(size_t(At(1, 0))), 0.0f);
             // The vertex opposite, at the same height, does move. That shows the wave is not zero
             // on this ring and that the mask alone held the other one.
             EXPECT_NE(shift(size_t(At(1, 4))), 0.0f);
             Vertex(At(1, 0))->colour |= 0xFF000000u;
         }},
        {"a vertex on the centre line never moves", [&] {
             // The move is scaled by |x|, so x has to be exactly 0 for the vertex to stay. Setting
             // it by hand removes any rounding left from building the ring.
             for (int r = 0; r < kRings; ++r) Vertex(At(r, 2))->position.x = 0.0f;
             const Points onLine = Positions(mesh);
             FXZigZag zz;
             for (int32_t shape : {0, 1, 2})
                 for (float a : {0.0f, 1.0f}) {
                     zz.waveShape = shape;
                     (void)Drag(zz, a);
                     for (int r = 0; r < kRings; ++r)
                         EXPECT_EQ(std::memcmp(&Vertex(At(r, 2))->position,
                                               &onLine[size_t(At(r, 2))], 12),
                                   0);
                 }
         }},
        {"wave count 0: no change for sinus and triangle, w = -1 for step", [&] {
             FXZigZag zz;
             zz.waveCount = 0;
             for (int32_t shape : {0, 2}) {
                 zz.waveShape = shape;
                 (void)Drag(zz, 1.0f);
                 EXPECT_TRUE(SameBytes(Positions(mesh), saved));
             }
             zz.waveShape = FXZigZag::kStep;
             (void)Drag(zz, 1.0f);
             // x + |x| x 0.5 x -1 x 2 x 0.5: +20 to 10, -20 to -30, on every ring.
             for (int r = 0; r < kRings; ++r) {
                 // The step moves both sides by -10, as the distance from the centre line enters
                 // without its sign.
                 EXPECT_NEAR(Vertex(At(r, 0))->position.x, 10.0f, 1e-5);
                 EXPECT_NEAR(Vertex(At(r, 4))->position.x, -30.0f, 1e-5);
             }
         }},
        {"at the top sinus is 0 and step starts against the drag", [&] {
             FXZigZag zz;
             (void)Drag(zz, 1.0f);
             EXPECT_NEAR(shift(size_t(At(4, 0))), 0.0f, 1e-5);
             // Ring 3 is a quarter of the height below the top: 5 x 0.25 waves, sin = 1.
             EXPECT_NEAR(shift(size_t(At(3, 0))), 10.0f, 1e-3);
             // The next drag would otherwise start from the sinus result and the shift would hold
             // both waves.
             Restore(saved);
             zz.waveShape = FXZigZag::kStep;
             (void)Drag(zz, 1.0f);
             EXPECT_NEAR(shift(size_t(At(4, 0))), -10.0f, 1e-5);
             Restore(saved);
             (void)Drag(zz, 0.0f); // dragged left, against it the other way
             EXPECT_NEAR(shift(size_t(At(4, 0))), 10.0f, 1e-5);
         }},
        {"a mesh of no height in the frame moves by finite amounts only", [&] {
             // Every vertex at one height leaves a range of 0, and a plain division by it would
             // give infinities or NaN.
             for (MeshVertex* v = mesh->vertices; v; v = v->next) v->position.y = 7.0f;
             FXZigZag zz;
             for (int32_t shape : {0, 1, 2}) {
                 zz.waveShape = shape;
                 (void)Drag(zz, 1.0f);
                 for (MeshVertex* v = mesh->vertices; v; v = v->next)
                     ASSERT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y) &&
                                 std::isfinite(v->position.z));
             }
         }},
        {"any shape but 0 and 1 deforms as the triangle", [&] {
             FXZigZag zz;
             zz.waveShape = FXZigZag::kTriangle;
             (void)Drag(zz, 0.9f, TurnedFrame());
             const Points triangle = Positions(mesh);
             // The comparisons below would prove nothing if the triangle itself had left the mesh
             // as it was.
             EXPECT_FALSE(SameBytes(triangle, saved));
             for (int32_t shape : {5, -1, 1000}) {
                 Restore(saved);
                 zz.waveShape = shape;
                 (void)Drag(zz, 0.9f, TurnedFrame());
                 EXPECT_TRUE(SameBytes(Positions(mesh), triangle)) << shape;
             }
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        tc.run();
        Restore(saved);
    }
}

TEST_F(FXFrameTest, AZigZagStepIs84BytesAndReplaysWithItsOwnSettings) {
    const Points saved = Positions(mesh);
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    FXZigZag zz;
    zz.waveCount = 3;
    // Not one of the named shapes, so the test can tell the stored value from the shape the tool
    // runs as.
    zz.waveShape = 5;
    const OSIMatrix frame = TurnedFrame();
    (void)Drag(zz, 0.8f, frame);
    // Taken before the mouse is released, as the reference for the replay further down.
    const Points recorded = Positions(mesh);
    EXPECT_EQ(zz.MouseUp(&c), int32_t(0x80000001u));
    SetRecordingStream(nullptr);
    // Eight bytes of id and size, then a payload of 76: 64 for the matrix and 4 each for shape,
    // count and amount.
    ASSERT_EQ(stream.Length(), 84);
    ASSERT_EQ(stream.Seek(0, 0), 0);
    OSIType id = 0;
    int32_t size = 0, shape = 0, count = 0;
    float amount = 0;
    OSIMatrix m;
    ASSERT_EQ(stream.ReadLong(&id), 0);
    ASSERT_EQ(stream.ReadLong(&size), 0);
    ASSERT_EQ(stream.ReadLongs(m.m, 16), 0);
    ASSERT_EQ(stream.ReadLong(&shape), 0);
    ASSERT_EQ(stream.ReadLong(&count), 0);
    ASSERT_EQ(stream.ReadLong(&amount), 0);
    EXPECT_EQ(id, "fxZZ"_4cc);
    EXPECT_EQ(size, 76);
    EXPECT_EQ(std::memcmp(m.m, frame.m, 64), 0);
    // The file keeps the raw 5, although the description below names the triangle.
    EXPECT_EQ(shape, 5);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(amount, 0.8f);
    // The status while dragging: the centred percentage.
    OSIString status;
    // (0.75 - 0.5) x 200 = 50. The recorded 0.8 gives the 60.000 of the description in the same
    // way.
    c.currentUnit.x = 0.75f;
    zz.StatusText(&c, status);
    EXPECT_EQ(status.Std(), "50.000");
    // Described with the shape it runs as.
    ASSERT_EQ(stream.Seek(0, 8), 0);
    OSIString text;
    ASSERT_EQ(zz.DescribeStep(&stream, 76, text), 0);
    EXPECT_EQ(text.Std(), "Zig Zag   Triangle   3   60.000");
    EXPECT_EQ(stream.Position(), 84);
    // Replayed on the cylinder as it was by a tool of other settings: the same positions, and
    // the tool keeps its own.
    ASSERT_EQ(Undo(), 0);
    // The replay can match the recording byte for byte only if it starts from exactly the same
    // positions.
    ASSERT_TRUE(SameBytes(Positions(mesh), saved));
    zz.waveCount = 9;
    zz.waveShape = FXZigZag::kSinus;
    ASSERT_EQ(stream.Seek(0, 8), 0);
    ToolContext player;
    player.object = mesh;
    const UndoRing ring = UndoGetRing();
    // The stream stands at 8, just past the id and size, and the size is passed in separately. The
    // frame and the settings come from the file, as the player's context is given nothing but the
    // mesh.
    EXPECT_EQ(zz.ReplayStep(&stream, 76, &player), 0);
    EXPECT_EQ(stream.Position(), 84);
    EXPECT_TRUE(SameBytes(Positions(mesh), recorded));
    EXPECT_NE(UndoGetRing().current, ring.current) << "its own undo step";
    EXPECT_EQ(zz.waveCount, 9);
    EXPECT_EQ(zz.waveShape, FXZigZag::kSinus);
}

TEST_F(FXFrameTest, AZigZagStepThatCannotBeUsedChangesNothingAndKeepsTheSettings) {
    OSIMatrix identity;
    identity.SetIdentity();
    OSIMatrix flat = identity;
    // Element 10 is the third on the diagonal. With 0 there the z axis is flattened, the
    // determinant is 0 and no inverse exists.
    flat[10] = 0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t size;
        OSIMatrix m;
        float amount;
        int32_t keep; // bytes of the 84 in the file
        int32_t end;  // where the stream must stand afterwards
    } cases[] = {
        {"cut inside the settings", 76, identity, 0.9f, 80, 80},
        {"a payload of 68", 68, identity, 0.9f, 84, 76},
        {"a matrix that cannot be inverted", 76, flat, 0.9f, 84, 84},
        {"a NaN amount", 76, identity, nan, 84, 84},
    };
    const Points saved = Positions(mesh);
    ASSERT_EQ(stream.OpenScratch(), 0);
    FXZigZag zz;
    // Unlike the 7 waves and the sinus shape written to each file, so a setting that leaked out of
    // a refused step would show at once.
    zz.waveCount = 4;
    zz.waveShape = FXZigZag::kStep;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A full 84-byte step is built here first, and then its first tc.keep bytes are copied.
        // That way the cut case differs from a whole step in its length alone.
        OSIFile f;
        ASSERT_EQ(f.OpenScratch(), 0);
        ASSERT_EQ(f.WriteLong(int32_t("fxZZ"_4cc)), 0);
        ASSERT_EQ(f.WriteLong(tc.size), 0);
        ASSERT_EQ(f.WriteLongs(tc.m.m, 16), 0);
        ASSERT_EQ(f.WriteLong(int32_t(FXZigZag::kSinus)), 0);
        ASSERT_EQ(f.WriteLong(7), 0);
        ASSERT_EQ(f.WriteFloat(tc.amount), 0);
        ASSERT_EQ(f.Seek(0, 0), 0);
        ASSERT_EQ(stream.Seek(0, 0), 0);
        // Empties the stream before the copy. Bytes left from an earlier case could otherwise fill
        // in the part that a cut step lacks.
        ASSERT_EQ(stream.Truncate(), 0);
        ASSERT_EQ(stream.CopyFrom(f, tc.keep), 0);
        ASSERT_EQ(stream.Seek(0, 8), 0);
        const UndoRing ring = UndoGetRing();
        ToolContext player;
        player.object = mesh;
        EXPECT_NE(zz.ReplayStep(&stream, tc.size, &player), 0);
        // A refused step still moves the stream past its declared payload, 8 + 68 = 76 or 8 + 76 =
        // 84, so a reader could go on with the next one. The cut step stops where its bytes end,
        // at 80.
        EXPECT_EQ(stream.Position(), tc.end);
        EXPECT_TRUE(SameBytes(Positions(mesh), saved));
        // No undo step may be opened for a step that was refused, or an undo would appear to do
        // nothing.
        EXPECT_EQ(UndoGetRing().current, ring.current);
        EXPECT_EQ(zz.waveCount, 4);
        EXPECT_EQ(zz.waveShape, FXZigZag::kStep);
    }
}

} // namespace
} // namespace fxmesh
