// The task recorder's stream and its task-file operations: a new task file's exact bytes, the
// splice of a recording at the current step (byte for byte, with the markers behind it moved),
// steps kept whole or dropped whole around a pause, the undo journal's steps, a brush stroke
// taken whole at its press, the step count, the removal of a step with its stroke, and failed
// writes that leave the task file byte for byte as it was with one report.
#include <filesystem>
#include <memory>

#include "app/tools/TaskRecording.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/io/PlugInRecord.h"
#include "platform/windows/OSIFileDialog.h"
#include "scene/document/Undo.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/timeline/TaskTestSupport.h"
#include "tools/sculpt/SculptTools.h"

namespace tasktest {
namespace {

// Steps with this id stand in the task file beforehand and steps with kRecorded come from a
// recording, so a comparison of bytes shows where each one landed.
constexpr OSIType kFX = "fxBU"_4cc;
constexpr OSIType kRecorded = "tsRC"_4cc;

// Stands in for the file dialog as long as it lives: the constructor installs it and the
// destructor takes it out. An empty answer acts as a cancel, any other as the chosen path.
class ScriptedSaveDialog : public OSIFileDialogUI {
public:
    ScriptedSaveDialog() { OSISetFileDialogUI(this); }
    ~ScriptedSaveDialog() override { OSISetFileDialogUI(nullptr); }
    bool Run(const Request&, std::string* path, int32_t* index) override {
        ++runs;
        *path = answer;
        *index = 1;
        return !answer.empty();
    }
    // Questions are answered with yes at once, so no test waits for a person.
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::string answer;
    int runs = 0;
};

class TaskRecorderTest : public viewtest::ModelViewTest {
protected:
    void SetUp() override {
        // The palette makers and tools are registered before the base class sets up. TearDown
        // removes the four palette makers only after the base class has finished with them.
        RegisterBrushPalette();
        RegisterColorPalette();
        RegisterMorphTargetsPalette();
        RegisterReliefworksImagePalette();
        RegisterSculptTools();
        ModelViewTest::SetUp();
        // Starts the journal empty, so that a test which stores one step can count on the second
        // undo finding nothing.
        ASSERT_EQ(UndoReset(), 0);
        recorder = std::make_unique<TestRecorder>();
        taskPath = dir.File("task.TSK");
    }
    void TearDown() override {
        // The recorder goes first, while the base class's set-up still stands. The two failure
        // hooks below are static and would otherwise reach into the next test.
        recorder.reset();
        OSIReplaceFile::SetTestStreamPath("");
        OSIFile::FailWriteForTesting(0);
        ModelViewTest::TearDown();
        for (PaletteSlot s : {PaletteSlot::kBrush, PaletteSlot::kColour, PaletteSlot::kMorphTargets,
                              PaletteSlot::kReliefworksImage})
            RegisterPaletteMaker(s, nullptr);
    }
    // Replaces the file and points the recorder at it, but leaves the current step, the markers
    // and the step count alone. Tests that use several files set those themselves.
    void UseTask(const Bytes& bytes) {
        WriteFile(taskPath, bytes);
        ASSERT_EQ(recorder->taskFile.SetPath(taskPath), 0);
    }
    Bytes Task() const { return ReadFile(taskPath); }
    // A step as a tool writes it, one value at a time through the tools' recording calls.
    static void RecordStep(OSIType id, uint32_t seed, int words = 2) {
        // A step is its id, its payload size in bytes, then the payload words, which count up from
        // the seed. Two words give a size of 8 and 16 bytes in all, the same bytes as Step(id, 2,
        // seed).
        RecordLong(int32_t(id));
        RecordLong(words * 4);
        for (int i = 0; i < words; ++i)
            RecordLong(int32_t(seed + uint32_t(i)));
    }

