// The replay run with tools that log the steps handed to them: the marker range (the end
// marker inclusive, stroke steps played to their stroke's end), tools that refuse the object
// skipped with their strokes, undo and redo steps played through the journal or ending the run
// beyond the end marker, the run's refusals, an undo that takes the edited object away, and
// damaged task files that play the steps before the damage and nothing after it, end a stroke
// the damage left open through the tool that began it, and say so once, and steps the journal
// refuses, at which the run stops with the steps before them standing.
#include <bit>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "platform/host/Host.h"
#include "platform/types/OSIMatrix.h"
#include "scene/document/Document.h"
#include "scene/document/Undo.h"
#include "tests/timeline/TaskTestSupport.h"
#include "tools/fx/FXRelief.h"
#include "tools/fx/FXShift.h"

namespace tasktest {
namespace {

constexpr OSIType kA = "tsTA"_4cc, kB = "tsTB"_4cc, kRefusing = "tsTR"_4cc;

class TaskReplayTest : public viewtest::ModelViewTest {
protected:
    void SetUp() override {
        ModelViewTest::SetUp();
        ASSERT_EQ(UndoReset(), 0);
        recorder = std::make_unique<TestRecorder>(&calls);
        recorder->edited = sphere;
        // Listed in the tool set, which deletes them.
        a = new ReplayProbe(kA, "A", calls);
        b = new ReplayProbe(kB, "B", calls);
        refusing = new ReplayProbe(kRefusing, "R", calls);
        refusing->accepts = 0;
        taskPath = dir.File("task.tsk");
    }
    void TearDown() override {
        recorder.reset();
        ModelViewTest::TearDown();
    }
    void UseTask(const Bytes& bytes) {
        WriteFile(taskPath, bytes);
        ASSERT_EQ(recorder->taskFile.SetPath(taskPath), 0);
    }
    Log Play(int32_t start, int32_t end) {
        calls.clear();
        gAppDesk->SetMessage(OSIString());
        beepsBefore = HostBeepCount();
        recorder->startMarker = start;
        recorder->endMarker = end;
        recorder->Play();
        EXPECT_FALSE(recorder->playing);
        EXPECT_FALSE(recorder->taskFile.IsOpen());
        return calls;
    }

    // The last run said once, on the message line, that the task file is damaged.
    void ExpectOneReport() {
        EXPECT_EQ(HostBeepCount(), beepsBefore + 1);
        ExpectMessageNames("", taskPath, " is damaged: the task was played up to the damage.");
    }

