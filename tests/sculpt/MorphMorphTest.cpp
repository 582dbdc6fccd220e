// The morph tool: linear and radial blends toward one or two enabled targets, the mix's order,
// the mask's part (none), the centre of a radial blend, the same shape at every zoom, the
// recorded step, its replay and text; then its step editor on task files built word by word.
#include "app/views/ModelViewState.h"
#include "geometry/mesh/MeshHelpers.h"
#include "tests/sculpt/ReliefMorphSupport.h"
#include "tools/morph/MorphMorph.h"
#include "tools/morph/MorphMorphOptions.h"

namespace viewtest {
namespace {

// The tool picks its blend by topology: a target with the edited mesh's topology is blended vertex
// by vertex, any other radially from the centre. Twin() and Round() supply one of each kind for
// the ball from Edited().
class MorphMorphTest : public ReliefMorphTest {
protected:
    void SetUp() override {
        ReliefMorphTest::SetUp();
        tool = dynamic_cast<MorphMorph*>(Tool::FindTool("moMO"_4cc));
        ASSERT_NE(tool, nullptr);
        c.viewMatrix.SetIdentity();
    }
    // The edited ball: radius 50, 16 around and 8 down, so a ball of another radius built
    // alike has its topology and a finer one has not.
    Mesh* Edited() { return Keyed(Ball(50.0f, 16, 8)); }
    MorphTarget* Twin(int slot, float radius = 100.0f) { return Target(slot, Ball(radius, 16, 8)); }
    MorphTarget* Round(int slot, float radius = 100.0f) { return Target(slot, Ball(radius)); }
    // Press and one drag at (mix, amount), without the release.
    void Drag(Object* mesh, float mix, float amount) {
        // The unit point carries the mix in x and the amount in y, and it is set before the press
        // so that press and drag see the same values. As there is no release, nothing is committed
        // and a following press starts from the unchanged keyframe.
        c.object = mesh;
        c.currentUnit = {mix, amount};
        (void)tool->MouseDown(&c);
        EXPECT_EQ(tool->MouseDrag(&c), int32_t(0x80000002u));
    }
    void Use(Object* mesh, float mix, float amount) {
        Drag(mesh, mix, amount);
        EXPECT_EQ(tool->MouseUp(&c), int32_t(0x80000001u));
    }
    static float Distance(const OSIVector3& a, const OSIVector3& b) {
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    // Lists of different length give infinity, so every "less than" check on the result fails
    // instead of comparing only the common part.
    static float MaxDistance(const Points& a, const Points& b) {
        float d = a.size() == b.size() ? 0.0f : INFINITY;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            d = std::max(d, Distance(a[i], b[i]));
        return d;
    }

    MorphMorph* tool = nullptr;
    ToolContext c;
};

TEST_F(MorphMorphTest, AmountZeroIsTheKeyframeAndAmountOneATwinsPlace) {
    MorphTarget* twin = Twin(0);
    Round(1);
    ASSERT_NE(twin, nullptr);
    Mesh* mesh = Edited();
    const Points key = Positions(mesh);
    // A linear target alone: exactly the keyframe at amount 0, exactly the twin at 1.
    morph->enableBits = 1;
    // Slot 1 also holds a target, but its bit is off. With a single enabled target the mix has no
    // effect, so 0.3 must leave no trace in either result.
    Drag(mesh, 0.3f, 0.0f);
    EXPECT_TRUE(SameBytes(Positions(mesh), key));
    Drag(mesh, 0.3f, 1.0f);
    EXPECT_TRUE(SameBytes(Positions(mesh), Positions(twin->mesh)));
    (void)tool->MouseUp(&c);
    // With the radial target too, amount 0 gives the keyframe within the round trip.
    mesh = Edited();
    morph->enableBits = 3;
    for (float mix : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(mix);
        Drag(mesh, mix, 0.0f);
        // The radial part takes each point to a direction and a distance and back again, which
        // costs some rounding, so the match is within a tolerance and not byte for byte.
        EXPECT_LT(MaxDistance(Positions(mesh), key), 1e-4f);
    }
    (void)tool->MouseUp(&c);
}

TEST_F(MorphMorphTest, ATargetWithOneFaceChangedIsBlendedRadially) {
    MorphTarget* t = Twin(0);
    ASSERT_NE(t, nullptr);
    MeshFace* f = t->mesh->faces;
    // Swapping two corners of one face keeps the vertex and face counts. The tool has to compare
    // the faces' corners to see that the topology differs.
    std::swap(f->corner[1].vertex, f->corner[2].vertex);
    morph->enableBits = 1;
    Mesh* mesh = Edited();
    const Points key = Positions(mesh);
    Drag(mesh, 0.5f, 1.0f);
    const Points now = Positions(mesh);
    int offTwin = 0;
    MeshVertex* w = t->mesh->vertices;
    for (size_t i = 0; i < now.size(); ++i, w = w->next) {
        const float r = std::hypot(now[i].x, now[i].y, now[i].z);
        EXPECT_NEAR(r, 100.0f, 1.0f) << "at the target's radius";
        // The direction from the centre kept.
        const float k = std::hypot(key[i].x, key[i].y, key[i].z);
        // Scaling the new point by k / r brings it back to its old distance from the centre; if
        // the direction was kept, it lands on the key position.
        EXPECT_NEAR(now[i].x * k / r, key[i].x, 1e-3);
        EXPECT_NEAR(now[i].y * k / r, key[i].y, 1e-3);
        // A linear blend at amount 1 would copy the twin's positions byte for byte, as the first
        // test shows. A single vertex that differs therefore proves that the radial path was
        // taken.
        if (std::memcmp(&now[i], &w->position, sizeof now[i]) != 0) ++offTwin;
    }
    EXPECT_GT(offTwin, 0);
    (void)tool->MouseUp(&c);
}

TEST_F(MorphMorphTest, TheMixOrdersTheTwoTargetsAndALoneSecondIsTheSingleTarget) {
    MorphTarget* a = Twin(0);
    MorphTarget* b = Round(1, 80.0f);
    ASSERT_TRUE(a && b);
    // The twin moved aside, so the linear blend turns directions and the order shows.
    for (MeshVertex* v = a->mesh->vertices; v; v = v->next)
        v->position.x += 30.0f;
    const float y = 0.7f;
    // What one target alone gives, and the two orders of a half mix, by hand.
    auto by = [&](std::function<void(Mesh*)> apply) {
        // Presses on a fresh mesh first, so that ApplyTarget runs on a mesh the tool has prepared,
        // and then applies the targets by hand in place of the drag.
        Mesh* m = Edited();
        c.object = m;
        morph->enableBits = 3;
        (void)tool->MouseDown(&c);
        apply(m);
        return Positions(m);
    };
    // The last two arguments weigh the present shape and the target: with y = 0.7 the shape keeps
    // 0.3 and the target adds 0.7.
    const Points onlyA = by([&](Mesh* m) { tool->ApplyTarget(m, c.viewMatrix, *a, 1 - y, y); });
    const Points onlyB = by([&](Mesh* m) { tool->ApplyTarget(m, c.viewMatrix, *b, 1 - y, y); });
    // In a half mix each target gets 0.35. The first call also takes the keyframe down to 0.3, and
    // the second keeps what is there at 1.0, so the shares add up to 0.3 + 0.35 + 0.35 = 1. Giving
    // 0.3 to both calls would shrink the shape twice.
    const Points bFirst = by([&](Mesh* m) {
        tool->ApplyTarget(m, c.viewMatrix, *b, 1 - y, 0.5f * y);
        tool->ApplyTarget(m, c.viewMatrix, *a, 1.0f, 0.5f * y);
    });
    const Points aFirst = by([&](Mesh* m) {
        tool->ApplyTarget(m, c.viewMatrix, *a, 1 - y, 0.5f * y);
        tool->ApplyTarget(m, c.viewMatrix, *b, 1.0f, 0.5f * y);
    });
    // The two orders must differ by clearly more than the tolerance used below, or a tool that
    // applied them the wrong way round would still pass.
    ASSERT_GT(MaxDistance(bFirst, aFirst), 1e-2f);
    const struct {
        uint32_t bits;
        float mix;
        const Points* expected;
    } cases[] = {{3, 0.0f, &onlyA}, {3, 1.0f, &onlyB}, {3, 0.5f, &bFirst}, {2, 0.2f, &onlyB}};
    // The ends of the mix leave one target alone, a half mix applies the second target first, and
    // a lone second target gets the whole amount whatever the mix says.
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << k.bits << ", mix " << k.mix);
        morph->enableBits = k.bits;
        Mesh* mesh = Edited();
        // The record is emptied before each case, so that Recorded() holds this gesture's step
        // alone.
        ASSERT_EQ(record_.Seek(0, 0), 0);
        ASSERT_EQ(record_.Truncate(), 0);
        Record();
        Use(mesh, k.mix, y);
        SetRecordingStream(nullptr);
        EXPECT_LT(MaxDistance(Positions(mesh), *k.expected), 1e-4f);
        const Bytes r = Recorded();
        // The step is 8 bytes of header and 76 of payload: the matrix at 8, the bits at 72, the
        // mix at 76 and the amount at 80. The mix is stored as given, even where a lone target
        // ignores it.
        ASSERT_EQ(r.size(), 84u);
        EXPECT_EQ(WordAt(r, 0), "moMO"_4cc);
        EXPECT_EQ(WordAt(r, 4), 76u);
        EXPECT_EQ(WordAt(r, 72), k.bits);
        EXPECT_EQ(FloatAt(r, 76), k.mix);
        EXPECT_EQ(FloatAt(r, 80), y);
    }
}

TEST_F(MorphMorphTest, ARadialBlendKeepsTheCentreAndEveryDirectionAndIgnoresTheMask) {
    Round(0);
    morph->enableBits = 1;
    Mesh* grid = Grid(); // its box centre is its middle vertex
    MeshVertex* middle = VertexAt(grid, 0, 0);
    ASSERT_NE(middle, nullptr);
    for (MeshVertex* v = grid->vertices; v; v = v->next)
        if (v->position.x < 0) v->colour = 0x00808080u; // masked: moves all the same
    const Points key = Positions(grid);
    Drag(grid, 0.5f, 0.6f);
    // The middle vertex lies on the centre and has no direction to move along. It must stay
    // exactly there; dividing by its zero length would turn it into NaN.
    EXPECT_EQ(middle->position.x, 0.0f);
    EXPECT_EQ(middle->position.y, 0.0f);
    EXPECT_EQ(middle->position.z, 0.0f);
    const Points now = Positions(grid);
    for (size_t i = 0; i < now.size(); ++i) {
        const float k = std::hypot(key[i].x, key[i].y);
        // The middle vertex was checked above and is left out here, because the directions below
        // divide by its distance.
        if (k == 0.0f) continue;
        const float r = std::hypot(now[i].x, now[i].y);
        // 0.4 of its own distance and 0.6 of the target's radius, along its own direction.
        EXPECT_NEAR(r, 0.4f * k + 0.6f * 100.0f, 1.0f);
        EXPECT_NEAR(now[i].x / r, key[i].x / k, 1e-4);
        EXPECT_NEAR(now[i].y / r, key[i].y / k, 1e-4);
        EXPECT_NEAR(now[i].z, 0.0f, 1e-4);
    }
    (void)tool->MouseUp(&c);
}

TEST_F(MorphMorphTest, TheSameDragGivesTheSameShapeAtEveryZoom) {
    Round(0);
    morph->enableBits = 1;
    // If the two presets had the same scale, the comparison of shapes below would hold trivially.
    ASSERT_NE(ZoomPresetScale(3), ZoomPresetScale(1));
    std::vector<Points> shapes;
    for (int32_t preset : {1, 3}) {
        SCOPED_TRACE(preset);
        view->SetZoomPreset(preset);
        Mesh* ball = Edited();
        // The matrix is taken anew after each change of preset, since it contains the zoom. The
        // tool has to take that scale out again, or the target's size would depend on the view.
        c.viewMatrix = ModelViewMatrix(*record, ball);
        Use(ball, 0.5f, 0.6f);
        shapes.push_back(Positions(ball));
    }
    EXPECT_LT(MaxDistance(shapes[0], shapes[1]), 1e-4f * 100.0f);
    // At amount 1 the ball takes the target's size, in its own units.
    Mesh* ball = Edited();
    c.viewMatrix = ModelViewMatrix(*record, ball);
    Use(ball, 0.5f, 1.0f);
    // The distance is measured from the middle of the mesh's box, the centre that a radial blend
    // works from, and not from the origin.
    const OSIBox3 box = MeshGetBounds(ball, nullptr);
    const OSIVector3 centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                            (box.min.z + box.max.z) * 0.5f};
    for (const OSIVector3& p : Positions(ball))
        ASSERT_NEAR(Distance(p, centre), 100.0f, 0.5f);
}