    std::unique_ptr<TestRecorder> recorder;
    std::string taskPath;
};

// fxBU @0 (76 bytes), UNDO @76, fxBU @84, END @160.
Bytes FourSteps() {
    // Seventeen payload words take 68 bytes, and with the 8 bytes of id and size a step is 76. An
    // undo or end step has no payload and is 8, so the file is 76 + 8 + 76 + 8 = 168 bytes.
    return Cat({Step(kFX, 17, 100), Step(kTaskUndoStep), Step(kFX, 17, 200), End()});
}

TEST_F(TaskRecorderTest, ANewTaskFileIsTheEndStepAloneAndCountsOneStep) {
    UseTask(Bytes(100, 0x55)); // an existing longer file is cut to the end step
    // The offset and both markers start away from their reset values, so the checks below can tell
    // whether a new file resets them and a cancel does not.
    recorder->currentStepOffset = 16;
    recorder->startMarker = 8;
    recorder->endMarker = 24;
    ScriptedSaveDialog dialog;
    RegisterPlugIn(new PlugInRecord(TaskRecorder::kSaveKind, "Tasks", ".TSK"));

    dialog.answer = ""; // cancelled: nothing changes
    recorder->NewTaskFile();
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(Task(), Bytes(100, 0x55));
    EXPECT_EQ(recorder->taskFile.PathStd(), taskPath);
    EXPECT_EQ(recorder->currentStepOffset, 16);

    dialog.answer = taskPath;
    recorder->NewTaskFile();
    // Four bytes of id followed by a size of zero in four bytes: an end step with nothing before
    // it.
    EXPECT_EQ(Task(), (Bytes{0x45, 0x4E, 0x44, 0x20, 0, 0, 0, 0}));
    EXPECT_EQ(recorder->taskFile.PathStd(), taskPath);
    EXPECT_EQ(recorder->currentStepOffset, 0);
    EXPECT_EQ(recorder->startMarker, 0);
    EXPECT_EQ(recorder->endMarker, kTaskMarkerToEnd);
    // The end step is itself counted, so a new task file has one step and not none.
    EXPECT_EQ(recorder->CountSteps(), 1);
    EXPECT_FALSE(recorder->taskFile.IsOpen());
}

TEST_F(TaskRecorderTest, ARecordingIsSplicedInAtTheCurrentStepAndMarkersBehindItMove) {
    // The recording always goes in front of the step at currentStepOffset. Its 24 bytes are a
    // 16-byte step and an 8-byte redo step.
    const Bytes base = FourSteps();
    const Bytes r = Cat({Step(kRecorded, 2, 7), Step(kTaskRedoStep)}); // 24 bytes
    const auto slice = [&](size_t from, size_t to) {
        return Bytes(base.begin() + long(from), base.begin() + long(to));
    };
    // The offsets are those of FourSteps. A marker moves by 24 only if it lies behind the current
    // step; one exactly on it stays, so with the current step at 76 a start of 76 is kept and an
    // end of 84 becomes 108.
    struct Case {
        const char* what;
        int32_t current, start, end;
        bool record;
        Bytes expected;
        int32_t startAfter, endAfter;
    };
    // In the last case the end marker is 10 short of kTaskMarkerToEnd. Adding 24 would pass that
    // value, so the marker stops there; a marker already at it stays.
    const std::vector<Case> cases = {
        {"nothing recorded", 84, 0, 84, false, base, 0, 84},
        {"at the first step", 0, 0, kTaskMarkerToEnd, true, Cat({r, base}), 0, kTaskMarkerToEnd},
        {"at the end step", 160, 76, 160, true, Cat({slice(0, 160), r, End()}), 76, 160},
        {"in the middle, markers on and behind it", 76, 76, 84, true,
         Cat({slice(0, 76), r, slice(76, 168)}), 76, 84 + 24},
        {"marker far behind", 84, 160, kTaskMarkerToEnd - 10, true,
         Cat({slice(0, 84), r, slice(84, 168)}), 160 + 24, kTaskMarkerToEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTask(base);
        recorder->currentStepOffset = c.current;
        recorder->startMarker = c.start;
        recorder->endMarker = c.end;
        ASSERT_TRUE(recorder->BeginRecording());
        if (c.record) {
            // Writes through the recording calls the same 24 bytes that r holds, the redo step as
            // an id and a zero size.
            RecordStep(kRecorded, 7);
            RecordLong(int32_t(kTaskRedoStep));
            RecordLong(0);
        }
        recorder->EndRecording();
        EXPECT_FALSE(recorder->recording);
        EXPECT_EQ(Task(), c.expected);
        EXPECT_EQ(recorder->currentStepOffset, c.current); // now the first recorded step
        EXPECT_EQ(recorder->startMarker, c.startAfter);
        EXPECT_EQ(recorder->endMarker, c.endAfter);
        // Four steps were in the file, counting the end step, and the recording adds two. The next
        // check reads the file again to confirm the stored count.
        EXPECT_EQ(recorder->stepCount, c.record ? 6 : 4);
        EXPECT_EQ(recorder->CountSteps(), recorder->stepCount);
    }
}

TEST_F(TaskRecorderTest, APauseKeepsOrDropsEachStepWhole) {
    // Two toggles after the same value are written as that value twice: {1, 1} pauses after the id
    // and resumes before the size arrives.
    struct Case {
        const char* what;
        std::vector<int> pauseAfterValue; // toggles after the n-th value of the middle step
        bool pausedBefore;
        bool kept;
    };
    // The middle step's values: id, size, two payload words.
    const std::vector<Case> cases = {
        {"no pause", {}, false, true},
        {"paused between id and size", {1}, false, false},
        {"paused and resumed between id and size", {1, 1}, false, false},
        {"resumed inside the step", {2}, true, false},
        {"paused from before to after the step", {}, true, false},
        {"paused after its last value", {4}, false, true},
    };
    // A step is kept only if no pause touched its id or size. With {1, 1} the recorder is running
    // again when the size comes, but the step is still dropped, since its beginning was cut. With
    // {4} the step is already complete when the pause starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTask(End());
        ASSERT_TRUE(recorder->BeginRecording());
        RecordStep(kRecorded, 1); // always kept
        if (c.pausedBefore) recorder->TogglePause();
        // The size of 8 covers the two payload words 50 and 51, so a kept step equals
        // Step(kRecorded, 2, 50).
        const uint32_t values[4] = {kRecorded, 8, 50, 51};
        for (int v = 0; v < 4; ++v) {
            RecordLong(int32_t(values[v]));
            for (int at : c.pauseAfterValue)
                if (at == v + 1) recorder->TogglePause();
        }
        // Some cases end paused and others do not, so the toggle is conditional; an unconditional
        // one would pause the running ones and lose the last step.
        if (recorder->paused) recorder->TogglePause();
        RecordStep(kRecorded, 90); // kept: recorded whole after the pause
        recorder->EndRecording();
        const Bytes first = Step(kRecorded, 2, 1), last = Step(kRecorded, 2, 90);
        EXPECT_EQ(Task(), c.kept ? Cat({first, Step(kRecorded, 2, 50), last, End()})
                                 : Cat({first, last, End()}));
    }
    // In the idle state the pause is only cleared.
    recorder->paused = true;
    recorder->TogglePause();
    EXPECT_FALSE(recorder->paused);
}

TEST_F(TaskRecorderTest, AnUndoRecordsItsStepAndOneWithNothingToUndoRecordsNothing) {
    UseTask(End());
    // The journal was reset in SetUp, so this is the only step that can be undone.
    ASSERT_EQ(StoreObjectInKeyFrame(sphere), 0); // one step to undo
    ASSERT_TRUE(recorder->BeginRecording());
    EXPECT_EQ(Undo(), 0);
    (void)Undo(); // nothing left to undo
    recorder->EndRecording();
    // Two undos were asked for and one undo step is in the file: the step is recorded only when
    // something was undone.
    EXPECT_EQ(Task(), Cat({Step(kTaskUndoStep), End()}));
}

TEST_F(TaskRecorderTest, ValuesOutsideARecordingAreDropped) {
    UseTask(End());
    // Values sent before a recording starts must not be kept and turn up in the next one, nor may
    // those sent after its end.
    RecordStep(kRecorded, 1);
    ASSERT_TRUE(recorder->BeginRecording());
    recorder->EndRecording();
    RecordStep(kRecorded, 1);
    EXPECT_EQ(Task(), End());
    // A recording needs a task file.
    recorder->taskFile.Reset();
    EXPECT_FALSE(recorder->BeginRecording());
    EXPECT_FALSE(recorder->recording);
}

TEST_F(TaskRecorderTest, ABrushStrokeIsRecordedWholeAndCountsAsOneStep) {
    auto* spheric = Tool::FindTool("toSP"_4cc);
    ASSERT_NE(spheric, nullptr);
    Mesh* grid = geomtest::MakeFlatGrid(20, 10);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    // The byte counts below rely on exactly three accepted drags, so the brush settings are fixed
    // here and not taken as the palette happens to hold them.
    BrushPalette::Get()->spacing = 0.8f;
    BrushPalette::Get()->size = 30.0f;
    // A stroke of three accepted drags (one more at the press's own time is refused); `pause`
    // toggles the recorder after the n-th drag (0: never).
    auto stroke = [&](int pauseAfter) {
        // Plays one press, the drags and the release. The calls share this one context; the helper
        // below changes its point and time before each of them.
        ToolContext c;
        c.object = grid;
        c.viewMatrix.SetIdentity();
        c.hasTimes = 1;
        float t = 1.0f;
        auto at = [&](float x) {
            c.currentPlanePoint = {x, 0, 0};
            c.currentTime = t;
            return &c;
        };
        (void)spheric->MouseDown(at(-40));
        (void)spheric->MouseDrag(at(-40));
        int n = 0;
        // Each drag moves 20 units and 0.1 in time from the one before. The drag made before this
        // loop repeats the time of the press and leaves no step in the recording.
        for (float x : {-20.0f, 0.0f, 20.0f}) {
            t += 0.1f;
            (void)spheric->MouseDrag(at(x));
            if (++n == pauseAfter) recorder->TogglePause();
        }
        t += 0.1f;
        (void)spheric->MouseUp(at(20));
    };
    // The press is 8 + 180 = 188 bytes, each of the three bCON steps 8 + 92 = 100, and the closing
    // bEND another 100: 588 bytes in all.
    constexpr int32_t kStrokeBytes = 188 + 3 * 100 + 100;

    UseTask(End());
    ASSERT_TRUE(recorder->BeginRecording());
    stroke(0);
    recorder->EndRecording();
    Bytes t = Task();
    ASSERT_EQ(int32_t(t.size()), kStrokeBytes + 8);
    EXPECT_EQ(Bytes(t.begin(), t.begin() + 8), (Bytes{'t', 'o', 'S', 'P', 0, 0, 0, 180}));
    // The steps after the press stand at 188, 288, 388 and 488. The first three are bCON and the
    // last is bEND, each with a payload of 92 bytes.
    for (int i = 0; i < 4; ++i) {
        const auto at = t.begin() + 188 + 100 * i;
        EXPECT_EQ(Bytes(at, at + 8), (Bytes{'b', i < 3 ? 'C' : 'E', i < 3 ? 'O' : 'N',
                                            i < 3 ? 'N' : 'D', 0, 0, 0, 92}));
    }
    // The press, its three continuations and its end count as one step; the file's end step is the
    // other.
    EXPECT_EQ(recorder->CountSteps(), 2);

    // Paused in the middle of the stroke: the stroke is recorded whole, and what follows the
    // stroke while paused is not.
    UseTask(End());
    ASSERT_TRUE(recorder->BeginRecording());
    // The pause comes after the second drag and stays on, so the separate step that follows is
    // dropped and the file equals that of the unpaused stroke.
    stroke(2);
    RecordStep(kRecorded, 1);
    recorder->EndRecording();
    EXPECT_EQ(Task(), t);

    // Paused at the press: nothing of the stroke, though the pause ends during it.
    UseTask(End());
    ASSERT_TRUE(recorder->BeginRecording());
    // This toggle has to pause, so the new recording must start unpaused even though the one
    // before it ended in a pause.
    recorder->TogglePause();
    // Recording resumes after the first drag, yet the rest of the stroke stays out: whether a
    // stroke is recorded is settled at its press. The separate step afterwards is kept again.
    stroke(1);
    RecordStep(kRecorded, 1);
    recorder->EndRecording();
    EXPECT_EQ(Task(), Cat({Step(kRecorded, 2, 1), End()}));
}

TEST_F(TaskRecorderTest, AFailedScratchWriteLeavesTheTaskFileAsItWasWithOneReport) {
    // The failure shows as the scratch stream's bytes go out: at the stop for a short
    // recording, in the middle for a long one.
    for (int steps : {1, 4000}) {
        SCOPED_TRACE(steps);
        UseTask(FourSteps());
        recorder->currentStepOffset = 76;
        // The end marker lies behind the current step, so a splice that went through would move
        // it. Finding 84 afterwards shows that the markers were left alone too.
        recorder->endMarker = 84;
        ASSERT_TRUE(recorder->BeginRecording());
        // Set only after the recording has begun, so that the failure falls on the recorded bytes.
        // Each step is 8 + 64 = 72 bytes: one run writes 72, the other 288000.
        OSIFile::FailWriteForTesting(1);
        const int beeps = HostBeepCount();
        for (int i = 0; i < steps; ++i)
            RecordStep(kRecorded, uint32_t(i), 16);
        recorder->EndRecording();
        OSIFile::FailWriteForTesting(0);
        // In the long run many values still arrive after the failure. They must not raise further
        // reports, and neither must the stop.
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(Task(), FourSteps());
        EXPECT_EQ(recorder->endMarker, 84);
        EXPECT_FALSE(recorder->recording);
        EXPECT_EQ(recorder->stepCount, 4);
    }
}

TEST_F(TaskRecorderTest, AScratchStreamOnAFullDiskLeavesTheTaskFileAsItWasWithOneReport) {
    OSIFileSpec scratch;
    ASSERT_EQ(scratch.SetToUserResource(TaskRecorder::kScratchType, TaskRecorder::kScratchNumber),
              0);
    // Creating the link fails if something already has that name, so an earlier scratch file is
    // removed first. Linux refuses each write to /dev/full as if the disk were full.
    std::filesystem::remove(SystemPath(scratch.PathStd()));
    std::filesystem::create_symlink("/dev/full", SystemPath(scratch.PathStd()));
    OSIFile::AllowDeviceForTesting(scratch.PathStd());
    UseTask(FourSteps());
    recorder->currentStepOffset = 76;
    const int beeps = HostBeepCount();
    // The failure may show at the start or only at the stop. Both are accepted, as long as there
    // is one report and the task file is unchanged.
    if (recorder->BeginRecording()) {
        RecordStep(kRecorded, 1);
        recorder->EndRecording();
    }
    OSIFile::AllowDeviceForTesting("");
    // Removes the link and not the device it points to, so that later recordings can make an
    // ordinary scratch file again.
    std::filesystem::remove(SystemPath(scratch.PathStd()));
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Task(), FourSteps());
    EXPECT_FALSE(recorder->recording);
}

TEST_F(TaskRecorderTest, AFailedSpliceLeavesTheTaskFileAsItWasWithOneReport) {
    UseTask(FourSteps());
    recorder->currentStepOffset = 76;
    recorder->endMarker = 84;
    ASSERT_TRUE(recorder->BeginRecording());
    RecordStep(kRecorded, 1);
    // Set after the step is recorded: the scratch stream works and only the writing of the new
    // task file fails.
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    const int beeps = HostBeepCount();
    recorder->EndRecording();
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Task(), FourSteps());
    EXPECT_EQ(recorder->endMarker, 84);
}

