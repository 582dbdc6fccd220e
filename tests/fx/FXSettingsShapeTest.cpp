// The edge cases of displace, rotate, flatten, spikes, stretch, waves and cogs: one table each,
// checked against values worked out here, not by the effects' own code.
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXCogs.h"
#include "tools/fx/FXDisplace.h"
#include "tools/fx/FXFlatten.h"
#include "tools/fx/FXRotate.h"
#include "tools/fx/FXSpikes.h"
#include "tools/fx/FXStretch.h"
#include "tools/fx/FXWaves.h"

namespace fxmesh {
namespace {

// One row of a test's table. The text goes into the trace of a failed check, and the closure does
// the whole case, reaching the test's tool and the fixture by reference.
struct Case {
    const char* what;
    std::function<void()> run;
};

// Fixture that runs a table of cases on one mesh and puts the positions back between them. The
// tool itself belongs to the test and lives through the whole table, so a case that changes a
// setting or a vertex colour has to put it back for the cases after it.
class FXSettingsShapeTest : public FXMeshTest {
protected:
    // The base class has to be set up first, because the reference positions are taken from the
    // mesh it provides.
    void SetUp() override {
        FXMeshTest::SetUp();
        identity.SetIdentity();
        saved = Positions(mesh);
    }
    // Starts each case with a fresh context, the shared mesh and an identity view, and restores
    // the positions after it. An ASSERT that fails inside a case returns from that closure only,
    // so the loop still restores the mesh and goes on to the next row.
    void Run(const Case* cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(cases[i].what);
            c = ToolContext();
            c.object = mesh;
            c.viewRotation = identity;
            cases[i].run();
            Restore(saved);
            // A case may have pointed the context at a mesh of its own, which is gone once its
            // closure returns.
            c.object = mesh;
        }
    }
    // A step of the frame and the words after it, standing at its payload.
    void Step(OSIType id, const OSIMatrix& frame, const std::vector<uint32_t>& words) {
        // The layout is id, payload size, 16 frame floats, then the words. Three words give a size
        // of 64 + 12 = 76 and a file of 84 bytes. The ASSERTs need a function that returns void.
        file = std::make_unique<OSIFile>();
        ASSERT_EQ(file->OpenScratch(), 0);
        ASSERT_EQ(file->WriteLong(int32_t(id)), 0);
        ASSERT_EQ(file->WriteLong(int32_t(64 + 4 * words.size())), 0);
        ASSERT_EQ(file->WriteLongs(frame.m, 16), 0);
        for (uint32_t w : words)
            ASSERT_EQ(file->WriteLong(int32_t(w)), 0);
        // The id and the size take 8 bytes, and ReplayStep and DescribeStep expect the stream just
        // after them.
        ASSERT_EQ(file->Seek(0, 8), 0);
    }
    // Carries a float's bits in a 32-bit word, so that Step can write integers and floats from one
    // list without converting a value.
    static uint32_t F(float f) { return std::bit_cast<uint32_t>(f); }
    static std::vector<uint32_t> Words(const OSIMatrix& m) {
        std::vector<uint32_t> out;
        for (float e : m.m)
            out.push_back(F(e));
        return out;
    }
    // Holds because the file contains exactly one step: all that follows the 8-byte head is its
    // payload.
    int32_t Size() const { return file->Length() - 8; }
    // Rewinds to the payload first, so it also works after a replay has read the same step. It
    // checks too that the description consumed the whole payload, since a reader of several steps
    // would otherwise lose its place. Step has to be called before it.
    std::string Describe(Tool& fx) {
        EXPECT_EQ(file->Seek(0, 8), 0);
        OSIString text;
        EXPECT_EQ(fx.DescribeStep(file.get(), Size(), text), 0);
        EXPECT_EQ(file->Position(), file->Length());
        return text.Std();
    }
    // Uses a context with nothing but the mesh filled in, so the frame and the amounts can come
    // from the step alone and not from what a case left in c. The status goes back to the caller
    // because some cases expect a refusal.
    OSIErr Replay(Tool& fx) {
        EXPECT_EQ(file->Seek(0, 8), 0);
        ToolContext player;
        player.object = mesh;
        return fx.ReplayStep(file.get(), Size(), &player);
    }