TEST_F(MorphMorphTest, StatusTextAndTheStepsDescription) {
    Twin(0);
    Twin(1);
    c.currentUnit = {0.25f, 0.7f};
    morph->enableBits = 3;
    OSIString text;
    tool->StatusText(&c, text);
    // With two targets the text gives the amount first and then the mix; with one the mix means
    // nothing and only the amount is shown.
    EXPECT_EQ(text.Std(), "70.000 % , 25.000 %");
    morph->enableBits = 2;
    tool->StatusText(&c, text);
    EXPECT_EQ(text.Std(), "70.000");
    const struct {
        uint32_t bits;
        const char* words;
    } cases[] = {{0, "None"}, {1, "1st"}, {2, "2nd"}, {3, "1st & 2nd"}, {7, "1st & 2nd"}};
    for (const auto& k : cases) {
        int32_t end = 0;
        // Only the two low bits choose the words, so 7 reads like 3. The number is the mix, 0.5 as
        // 50.000, and not the amount of 0.9. The description also has to read the step to its end,
        // at 84.
        ASSERT_EQ(Describe(MorphStep(IdentityMatrix(), k.bits, 0.5f, 0.9f), text, &end), 0);
        EXPECT_EQ(text.Std(), std::string("Morph   ") + k.words + "   50.000");
        EXPECT_EQ(end, 84);
    }
}

