// The height-map projection tools as the model view, the task player and the step list drive
// them: the amount of a drag, the mask, the image's edges and black pixels, the spherical
// centre, the recorded step, its replay (edited and damaged steps, the palette's settings put
// back on every path) and its text; then the step editor on task files built word by word.
#include "tests/sculpt/ReliefMorphSupport.h"
#include "tools/relief/ReliefworksMap.h"
#include "tools/relief/ReliefworksMapOptions.h"

namespace viewtest {
namespace {

// Drives three projection tools, planar, cylindrical and spherical, through one shared tool
// context, as a user's press, drags and release would. Drag and Use fill that context with the
// object and the pointer's x, and the tests then read the mesh, status text, recorded bytes or
// undo count. The picture must be set and the mesh keyed before a press, because the tools take
// their heights from the palette and their starting positions from the keyframe. The replay tests
// build the same step bytes by hand and compare the result with a live use.
class ReliefworksMapTest : public ReliefMorphTest {
protected:
    // The base set-up has to run first: it registers the tools, and the lookups by id below depend
    // on that.
    void SetUp() override {
        ReliefMorphTest::SetUp();
        planar = dynamic_cast<ReliefworksMap*>(Tool::FindTool("rwPL"_4cc));
        cylindric = dynamic_cast<ReliefworksMap*>(Tool::FindTool("rwCY"_4cc));
        spheric = dynamic_cast<ReliefworksMap*>(Tool::FindTool("rwSP"_4cc));
        ASSERT_TRUE(planar && cylindric && spheric);
        // With an identity view, the view's axes are the mesh's own, so expected positions can be
        // worked out directly from vertex coordinates.
        c.viewMatrix.SetIdentity();
    }
    // A press (unless it goes on the drag of one) and drags to each x, without the release.
    void Drag(ReliefworksMap& tool, Object* mesh, std::initializer_list<float> xs,
              bool press = true) {
        // The context outlives the call, so a later Drag with press false carries on the same use,
        // and MouseUp still sees the last object and x.
        c.object = mesh;
        if (press) {
            // The press lands at x = 0.5, where the amount 2x - 1 is 0.
            c.currentUnit = {0.5f, 0.5f};
            (void)tool.MouseDown(&c);
        }
        for (float x : xs) {
            c.currentUnit.x = x;
            EXPECT_EQ(tool.MouseDrag(&c), int32_t(0x80000002u));
        }
    }
    // A whole use: press, drag to x, release.
    void Use(ReliefworksMap& tool, Object* mesh, float x) {
        // The pointer stays at the dragged x for the release, so that is the x the finished use
        // stands for.
        Drag(tool, mesh, {x});
        EXPECT_EQ(tool.MouseUp(&c), int32_t(0x80000001u));
    }
    static float Length(const OSIVector3& p) { return std::hypot(p.x, p.y, p.z); }