    OSIMatrix identity;
    // The reference for the comparisons: the positions as they were before the first stroke, in
    // the order that Positions returns them.
    Points saved;
    // The step last built by Step; null until then, so Describe and Replay depend on that call.
    std::unique_ptr<OSIFile> file;
};

TEST_F(FXSettingsShapeTest, Displace) {
    FXDisplace fx;
    // Displace measures its travel from the press, so the context needs only the current pointer
    // here, unlike the press of the rotate test.
    auto press = [&](float x, float y) {
        c.currentUnit = {x, y};
        (void)fx.MouseDown(&c);
    };
    auto move = [&](float x, float y) {
        c.currentUnit = {x, y};
        return fx.MouseDrag(&c);
    };
    const Case cases[] = {
        {"displace: a click gives no travel and no movement, yet an undo step and a task step",
         [&] {
             // The recording stream is a local object, so the recording has to be switched off
             // before this closure returns.
             OSIFile rec;
             ASSERT_EQ(rec.OpenScratch(), 0);
             SetRecordingStream(&rec);
             press(0.4f, 0.6f);
             (void)move(0.4f, 0.6f);
             EXPECT_EQ(fx.dx, 0.0f);
             EXPECT_EQ(fx.dy, 0.0f);
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
             // Taken before the release, so the comparison below shows that MouseUp closed an undo
             // step even though nothing moved.
             const UndoRing ring = UndoGetRing();
             EXPECT_EQ(fx.MouseUp(&c), int32_t(0x80000001u));
             SetRecordingStream(nullptr);
             EXPECT_NE(UndoGetRing().current, ring.current);
             // 8 bytes of head, 64 of frame and three words of 4: the mirrored flag, dx and dy.
             EXPECT_EQ(rec.Length(), 84);
             OSIString status;
             fx.StatusText(&c, status);
             EXPECT_EQ(status.Std(), "0.000 , 0.000");
         }},
        {"displace: mirrored with a purely vertical drag equals non-mirrored",
         [&] {
             press(0.5f, 0.2f);
             (void)move(0.5f, 0.7f);
             const Points plain = Positions(mesh);
             // Half the view's height gives 100 units in this frame, so a whole view would give
             // 200.
             EXPECT_NEAR(plain[0].y - saved[0].y, 100.0f, 1e-3);
             // The second stroke has to start from the same positions as the first, or the two
             // travels would add up.
             Restore(saved);
             fx.mirrored = 1;
             press(0.5f, 0.2f);
             (void)move(0.5f, 0.7f);
             fx.mirrored = 0;
             EXPECT_TRUE(SameBytes(Positions(mesh), plain));
         }},
        {"displace: mirrored to the right moves the halves apart by the same weighted amount",
         [&] {
             // The top byte of the colour is the weight: 0x80 is 128, so of a travel of 100 this
             // vertex takes 100 * 128 / 255, about 50.2.
             Vertex(At(1, 0))->colour = 0x80FFFFFFu; // right half, weight 128/255
             Vertex(At(1, 4))->colour = 0x80FFFFFFu; // left half
             fx.mirrored = 1;
             press(0.25f, 0.5f);
             (void)move(0.75f, 0.5f); // dx = 100
             fx.mirrored = 0;
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k) {
                 const float w = k == size_t(At(1, 0)) || k == size_t(At(1, 4)) ? 128 / 255.0f : 1;
                 // A vertex exactly on the middle line, x = 0, counts as part of the right half
                 // and moves right.
                 const float expect = saved[k].x >= 0 ? 100 * w : -100 * w;
                 EXPECT_NEAR(now[k].x - saved[k].x, expect, 1e-3) << k;
                 EXPECT_EQ(now[k].y, saved[k].y) << k;
             }
             // Run puts back positions and not colours, so the full weight has to be restored here
             // for the later cases.
             Vertex(At(1, 0))->colour = Vertex(At(1, 4))->colour = 0xFF336699u;
         }},
        {"displace: described as \"Mirrored\" or as nothing",
         [&] {
             Step("fxDI"_4cc, identity, {1, F(3.0f), F(4.0f)});
             EXPECT_EQ(Describe(fx), "Displace   Mirrored");
             // Without the flag the separator after the name stays, so the expected text ends in
             // three spaces.
             Step("fxDI"_4cc, identity, {0, F(3.0f), F(4.0f)});
             EXPECT_EQ(Describe(fx), "Displace   ");
         }},
    };
    Run(cases, std::size(cases));
}