TEST_F(MorphMorphTest, AReplayKeepsTheRecordedBitsAndADamagedStepChangesNothing) {
    Twin(0);
    Twin(1);
    Mesh* mesh = Edited();
    const Points key = Positions(mesh);
    OSIMatrix singular = IdentityMatrix();
    // A zero on the diagonal of an identity makes the determinant 0, so the matrix has no inverse.
    singular[0] = 0.0f;
    Bytes wrongSize = MorphStep(IdentityMatrix(), 1, 0.5f, 1.0f);
    // Byte 7 is the low byte of the size word at offset 4, stored high byte first. Setting it to
    // 80 and adding four bytes gives a step that is whole but of the wrong size.
    wrongSize[7] = 80;
    wrongSize.resize(88);
    const Bytes good = MorphStep(IdentityMatrix(), 1, 0.5f, 1.0f);
    const struct {
        const char* what;
        Bytes step;
        bool ok;
        int32_t end;
    } cases[] = {
        {"cut after its bits", Bytes(good.begin(), good.begin() + 76), false, 76},
        {"a matrix that cannot be inverted", MorphStep(singular, 1, 0.5f, 1.0f), false, 84},
        {"an amount that is not finite", MorphStep(IdentityMatrix(), 1, 0.5f, NAN), false, 84},
        {"a payload of 80 bytes", wrongSize, false, 88},
        {"a sound step", good, true, 84},
    };
    // The sound step comes last because it is the only one that may move the mesh; the damaged
    // ones before it are all compared with the same key positions.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        morph->enableBits = 3;
        const int32_t steps = UndoSteps();
        int32_t end = 0;
        EXPECT_EQ(Replay(k.step, mesh, &end) == 0, k.ok);
        EXPECT_EQ(end, k.end);
        // A good replay leaves the tool with the bits from the step, 1, and not the 3 set above. A
        // refused one must not have touched them, even if it failed after the bits had been read.
        EXPECT_EQ(morph->enableBits, k.ok ? 1u : 3u);
        EXPECT_EQ(UndoSteps(), steps + (k.ok ? 1 : 0));
        EXPECT_EQ(SameBytes(Positions(mesh), key), !k.ok);
    }
    // The step has amount 1 and target A alone, so the linear blend ends exactly on the twin.
    EXPECT_TRUE(SameBytes(Positions(mesh), Positions(morph->targetA->mesh)));
}

