// The task palette on the headless screen: its place (first of the palettes, top right), the
// state table of its commands (a refused command changes nothing, asks nothing and does not
// beep), Record, Stop, Pause, Delete and the markers on task files built byte by byte, the
// lamps' pixels, resizing, the tool tips, and the step list: row texts, colours and the bold
// current step, damaged files, clicks and the double click that opens the brush step editor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/commands/AppFileServices.h"
#include "app/workspace/WorkSpace.h"
#include "io/services/ProgramFileServices.h"
#include "platform/host/Host.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIFileDialog.h"
#include "scene/document/Project.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/timeline/TaskTestSupport.h"
#include "timeline/palette/TimeLinePalette.h"
#include "timeline/tasks/TasksPalette.h"
#include "tools/sculpt/BasicMeshBrushEdit.h"
#include "tools/sculpt/SculptTools.h"
#include "ui/controls/OSIControl.h"

namespace {

using tasktest::Bytes;
using tasktest::Cat;
using tasktest::End;
using tasktest::Step;

constexpr OSIType kBrush = "toSP"_4cc; // the spheric brush: its steps open the brush editor
constexpr int32_t kToEnd = kTaskMarkerToEnd;
constexpr uint32_t kGrey160 = 0xA0A0A0u, kRed = 0xFF0000u, kGreen = 0x00FF00u;

// A brush stroke: the 180-byte tool step, `records` bCON steps and the bEND step (388 bytes with
// one bCON).
Bytes Stroke(int records = 1) {
    Bytes b = Step(kBrush, 45, 100);
    for (int r = 0; r < records; ++r)
        b = Cat({b, Step(kTaskStrokeContinue, 23, 200)});
    return Cat({b, Step(kTaskStrokeEnd, 23, 300)});
}

// Answers every file dialog with the next scripted path ("" cancels) and counts them.
class ScriptedDialog : public OSIFileDialogUI {
public:
    bool Run(const Request&, std::string* path, int32_t* filterIndex) override {
        ++runs;
        const std::string answer = answers.empty() ? "" : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        *path = answer;
        *filterIndex = 1;
        return !answer.empty();
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> answers;
    int runs = 0;
};

// What a command may change.
struct Snapshot {
    bool recording, playing, paused;
    int32_t current, start, end, count, scroll;
    std::string path;
    Bytes disk;
    int beeps, dialogs;
    bool operator==(const Snapshot&) const = default;
};

class TasksPaletteTest : public viewtest::ModelViewTest {
protected:
    void SetUp() override {
        RegisterTimeLinePalette();
        RegisterTasksPalette();
        RegisterSculptTools();
        SetAppFileServices(&services); // the task-file types of the dialogs
        ModelViewTest::SetUp();
        palette = TasksPalette::Get();
        ASSERT_NE(palette, nullptr);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTasks));
        ASSERT_TRUE(palette->IsVisible());
        installedDialogs_ = OSIGetFileDialogUI();
        OSISetFileDialogUI(&dialog);
        path = dir.File("steps.TSK");
        palette->BringToFront();
        Drain();
    }
    void TearDown() override {
        while (BasicMeshBrushEdit* e = Editor())
            delete e;
        OSIReplaceFile::SetTestStreamPath("");
        OSISetFileDialogUI(installedDialogs_);
        if (palette) {
            palette->playing = false;
            palette->paused = false;
        }
        ModelViewTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kTasks, nullptr);
        RegisterPaletteMaker(PaletteSlot::kTimeLine, nullptr);
        SetAppFileServices(nullptr);
    }

    static BasicMeshBrushEdit* Editor() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (auto* e = dynamic_cast<BasicMeshBrushEdit*>(w)) return e;
        return nullptr;
    }
    // The file written and opened through the palette's Open button.
    void Attach(const Bytes& bytes) {
        tasktest::WriteFile(path, bytes);
        dialog.answers = {path};
        Press(TasksPalette::kOpenButton);
        ASSERT_EQ(palette->taskFile.PathStd(), path);
        Drain();
    }
    Bytes Disk() const { return tasktest::ReadFile(path); }
    void Press(int32_t id) { OSINotifyControlChanged(palette, palette->GetControl(id)); }
    OSIRect Item(int32_t id) const {
        OSIRect r;
        if (OSIControl* c = palette->GetControl(id)) c->GetRect(&r);
        return r;
    }
    // A click on the list at content point (h, v) at event time `when`.
    void ClickList(int h, int v, float when) {
        OSIEvent e;
        e.what = kOSIControlChanged;
        e.message = TasksPalette::kList;
        e.where.Set(h, v);
        e.when = when;
        e.window = palette;
        e.control = palette->GetControl(TasksPalette::kList);
        palette->BeginDraw();
        palette->ControlChanged(e);
        palette->EndDraw();
    }
    // A click in the middle of list row n (0 the first).
    void ClickRow(int n, float when) {
        const OSIRect list = Item(TasksPalette::kList);
        ClickList((list.left + list.right) / 2, list.top + 12 * n + 6, when);
    }
    bool UpdatePending() { return HostGetUpdateRect(palette->GetHandle(), nullptr); }
    Snapshot Now() {
        return {palette->recording,
                palette->playing,
                palette->paused,
                palette->currentStepOffset,
                palette->startMarker,
                palette->endMarker,
                palette->stepCount,
                palette->listScrollOffset,
                palette->taskFile.PathStd(),
                Disk(),
                HostBeepCount(),
                dialog.runs};
    }
    uint32_t At(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        palette->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }
    uint32_t LampColour(int32_t id) {
        const OSIRect r = Item(id);
        const uint32_t c = At(r.left, r.top);
        // Fill and outline in one colour.
        EXPECT_EQ(At(r.right - 1, r.bottom - 1), c) << id;
        EXPECT_EQ(At((r.left + r.right) / 2, (r.top + r.bottom) / 2), c) << id;
        return c;
    }
    std::vector<uint32_t> RowPixels(int n) {
        const OSIRect list = Item(TasksPalette::kList);
        std::vector<uint32_t> out;
        for (int v = list.top + 12 * n; v < list.top + 12 * n + 12; ++v)
            for (int h = list.left; h < list.right; ++h)
                out.push_back(At(h, v));
        return out;
    }
    // Row n as shown against the same row drawn here with the text, style and grey expected.
    void ExpectRow(int n, const char* text, int style, int grey) {
        SCOPED_TRACE(text);
        Drain();
        const std::vector<uint32_t> shown = RowPixels(n);
        const OSIRect list = Item(TasksPalette::kList);
        OSIRect row;
        row.Set(list.left, list.top + 12 * n, list.right, list.top + 12 * n + 12);
        palette->BeginDraw();
        palette->ClipRect(&list);
        OSIColor c;
        c.Set(160, 160, 160);
        palette->SetForeColor(c);
        palette->PaintRect(row);
        c.Set(uint8_t(grey), uint8_t(grey), uint8_t(grey));
        palette->SetForeColor(c);
        palette->DrawString(int16_t(row.left + 5), row.top, OSIString(text), style);
        palette->ClipRect(nullptr);
        palette->EndDraw();
        const std::vector<uint32_t> expected = RowPixels(n);
        int ink = 0;
        for (uint32_t p : expected)
            ink += p != kGrey160;
        EXPECT_GT(ink, 10);
        EXPECT_EQ(shown, expected);
    }
    // Every pixel of the list from row n down is the background.
    void ExpectEmptyFrom(int n) {
        Drain();
        const OSIRect list = Item(TasksPalette::kList);
        int other = 0;
        for (int v = list.top + 12 * n; v < list.bottom; ++v)
            for (int h = list.left; h < list.right; ++h)
                other += At(h, v) != kGrey160;
        EXPECT_EQ(other, 0) << "from row " << n;
    }

    static std::string brushName() {
        OSIString name;
        if (Tool* t = Tool::FindTool(kBrush)) t->CopyName(name);
        return name.Std();
    }

    ProgramFileServices services;
    TasksPalette* palette = nullptr;
    ScriptedDialog dialog;
    std::string path;