TEST_F(FXSettingsShapeTest, Rotate) {
    FXRotate fx;
    // Rotate works from the difference between two pointers, so both are set to the press point
    // and the first drag sees no travel. The result of that drag is returned, because in numeric
    // mode it is the one that turns the mesh.
    auto press = [&](float x, float y) {
        c.currentUnit = c.previousUnit = {x, y};
        (void)fx.MouseDown(&c);
        return fx.MouseDrag(&c);
    };
    // Moves the old pointer into previousUnit before setting the new one, as a host would between
    // two events; without it the travel would be counted from the press each time.
    auto move = [&](float x, float y) {
        c.previousUnit = c.currentUnit;
        c.currentUnit = {x, y};
        return fx.MouseDrag(&c);
    };
    // The saved positions turned by `angle` radians about the y (or x) axis through the
    // cylinder's box centre, the origin, worked out in double.
    auto turned = [&](double angle, bool aboutY) {
        Points out;
        // About y a quarter turn takes (0, 0, 20) to (20, 0, 0); about x it takes (0, 20, 0) to
        // (0, 0, 20). These signs fix the direction in which a positive angle has to turn.
        const double cs = std::cos(angle), sn = std::sin(angle);
        for (const OSIVector3& p : saved)
            out.push_back(
                aboutY ? OSIVector3{float(cs * p.x + sn * p.z), p.y, float(-sn * p.x + cs * p.z)}
                       : OSIVector3{p.x, float(cs * p.y - sn * p.z), float(sn * p.y + cs * p.z)});
        return out;
    };
    // The tolerance allows for float rounding gathered over several drags, each of which turns the
    // mesh a little further.
    auto near = [&](const Points& a, const Points& b) {
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_LT(Distance(a[k], b[k]), 2e-3f) << k;
    };
    const Case cases[] = {
        {"rotate: lock 1 with a horizontal drag changes nothing and asks for no redraw",
         [&] {
             // The pointer moves in x alone, which this lock ignores, so the drag has to return 0
             // as well as leave the bytes as they were.
             fx.lock = FXRotate::kVerticalOnly;
             EXPECT_EQ(press(0.2f, 0.5f), 0);
             EXPECT_EQ(move(0.6f, 0.5f), 0);
             fx.lock = FXRotate::kNoLock;
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
         }},
        {"rotate: the drag right after the press changes nothing",
         [&] {
             EXPECT_EQ(press(0.3f, 0.4f), 0);
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
         }},
        {"rotate: a horizontal drag across the whole view turns 4 radians about the view's y",
         [&] {
             // Lock 0 gets a level drag. Lock 2 gets one that also climbs 0.01 per event, up to y
             // = 0.58, and has to give the same turn because the vertical part is dropped.
             for (int32_t lock : {0, 2}) {
                 fx.lock = lock;
                 Restore(saved);
                 (void)press(0.0f, 0.5f);
                 // Each event covers an eighth of the view and so turns half a radian; the eight
                 // together make 4, about 229 degrees.
                 for (int k = 1; k <= 8; ++k)
                     EXPECT_EQ(move(k / 8.0f, 0.5f + (lock ? 0.01f * k : 0.0f)),
                               int32_t(0x80000002u));
                 near(Positions(mesh), turned(4.0, true));
             }
             fx.lock = 0;
         }},
        {"rotate: numeric, angle X 90: a click gives a quarter turn, dragging nothing more",
         [&] {
             fx.mode = 1;
             fx.angleX = 90.0f;
             // Here the drag that follows the press does report a change, although the pointer has
             // not moved: the angle comes from the setting and not from the travel.
             EXPECT_EQ(press(0.5f, 0.5f), int32_t(0x80000002u));
             // Kept so that the next drag can be compared byte for byte. A second quarter turn, or
             // a turn taken from the pointer's travel, would show.
             const Points click = Positions(mesh);
             near(click, turned(3.14159 / 2, false));
             (void)move(0.9f, 0.1f);
             EXPECT_TRUE(SameBytes(Positions(mesh), click));
             fx.mode = 0;
             fx.angleX = 0.0f;
         }},
        {"rotate: after many small events the rows have unit length",
         [&] {
             // A fixed seed makes a failure repeatable: the same walk comes back on the next run
             // with the same library.
             std::mt19937 random(7);
             std::uniform_real_distribution<float> step(-0.004f, 0.004f);
             (void)press(0.5f, 0.5f);
             // Each event multiplies another small turn into the rotation, so rounding errors
             // would build up over 2000 of them and the rows would drift from length 1, scaling or
             // skewing the mesh.
             for (int k = 0; k < 2000; ++k)
                 (void)move(c.currentUnit.x + step(random), c.currentUnit.y + step(random));
             for (int row = 0; row < 3; ++row) {
                 // Rows are four floats apart in the 4 by 4 matrix; the first three of a row are
                 // the part that turns.
                 const float* r = fx.rotation.m + 4 * row;
                 EXPECT_NEAR(
                     std::sqrt(double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2]),
                     1.0, 1e-5)
                     << row;
             }
         }},
        {"rotate: a replay reproduces the recorded rotation bit for bit",
         [&] {
             (void)press(0.2f, 0.3f);
             (void)move(0.5f, 0.45f);
             (void)move(0.55f, 0.8f);
             // A copy, because the tool's own matrix is cleared below and then filled again by the
             // replay.
             const OSIMatrix recorded = fx.rotation;
             Step("fxRO"_4cc, identity, Words(recorded));
             // Without this the comparison at the end would pass even if the replay ignored the
             // matrix in the step.
             fx.rotation.SetIdentity();
             Restore(saved);
             // Numeric mode would turn by an angle setting if the replay looked at the tool's
             // mode; the recorded matrix has to win.
             fx.mode = 1; // whatever the tool's mode
             EXPECT_EQ(Replay(fx), 0);
             fx.mode = 0;
             // Compares all 64 bytes, so even a difference between 0 and -0 would count.
             EXPECT_EQ(std::memcmp(fx.rotation.m, recorded.m, 64), 0);
         }},
        {"rotate: a step whose first row has length 2 is refused; the name alone describes",
         [&] {
             OSIMatrix twice;
             twice.SetIdentity();
             // The first row becomes (2, 0, 0), which would stretch the mesh along x instead of
             // turning it.
             twice[0] = 2.0f;
             Step("fxRO"_4cc, identity, Words(twice));
             EXPECT_NE(Replay(fx), 0);
             // 8 + 64 + 64: the refused step is still read to its end, so the stream stands where
             // a following step would begin.
             EXPECT_EQ(file->Position(), 136);
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
             EXPECT_EQ(Describe(fx), "Rotate");
         }},
    };
    Run(cases, std::size(cases));
}