TEST_F(MorphMorphTest, WithoutAnEnabledTargetNothingHappens) {
    Twin(0);
    morph->enableBits = 0;
    Mesh* mesh = Edited();
    EXPECT_EQ(tool->AcceptsObject(mesh), 0);
    morph->enableBits = 2; // B's bit, but no B
    EXPECT_EQ(tool->AcceptsObject(mesh), 0);
    const Points key = Positions(mesh);
    Record();
    c.object = mesh;
    c.currentUnit = {0.5f, 1.0f};
    // The calls are made although the tool refused the object, so each of the three has to check
    // for a usable target itself and return 0 without moving, committing or recording anything.
    EXPECT_EQ(tool->MouseDown(&c), 0);
    EXPECT_EQ(tool->MouseDrag(&c), 0);
    EXPECT_EQ(tool->MouseUp(&c), 0);
    EXPECT_TRUE(SameBytes(Positions(mesh), key));
    EXPECT_TRUE(Recorded().empty());
    morph->enableBits = 1;
    EXPECT_EQ(tool->AcceptsObject(mesh), 1);
    EXPECT_EQ(tool->NeedsKeyFrame(), 1);
}

// ---- The step editor ----

class MorphMorphEditTest : public MorphMorphTest {
protected:
    static MorphMorphOptions* Editor() { return EditorOf<MorphMorphOptions>(); }
    // The task file has 8 bytes in front of the step, hence the offset given to EditStep. The
    // editor stays open after the call, and the result is null if none was opened.
    MorphMorphOptions* Open(const Bytes& step) {
        WriteFile(step);
        EXPECT_EQ(tool->EditStep(&task, 8), 0);
        return Editor();
    }
};