TEST_F(TaskRecorderTest, RemovingAStepTakesItsStrokeAndMovesTheMarkersBehindIt) {
    // fxBU @0, toSP @76 with bCON @264 and bEND @364, UNDO @464, END @472.
    const Bytes fx = Step(kFX, 17, 100), brush = Step("toSP"_4cc, 45, 300),
                stroke = Cat({Step(kTaskStrokeContinue, 23, 1), Step(kTaskStrokeEnd, 23, 2)});
    // The press is 188 bytes and its bCON and bEND are 100 each, so the whole stroke takes 388
    // bytes, from 76 to 464. The file counts as four steps: fxBU, the stroke, the undo step and
    // the end step.
    const Bytes base = Cat({fx, brush, stroke, Step(kTaskUndoStep), End()});
    struct Case {
        const char* what;
        int32_t current, start, end;
        Bytes expected;
        int32_t startAfter, endAfter, count;
    };
    // Markers behind the removed step move back by its full length, and one on the step stays.
    // Unlike in a splice, an end marker at kTaskMarkerToEnd moves as well, here by 388. Offset 80
    // lies inside the first step, so nothing is removed.
    const std::vector<Case> cases = {
        {"the end step stays", 472, 0, kTaskMarkerToEnd, base, 0, kTaskMarkerToEnd, 4},
        {"a brush step with its stroke", 76, 76, kTaskMarkerToEnd,
         Cat({fx, Step(kTaskUndoStep), End()}), 76, kTaskMarkerToEnd - 388, 3},
        {"the first step", 0, 0, 464, Cat({brush, stroke, Step(kTaskUndoStep), End()}), 0, 464 - 76,
         3},
        {"no step starts there", 80, 0, 472, base, 0, 472, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTask(base);
        recorder->currentStepOffset = c.current;
        recorder->startMarker = c.start;
        recorder->endMarker = c.end;
        // Changing the file does not update the stored count, so it is taken here; RemoveStep has
        // to leave it right for the shortened file.
        recorder->stepCount = recorder->CountSteps();
        // The cases where nothing can be removed also return 0; they are not treated as errors.
        EXPECT_EQ(recorder->RemoveStep(), 0);
        EXPECT_EQ(Task(), c.expected);
        // The offset keeps its value and so now stands at the step that followed the removed one.
        EXPECT_EQ(recorder->currentStepOffset, c.current);
        EXPECT_EQ(recorder->startMarker, c.startAfter);
        EXPECT_EQ(recorder->endMarker, c.endAfter);
        EXPECT_EQ(recorder->stepCount, c.count);
    }

    // A full disk: the file byte for byte as it was, the markers too, one report.
    UseTask(base);
    recorder->currentStepOffset = 0;
    // A removal of the first step that succeeded would move this marker to 464 - 76 = 388.
    recorder->endMarker = 464;
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    const int beeps = HostBeepCount();
    EXPECT_NE(recorder->RemoveStep(), 0);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Task(), base);
    EXPECT_EQ(recorder->endMarker, 464);
}