TEST_F(FXSettingsShapeTest, Flatten) {
    FXFlatten fx;
    // Restores first, so that several modes can be tried one after another within a case, and
    // leaves the mode at 0, the value the other cases count on.
    auto drag = [&](int32_t mode, float amount) {
        Restore(saved);
        fx.mode = mode;
        (void)Drag(fx, amount, c.viewRotation);
        fx.mode = 0;
    };
    // The cylinder in the identity frame: z from -20 to 20, the axis of modes 1 and 2 the
    // line x = y = 0.
    const Case cases[] = {
        {"flatten: amount 0, or mask 0, moves nothing",
         [&] {
             for (int32_t mode : {0, 1, 2}) {
                 drag(mode, 0.0f);
                 EXPECT_TRUE(SameBytes(Positions(mesh), saved)) << mode;
             }
             // Clears the weight byte and keeps the colour below it, so the loop at the end of the
             // case can bring back full weight without having stored the colours.
             for (MeshVertex* v = mesh->vertices; v; v = v->next)
                 v->colour &= 0x00FFFFFFu;
             for (int32_t mode : {0, 1, 2}) {
                 drag(mode, 1.0f);
                 EXPECT_TRUE(SameBytes(Positions(mesh), saved)) << mode;
             }
             for (MeshVertex* v = mesh->vertices; v; v = v->next)
                 v->colour |= 0xFF000000u;
         }},
        {"flatten: mode 0 at 1 lands every vertex above the middle height on it",
         [&] {
             drag(0, 1.0f);
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k) {
                 // The box runs from -20 to 20, so its middle height is 0. Upper vertices land on
                 // it exactly, and those at or below it keep their value to the bit.
                 EXPECT_EQ(now[k].z, saved[k].z > 0 ? 0.0f : saved[k].z) << k;
                 EXPECT_EQ(now[k].x, saved[k].x) << k;
             }
         }},
        {"flatten: mode 1 at 1 lands every vertex beyond half the radius on that cylinder",
         [&] {
             // Worked out from the mesh: the distance of the vertex farthest from the axis, half
             // of which is the target at full amount.
             double radius = 0;
             for (const OSIVector3& p : saved)
                 radius = std::max(radius, std::hypot(double(p.x), double(p.y)));
             drag(1, 1.0f);
             const Points now = Positions(mesh);
             int landed = 0;
             for (size_t k = 0; k < now.size(); ++k) {
                 const double r = std::hypot(double(saved[k].x), double(saved[k].y));
                 EXPECT_EQ(now[k].z, saved[k].z) << k;
                 // The small margin leaves a vertex that lies on the target radius, up to
                 // rounding, among those that must stay.
                 if (r > radius / 2 + 1e-3) {
                     ++landed;
                     EXPECT_NEAR(std::hypot(now[k].x, now[k].y), radius / 2, 1e-3) << k;
                     // The vertex may move only along its own radius, so its angle about the axis
                     // has to survive.
                     EXPECT_NEAR(std::atan2(now[k].y, now[k].x), std::atan2(saved[k].y, saved[k].x),
                                 1e-4)
                         << k;
                 } else {
                     EXPECT_EQ(now[k].x, saved[k].x) << k;
                     EXPECT_EQ(now[k].y, saved[k].y) << k;
                 }
             }
             // Guards against a mesh in which no vertex lies outside the target, where the checks
             // above would prove nothing.
             EXPECT_GT(landed, 10);
         }},
        {"flatten: mode 2 sends a vertex straight above the centre to the pole",
         [&] {
             // A vertex straight above the centre has no direction across the view, which makes it
             // the special case of the spheric mode.
             std::unique_ptr<Mesh> m = FreeMesh(
                 {{0, 0, 10}, {10, 0, 0}, {-10, 0, 0}, {0, 10, 0}, {0, -10, 0}, {0, 0, -4}});
             c.object = m.get();
             drag(2, 1.0f);
             // Centre (0, 0, 3); the press radius is |(10, 0, -3)|, the target half of it.
             const float target = float(std::sqrt(109.0) / 2);
             const OSIVector3 top = geomtest::VertexTable(m.get())[0]->position;
             EXPECT_EQ(top.x, 0.0f);
             EXPECT_EQ(top.y, 0.0f);
             // The vertex starts 7 above the centre, beyond the target of about 5.22, and so comes
             // down to about 8.22.
             EXPECT_NEAR(top.z, 3.0f + target, 1e-4);
         }},
        {"flatten: dragging back gives the saved positions",
         [&] {
             c.viewRotation = TurnedFrame();
             for (int32_t mode : {0, 1, 2}) {
                 fx.mode = mode;
                 Restore(saved);
                 (void)Drag(fx, 1.0f, c.viewRotation);
                 // The same stroke goes on with amount 0. At amount 1 mode 0 has already put
                 // different heights on one plane, so the way back cannot be found from the
                 // current positions; it has to come from those of the press.
                 c.currentUnit.x = 0.0f;
                 (void)fx.MouseDrag(&c);
                 const Points now = Positions(mesh);
                 for (size_t k = 0; k < now.size(); ++k)
                     ASSERT_LT(Distance(now[k], saved[k]), 1e-4f) << mode << " " << k;
             }
             fx.mode = 0;
         }},
        {"flatten: a mode-1 step at 0.25 reads its name, \"Cylindric\" and 25.000",
         [&] {
             Step("fxFL"_4cc, identity, {1, F(0.25f)});
             EXPECT_EQ(Describe(fx), "Flatten   Cylindric   25.000");
             // The status follows the pointer in the context and not the step just described: 0.5
             // reads as 50 percent while the step holds 25.
             c.currentUnit.x = 0.5f;
             OSIString status;
             fx.StatusText(&c, status);
             EXPECT_EQ(status.Std(), "50.000");
         }},
        {"flatten: a mode of 5 from a file moves nothing and reads \"Spheric\"",
         [&] {
             // The two readers treat an unknown mode differently: the replay succeeds without
             // moving a vertex, and the description falls through to the last name.
             Step("fxFL"_4cc, identity, {5, F(1.0f)});
             EXPECT_EQ(Replay(fx), 0);
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
             // The mode from the step must not stay behind in the tool.
             EXPECT_EQ(fx.mode, 0);
             EXPECT_EQ(Describe(fx), "Flatten   Spheric   100.000");
         }},
    };
    Run(cases, std::size(cases));
}