TEST_F(MorphMorphEditTest, ShowsTheStepAndOkWritesTheValuesBack) {
    OSIMatrix m;
    m.SetEulerRotation(0.4f, 0.1f, 0.0f);
    MorphMorphOptions* e = Open(MorphStep(m, 2, 0.25f, 0.75f));
    ASSERT_NE(e, nullptr);
    // The editor shows mix and amount in percent, while the step stores fractions: 0.25 appears as
    // 25.
    EXPECT_NEAR(Value(e, MorphMorphOptions::kMixItem), 25.0f, 1e-4);
    EXPECT_NEAR(Value(e, MorphMorphOptions::kAmountItem), 75.0f, 1e-4);
    EXPECT_EQ(IntValue(e, MorphMorphOptions::kTargetAItem), 0);
    EXPECT_EQ(IntValue(e, MorphMorphOptions::kTargetBItem), 1);
    Shot("morph-step.png");
    Type(e, MorphMorphOptions::kMixItem, 150.0f); // no bound here: the replay clamps
    Choose(e, MorphMorphOptions::kTargetAItem, 1);
    Press(e, MorphMorphOptions::kOKItem);
    Drain();
    EXPECT_EQ(Editor(), nullptr);
    const Bytes now = Disk();
    // The step is rewritten in place at the same length, so whatever follows it in the file keeps
    // its position.
    ASSERT_EQ(now.size(), original.size());
    // The first 80 bytes are the 8 in front of the step, its 8-byte header and the 64-byte matrix.
    // The editor does not show the matrix, so it must come through unchanged.
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 80, original.begin())) << "id, matrix";
    // Ticking A adds bit 1 to the 2 already there. The typed 150 is stored as 1.5, and the amount,
    // which was not edited, returns as exactly 0.75 after its trip through percent.
    EXPECT_EQ(WordAt(now, 80), 3u);
    EXPECT_EQ(FloatAt(now, 84), 1.5f);
    EXPECT_EQ(FloatAt(now, 88), 0.75f);
    EXPECT_TRUE(std::equal(now.begin() + 92, now.end(), original.begin() + 92));
    EXPECT_GE(tasks.refreshes, 1);
}

TEST_F(MorphMorphEditTest, CancelWritesNothing) {
    MorphMorphOptions* e = Open(MorphStep(IdentityMatrix(), 1, 0.5f, 0.5f));
    ASSERT_NE(e, nullptr);
    // A value is changed before the cancel, so an editor that wrote to the file while typing, and
    // not only on OK, would be noticed.
    Type(e, MorphMorphOptions::kAmountItem, 10.0f);
    Press(e, MorphMorphOptions::kCancelItem);
    Drain();
    EXPECT_EQ(Disk(), original);
}

} // namespace
} // namespace viewtest