TEST_F(TaskRecorderTest, TheStepCountStopsAtADamage) {
    const Bytes fx = Step(kFX, 17, 100);
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t count;
    };
    // The step with the damage is not counted, nor is anything after it: with a negative size in
    // the second step the count is 1, although a sound fxBU follows. A missing end step is no
    // damage of this kind, so both steps before it count.
    const std::vector<Case> cases = {
        {"sound", Cat({fx, Step(kTaskUndoStep), End()}), 3},
        {"no file", {}, 0},
        {"no end step", Cat({fx, fx}), 2},
        {"a negative size", Cat({fx, Step(kFX, 0, 0, -76), fx, End()}), 1},
        {"a size past the end", Cat({fx, Step(kFX, 2, 0, 1 << 30), End()}), 1},
        {"a stray bCON", Cat({fx, Step(kTaskUndoStep), Step(kTaskStrokeContinue, 23), End()}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty bytes stand for a missing file. The recorder still has the path from the case
        // before, so the count meets a name with no file behind it.
        if (c.bytes.empty()) {
            std::filesystem::remove(SystemPath(taskPath));
        } else {
            UseTask(c.bytes);
        }
        EXPECT_EQ(recorder->CountSteps(), c.count);
        // The count opens the file itself and must close it again, also when it stops early at a
        // damaged step.
        EXPECT_FALSE(recorder->taskFile.IsOpen());
    }
}

} // namespace
} // namespace tasktest