TEST_F(FXSettingsShapeTest, Spikes) {
    FXSpikes fx;
    // Compares the mesh with the saved positions scaled by one factor, so the mesh has to be
    // restored before a second stroke is measured this way.
    auto scaledBy = [&](double f) {
        const Points now = Positions(mesh);
        for (size_t k = 0; k < now.size(); ++k) // the box centre is the origin
            ASSERT_LT(Distance(now[k], {float(saved[k].x * f), float(saved[k].y * f),
                                        float(saved[k].z * f)}),
                      1e-3f)
                << k;
    };
    const Case cases[] = {
        {"spikes: 0.5 moves nothing",
         [&] {
             // In a turned frame the positions may pass through the view and back, so the check
             // allows a little rounding instead of asking for equal bytes.
             c.viewRotation = TurnedFrame();
             (void)Drag(fx, 0.5f, c.viewRotation);
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k)
                 ASSERT_LT(Distance(now[k], saved[k]), 1e-4f) << k;
         }},
        {"spikes: a vertex at the centre is not scaled",
         [&] {
             std::unique_ptr<Mesh> fan = Fan(); // its box centre is its vertex 0
             c.object = fan.get();
             (void)Drag(fx, 1.0f, identity);
             const OSIVector3 centre = geomtest::VertexTable(fan.get())[0]->position;
             EXPECT_EQ(centre.x, 0.0f);
             EXPECT_EQ(centre.y, 0.0f);
             EXPECT_EQ(centre.z, 2.0f);
             // Shows that the stroke did act: a vertex 10 from the centre goes to 10 * 1.9.
             EXPECT_NEAR(geomtest::VertexTable(fan.get())[2]->position.x, 19.0f, 1e-4);
         }},
        {"spikes: frequency 0 and 1 scale uniformly",
         [&] {
             fx.frequency = 0;
             (void)Drag(fx, 0.8f, identity);
             // An amount of 0.8 lies 0.3 above the neutral 0.5, or 0.6 of the way to the end, so
             // the factor is 1 + 0.9 * 0.6 = 1.54.
             scaledBy(1 + 0.9 * 0.3 * 2);
             Restore(saved);
             fx.frequency = 1;
             (void)Drag(fx, 0.8f, identity);
             // The falloff exp(-4) is about 0.018 and leaves a factor of about 1.01: still
             // uniform, but far weaker than at frequency 0.
             scaledBy(1 + 0.9 * std::exp(-4.0) * 0.3 * 2);
             fx.frequency = 4;
         }},
        {"spikes: a negative frequency equals its absolute value",
         [&] {
             for (int32_t n : {3, 5}) {
                 fx.frequency = n;
                 (void)Drag(fx, 0.9f, TurnedFrame());
                 const Points positive = Positions(mesh);
                 // The negative count has to start from the same shape as the positive one.
                 Restore(saved);
                 fx.frequency = -n;
                 (void)Drag(fx, 0.9f, TurnedFrame());
                 EXPECT_TRUE(SameBytes(Positions(mesh), positive)) << n;
                 Restore(saved);
             }
             fx.frequency = 4;
         }},
        {"spikes: frequency 2 grows 6 spikes on the view axes, and 4 grows 18",
         [&] {
             // Of the 26 directions to the neighbours of a cube cell: 2 has full spikes along
             // the 6 axes, 4 also along the 12 half-way between two axes.
             for (auto [n, spikes] : {std::pair{2, 6}, std::pair{4, 18}}) {
                 int full = 0;
                 for (int x = -1; x <= 1; ++x)
                     for (int y = -1; y <= 1; ++y)
                         for (int z = -1; z <= 1; ++z) {
                             // The middle of the 3 by 3 by 3 block is no direction. What remains
                             // is 6 axes, 12 directions between two axes and 8 corners.
                             if (!x && !y && !z) continue;
                             const float f =
                                 FXSpikes::Factor(n, {float(x), float(y), float(z)}, 0.5f, 1.0f);
                             // A full spike has the largest factor, 1.9. The remaining directions
                             // must stay clearly below, under 1.2, so that a half-grown spike
                             // fails the test as well.
                             if (std::fabs(f - 1.9f) < 1e-5f)
                                 ++full;
                             else
                                 EXPECT_LT(f, 1.2f);
                         }
                 EXPECT_EQ(full, spikes) << n;
             }
         }},
        {"spikes: at 1 a free vertex in a spike direction ends at 1.9 times, at 0 at 0.1",
         [&] {
             const OSIVector3 p = saved[size_t(At(2, 0))]; // (20, 0, 0), on the frame's x axis
             // The expected numbers hold only for a vertex on the axis, so the assumption about
             // the mesh is checked first.
             ASSERT_EQ(p.y, 0.0f);
             (void)Drag(fx, 1.0f, identity);
             EXPECT_NEAR(Vertex(At(2, 0))->position.x, 38.0f, 1e-4);
             Restore(saved);
             (void)Drag(fx, 0.0f, identity);
             // The factor at the low end is 1 - 0.9 = 0.1, and 20 * 0.1 = 2.
             EXPECT_NEAR(Vertex(At(2, 0))->position.x, 2.0f, 1e-4);
         }},
        {"spikes: a sphere of 10 000 random vertices, some on the axes, never yields NaN",
         [&] {
             std::mt19937 random(11);
             std::normal_distribution<float> normal;
             // The box is -7.3..7.3 on each axis, its centre exactly the origin.
             Points points{{7.3f, 0, 0},  {-7.3f, 0, 0}, {0, 7.3f, 0},
                           {0, -7.3f, 0}, {0, 0, 7.3f},  {0, 0, -7.3f}};
             // On the axes: so near the centre that the squared length rounds below d.x
             // squared (1e-20 is one such), and further out.
             for (float r : {1e-20f, -1e-20f, 0.5f, 3.25f})
                 for (OSIVector3 p :
                      {OSIVector3{r, 0, 0}, OSIVector3{0, r, 0}, OSIVector3{0, 0, r}})
                     points.push_back(p);
             // The 6 box points and 12 axis points are already in, so 9982 random ones follow.
             while (points.size() < 10000) {
                 OSIVector3 v{normal(random), normal(random), normal(random)};
                 const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                 // Dividing a normally distributed vector by its length gives an even spread of
                 // directions. The radius of 7 stays inside the box of 7.3, so these points cannot
                 // shift its centre.
                 points.push_back({v.x / len * 7.0f, v.y / len * 7.0f, v.z / len * 7.0f});
             }
             std::unique_ptr<Mesh> sphere = FreeMesh(points);
             c.object = sphere.get();
             // The sphere is not restored between frequencies, so each round starts from the shape
             // that the one before it left.
             for (int32_t n : {1, 3, 4, 7}) {
                 fx.frequency = n;
                 (void)Drag(fx, 0.95f, identity);
                 for (MeshVertex* v = sphere->vertices; v; v = v->next)
                     ASSERT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y) &&
                                 std::isfinite(v->position.z))
                         << n;
             }
             fx.frequency = 4;
         }},
    };
    Run(cases, std::size(cases));
}