private:
    OSIFileDialogUI* installedDialogs_ = nullptr;
};

TEST_F(TasksPaletteTest, FirstOfThePalettesAtTheTopRightWithNoFile) {
    // The list holds the newest first: the first made is the last.
    BasePalette* last = nullptr;
    int palettes = 0;
    for (BasePalette* p = BasePalette::GetFirstPalette(); p; p = p->next, ++palettes)
        last = p;
    EXPECT_GE(palettes, 2);
    EXPECT_EQ(last, palette);
    EXPECT_EQ(palette->type, "TASK"_4cc);
    EXPECT_EQ(GetTaskPaletteServices(), palette);
    OSIPoint size = palette->GetSize(), origin = palette->GetContentOrigin();
    EXPECT_EQ(size.h, 128);
    EXPECT_EQ(size.v, 262);
    EXPECT_EQ(origin.h, 1024 - 132);
    EXPECT_EQ(origin.v, 40);
    // No file: no rows, nothing to scroll, every lamp off.
    EXPECT_FALSE(palette->taskFile.IsValid());
    EXPECT_EQ(palette->stepCount, 0);
    ExpectEmptyFrom(0);
    for (int32_t lamp :
         {TasksPalette::kRecordingLamp, TasksPalette::kPausedLamp, TasksPalette::kPlayingLamp})
        EXPECT_EQ(LampColour(lamp), kGrey160) << lamp;
    int32_t scrollMax = -1;
    palette->GetControl(TasksPalette::kScrollBar)
        ->GetValue(OSIControl::kTagMaximum, OSIControl::kFormatInt, &scrollMax);
    EXPECT_EQ(scrollMax, 0);
}