    ReliefworksMap* planar = nullptr;
    ReliefworksMap* cylindric = nullptr;
    ReliefworksMap* spheric = nullptr;
    // Shared by the helpers and the test body; the framework builds a new fixture for each test,
    // so no pointer state leaks between tests.
    ToolContext c;
};

TEST_F(ReliefworksMapTest, TheDragsXSetsTheAmountFromItsKeyframeAndMaskZeroNeverMoves) {
    WhitePicture();
    Mesh* ball = Keyed(Ball(50.0f));
    // Taken before the press, as the reference for x = 0.5, which must give these bytes back.
    const Points key = Positions(ball);
    // The free vertex on the +x equator maps to u = 0.5, v = 0: white.
    MeshVertex* equator = nullptr;
    MeshVertex* masked = nullptr;
    // The equator vertex is matched with a tolerance because the lathe computes it from sine and
    // cosine. The masked one is the first other vertex with |y| below 30, which keeps it away from
    // the poles.
    for (MeshVertex* v = ball->vertices; v; v = v->next) {
        if (std::fabs(v->position.x - 50.0f) < 1e-3f && std::fabs(v->position.y) < 1e-3f)
            equator = v;
        else if (!masked && std::fabs(v->position.y) < 30.0f)
            masked = v;
    }
    ASSERT_TRUE(equator && masked);
    // Clears only the top byte, the mask; the grey in the lower 24 bits stays as Ball set it.
    masked->colour = 0x00808080u;
    const OSIVector3 maskedAt = masked->position;
    // The ratio is 1 + 0.8a with a = 2x - 1. For x = 0.75, a is 0.5 and the ratio 1.4, so the
    // vertex at 50 goes to 70.
    const struct {
        float x, ratio;
        const char* status;
    } cases[] = {
        {0.5f, 1.0f, "0.000"},    // a = 0: the keyframe's positions exactly
        {1.0f, 1.8f, "100.000"},  // a = 1
        {0.0f, 0.2f, "-100.000"}, // a = -1: 80 % of the way to the centre
        {0.75f, 1.4f, "50.000"},
    };
    // A single press shows that each drag starts from the keyframe and not from the last result: x
    // = 0 after x = 1 must give 0.2, not 0.2 of 1.8.
    bool press = true; // one press, dragged to every x in turn
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        Drag(*spheric, ball, {k.x}, press);
        press = false;
        EXPECT_NEAR(Length(equator->position), 50.0f * k.ratio, 1e-3);
        EXPECT_NEAR(equator->position.y, 0.0f, 1e-4) << "along its own direction";
        // Compared bit by bit, so even a rounding change from moving it by zero would fail.
        EXPECT_EQ(std::memcmp(&masked->position, &maskedAt, sizeof maskedAt), 0);
        OSIString text;
        spheric->StatusText(&c, text);
        EXPECT_EQ(text.Std(), k.status);
        if (k.x == 0.5f) EXPECT_TRUE(SameBytes(Positions(ball), key));
    }
    (void)spheric->MouseUp(&c);
}

TEST_F(ReliefworksMapTest, OutsideTheImageOrOnBlackAVertexStaysAndTheSphericalCentreToo) {
    // The left half of the image black, the right half white.
    HeightPicture([](int column, int) { return column < 128 ? 0u : 255u; });
    Mesh* grid = Grid(); // -100..100 in x and y, z = 0: u = x / 100, v = y / 100
    Drag(*planar, grid, {1.0f});
    // The right and bottom edges lie outside the image while the top edge lies inside. At u = 1
    // and at v = -1 the vertex therefore keeps z = 0, but at v = 1 it rises by the full 100.
    const struct {
        float x, y, z;
    } cases[] = {
        {50, 0, 100},   // white: the whole half-extent toward the viewer
        {-50, 0, 0},    // black
        {100, 0, 0},    // u = 1: past the right edge
        {50, -100, 0},  // v = -1: past the bottom edge
        {50, 100, 100}, // v = 1: the top row
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        bool found = false;
        // Exact comparison works after the drag because the planar tool under an identity view
        // changes z alone.
        for (MeshVertex* v = grid->vertices; v; v = v->next)
            if (v->position.x == k.x && v->position.y == k.y) {
                EXPECT_FLOAT_EQ(v->position.z, k.z);
                found = true;
            }
        // Without this a case whose vertex is not in the grid would pass unchecked.
        EXPECT_TRUE(found);
    }
    (void)planar->MouseUp(&c);

    // The spherical tool on a white image leaves the vertex at the box centre where it is.
    WhitePicture();
    Mesh* second = Grid();
    // Both vertices are looked up before the drag, since the spherical tool changes x and y and a
    // search by coordinates would then miss them.
    MeshVertex* centre = VertexAt(second, 0, 0);
    MeshVertex* other = VertexAt(second, 50, 0);
    ASSERT_TRUE(centre && other);
    Drag(*spheric, second, {1.0f});
    EXPECT_EQ(centre->position.x, 0.0f);
    EXPECT_EQ(centre->position.y, 0.0f);
    EXPECT_EQ(centre->position.z, 0.0f);
    // At a = 1 the vertex goes out by 0.8 of its distance from the centre: 50 + 40 = 90.
    EXPECT_NEAR(other->position.x, 90.0f, 1e-3);
    (void)spheric->MouseUp(&c);
}

TEST_F(ReliefworksMapTest, TwoDragsToTheSameXGiveTheSameMesh) {
    // An uneven pattern gives neighbouring vertices different heights, so a sample taken at a
    // moved position instead of the keyframe's would show.
    HeightPicture([](int column, int row) { return uint32_t((column * 3 + row * 5) & 0xFF); });
    for (ReliefworksMap* tool : {planar, cylindric, spheric}) {
        Mesh* ball = Keyed(Ball(40.0f));
        Drag(*tool, ball, {0.8f});
        const Points first = Positions(ball);
        // Goes on without a new press through 0.3 and 0.9 and back to 0.8; any build-up from drag
        // to drag would leave different bytes.
        Drag(*tool, ball, {0.3f, 0.9f, 0.8f}, false);
        EXPECT_TRUE(SameBytes(Positions(ball), first));
        (void)tool->MouseUp(&c);
    }
}

TEST_F(ReliefworksMapTest, AUseIsOneUndoLevelAndOneRecordedStep) {
    WhitePicture();
    // Set after WhitePicture, which resets all three settings, and followed by a rebuild so that
    // the height image matches them.
    relief->channelMask = 0x00FF00FFu; // the step carries the palette's settings
    relief->brightness = 0.625f;
    relief->contrast = 0.25f;
    relief->RebuildHeightImage();
    Mesh* ball = Keyed(sphere);
    const Points key = Positions(ball);
    Record();
    // Counted after keying the mesh, so only the use itself can add to it.
    const int32_t steps = UndoSteps();
    // A rotated view fills the matrix with varied values, so a transposed or shifted matrix in the
    // record would be noticed.
    c.viewMatrix.SetEulerRotation(0.3f, 0.2f, 0.0f);
    Use(*cylindric, ball, 0.9f);
    EXPECT_EQ(UndoSteps(), steps + 1);
    const Points changed = Positions(ball);
    EXPECT_FALSE(SameBytes(changed, key));
    const Bytes b = Recorded();
    // 4 bytes of id, 4 of size and 80 of payload: 64 for the matrix, then 4 each for x, channel
    // mask, brightness and contrast.
    ASSERT_EQ(b.size(), 88u);
    EXPECT_EQ(WordAt(b, 0), "rwCY"_4cc);
    EXPECT_EQ(WordAt(b, 4), 80u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(FloatAt(b, 8 + 4 * k), c.viewMatrix.m[k]);
    EXPECT_EQ(FloatAt(b, 72), 0.9f);
    EXPECT_EQ(WordAt(b, 76), 0x00FF00FFu);
    EXPECT_EQ(FloatAt(b, 80), 0.625f);
    EXPECT_EQ(FloatAt(b, 84), 0.25f);
    ASSERT_EQ(Undo(), 0);
    Drain();
    EXPECT_TRUE(SameBytes(Positions(ball), key));
}

TEST_F(ReliefworksMapTest, AnEditedXReplaysClampedAndIsDescribedAsIs) {
    WhitePicture();
    Mesh* live = Keyed(Ball(50.0f));
    Use(*spheric, live, 1.0f);
    Mesh* replayed = Keyed(Ball(50.0f));
    // The default mask, brightness and contrast of this step equal those WhitePicture sets, so the
    // replay can match the live use byte for byte.
    Bytes step = ReliefStep("rwSP"_4cc, IdentityMatrix(), 1.25f);
    int32_t end = 0;
    EXPECT_EQ(Replay(step, replayed, &end), 0);
    EXPECT_EQ(end, 88);
    EXPECT_TRUE(SameBytes(Positions(replayed), Positions(live))) << "a = 1";
    OSIString text;
    EXPECT_EQ(Describe(step, text, &end), 0);
    // The text uses the unclamped x: 2 * 1.25 - 1 = 1.5, shown as 150, although the replay stops
    // at a = 1.
    EXPECT_EQ(text.Std(), "Spherical Height Map   150.000");
    EXPECT_EQ(end, 88);
    EXPECT_EQ(Describe(ReliefStep("rwPL"_4cc, IdentityMatrix(), 0.25f), text), 0);
    EXPECT_EQ(text.Std(), "Planar Height Map   -50.000");
}

TEST_F(ReliefworksMapTest, AReplayUsesTheStepsSettingsAndPutsThePalettesBackOnEveryPath) {
    WhitePicture();
    // The user's settings: the alpha channel only, which this picture holds none of.
    relief->channelMask = 0xFF000000u;
    relief->brightness = 0.5f;
    relief->contrast = 0.0f;
    relief->RebuildHeightImage();
    // Confirms that the user's own image is black here, so any movement later must come from the
    // step's settings.
    ASSERT_EQ(relief->HeightAt(0.0f, 0.0f), 0.0f);
    // Includes a sampled height as well as the three fields, so restoring the fields without
    // rebuilding the image would be caught.
    auto settings = [&] {
        return std::make_tuple(relief->channelMask, relief->brightness, relief->contrast,
                               relief->HeightAt(0.5f, 0.0f));
    };
    const auto before = settings();
    Mesh* ball = Keyed(Ball(50.0f));
    const Points key = Positions(ball);
    const Bytes good = ReliefStep("rwSP"_4cc, IdentityMatrix(), 1.0f);
    OSIMatrix singular = IdentityMatrix();
    // Element 5 lies on the diagonal; zeroing it leaves a row of zeros and a determinant of 0.
    singular[5] = 0.0f;
    OSIMatrix notFinite = IdentityMatrix();
    notFinite[3] = std::nanf("");
    Bytes wrongSize = good;
    // Byte 7 is the low byte of the big-endian size. Four zero bytes follow, so the longer payload
    // is really there and only its size can be the reason for refusal.
    wrongSize[7] = 84;
    for (int i = 0; i < 4; ++i)
        wrongSize.push_back(0);
    // A cut step ends where its bytes do, at 72 or 80; a complete one ends at 8 plus its stated
    // size, 88 or 92, even when refused. The sound step must stay last, because it moves the ball
    // that the refused ones are compared against.
    const struct {
        const char* what;
        Bytes step;
        bool ok;
        int32_t end;
    } cases[] = {
        {"cut after its matrix", Bytes(good.begin(), good.begin() + 72), false, 72},
        {"cut after its channel mask", Bytes(good.begin(), good.begin() + 80), false, 80},
        {"a matrix that cannot be inverted", ReliefStep("rwSP"_4cc, singular, 1.0f), false, 88},
        {"a matrix that is not finite", ReliefStep("rwSP"_4cc, notFinite, 1.0f), false, 88},
        {"an x that is not finite", ReliefStep("rwSP"_4cc, IdentityMatrix(), INFINITY), false, 88},
        {"a brightness that is not finite", ReliefStep("rwSP"_4cc, IdentityMatrix(), 1, 0xFFFFFF, NAN),
         false, 88},
        {"a payload of 84 bytes", wrongSize, false, 92},
        {"a sound step", good, true, 88},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const int32_t steps = UndoSteps();
        int32_t end = 0;
        const OSIErr err = Replay(k.step, ball, &end);
        EXPECT_EQ(err == 0, k.ok);
        EXPECT_EQ(end, k.end) << "left at the payload's end";
        EXPECT_EQ(settings(), before);
        // A refused step must not leave an empty undo level behind.
        EXPECT_EQ(UndoSteps(), steps + (k.ok ? 1 : 0));
        EXPECT_EQ(SameBytes(Positions(ball), key), !k.ok) << "moved by the step's own image";
    }
}

TEST_F(ReliefworksMapTest, TheToolsWantAMeshWithAKeyframeAndAPicture) {
    Mesh* keyed = Grid();
    EXPECT_EQ(planar->AcceptsObject(keyed), 0) << "no picture yet";
    WhitePicture();
    EXPECT_EQ(planar->AcceptsObject(keyed), 1);
    // The picture is set by now and this grid was not keyed, so the refusal is due to the missing
    // keyframe.
    EXPECT_EQ(spheric->AcceptsObject(geomtest::MakeFlatGrid(2, 10)), 0);
    EXPECT_EQ(cylindric->AcceptsObject(nullptr), 0);
    EXPECT_EQ(planar->NeedsKeyFrame(), 1);
    // Without an object nothing happens and nothing is recorded.
    Record();
    // The three mouse calls return 0 here, unlike the status values they give with an object.
    c.object = nullptr;
    EXPECT_EQ(planar->MouseDown(&c), 0);
    EXPECT_EQ(planar->MouseDrag(&c), 0);
    EXPECT_EQ(planar->MouseUp(&c), 0);
    EXPECT_TRUE(Recorded().empty());
}

// ---- The step editor ----

class ReliefworksMapEditTest : public ReliefworksMapTest {
protected:
    static ReliefworksMapOptions* Editor() { return EditorOf<ReliefworksMapOptions>(); }
    // WriteFile puts another step's 8 bytes first, so the edited step starts at offset 8. The
    // result is null when no editor window came up.
    ReliefworksMapOptions* Open(const Bytes& step) {
        WriteFile(step);
        Tool* tool = Tool::FindTool(WordAt(step, 0));
        EXPECT_NE(tool, nullptr);
        if (tool) EXPECT_EQ(tool->EditStep(&task, 8), 0);
        return Editor();
    }
};

TEST_F(ReliefworksMapEditTest, ShowsTheStepAndWritesTheAmountAsX) {
    OSIMatrix m;
    m.SetEulerRotation(0.1f, 0.2f, 0.3f);
    ReliefworksMapOptions* e = Open(ReliefStep("rwCY"_4cc, m, 0.75f, 0x0000FF00u, 0.5f, 0.125f));
    ASSERT_NE(e, nullptr);
    // The editor shows x as an amount in percent: (2 * 0.75 - 1) * 100 = 50.
    EXPECT_NEAR(Value(e, ReliefworksMapOptions::kAmountItem), 50.0f, 1e-4);
    EXPECT_EQ(IntValue(e, ReliefworksMapOptions::kProjectionItem), 1);
    // The four channel boxes have consecutive ids and follow the mask's bytes from the top down,
    // so 0x0000FF00 ticks only the third, k = 2.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(IntValue(e, ReliefworksMapOptions::kAlphaItem + k), k == 2 ? 1 : 0);
    EXPECT_NEAR(Value(e, ReliefworksMapOptions::kBrightnessItem), 50.0f, 1e-4);
    EXPECT_NEAR(Value(e, ReliefworksMapOptions::kContrastItem), 12.5f, 1e-4);
    Shot("height-map-step.png");
    Type(e, ReliefworksMapOptions::kAmountItem, -100.0f);
    Press(e, ReliefworksMapOptions::kOKItem);
    Drain();
    EXPECT_EQ(Editor(), nullptr);
    const Bytes now = Disk();
    ASSERT_EQ(now.size(), original.size());
    // An amount of -100 becomes x = (-1 + 1) / 2 = 0. In the file x sits at 80: 8 for the other
    // step, 8 for id and size, 64 for the matrix.
    EXPECT_EQ(FloatAt(now, 80), 0.0f);
    Bytes expected = original;
    // Only the four bytes of x are taken from the new file, so the neighbouring step and the stray
    // bytes at the end must be as they were.
    std::copy(now.begin() + 80, now.begin() + 84, expected.begin() + 80);
    EXPECT_EQ(now, expected) << "only x changed";
    EXPECT_GE(tasks.refreshes, 1);
}

TEST_F(ReliefworksMapEditTest, ChoosingSphericalRewritesTheIdAndTheReplayRunsThatTool) {
    WhitePicture();
    ReliefworksMapOptions* e = Open(ReliefStep("rwPL"_4cc, IdentityMatrix(), 1.0f));
    ASSERT_NE(e, nullptr);
    Choose(e, ReliefworksMapOptions::kProjectionItem, 2);
    Press(e, ReliefworksMapOptions::kOKItem);
    Drain();
    const Bytes now = Disk();
    EXPECT_EQ(WordAt(now, 8), "rwSP"_4cc);
    // From 12 on come the size, the payload and the stray bytes; a change of projection may touch
    // the id alone.
    EXPECT_TRUE(std::equal(now.begin() + 12, now.end(), original.begin() + 12));
    Mesh* live = Keyed(Ball(50.0f));
    Use(*spheric, live, 1.0f);
    Mesh* replayed = Keyed(Ball(50.0f));
    // Bytes 8 to 96 are the 88-byte step, without the other tool's step before it and the 4 stray
    // bytes after it.
    EXPECT_EQ(Replay(Bytes(now.begin() + 8, now.begin() + 96), replayed), 0);
    EXPECT_TRUE(SameBytes(Positions(replayed), Positions(live)));
}

TEST_F(ReliefworksMapEditTest, AnOddChannelByteShowsTickedAndComesBackFull) {
    ReliefworksMapOptions* e = Open(ReliefStep("rwSP"_4cc, IdentityMatrix(), 0.5f, 0x7F000001u));
    ASSERT_NE(e, nullptr);
    // Any non-zero byte ticks its box: 0x7F and 0x01 both do, the two zero bytes between them do
    // not.
    EXPECT_EQ(IntValue(e, ReliefworksMapOptions::kAlphaItem), 1);
    EXPECT_EQ(IntValue(e, ReliefworksMapOptions::kAlphaItem + 1), 0);
    EXPECT_EQ(IntValue(e, ReliefworksMapOptions::kAlphaItem + 3), 1);
    Press(e, ReliefworksMapOptions::kOKItem);
    Drain();
    // OK writes each ticked box as 0xFF, even with nothing edited. The mask is at 84, right after
    // x.
    EXPECT_EQ(WordAt(Disk(), 84), 0xFF0000FFu);
}

TEST_F(ReliefworksMapEditTest, CancelLeavesTheFile) {
    ReliefworksMapOptions* e = Open(ReliefStep("rwSP"_4cc, IdentityMatrix(), 0.5f));
    ASSERT_NE(e, nullptr);
    // Both an amount and a projection are changed first, so a write made before OK would show in
    // the file.
    Type(e, ReliefworksMapOptions::kAmountItem, 30.0f);
    Choose(e, ReliefworksMapOptions::kProjectionItem, 0);
    Press(e, ReliefworksMapOptions::kCancelItem);
    Drain();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Disk(), original);
    // The task palette is refreshed on cancel too, though the file is unchanged.
    EXPECT_GE(tasks.refreshes, 1);
}

} // namespace
} // namespace viewtest