TEST_F(FXSettingsShapeTest, Stretch) {
    FXStretch fx;
    // Presses and drags at one point, since the stretch depends on where the pointer is and not on
    // its travel. The status is read after the drag because with shift the drag writes the snapped
    // point back into the context.
    auto at = [&](float x, float y, bool shift) {
        c.currentUnit = {x, y};
        c.shiftDown = shift;
        (void)fx.MouseDown(&c);
        (void)fx.MouseDrag(&c);
        OSIString status;
        fx.StatusText(&c, status);
        return status.Std();
    };
    const Case cases[] = {
        {"stretch: the middle reads 100.000 %, 100.000 % and moves nothing",
         [&] {
             EXPECT_EQ(at(0.5f, 0.5f, false), "100.000 %, 100.000 %");
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
         }},
        {"stretch: the right edge at half height stretches only view x",
         [&] {
             // The right edge is an amount of 1, which adds 90 percent; half height is the neutral
             // 0 and leaves y at 100.
             EXPECT_EQ(at(1.0f, 0.5f, false), "190.000 %, 100.000 %");
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k) {
                 EXPECT_NEAR(now[k].x, saved[k].x * 1.9f, 1e-4) << k;
                 EXPECT_EQ(now[k].y, saved[k].y) << k;
                 EXPECT_EQ(now[k].z, saved[k].z) << k;
             }
         }},
        {"stretch: the shift snap",
         [&] {
             // With |sx| under half of |sy| the stretch becomes vertical, and from twice |sy| on
             // horizontal. In between it is diagonal: x takes the size of y and keeps its own
             // sign, so (-0.5, 0.8) becomes (-0.8, 0.8). The rows at exactly half and exactly
             // twice pin down which side the limits belong to.
             const struct {
                 float sx, sy, x, y;
             } snaps[] = {
                 {0.3f, 0.8f, 0.0f, 0.8f},   {0.5f, 0.8f, 0.8f, 0.8f}, {-0.5f, 0.8f, -0.8f, 0.8f},
                 {0.9f, 0.3f, 0.9f, 0.0f},   {0.4f, 0.8f, 0.8f, 0.8f}, // half of |sy|: diagonal
                 {0.6f, 0.3f, 0.6f, 0.0f},   {0.0f, 0.0f, 0.0f, 0.0f}, // twice: horizontal
                 {0.5f, -0.8f, 0.8f, -0.8f},
             };
             for (const auto& s : snaps) {
                 SCOPED_TRACE(std::to_string(s.sx) + ", " + std::to_string(s.sy));
                 float x = s.sx, y = s.sy;
                 // Works in place on its two arguments, hence the copies of the table's values.
                 FXStretch::Snap(x, y);
                 EXPECT_EQ(x, s.x);
                 EXPECT_EQ(y, s.y);
                 // Through a drag: the snapped amounts go back into the context.
                 (void)at((s.sx + 1) * 0.5f, (s.sy + 1) * 0.5f, true);
                 // Turns the pointer's 0 to 1 range back into the -1 to 1 range of the table; 0.9
                 // gives 0.8.
                 EXPECT_NEAR((c.currentUnit.x - 0.5f) * 2, s.x, 1e-6);
                 EXPECT_NEAR((c.currentUnit.y - 0.5f) * 2, s.y, 1e-6);
             }
         }},
        {"stretch: the step holds the snapped amounts and replays without shift",
         [&] {
             OSIFile rec;
             ASSERT_EQ(rec.OpenScratch(), 0);
             SetRecordingStream(&rec);
             (void)at(0.65f, 0.9f, true); // (0.3, 0.8): vertical only
             (void)fx.MouseUp(&c);
             SetRecordingStream(nullptr);
             const Points recorded = Positions(mesh);
             for (size_t k = 0; k < recorded.size(); ++k)
                 ASSERT_EQ(recorded[k].x, saved[k].x) << k;
             // Skips the 8-byte head and the 64-byte frame to reach the two amounts.
             ASSERT_EQ(rec.Seek(0, 72), 0);
             float ax = 0, ay = 0;
             ASSERT_EQ(rec.ReadLong(&ax), 0);
             ASSERT_EQ(rec.ReadLong(&ay), 0);
             // The step keeps pointer units: the snapped x amount of 0 is stored as 0.5 and the y
             // amount of 0.8 as 0.9. Storing the raw 0.65 would make the replay stretch x too, as
             // it knows nothing of the shift key.
             EXPECT_EQ(ax, 0.5f);
             EXPECT_NEAR(ay, 0.9f, 1e-6);
             Restore(saved);
             Step("fxST"_4cc, identity, {F(ax), F(ay)});
             EXPECT_EQ(Replay(fx), 0);
             EXPECT_TRUE(SameBytes(Positions(mesh), recorded));
             // The description gives the amounts in percent, (0.9 - 0.5) * 2 * 100 = 80, and not
             // the resulting size that the status line shows.
             EXPECT_EQ(Describe(fx), "Stretch   0.000   80.000");
         }},
    };
    Run(cases, std::size(cases));
}

