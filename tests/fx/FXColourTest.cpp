// The colour FX on the cylinder standing on the y axis: the base (white after start-up, the
// swatch word, the 80-byte step, its description, the replay with the recorded colour that puts
// the tool's colour back, and the steps it refuses), then one table of
// the five patterns' edge cases.
#include <functional>
#include <limits>
#include <memory>

#include "tests/fx/FXMeshSupport.h"
#include "platform/windows/OSIWindow.h"
#include "tools/fx/FXPaintPatterns.h"
#include "tools/fx/FXZigZag.h"

namespace fxmesh {
namespace {

// Each call makes five new tools owned by the returned vector, so a pattern colour set on one in a
// test is gone when that vector goes.
std::vector<std::unique_ptr<FXParamColor>> Patterns() {
    std::vector<std::unique_ptr<FXParamColor>> out;
    out.emplace_back(new FXPaintClouds);
    out.emplace_back(new FXPaintGradient);
    out.emplace_back(new FXPaintMarble);
    out.emplace_back(new FXPaintNoise);
    out.emplace_back(new FXPaintVeins);
    return out;
}

// Each channel (c x k + s x (256 - k)) >> 8, worked per byte.
uint32_t Mixed(uint32_t c, uint32_t s, uint32_t k) {
    // The top byte is taken from `s` alone and the loop stops at shift 16, so a vertex's mask byte
    // is never mixed. Weight 0 gives back `s` and weight 256 gives `c` exactly; the shift rounds
    // down in between.
    uint32_t out = s & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= (((c >> shift & 0xFF) * k + (s >> shift & 0xFF) * (256 - k)) >> 8) << shift;
    return out;
}

// The scratch stream plays both parts: a stroke records its step into it, and the replay reads the
// step back from it. Tests that only need a damaged or odd step fill it through WriteStep instead.
class FXColourTest : public FXMeshTest {
protected:
    void SetUp() override {
        FXMeshTest::SetUp();
        ASSERT_EQ(stream.OpenScratch(), 0);
    }
    // A colour step word by word, `keep` bytes of its 80, the stream after its size.
    void WriteStep(OSIType id, int32_t size, const OSIMatrix& m, float amount, uint32_t colour,
                   int32_t keep = 80) {
        // The whole step is built in a second file first, so that `keep` can cut it at any byte,
        // even in the middle of a word. The full length is 8 for id and size, 64 for the matrix, 4
        // for the amount and 4 for the colour.
        OSIFile f;
        ASSERT_EQ(f.OpenScratch(), 0);
        ASSERT_EQ(f.WriteLong(int32_t(id)), 0);
        ASSERT_EQ(f.WriteLong(size), 0);
        ASSERT_EQ(f.WriteLongs(m.m, 16), 0);
        ASSERT_EQ(f.WriteFloat(amount), 0);
        ASSERT_EQ(f.WriteLong(int32_t(colour)), 0);
        ASSERT_EQ(f.Seek(0, 0), 0);
        // Emptied before the copy, or a short step would be followed by the tail of a longer one
        // written earlier and would not end where the case says.
        ASSERT_EQ(stream.Seek(0, 0), 0);
        ASSERT_EQ(stream.Truncate(), 0);
        ASSERT_EQ(stream.CopyFrom(f, keep), 0);
        // A replay starts at the payload, past the id and the size word of 4 bytes each.
        ASSERT_EQ(stream.Seek(0, 8), 0);
    }
    OSIFile stream;
};

TEST_F(FXColourTest, AfterStartUpEveryColourFXPaintsWhiteAndShowsAWhiteSwatch) {
    for (const auto& fx : Patterns()) {
        SCOPED_TRACE(fx->name.Std());
        EXPECT_EQ(fx->patternColor, 0x00FFFFFFu);
        // The swatch word is 02 in the top byte over the 24 bits of the colour, so it stays
        // nonzero when the colour is 0.
        EXPECT_EQ(uint32_t(fx->HasOptions()), 0x02FFFFFFu);
        fx->patternColor = 0;
        EXPECT_EQ(uint32_t(fx->HasOptions()), 0x02000000u) << "black still has a swatch";
    }
    FXPaintGradient gradient;
    (void)Drag(gradient, 1.0f);
    // Ring 4 is the top of the cylinder and ring 0 the bottom: the top takes the white in full,
    // the bottom keeps the colour it had.
    EXPECT_EQ(Vertex(At(4, 0))->colour, 0xFFFFFFFFu);
    EXPECT_EQ(Vertex(At(0, 0))->colour, 0xFF336699u);
}

TEST_F(FXColourTest, AStepIs80BytesDescribedByItsAmountAndReplaysItsOwnColour) {
    SetRecordingStream(&stream);
    FXPaintClouds clouds;
    clouds.patternColor = 0x00FF0000u;
    const Colours before = ColoursOf(mesh);
    // The starting colours are in the keyframe before the stroke is made; the undo further down
    // must bring back exactly these.
    ASSERT_EQ(StoreVertexColoursInKeyFrame(mesh), 0);
    EXPECT_EQ(Stroke(clouds, 0.5f), int32_t(0x80000001u));
    // Recording ends here, so the undo and the replay below run with no stream set, and the stream
    // they read holds just this one step.
    SetRecordingStream(nullptr);
    const Colours painted = ColoursOf(mesh);
    EXPECT_NE(painted, before);
    ASSERT_EQ(stream.Length(), 80);
    ASSERT_EQ(stream.Seek(0, 0), 0);
    OSIType id = 0;
    int32_t size = 0;
    uint32_t colour = 0;
    float amount = 0;
    OSIMatrix m;
    ASSERT_EQ(stream.ReadLong(&id), 0);
    ASSERT_EQ(stream.ReadLong(&size), 0);
    ASSERT_EQ(stream.ReadLongs(m.m, 16), 0);
    ASSERT_EQ(stream.ReadLong(&amount), 0);
    ASSERT_EQ(stream.ReadLong(&colour), 0);
    EXPECT_EQ(id, "fxPC"_4cc);
    // The size word counts the payload only: 64 + 4 + 4 = 72, with the 8 bytes of id and size left
    // out.
    EXPECT_EQ(size, 72);
    EXPECT_EQ(amount, 0.5f);
    EXPECT_EQ(colour, 0x00FF0000u);
    ASSERT_EQ(stream.Seek(0, 8), 0);
    OSIString text;
    ASSERT_EQ(clouds.DescribeStep(&stream, 72, text), 0);
    EXPECT_EQ(text.Std(), "Paint Clouds   50.000");
    // The status while dragging: the plain percentage.
    OSIString status;
    c.currentUnit.x = 0.25f;
    clouds.StatusText(&c, status);
    EXPECT_EQ(status.Std(), "25.000");
    // DescribeStep has read its payload to the end, 8 + 72, and the status text took nothing from
    // the stream.
    EXPECT_EQ(stream.Position(), 80);
    // Undone, then replayed by a tool of another colour: the recorded red, and both colours
    // as they were.
    ASSERT_EQ(Undo(), 0);
    ASSERT_EQ(ColoursOf(mesh), before);
    // Green in the tool and red in the step: if the replay used the tool's own colour, the
    // comparison with `painted` would fail.
    clouds.patternColor = 0x0000FF00u;
    ASSERT_EQ(stream.Seek(0, 8), 0);
    // A fresh context with nothing but the object set, so the frame and the amount have to come
    // from the step and not from what the drag left in `c`.
    ToolContext player;
    player.object = mesh;
    EXPECT_EQ(clouds.ReplayStep(&stream, 72, &player), 0);
    EXPECT_EQ(stream.Position(), 80);
    EXPECT_EQ(ColoursOf(mesh), painted);
    EXPECT_EQ(clouds.patternColor, 0x0000FF00u);
}

TEST_F(FXColourTest, AColourStepThatCannotBeUsedPaintsNothing) {
    OSIMatrix identity;
    identity.SetIdentity();
    OSIMatrix flat = identity;
    // Element 5 is the second one on the diagonal; with 0 there the y axis collapses and the
    // matrix has no inverse.
    flat[5] = 0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t size;
        OSIMatrix m;
        float amount;
        int32_t keep;
        // Where the stream must stand after the refusal: at 8 + size, or at the end of the data if
        // that comes first. The colour word starts at byte 76, so keeping 78 leaves half of it. A
        // payload of 68 has room for matrix and amount but no colour, and ends at 76 though all 80
        // bytes are present.
        int32_t end;
    } cases[] = {
        {"cut inside its colour word", 72, identity, 1.0f, 78, 78},
        {"cut inside the matrix", 72, identity, 1.0f, 30, 30},
        {"a payload of 68", 68, identity, 1.0f, 80, 76},
        {"a frame that cannot be inverted", 72, flat, 1.0f, 80, 80},
        {"a NaN amount", 72, identity, nan, 80, 80},
    };
    const Colours before = ColoursOf(mesh);
    FXPaintGradient gradient;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        WriteStep(gradient.id, tc.size, tc.m, tc.amount, 0x00FF0000u, tc.keep);
        // Taken before the replay to show that a refused step leaves the undo position where it
        // was.
        const UndoRing ring = UndoGetRing();
        ToolContext player;
        player.object = mesh;
        EXPECT_NE(gradient.ReplayStep(&stream, tc.size, &player), 0);
        EXPECT_EQ(stream.Position(), tc.end);
        EXPECT_EQ(ColoursOf(mesh), before);
        EXPECT_EQ(UndoGetRing().current, ring.current);
        // The recorded red must not stay behind in the tool when the step is refused.
        EXPECT_EQ(gradient.patternColor, 0x00FFFFFFu);
    }
    // A live drag in a frame that cannot be inverted paints nothing either.
    EXPECT_EQ(Drag(gradient, 1.0f, flat), 0);
    EXPECT_EQ(ColoursOf(mesh), before);
}

