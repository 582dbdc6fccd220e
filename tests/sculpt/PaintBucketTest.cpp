// The paint bucket: the fill by mask weight, once per click; its undo step on a mesh and on
// the BioSphere and Wax objects; the object colour's top byte; the recorded step and its
// replay; and its step editor on task files built word by word.
#include <algorithm>
#include <filesystem>

#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "platform/host/Host.h"
#include "tests/sculpt/ReliefMorphSupport.h"
#include "tools/sculpt/PaintBucket.h"
#include "tools/sculpt/PaintBucketOptions.h"

namespace viewtest {
namespace {

// Sends press, drag and release to the paint bucket tool and checks the vertex colours, object
// colours, undo records and recorded steps that result. The tests share the tool and one
// ToolContext from the fixture, and Click sends the three events in order. A vertex colour word
// carries the mask weight in its top byte and three channels below it, so a fill has to change the
// channels and leave the mask alone. The editor tests write a task file, open its step, type into
// the window and read the file back.
class PaintBucketTest : public ReliefMorphTest {
protected:
    void SetUp() override {
        ReliefMorphTest::SetUp();
        bucket = dynamic_cast<PaintBucket*>(Tool::FindTool("paFI"_4cc));
        ASSERT_NE(bucket, nullptr);
        c.viewMatrix.SetIdentity();
    }
    int32_t Click(Object* object) {
        c.object = object;
        (void)bucket->MouseDown(&c);
        // The fill happens in the drag, so its result is the one returned: 0x80000001 after a
        // fill, 0 when this press has already filled.
        const int32_t filled = bucket->MouseDrag(&c);
        (void)bucket->MouseUp(&c);
        return filled;
    }
    PaintBucket* bucket = nullptr;
    ToolContext c;
};

uint32_t Channel(uint32_t word, int shift) {
    return (word >> shift) & 0xFF;
}

TEST_F(PaintBucketTest, EachVertexTakesThePaintByItsMaskWeightOncePerClick) {
    const uint32_t paint = 0x00C83214u; // (200, 50, 20)
    const uint32_t before = 0x00205080u;
    // With mask 128 red is (200 x 128 + 32 x 128) >> 8 = 116, green 65 and blue 74; the loop below
    // works these out, so the 0 in that row is not compared. Mask 255 has to give the paint
    // itself: a weight of 255 out of 256 would turn red 200 into 199.
    const struct {
        uint32_t mask;
        uint32_t expected;
    } cases[] = {
        {0, before},                    // fully masked: keeps its colour
        {255, paint},                   // free: the paint colour exactly
        {128, 0},                       // half: (P x 128 + C x 128) >> 8 per channel
    };
    Mesh* mesh = Grid();
    colours->color = paint;
    std::vector<MeshVertex*> vertices;
    MeshVertex* v = mesh->vertices;
    for (const auto& k : cases) {
        v->colour = k.mask << 24 | before;
        vertices.push_back(v);
        v = v->next;
    }
    c.object = mesh;
    EXPECT_EQ(bucket->MouseDown(&c), 0);
    EXPECT_EQ(bucket->MouseDrag(&c), int32_t(0x80000001u));
    for (size_t i = 0; i < vertices.size(); ++i) {
        SCOPED_TRACE(cases[i].mask);
        const uint32_t got = vertices[i]->colour;
        EXPECT_EQ(got >> 24, cases[i].mask) << "the mask byte stays";
        if (cases[i].mask == 128) {
            for (int s : {16, 8, 0})
                EXPECT_EQ(Channel(got, s),
                          (Channel(paint, s) * 128 + Channel(before, s) * 128) >> 8);
        } else {
            EXPECT_EQ(got & 0xFFFFFF, cases[i].expected);
        }
    }
    // A drag after the fill, with another paint colour, changes nothing.
    std::vector<uint32_t> filled;
    for (MeshVertex* w = mesh->vertices; w; w = w->next)
        filled.push_back(w->colour);
    // White differs from what the fill left, so a second fill under the same press would show in
    // the comparison.
    colours->color = 0x00FFFFFFu;
    EXPECT_EQ(bucket->MouseDrag(&c), 0);
    std::vector<uint32_t> after;
    for (MeshVertex* w = mesh->vertices; w; w = w->next)
        after.push_back(w->colour);
    EXPECT_EQ(after, filled);
    (void)bucket->MouseUp(&c);
}

TEST_F(PaintBucketTest, TheUndoStepHoldsFourRecordsOnAMeshAndTwoOnBlobAndWax) {
    Mesh* mesh = Keyed(sphere); // the document's own, which undo finds
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->colour = 0xFF808080u;
    // Undo restores the vertex colours from the keyframe, so the grey has to be stored there
    // before the click.
    ASSERT_EQ(StoreVertexColoursInKeyFrame(mesh), 0);
    mesh->colour = 0x40112233u;
    colours->color = 0xAB336699u; // a top byte the eyedropper may have taken
    Record();
    const int32_t steps = UndoSteps();
    (void)Click(mesh);
    EXPECT_EQ(UndoSteps(), steps + 1);
    const auto r = LastStepRecords();
    const std::vector<UndoRecordHead> meshRecords = {
        {kUndoDirection, kUndoChange},
        {kRedoDirection, kUndoChange},
        {kUndoDirection, kUndoChangeKey},
        {kRedoDirection, kUndoChangeKey}};
    EXPECT_EQ(r, meshRecords);
    EXPECT_EQ(mesh->colour, 0x40336699u) << "the object colour keeps its top byte";
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        ASSERT_EQ(v->colour, 0xFF336699u) << "the paint's low 24 bits only";
    // The step carries the whole word.
    const Bytes b = Recorded();
    // Three words: the tool's id, the payload's size of 4 bytes and the colour, with its top byte
    // although neither the vertices nor the object take that byte.
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(WordAt(b, 0), "paFI"_4cc);
    EXPECT_EQ(WordAt(b, 4), 4u);
    EXPECT_EQ(WordAt(b, 8), 0xAB336699u);
    // Undo puts the key's colours and the object's back.
    ASSERT_EQ(Undo(), 0);
    Drain();
    EXPECT_EQ(mesh->colour, 0x40112233u);
    EXPECT_EQ(mesh->vertices->colour, 0xFF808080u);

    BioSphere* blob = Keyed(BioSphere::Create());
    Wax* wax = Keyed(Wax::CreateDefault());
    ASSERT_TRUE(blob && wax);
    // The paint colour is still 0xAB336699 from the mesh part, so 0x7F000000 becomes 0x7F336699.
    // These two kinds get the object change and its redo, without the key records of a mesh.
    for (Object* o : {static_cast<Object*>(blob), static_cast<Object*>(wax)}) {
        SCOPED_TRACE(o->GetType() == "BSPH"_4cc ? "blob" : "wax");
        EXPECT_EQ(bucket->AcceptsObject(o), 1);
        o->colour = 0x7F000000u;
        (void)Click(o);
        const std::vector<UndoRecordHead> two = {{kUndoDirection, kUndoChange},
                                                               {kRedoDirection, kUndoChange}};
        EXPECT_EQ(LastStepRecords(), two);
        EXPECT_EQ(o->colour, 0x7F336699u);
    }
}

TEST_F(PaintBucketTest, AcceptanceNeedsAKeyframeNowAndAPaintableKind) {
    // The two grids differ in the keyframe: Grid gives a keyed one, MakeFlatGrid a bare one.
    Mesh* keyed = Grid();
    Mesh* bare = geomtest::MakeFlatGrid(2, 10);
    EXPECT_EQ(bucket->AcceptsObject(keyed), 1);
    EXPECT_EQ(bucket->AcceptsObject(bare), 0);
    EXPECT_EQ(bucket->AcceptsObject(nullptr), 0);
    EXPECT_EQ(bucket->NeedsKeyFrame(), 1);
}

TEST_F(PaintBucketTest, AReplayFillsWithTheStepsColourAndLeavesThePaintColourAlone) {
    Mesh* mesh = Grid();
    colours->color = 0x00010203u;
    Bytes step;
    Put(step, "paFI"_4cc);
    Put(step, 4);
    Put(step, 0x00336699u);
    Put(step, 0xDEADBEEFu); // the next step's first word
    int32_t end = 0;
    EXPECT_EQ(Replay(step, mesh, &end), 0);
    // 8 bytes of id and size plus 4 of payload; the extra word after them must not be counted.
    EXPECT_EQ(end, 12);
    EXPECT_EQ(colours->GetColor(), 0x00010203u);
    EXPECT_EQ(mesh->vertices->colour, 0xFF336699u);
    OSIString text;
    EXPECT_EQ(Describe(step, text, &end), 0);
    EXPECT_EQ(text.Std(), "Paint Bucket");
    EXPECT_EQ(end, 12);

    // A step of another size is passed over whole, with a status; nothing changes.
    Bytes eight;
    Put(eight, "paFI"_4cc);
    Put(eight, 8);
    Put(eight, 0x00FF0000u);
    Put(eight, 0x0000FF00u);
    Put(eight, 0xDEADBEEFu);
    const int32_t steps = UndoSteps();
    EXPECT_NE(Replay(eight, mesh, &end), 0);
    // The end follows the size the step states, 8 + 8 = 16, so a reader can go on with the next
    // step even after this failure.
    EXPECT_EQ(end, 16);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(mesh->vertices->colour, 0xFF336699u);
    EXPECT_EQ(colours->GetColor(), 0x00010203u);
    // Cut inside its payload: the file's status, the paint colour the user's.
    Bytes cut(step.begin(), step.begin() + 10);
    // Ten bytes hold the id, the size and just two of the four colour bytes.
    EXPECT_NE(Replay(cut, mesh), 0);
    EXPECT_EQ(colours->GetColor(), 0x00010203u);
    EXPECT_EQ(UndoSteps(), steps);
}

class PaintBucketEditTest : public PaintBucketTest {
protected:
    static OSIWindow* Editor() { return EditorOf<PaintBucketOptions>(); }
};

TEST_F(PaintBucketEditTest, ShowsThePercentagesAndOkWritesTheSameColourBack) {
    WriteFile(BucketStep(0x00336699u));
    // The step starts at byte 8 of the task file, which puts its colour word at 8 + 8 = 16, where
    // the later tests read it.
    ASSERT_EQ(bucket->EditStep(&task, 8), 0);
    OSIWindow* e = Editor();
    ASSERT_NE(e, nullptr);
    // Percent of 255: 0x33 is 51, or 20; 0x66 is 102, or 40; 0x99 is 153, or 60.
    EXPECT_NEAR(Value(e, PaintBucketOptions::kRedItem), 20.0f, 1e-4);
    EXPECT_NEAR(Value(e, PaintBucketOptions::kGreenItem), 40.0f, 1e-4);
    EXPECT_NEAR(Value(e, PaintBucketOptions::kBlueItem), 60.0f, 1e-4);
    Paint();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/paint-bucket-step.png"));
    Press(e, PaintBucketOptions::kOKItem);
    Drain();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Disk(), original);
    EXPECT_GE(tasks.refreshes, 1);
}

TEST_F(PaintBucketEditTest, ValuesPastTheRangeAreWrittenHeldAndCancelWritesNothing) {
    WriteFile(BucketStep(0x00336699u));
    ASSERT_EQ(bucket->EditStep(&task, 8), 0);
    OSIWindow* e = Editor();
    ASSERT_NE(e, nullptr);
    Type(e, PaintBucketOptions::kRedItem, 150.0f);
    Type(e, PaintBucketOptions::kBlueItem, -5.0f);
    Press(e, PaintBucketOptions::kCancelItem);
    Drain();
    EXPECT_EQ(Disk(), original);

    ASSERT_EQ(bucket->EditStep(&task, 8), 0);
    e = Editor();
    ASSERT_NE(e, nullptr);
    Type(e, PaintBucketOptions::kRedItem, 150.0f);
    Type(e, PaintBucketOptions::kBlueItem, -5.0f);
    Press(e, PaintBucketOptions::kOKItem);
    Drain();
    // 150 is held to 100 and gives 0xFF, -5 is held to 0 and gives 0x00; green stays at 40
    // percent, 0x66.
    EXPECT_EQ(WordAt(Disk(), 16), 0x00FF6600u) << "green read back as it was shown";

    // A channel typed into leaves the other two as the step held them, every byte of them.
    for (uint32_t b = 0; b < 256; ++b) {
        // Blue runs through b and green through 255 - b, so both meet all 256 byte values; a
        // conversion to percent and back that rounded down could lose some of them. Red starts at
        // b and is typed to 100, which gives 0xFF.
        WriteFile(BucketStep(b << 16 | (255 - b) << 8 | b));
        ASSERT_EQ(bucket->EditStep(&task, 8), 0);
        e = Editor();
        ASSERT_NE(e, nullptr);
        Type(e, PaintBucketOptions::kRedItem, 100.0f);
        Press(e, PaintBucketOptions::kOKItem);
        Drain();
        ASSERT_EQ(WordAt(Disk(), 16), 0x00FF0000u | (255 - b) << 8 | b) << b;
    }
}

} // namespace
} // namespace viewtest