TEST_F(TasksPaletteTest, ToolTipsFromTheHelpStrings) {
    struct Case {
        int32_t id;
        int item;
    };
    for (const Case c : {Case{105, 0}, Case{104, 1}, Case{100, 2}, Case{103, 3}, Case{101, 4},
                         Case{102, 5}, Case{300, -1}, Case{0, -1}, Case{201, -1}}) {
        const OSIRect r = Item(c.id);
        OSIEvent e;
        e.where.Set((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        OSIString text("stale");
        palette->GetToolTip(e, text);
        const std::string expected = c.item < 0 ? "" : palette->helpStrings->GetItem(c.item).Std();
        EXPECT_EQ(text.Std(), expected) << c.id;
        if (c.item >= 0) EXPECT_FALSE(expected.empty()) << c.id;
    }
}

// The recorder's states and the controls each refuses: nothing changes, no dialog, no beep.
TEST_F(TasksPaletteTest, RefusedCommandsChangeNothing) {
    const Bytes file = Cat({Step(kTaskUndoStep), Stroke(), Step(kTaskRedoStep), End()});
    enum State { kRecording, kRecordingPaused, kPlaying, kPlayingPaused };
    const char* names[] = {"recording", "recording, paused", "playing", "playing, paused"};
    for (State state : {kRecording, kRecordingPaused, kPlaying, kPlayingPaused}) {
        for (int32_t id : {0, 100, 103, 104, 105, 300, 400, 500, 501}) {
            SCOPED_TRACE(std::string(names[state]) + ", control " + std::to_string(id));
            Attach(file);
            palette->currentStepOffset = 8; // the brush row
            palette->startMarker = 8;
            if (state == kRecording || state == kRecordingPaused) {
                Press(TasksPalette::kRecordButton);
                ASSERT_TRUE(palette->recording);
            } else {
                palette->playing = true;
            }
            if (state == kRecordingPaused || state == kPlayingPaused)
                Press(TasksPalette::kPauseButton);
            Drain();
            const Snapshot before = Now();
            if (id == 0)
                ClickRow(0, 50.0f);
            else
                Press(id);
            EXPECT_TRUE(Now() == before);
            EXPECT_EQ(Editor(), nullptr);
            EXPECT_FALSE(UpdatePending());
            // Back to idle: nothing was recorded, so the file stays as it was.
            Press(TasksPalette::kStopButton);
            EXPECT_FALSE(palette->recording || palette->playing || palette->paused);
            EXPECT_EQ(Disk(), file);
        }
    }
}

TEST_F(TasksPaletteTest, PauseStopAndTheLamps) {
    Attach(Cat({Step(kTaskUndoStep), End()}));
    struct Lamps {
        uint32_t recording, paused, playing;
    };
    auto expectLamps = [&](const char* what, Lamps l) {
        Paint(); // what the commands marked for repaint
        EXPECT_EQ(LampColour(TasksPalette::kRecordingLamp), l.recording) << what;
        EXPECT_EQ(LampColour(TasksPalette::kPausedLamp), l.paused) << what;
        EXPECT_EQ(LampColour(TasksPalette::kPlayingLamp), l.playing) << what;
    };
    const int beeps = HostBeepCount();
    // Idle: Pause clears a stray paused flag; Stop does nothing.
    palette->paused = true;
    Press(TasksPalette::kPauseButton);
    EXPECT_FALSE(palette->paused);
    Press(TasksPalette::kStopButton);
    expectLamps("idle", {kGrey160, kGrey160, kGrey160});
    Press(TasksPalette::kRecordButton);
    expectLamps("recording", {kRed, kGrey160, kGrey160});
    Press(TasksPalette::kPauseButton);
    expectLamps("recording, paused", {kRed, kRed, kGrey160});
    Press(TasksPalette::kPauseButton);
    expectLamps("recording again", {kRed, kGrey160, kGrey160});
    Press(TasksPalette::kStopButton);
    expectLamps("stopped", {kGrey160, kGrey160, kGrey160});
    // Playing is reached only while a replayed step lets events through.
    palette->playing = true;
    palette->Refresh();
    expectLamps("playing", {kGrey160, kGrey160, kGreen});
    Press(TasksPalette::kPauseButton);
    expectLamps("playing, paused", {kGrey160, kRed, kGreen});
    Press(TasksPalette::kStopButton);
    EXPECT_FALSE(palette->playing || palette->paused);
    expectLamps("stopped playing", {kGrey160, kGrey160, kGrey160});
    EXPECT_EQ(HostBeepCount(), beeps);
}

TEST_F(TasksPaletteTest, RecordAsksForAFileAndSplicesAtStop) {
    // Cancelled: still idle, no file.
    Press(TasksPalette::kRecordButton);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_FALSE(palette->recording);
    EXPECT_FALSE(palette->taskFile.IsValid());
    // Named: the empty task, then a recording of one undo step spliced in before its end.
    tasktest::WriteFile(path, Bytes(40, 0xEE)); // a longer file is cut
    dialog.answers = {path};
    Press(TasksPalette::kRecordButton);
    ASSERT_TRUE(palette->recording);
    EXPECT_EQ(Disk(), End());
    palette->RecordLong(int32_t(kTaskUndoStep));
    palette->RecordLong(0);
    Press(TasksPalette::kStopButton);
    EXPECT_FALSE(palette->recording);
    EXPECT_EQ(Disk(), Cat({Step(kTaskUndoStep), End()}));
    EXPECT_EQ(palette->stepCount, 2);
    EXPECT_EQ(palette->currentStepOffset, 0);
    ExpectRow(0, "Undo", 2, 0);
    ExpectRow(1, "<The End>", 0, 0);
    ExpectEmptyFrom(2);
}

TEST_F(TasksPaletteTest, DeleteRemovesTheStepWithItsStrokeAndMovesTheMarkers) {
    // The stroke at 0 (388 bytes), UNDO at 388, END at 396.
    const Bytes file = Cat({Stroke(), Step(kTaskUndoStep), End()});
    const Bytes after = Cat({Step(kTaskUndoStep), End()});
    struct Case {
        const char* what;
        int32_t current, start, end;
        Bytes disk;
        int32_t startAfter, endAfter;
    };
    const Case cases[] = {
        {"the end step stays", 396, 0, kToEnd, file, 0, kToEnd},
        {"the stroke goes", 0, 0, kToEnd, after, 0, kToEnd - 388},
        {"markers behind it move back", 0, 388, 396, after, 0, 8},
        {"a marker on it addresses the next step", 388, 388, 396, Cat({Stroke(), End()}), 388, 388},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attach(file);
        palette->currentStepOffset = c.current;
        palette->startMarker = c.start;
        palette->endMarker = c.end;
        const int beeps = HostBeepCount();
        Press(TasksPalette::kDeleteButton);
        EXPECT_EQ(Disk(), c.disk);
        EXPECT_EQ(palette->currentStepOffset, c.current);
        EXPECT_EQ(palette->startMarker, c.startAfter);
        EXPECT_EQ(palette->endMarker, c.endAfter);
        EXPECT_EQ(palette->stepCount, c.disk.size() == file.size() ? 3 : 2);
        EXPECT_EQ(HostBeepCount(), beeps);
    }
    // A full disk: reported once, the file byte for byte as it was, the markers kept.
    Attach(file);
    palette->endMarker = 396;
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    const int beeps = HostBeepCount();
    Press(TasksPalette::kDeleteButton);
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Disk(), file);
    EXPECT_EQ(palette->endMarker, 396);
    EXPECT_EQ(palette->stepCount, 3);
}

TEST_F(TasksPaletteTest, MarkersKeepTheirOrder) {
    Attach(Cat({Step(kTaskUndoStep), Step(kTaskRedoStep), Step(kTaskUndoStep), End()}));
    palette->currentStepOffset = 16;
    Press(TasksPalette::kEndMarkerButton);
    EXPECT_EQ(palette->endMarker, 16);
    palette->currentStepOffset = 24; // after the end marker
    Press(TasksPalette::kStartMarkerButton);
    EXPECT_EQ(palette->startMarker, 16);
    palette->startMarker = 16;
    palette->endMarker = kToEnd;
    palette->currentStepOffset = 8; // before the start marker
    Press(TasksPalette::kEndMarkerButton);
    EXPECT_EQ(palette->endMarker, 16);
    palette->currentStepOffset = 0;
    Press(TasksPalette::kStartMarkerButton);
    EXPECT_EQ(palette->startMarker, 0);
    // Without a file both are refused.
    Press(TasksPalette::kCloseButton);
    EXPECT_FALSE(palette->taskFile.IsValid());
    palette->currentStepOffset = 8;
    Press(TasksPalette::kStartMarkerButton);
    Press(TasksPalette::kEndMarkerButton);
    EXPECT_EQ(palette->startMarker, 0);
    EXPECT_EQ(palette->endMarker, 16);
}

TEST_F(TasksPaletteTest, ResizingUpdatesTheScrollBarAndMarksTheDocument) {
    Bytes file;
    for (int i = 0; i < 29; ++i)
        file = Cat({file, Step(i % 2 ? kTaskRedoStep : kTaskUndoStep)});
    Attach(Cat({file, End()})); // 30 rows, 360 px in a list of 180
    OSIControl* bar = palette->GetControl(TasksPalette::kScrollBar);
    const int32_t bottom = 10000;
    bar->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &bottom);
    OSINotifyControlChanged(palette, bar);
    EXPECT_EQ(palette->listScrollOffset, 180);
    ExpectRow(0, "Redo", 0, 0); // row 15
    Project::Get()->documentModified = 0;
    OSIPoint size = palette->GetSize();
    size.v = int16_t(size.v + 96);
    palette->SetSize(size); // as the user's drag of the corner does
    EXPECT_EQ(Item(TasksPalette::kList).bottom, 276);
    EXPECT_EQ(palette->listScrollOffset, 84);
    EXPECT_NE(Project::Get()->documentModified, 0);
    ExpectRow(0, "Redo", 0, 0); // row 7
    ExpectRow(22, "<The End>", 0, 0);
}