TEST_F(FXColourTest, ThePatterns) {
    const Points saved = Positions(mesh);
    const Colours savedColours = ColoursOf(mesh);
    // Some cases move vertices and others repaint them, so both are put back after each case;
    // colours are matched to vertices by their order in the list.
    auto reset = [&] {
        Restore(saved);
        size_t i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) v->colour = savedColours[i];
    };
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"amount 0 after dragging right and back gives the saved colours; mask 0 keeps its own",
         [&] {
             // A top byte of 0 is the mask that shields this vertex. `start` is taken after this
             // line, so it includes the changed colour.
             Vertex(At(3, 2))->colour = 0x00445566u;
             const Colours start = ColoursOf(mesh);
             for (const auto& fx : Patterns()) {
                 SCOPED_TRACE(fx->name.Std());
                 fx->patternColor = 0x00FF00FFu;
                 (void)Drag(*fx, 1.0f, TurnedFrame());
                 EXPECT_NE(ColoursOf(mesh), start);
                 EXPECT_EQ(Vertex(At(3, 2))->colour, 0x00445566u);
                 for (MeshVertex* v = mesh->vertices; v; v = v->next)
                     if (v != Vertex(At(3, 2))) ASSERT_EQ(v->colour >> 24, 0xFFu);
                 // Still the same drag, without a release. At full amount a vertex may have lost
                 // its old colour altogether, so the exact match below holds only if each move
                 // mixes from the colours saved at the start of the drag.
                 c.currentUnit.x = 0.0f;
                 (void)fx->MouseDrag(&c);
                 EXPECT_EQ(ColoursOf(mesh), start);
             }
         }},
        {"gradient keeps the lowest vertex and gives the highest the pattern colour exactly", [&] {
             FXPaintGradient gradient;
             gradient.patternColor = 0x00A0B0C0u;
             (void)Drag(gradient, 1.0f);
             for (int k = 0; k < kAround; ++k) {
                 EXPECT_EQ(Vertex(At(0, k))->colour, 0xFF336699u);
                 // The weight has to reach 256 here. With 255 the red byte would be (160 x 255 +
                 // 51) >> 8 = 159 instead of 160.
                 EXPECT_EQ(Vertex(At(4, k))->colour, 0xFFA0B0C0u);
                 // A quarter of the way up: k = 64.
                 EXPECT_EQ(Vertex(At(1, k))->colour, Mixed(0x00A0B0C0u, 0xFF336699u, 64));
             }
         }},
        {"a mesh flat along view y takes the extent 0.01", [&] {
             for (MeshVertex* v = mesh->vertices; v; v = v->next) v->position.y = 0.0f;
             // The real extent is 0.005, below the minimum of 0.01, so the top ring counts as
             // halfway: 0.005 / 0.01 x 256 = 128. Measured against its own extent it would turn
             // fully white.
             for (int k = 0; k < kAround; ++k) Vertex(At(4, k))->position.y = 0.005f;
             FXPaintGradient gradient;
             (void)Drag(gradient, 1.0f);
             EXPECT_EQ(Vertex(At(4, 0))->colour, Mixed(0x00FFFFFFu, 0xFF336699u, 128));
             EXPECT_EQ(Vertex(At(2, 0))->colour, 0xFF336699u);
         }},
        {"noise gives vertex i entry i of the table, the same in every drag", [&] {
             FXPaintNoise noise;
             noise.patternColor = 0;
             for (MeshVertex* v = mesh->vertices; v; v = v->next) v->colour = 0xFFFFFFFFu;
             (void)Drag(noise, 0.7f);
             const Colours first = ColoursOf(mesh);
             // Moves the running random sequence on between two moves of one drag; the colours
             // stay the same only if the weights are looked up by vertex index.
             for (int i = 0; i < 1000; ++i) (void)OSINoiseNextRandom();
             (void)noise.MouseDrag(&c);
             EXPECT_EQ(ColoursOf(mesh), first);
             uint32_t i = 0;
             for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) {
                 // Mask 1, amount 0.7 and the table entry, cut to a whole number: an entry of 0.5
                 // gives 89.6, so k = 89 and white painted with black becomes 255 x 167 >> 8 =
                 // 166.
                 const uint32_t k = uint32_t(1.0f * 0.7f * OSINoiseRandomAt(i) * 256.0f);
                 ASSERT_EQ(v->colour, Mixed(0, 0xFFFFFFFFu, k)) << i;
             }
         }},
        {"clouds never passes weight 252, even at full mask and amount 1", [&] {
             FXPaintClouds clouds;
             for (MeshVertex* v = mesh->vertices; v; v = v->next) v->colour = 0xFF000000u;
             // The factors build on each other, since the positions are not put back in between: x
             // ends up at 1, 0.01 and then 0.37 times its first value.
             for (float scale : {1.0f, 0.01f, 37.0f}) {
                 for (MeshVertex* v = mesh->vertices; v; v = v->next) v->position.x *= scale;
                 (void)Drag(clouds, 1.0f, TurnedFrame());
                 // 255 x k >> 8 is at most 251 for k up to 252.
                 for (MeshVertex* v = mesh->vertices; v; v = v->next)
                     ASSERT_LE(v->colour & 0xFF, 251u);
             }
             // The bound at its source: the turbulence is sampled on a 40 x 40 grid at z = 0.5,
             // and 0.984375 x 256 is the weight 252.
             float highest = 0;
             for (int x = 0; x < 40; ++x)
                 for (int y = 0; y < 40; ++y)
                     highest = std::max(highest,
                                        FXPatternTurbulence({x * 0.025f, y * 0.025f, 0.5f}));
             EXPECT_LE(highest, 0.984375f);
         }},
        {"marble and veins are complementary at full mask", [&] {
             FXPaintMarble marble;
             FXPaintVeins veins;
             for (MeshVertex* v = mesh->vertices; v; v = v->next) v->colour = 0xFF000000u;
             (void)Drag(marble, 1.0f, TurnedFrame());
             const Colours m = ColoursOf(mesh);
             // Black again before the second pattern, and the same frame for both, so each blue
             // byte is 255 x k >> 8 of its own weight at the same place. Weights 100 and 155 give
             // 99 + 154 = 253; 256 and 0 give 255.
             for (MeshVertex* v = mesh->vertices; v; v = v->next) v->colour = 0xFF000000u;
             (void)Drag(veins, 1.0f, TurnedFrame());
             const Colours w = ColoursOf(mesh);
             // Counts vertices where both patterns show, since a plain split into 0 and 255 would
             // also pass the sums.
             int both = 0;
             for (size_t k = 0; k < m.size(); ++k) {
                 // k1 + k2 is 255 or 256: the blue bytes add up to 253..255.
                 const uint32_t sum = (m[k] & 0xFF) + (w[k] & 0xFF);
                 ASSERT_GE(sum, 253u) << k;
                 ASSERT_LE(sum, 255u) << k;
                 both += (m[k] & 0xFF) != 0 && (w[k] & 0xFF) != 0;
             }
             EXPECT_GT(both, 0) << "some vertices lie near a band";
         }},
        {"a replay on the same mesh reproduces the colours of the release", [&] {
             ASSERT_EQ(StoreVertexColoursInKeyFrame(mesh), 0);
             for (const auto& fx : Patterns()) {
                 SCOPED_TRACE(fx->name.Std());
                 fx->patternColor = 0x00208040u;
                 // Each pattern's step must start at byte 0 of an empty stream, because the replay
                 // below looks for its payload at 8.
                 ASSERT_EQ(stream.Seek(0, 0), 0);
                 ASSERT_EQ(stream.Truncate(), 0);
                 SetRecordingStream(&stream);
                 (void)Drag(*fx, 0.9f, TurnedFrame());
                 (void)fx->MouseUp(&c);
                 SetRecordingStream(nullptr);
                 const Colours released = ColoursOf(mesh);
                 ASSERT_EQ(Undo(), 0);
                 ASSERT_EQ(ColoursOf(mesh), savedColours);
                 ASSERT_EQ(stream.Seek(0, 8), 0);
                 ToolContext player;
                 player.object = mesh;
                 EXPECT_EQ(fx->ReplayStep(&stream, 72, &player), 0);
                 EXPECT_EQ(ColoursOf(mesh), released);
                 // A replay that succeeds can be undone like a stroke. This takes it back, so the
                 // next pattern starts from the saved colours too.
                 ASSERT_EQ(Undo(), 0);
             }
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A failed ASSERT inside a case leaves only its lambda, so reset() still runs and the
        // following cases are not disturbed.
        tc.run();
        reset();
    }
}

} // namespace
} // namespace fxmesh

namespace fxmesh {
namespace {

// Without the window templates the options of the zig-zag and of a colour FX beep and open
// nothing; a step editor fails silently.
TEST_F(FXColourTest, OptionsThatCannotBeMadeBeep) {
    OSISetProgramFolder(folder.File("no program"));
    FXZigZag zz;
    FXPaintNoise noise;
    // The counter runs on over the whole process, so only the difference counts: one beep for each
    // of the two OpenOptions calls, and none added by the EditStep calls after them.
    const int beeps = HostBeepCount();
    EXPECT_EQ(zz.OpenOptions(), 0);
    EXPECT_EQ(noise.OpenOptions(), 0);
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    EXPECT_EQ(OSIWindow::GetFront(false), nullptr);
    EXPECT_EQ(zz.EditStep(&stream, 0), 0);
    EXPECT_EQ(noise.EditStep(&stream, 0), 0);
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    EXPECT_EQ(OSIWindow::GetFront(false), nullptr);
}

} // namespace
} // namespace fxmesh