    Log calls;
    int beepsBefore = 0;
    std::unique_ptr<TestRecorder> recorder;
    ReplayProbe* a = nullptr;
    ReplayProbe* b = nullptr;
    ReplayProbe* refusing = nullptr;
    std::string taskPath;
};

// A @0 with its stroke (bCON @16, bEND @32), B @48, UNDO @60, R @68 with its stroke (bCON @80,
// bEND @92), B @104, END @116.
Bytes Task() {
    return Cat({Step(kA, 2, 10), Step(kTaskStrokeContinue, 2, 11), Step(kTaskStrokeEnd, 2, 12),
                Step(kB, 1, 20), Step(kTaskUndoStep), Step(kRefusing, 1, 30),
                Step(kTaskStrokeContinue, 1, 31), Step(kTaskStrokeEnd, 1, 32), Step(kB, 1, 40),
                End()});
}

const std::string r = "redraw";

TEST_F(TaskReplayTest, TheMarkedRangeIsPlayedStepByStepWithARedrawAfterEach) {
    UseTask(Task());
    const Log stroke = {"A:step(8)10", r, "A:con(8)11", r, "A:end(8)12", r};
    struct Case {
        const char* what;
        int32_t start, end;
        Log log;
        int undos; // steps the journal went back
    };
    Log all = stroke;
    all.insert(all.end(), {"B:step(4)20", r, r /* UNDO */, r, r, r /* R skipped */, "B:step(4)40",
                           r, r /* END */});
    Log toB = stroke;
    toB.insert(toB.end(), {"B:step(4)20", r});
    const std::vector<Case> cases = {
        {"start on the end step", 116, kTaskMarkerToEnd, {r}, 0},
        {"start = end on a stroke", 0, 0, stroke, 0},
        {"up to the end", 0, kTaskMarkerToEnd, all, 1},
        {"an undo beyond the end marker ends the run", 0, 48, toB, 0},
        {"the end marker on the undo", 0, 60,
         [&] {
             Log l = toB;
             l.push_back(r);
             return l;
         }(),
         1},
        {"a refusing tool's stroke is skipped", 68, 104, {r, r, r, "B:step(4)40", r}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(UndoReset(), 0);
        ASSERT_EQ(StoreObjectInKeyFrame(sphere), 0); // one step for the journal to take back
        const int32_t before = UndoGetRing().current;
        EXPECT_EQ(Play(c.start, c.end), c.log);
        EXPECT_EQ((before - UndoGetRing().current + kUndoLevelCount) % kUndoLevelCount, c.undos);
    }
}

TEST_F(TaskReplayTest, EveryStepGetsTheOneContextWithThePenAtRest) {
    UseTask(Task());
    bool playingSeen = false;
    a->onStep = [&] { playingSeen = recorder->playing; };
    (void)Play(0, 0);
    EXPECT_TRUE(playingSeen);
    EXPECT_EQ(a->seen.object, sphere);
    EXPECT_EQ(a->seen.tablet.inProximity, 0);
    EXPECT_EQ(a->seen.tablet.pressure, 1.0f);
    EXPECT_EQ(a->seen.tablet.tiltX, 0.0f);
    EXPECT_EQ(a->seen.tablet.tiltY, 0.0f);
}

TEST_F(TaskReplayTest, TheRunsRefusalsAndAPauseThatDoesNotStopIt) {
    UseTask(Task());
    recorder->paused = true; // paused but idle: the run proceeds
    EXPECT_EQ(Play(0, 0).size(), 6u);
    EXPECT_TRUE(recorder->paused);
    recorder->paused = false;

    recorder->recording = true;
    EXPECT_EQ(Play(0, kTaskMarkerToEnd), Log{});
    recorder->recording = false;

    recorder->edited = nullptr; // no edited object
    EXPECT_EQ(Play(0, kTaskMarkerToEnd), Log{});
    recorder->edited = sphere;

    recorder->taskFile.Reset(); // no task file
    EXPECT_EQ(Play(0, kTaskMarkerToEnd), Log{});
}

TEST_F(TaskReplayTest, AnUndoThatTakesTheEditedObjectAwayEndsTheRun) {
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kComposer)); // takes back creations
    ASSERT_EQ(UndoBegin(), 0);
    Mesh* made = Mesh::CreateFromDataResource(kStockSphere, {50, 50, 50});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(UndoRecord(kUndoDirection, made, kUndoDelete, nullptr, 0), 0);
    ASSERT_EQ(UndoRecord(kRedoDirection, made, kUndoNew, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    recorder->edited = made;
    UseTask(Cat({Step(kTaskUndoStep), Step(kA, 1, 5), End()}));
    EXPECT_EQ(Play(0, kTaskMarkerToEnd), Log{r});
    EXPECT_FALSE(Object::IsInScene(made));
}

TEST_F(TaskReplayTest, ADamagedFilePlaysTheStepsBeforeTheDamageAndNothingAfter) {
    const Bytes stepA = Step(kA, 1, 5), stepB = Step(kB, 1, 6);
    struct Case {
        const char* what;
        Bytes bytes;
        Log log;
    };
    const std::vector<Case> cases = {
        {"a negative size", Cat({stepA, Step(kB, 1, 6, -8), stepB, End()}), {"A:step(4)5", r}},
        {"a size past the end", Cat({stepA, Step(kB, 1, 6, 1 << 30), End()}), {"A:step(4)5", r}},
        {"no end step", Cat({stepA, stepB}), {"A:step(4)5", r, "B:step(4)6", r}},
        {"a stray bCON",
         Cat({stepA, Step(kTaskStrokeEnd, 1, 7), Step(kTaskStrokeContinue, 1, 8), stepB, End()}),
         {"A:step(4)5", r, "A:end(4)7", r}},
        // The stroke's tool is told with an empty end record, which takes the stroke back.
        {"a stroke cut short",
         Cat({stepA, Step(kTaskStrokeContinue, 1, 7), Bytes{'b', 'E'}}),
         {"A:step(4)5", r, "A:con(4)7", r, "A:end(0)", r}},
        {"an empty file", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTask(c.bytes);
        EXPECT_EQ(Play(0, kTaskMarkerToEnd), c.log);
        ExpectOneReport();
    }
    // A damage past the end marker lies outside the run: nothing is said of it.
    UseTask(Cat({stepA, Step(kB, 1, 6, -8)}));
    EXPECT_EQ(Play(0, 0), (Log{"A:step(4)5", r}));
    EXPECT_EQ(HostBeepCount(), beepsBefore);
    EXPECT_EQ(gAppDesk->GetMessage().Std(), "");
}

// A stroke whose bEND never comes: the step standing in its place is the damage. The stroke is
// ended once, by the tool that began it, and nothing from the damage on is played.
TEST_F(TaskReplayTest, AStrokeLeftOpenIsEndedByItsOwnToolOnceAndTheRunStops) {
    const Bytes open = Cat({Step(kA, 1, 5), Step(kTaskStrokeContinue, 1, 7)});
    const Bytes zz = Step("zzZZ"_4cc, 1, 8), refused = Step(kRefusing, 1, 8);
    const Bytes cutHeader = {'t', 's', 'T', 'B', 0, 0};
    const Log played = {"A:step(4)5", r, "A:con(4)7", r, "A:end(0)", r};
    struct Case {
        const char* what;
        Bytes tail;
    };
    const std::vector<Case> cases = {
        {"a tool that does not exist, then the file's end", zz},
        {"a tool that refuses the object, then the file's end", refused},
        {"a tool that does not exist, then a header cut short", Cat({zz, cutHeader})},
        {"a tool that refuses the object, then a header cut short", Cat({refused, cutHeader})},
        {"a tool that does not exist, then the end step", Cat({zz, End()})},
        {"another tool that takes the object", Cat({Step(kB, 1, 9), End()})},
        {"an undo step", Cat({Step(kTaskUndoStep), End()})},
        {"the end step", End()},
        {"a header cut short", cutHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTask(Cat({open, c.tail}));
        EXPECT_EQ(Play(0, kTaskMarkerToEnd), played);
        ExpectOneReport();
    }
    // A sound file says nothing.
    UseTask(Task());
    (void)Play(0, kTaskMarkerToEnd);
    EXPECT_EQ(HostBeepCount(), beepsBefore);
    EXPECT_EQ(gAppDesk->GetMessage().Std(), "");
}

// A step refused inside a stroke: the stroke is ended through its own tool with an empty end
// record, which takes it back, and nothing after it is played.
TEST_F(TaskReplayTest, AStepRefusedInsideAStrokeEndsTheStrokeThroughItsToolAndTheRun) {
    a->onStep = [&] {
        if (calls.back().rfind("A:con", 0) != 0) return;
        UndoFailRecordForTests(0, kOSIErrMemory);
        const uint32_t old = sphere->flags;
        sphere->flags |= kObjectHidden;
        (void)RecordFlagsChange(sphere, old, sphere->flags);
    };
    UseTask(Cat({Step(kA, 1, 5), Step(kTaskStrokeContinue, 1, 7), Step(kTaskStrokeContinue, 1, 8),
                 Step(kTaskStrokeEnd, 1, 9), Step(kB, 1, 6), End()}));
    EXPECT_EQ(Play(0, kTaskMarkerToEnd), (Log{"A:step(4)5", r, "A:con(4)7", r, "A:end(0)", r}));
    EXPECT_EQ(UndoFailRecordForTests(-1, 0), -1) << "the journal was not asked";
    EXPECT_EQ(HostBeepCount(), beepsBefore + 1);
}

constexpr OSIType kScale = "fxSC"_4cc, kTwist = "fxTS"_4cc;

// An FX step as the FX record it: the frame (here the plain one) and the amount.
Bytes FXStep(OSIType id, float amount) {
    Bytes b;
    Put(b, id);
    Put(b, 68);
    OSIMatrix frame;
    frame.SetIdentity();
    for (float v : frame.m)
        Put(b, std::bit_cast<uint32_t>(v));
    Put(b, std::bit_cast<uint32_t>(amount));
    return b;
}

// How the journal is made to refuse a step of the run: each FX step is one step of two
// records, what takes it back and what makes it again.
struct Refusal {
    const char* name;
    std::function<void()> arm;
    int standing; // FX steps of the run played before the refused one
    int entry;    // the reason's entry in the error strings
};
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.name;
}

// Replays of FX steps on the sphere, keyed now.
class TaskReplayRefusedStepTest : public TaskReplayTest,
                                  public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override {
        TaskReplayTest::SetUp();
        ASSERT_EQ(StoreObjectInKeyFrame(sphere), 0); // its key now
        // Listed in the tool set, which deletes them.
        new FXScale;
        new FXTwist;
        ASSERT_NE(Tool::FindTool(kScale), nullptr);
        ASSERT_NE(Tool::FindTool(kTwist), nullptr);
    }
    void TearDown() override {
        UndoFailRecordForTests(-1, 0);
        UndoSetLevelLimitForTests(0);
        TaskReplayTest::TearDown();
    }
    // The document as saved to a file.
    std::string Saved() {
        const std::string path = dir.Path() + "/doc " + std::to_string(++saves) + ".CMF";
        OSIFileSpec file;
        EXPECT_EQ(file.SetPath(path), kOSINoErr);
        EXPECT_EQ(SaveSceneCMF2(file), kOSINoErr);
        std::ifstream in(SystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<float> Positions() const {
        std::vector<float> out;
        for (const MeshVertex* v = sphere->vertices; v; v = v->next)
            out.insert(out.end(), {v->position.x, v->position.y, v->position.z});
        return out;
    }
    static std::string Entry(int entry) {
        OSIString s;
        s.GetIndString(1000, int16_t(entry));
        return s.Std();
    }

    int saves = 0;
};

// The run stops at the refused step: the document and the sphere as the steps before it left
// them, the reason said once, no later step played, and Undo taking back the last step that
// stands.
TEST_P(TaskReplayRefusedStepTest, TheRunStopsThereAndTheStepsBeforeItStand) {
    const Refusal& refusal = GetParam();
    const Bytes first = FXStep(kScale, 0.75f);
    // The step before the run paints the sphere.
    const std::string start = Saved();
    for (MeshVertex* v = sphere->vertices; v; v = v->next)
        v->colour = 0xFF00C040u;
    ASSERT_EQ(StoreVertexColoursInKeyFrame(sphere), kOSINoErr);
    const std::string before = Saved();
    ASSERT_TRUE(before != start) << "the paint changed nothing";
    const std::vector<float> positionsBefore = Positions();
    // What the first FX step makes alone, taken back again.
    UseTask(Cat({first, End()}));
    ASSERT_EQ(Play(0, kTaskMarkerToEnd), (Log{r, r}));
    const std::string firstAlone = Saved();
    const std::vector<float> positionsFirst = Positions();
    ASSERT_TRUE(firstAlone != before) << "the FX changed nothing";
    ASSERT_EQ(Undo(), kOSINoErr);
    ASSERT_TRUE(Saved() == before);

    UseTask(Cat({first, FXStep(kTwist, 0.9f), Step(kA, 1, 5), FXStep(kScale, 0.6f), End()}));
    refusal.arm();
    const Log played = Play(0, kTaskMarkerToEnd);
    const int beeps = HostBeepCount() - beepsBefore;
    const std::string after = Saved();
    UndoSetLevelLimitForTests(0);
    EXPECT_EQ(played, Log(size_t(refusal.standing + 1), r)) << "a later step was played";
    EXPECT_EQ(beeps, 1) << "the refusal was not said once";
    EXPECT_EQ(gAppDesk->GetMessage().Std(), Entry(refusal.entry));
    EXPECT_TRUE(after == (refusal.standing ? firstAlone : before)) << "the document changed";
    EXPECT_EQ(Positions(), refusal.standing ? positionsFirst : positionsBefore);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_TRUE(Saved() == (refusal.standing ? before : start))
        << "Undo did not take back the step before";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TaskReplayRefusedStepTest,
    ::testing::Values(
        Refusal{"MemoryAtTheSecondStep", [] { UndoFailRecordForTests(2, kOSIErrMemory); }, 1, 7},
        // Its key already changed when the journal fails: the step puts it back.
        Refusal{"UnwritableJournalAsTheSecondStepChanges",
                [] { UndoFailRecordForTests(3, kOSIErrIO); }, 1, 9},
        Refusal{"TooLargeAtTheFirstStep", [] { UndoSetLevelLimitForTests(64); }, 0, 8}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tasktest
