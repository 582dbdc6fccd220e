// The replay run with tools that log the steps handed to them: the marker range (the end
// marker inclusive, stroke steps played to their stroke's end), tools that refuse the object
// skipped with their strokes, undo and redo steps played through the journal or ending the run
// beyond the end marker, the run's refusals, an undo that takes the edited object away, and
// damaged task files that play the steps before the damage and nothing after it, end a stroke
// the damage left open through the tool that began it, and say so once.
#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "platform/host/Host.h"
#include "scene/document/Undo.h"
#include "tests/timeline/TaskTestSupport.h"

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

} // namespace
} // namespace tasktest