TEST_F(FXSettingsShapeTest, Waves) {
    FXWaves fx;
    const Case cases[] = {
        {"waves: 0.5, and wave count 0, move nothing",
         [&] {
             // Two separate reasons for no movement: a neutral amount with waves, and a strong
             // amount without waves.
             for (auto [count, amount] : {std::pair{4, 0.5f}, std::pair{0, 0.9f}}) {
                 fx.waveCount = count;
                 Restore(saved);
                 (void)Drag(fx, amount, TurnedFrame());
                 const Points now = Positions(mesh);
                 for (size_t k = 0; k < now.size(); ++k)
                     ASSERT_LT(Distance(now[k], saved[k]), 1e-4f) << count << " " << k;
             }
             fx.waveCount = 4;
         }},
        {"waves: a negative count gives the shape of its absolute value",
         [&] {
             fx.waveCount = 3;
             (void)Drag(fx, 0.9f, TurnedFrame());
             const Points positive = Positions(mesh);
             Restore(saved);
             fx.waveCount = -3;
             (void)Drag(fx, 0.9f, TurnedFrame());
             EXPECT_TRUE(SameBytes(Positions(mesh), positive));
             fx.waveCount = 4;
         }},
        {"waves: the bottom row, and rows a whole wave above it, stay",
         [&] {
             fx.waveCount = 2; // a wave per 50: rows 0, 2 and 4 stay, 1 and 3 swell 1.54 times
             (void)Drag(fx, 0.8f, identity);
             // The stroke has already moved the vertices, so the setting can go back before the
             // checks.
             fx.waveCount = 4;
             for (int ring = 0; ring < kRings; ++ring)
                 for (int k = 0; k < kAround; ++k) {
                     const OSIVector3 p = Vertex(At(ring, k))->position,
                                      s = saved[size_t(At(ring, k))];
                     // Odd rows lie half a wave up, where the swelling is greatest: 1 + 0.9 * 0.6
                     // = 1.54 for an amount of 0.8.
                     const float f = ring % 2 ? 1.54f : 1.0f;
                     EXPECT_NEAR(p.x, s.x * f, 1e-3) << ring << " " << k;
                     EXPECT_NEAR(p.z, s.z * f, 1e-3) << ring << " " << k;
                 }
         }},
        {"waves: no vertex changes its view y",
         [&] {
             const OSIMatrix frame = TurnedFrame();
             (void)Drag(fx, 0.1f, frame);
             // Both sets are taken into the turned frame, because the axis that must not change is
             // the view's and not the mesh's own.
             const Points before = InFrame(saved, frame), after = InFrame(Positions(mesh), frame);
             // Without this flag a stroke that did nothing would pass. One vertex that travels
             // more than a unit is enough.
             bool moved = false;
             for (size_t k = 0; k < after.size(); ++k) {
                 EXPECT_NEAR(after[k].y, before[k].y, 1e-4) << k;
                 moved |= Distance(after[k], before[k]) > 1;
             }
             EXPECT_TRUE(moved);
         }},
    };
    Run(cases, std::size(cases));
}