TEST_F(TasksPaletteTest, RowsTheirTextsAndColours) {
    ASSERT_NE(Tool::FindTool(kBrush), nullptr);
    // UNDO 0, REDO 8, an unknown step 16, UNDO 28, the stroke 36, END 424.
    Attach(Cat({Step(kTaskUndoStep), Step(kTaskRedoStep), Step("zzzz"_4cc, 1), Step(kTaskUndoStep),
                Stroke(), End()}));
    EXPECT_EQ(palette->stepCount, 6);
    palette->startMarker = 8;
    palette->endMarker = 28;
    palette->currentStepOffset = 16;
    palette->Refresh();
    ExpectRow(0, "Undo", 0, 120);
    ExpectRow(1, "Redo", 0, 0);           // on the start marker
    ExpectRow(2, "<Unknown step>", 2, 0); // the current step
    ExpectRow(3, "Undo", 0, 0);           // on the end marker
    ExpectRow(4, brushName().c_str(), 0, 120);
    ExpectRow(5, "<The End>", 0, 120);
    ExpectEmptyFrom(6);
    // Up to the end: every row from the start marker on in black.
    palette->endMarker = kToEnd;
    palette->currentStepOffset = 424;
    palette->Refresh();
    ExpectRow(4, brushName().c_str(), 0, 0);
    ExpectRow(5, "<The End>", 2, 0);
}