TEST_F(FXSettingsShapeTest, Cogs) {
    FXCogs fx;
    const Case cases[] = {
        {"cogs: 0.5 moves nothing",
         [&] {
             (void)Drag(fx, 0.5f, TurnedFrame());
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k)
                 ASSERT_LT(Distance(now[k], saved[k]), 1e-4f) << k;
         }},
        {"cogs: the axis, mask 0 and the start of a period stay",
         [&] {
             std::unique_ptr<Mesh> fan = Fan(); // the axis through vertex 0; +x at vertex 2
             c.object = fan.get();
             // Holds pointers into the fan, which therefore has to outlive the table; both are
             // local to this case.
             const std::vector<MeshVertex*> v = geomtest::VertexTable(fan.get());
             v[3]->colour = 0x00FFFFFFu; // (0, 10), masked
             const Points before = Positions(fan.get());
             for (int32_t shape : {0, 2, 1}) {
                 fx.waveShape = shape;
                 // The shared restore works on the positions of the fixture's mesh, so the fan is
                 // put back by hand before each shape.
                 for (size_t k = 0; k < v.size(); ++k)
                     v[k]->position = before[k];
                 (void)Drag(fx, 1.0f, identity);
                 const Points now = Positions(fan.get());
                 // The vertex on the axis has no angle and no radius to scale, so it has to keep
                 // its place exactly, whatever the shape.
                 EXPECT_EQ(now[0].x, before[0].x) << shape;
                 EXPECT_EQ(now[3].y, before[3].y) << shape;
                 // Step starts each period at -1: the +x vertex moves in.
                 if (shape == 1)
                     EXPECT_NEAR(now[2].x, 8.0f, 1e-5);
                 else
                     EXPECT_NEAR(now[2].x, 10.0f, 1e-5) << shape;
             }
             fx.waveShape = 0;
         }},
        {"cogs: tooth count 0 with \"Step\" scales the whole outline by one factor",
         [&] {
             // Without teeth the angle no longer matters and the whole outline sits at the start
             // of a period, where this shape is -1: at full amount that is 1 - 0.2 = 0.8.
             fx.toothCount = 0;
             fx.waveShape = 1;
             (void)Drag(fx, 1.0f, identity);
             fx.toothCount = 5;
             fx.waveShape = 0;
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k) {
                 EXPECT_NEAR(now[k].x, saved[k].x * 0.8f, 1e-4) << k;
                 EXPECT_NEAR(now[k].y, saved[k].y * 0.8f, 1e-4) << k;
                 EXPECT_EQ(now[k].z, saved[k].z) << k;
             }
         }},
        {"cogs: straight below the centre the angle is 6.28318 - pi/2",
         [&] {
             // The full circle here is the short constant and not 2 * M_PI. The two differ by
             // about 5e-6, which is more than the float spacing near 4.7, so the exact comparison
             // would notice a change of constant.
             EXPECT_EQ(FXCogs::Angle(0.0f, -10.0f, 10.0f), 6.28318f - float(M_PI / 2));
             EXPECT_EQ(FXCogs::Angle(0.0f, 10.0f, 10.0f), float(M_PI / 2));
         }},
        {"cogs: no vertex changes its view z",
         [&] {
             const OSIMatrix frame = TurnedFrame();
             (void)Drag(fx, 0.9f, frame);
             const Points before = InFrame(saved, frame), after = InFrame(Positions(mesh), frame);
             bool moved = false;
             for (size_t k = 0; k < after.size(); ++k) {
                 EXPECT_NEAR(after[k].z, before[k].z, 1e-4) << k;
                 // Shows that the stroke acted at all, as otherwise an unchanged z would mean
                 // nothing.
                 moved |= Distance(after[k], before[k]) > 0.5f;
             }
             EXPECT_TRUE(moved);
         }},
        {"cogs: a step of shape 7 is described and applied as \"Triangle\"",
         [&] {
             // The words are the shape, the tooth count and the amount; 0.9 reads as (0.9 - 0.5) *
             // 2 * 100 = 80 percent.
             Step("fxCG"_4cc, identity, {2, 3, F(0.9f)});
             EXPECT_EQ(Describe(fx), "Cogs   Triangle   3   80.000");
             EXPECT_EQ(Replay(fx), 0);
             const Points triangle = Positions(mesh);
             // If the valid shape moved nothing, the equality with the out-of-range shape below
             // would be empty.
             EXPECT_FALSE(SameBytes(triangle, saved));
             Restore(saved);
             Step("fxCG"_4cc, identity, {7, 3, F(0.9f)});
             EXPECT_EQ(Describe(fx), "Cogs   Triangle   3   80.000");
             EXPECT_EQ(Replay(fx), 0);
             EXPECT_TRUE(SameBytes(Positions(mesh), triangle));
             // Neither replay may leave its shape in the tool, whose own setting is still 0.
             EXPECT_EQ(fx.waveShape, 0);
         }},
    };
    Run(cases, std::size(cases));
}

} // namespace
} // namespace fxmesh