TEST_F(TasksPaletteTest, ANewFileAndDamagedFiles) {
    Attach(End());
    ExpectRow(0, "<The End>", 2, 0);
    ExpectEmptyFrom(1);
    struct Case {
        const char* what;
        Bytes file;
        int rows;
    };
    const Case cases[] = {
        {"a negative size", Cat({Step(kTaskUndoStep), Step(kTaskRedoStep, 0, 0, -8), End()}), 1},
        {"a size past the end", Cat({Step(kTaskUndoStep), Step(kTaskRedoStep, 0, 0, 400)}), 1},
        {"no end step", Cat({Step(kTaskUndoStep), Step(kTaskRedoStep)}), 2},
        {"a stray stroke step", Cat({Step(kTaskUndoStep), Step(kTaskStrokeEnd, 23), End()}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attach(c.file);
        ExpectRow(0, "Undo", 2, 0);
        if (c.rows == 2) ExpectRow(1, "Redo", 0, 0);
        ExpectEmptyFrom(c.rows);
        // A click below the rows selects nothing.
        ClickRow(4, 1.0f);
        EXPECT_EQ(palette->currentStepOffset, 0);
    }
}

// A file without a readable first step is named on the message line with why, with a beep;
// the task open before stays, its list as it was. A FIFO is refused at once, never waited on.
TEST_F(TasksPaletteTest, AFileTheListCannotShowIsNamed) {
    const Bytes kept = Cat({Step(kTaskUndoStep), End()});
    Attach(kept);
    Bytes random(300);
    std::mt19937 bits(20240611u);
    for (uint8_t& b : random)
        b = uint8_t(bits());
    // The first step's size lies outside the 292 bytes after its header.
    const int32_t size = int32_t(uint32_t(random[4]) << 24 | uint32_t(random[5]) << 16 |
                                 uint32_t(random[6]) << 8 | uint32_t(random[7]));
    ASSERT_TRUE(size < 0 || size > 292) << size;
    tasktest::WriteFile(dir.File("random.TSK"), random);
    tasktest::WriteFile(dir.File("empty.TSK"), {});
    tasktest::WriteFile(dir.File("stray.TSK"), Cat({Step(kTaskStrokeEnd, 23), End()}));
    int status = -1;
    RunProgram({"mkfifo", dir.SystemFile("pipe.TSK")}, &status);
    ASSERT_EQ(status, 0);
    const std::string damaged = " could not be opened: it is damaged or not a task file.";
    const struct {
        const char* name;
        std::string says;
    } cases[] = {
        {"random.TSK", "random.TSK" + damaged},
        {"empty.TSK", "empty.TSK" + damaged},
        {"stray.TSK", "stray.TSK" + damaged},
        {"pipe.TSK", "pipe.TSK could not be opened: it is not a regular file."},
        {"gone.TSK", "gone.TSK could not be opened: there is no such file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk->SetMessage(OSIString());
        Snapshot before = Now();
        dialog.answers = {dir.File(c.name)};
        Press(TasksPalette::kOpenButton);
        EXPECT_EQ(desk->GetMessage().Std(), c.says);
        ++before.beeps;
        ++before.dialogs;
        EXPECT_EQ(Now(), before);
        ExpectRow(0, "Undo", 2, 0);
        ExpectRow(1, "<The End>", 0, 0);
        ExpectEmptyFrom(2);
    }
    // A task file that opens clears the failure.
    Attach(kept);
    EXPECT_EQ(desk->GetMessage().Std(), "");
}

TEST_F(TasksPaletteTest, ClicksSelectAndRedrawTheList) {
    // UNDO 0, the stroke 8 (two bCON), REDO 496, END 504.
    Attach(Cat({Step(kTaskUndoStep), Stroke(2), Step(kTaskRedoStep), End()}));
    struct Case {
        int row;
        int32_t selected;
    };
    for (const Case c : {Case{2, 496}, Case{1, 8}, Case{3, 504}, Case{0, 0}, Case{7, 0}}) {
        Paint();
        ASSERT_FALSE(UpdatePending());
        ClickRow(c.row, 100.0f + float(c.row));
        EXPECT_EQ(palette->currentStepOffset, c.selected) << c.row;
        EXPECT_TRUE(UpdatePending()) << c.row;
    }
    // Beside the list (on the scroll bar's column) nothing is hit.
    palette->currentStepOffset = 8;
    const OSIRect list = Item(TasksPalette::kList);
    ClickList(list.right + 2, list.top + 2, 200.0f);
    EXPECT_EQ(palette->currentStepOffset, 8);
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(TasksPaletteTest, ADoubleClickOnABrushRowOpensTheBrushEditor) {
    // UNDO 0, the stroke 8, END 396.
    const Bytes file = Cat({Step(kTaskUndoStep), Stroke(), End()});
    Attach(file);
    ClickRow(1, 2.0f); // selects: it was not the current step
    EXPECT_EQ(palette->currentStepOffset, 8);
    EXPECT_EQ(Editor(), nullptr);
    ClickRow(1, 2.29f);
    BasicMeshBrushEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->stepOffset, 8);
    EXPECT_EQ(editor->stepTool, kBrush);
    EXPECT_FALSE(palette->taskFile.IsOpen());
    // The editor's OK rewrites the step and has the list redrawn through the services: a red
    // mark in the list's empty part (away from the editor, whose closing uncovers none of the
    // palette) is painted over.
    Drain();
    const OSIRect frame = palette->GetFrameRect(), other = editor->GetFrameRect();
    ASSERT_TRUE(other.right <= frame.left || other.left >= frame.right ||
                other.bottom <= frame.top || other.top >= frame.bottom);
    const OSIRect list = Item(TasksPalette::kList);
    OSIRect mark;
    mark.Set(list.left + 10, list.top + 40, list.left + 30, list.top + 50);
    palette->BeginDraw();
    OSIColor red;
    red.Set(255, 0, 0);
    palette->SetForeColor(red);
    palette->PaintRect(mark);
    palette->EndDraw();
    Paint();
    ASSERT_EQ(At(mark.left + 5, mark.top + 5), kRed);
    OSINotifyControlChanged(editor, editor->GetControl(BasicMeshBrushEdit::kOKItem));
    Drain();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(At(mark.left + 5, mark.top + 5), kGrey160);
    EXPECT_EQ(Disk().size(), file.size());
    ExpectRow(1, brushName().c_str(), 2, 0);
    // Two clicks 0.3 s apart only select.
    ClickRow(1, 4.0f);
    ClickRow(1, 4.3f);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(palette->currentStepOffset, 8);
    // A click on a row that is not the current step only selects it, however soon.
    ClickRow(0, 4.4f);
    ClickRow(1, 4.5f);
    EXPECT_EQ(Editor(), nullptr);
    // The Edit button opens the editor on the current step; on the undo row it does nothing.
    Press(TasksPalette::kEditButton);
    ASSERT_NE(Editor(), nullptr);
    delete Editor();
    palette->currentStepOffset = 0;
    Press(TasksPalette::kEditButton);
    EXPECT_EQ(Editor(), nullptr);
}

} // namespace
