// The brush step editor on task files built byte by byte: what it shows of a recorded stroke,
// OK rewriting the header and the stroke's records (and nothing else), Cancel and the close
// box writing nothing, the tool id outside the table kept, the overrides, the colour dialog,
// one brush per editor, steps that cannot be read or written, and a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/tools/TaskPaletteServices.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushInfo.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIColorDialog.h"
#include "tests/app/AppFixture.h"
#include "tools/sculpt/BasicMeshBrushEdit.h"
#include "tools/sculpt/SculptBrushes.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlMenu.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets within a step header and a continuation record.
constexpr size_t kHeader = 188, kRecord = 100;
constexpr size_t kToolAt = 0, kSegmentsAt = 136, kDepthAt = 140, kSymmetryAt = 144,
                 kSpacingAt = 148, kColourAt = 156, kTargetAt = 160, kMaskAt = 164, kBrightAt = 168,
                 kContrastAt = 172;
constexpr size_t kStrengthAt = 80, kSizeAt = 84;

void Put(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
void PutF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put(b, v);
}
uint32_t Word(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
           b.at(at + 3);
}
float Float(const Bytes& b, size_t at) {
    const uint32_t v = Word(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
void SetWord(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + size_t(i)) = uint8_t(v >> (24 - 8 * i));
}
void SetFloat(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    SetWord(b, at, v);
}

struct StepSpec {
    OSIType tool = "toSP"_4cc;
    float profileBase = 0.0f; // profile value k is base + k / 64
    int32_t segments = 5;
    int32_t depthMode = 2;
    int32_t symmetry = 7;
    float spacing = 0.25f;
    int32_t lineStroke = 1;
    uint32_t colour = 0xAB336699u; // a top byte the editor drops
    int32_t target = 3;
    uint32_t mask = 0x00FF00FFu;
    float brightness = 0.5f, contrast = 0.25f;
    int records = 2;   // bCON records before the bEND
    bool dome = false; // a dome profile in place of the made-up values
};

// A header and its records, every value distinct so a misplaced write shows.
Bytes Step(const StepSpec& s) {
    Bytes b;
    Put(b, s.tool);
    Put(b, 180);
    for (int k = 0; k < 32; ++k) {
        const float x = float(k / 2) / 15.0f;
        const float dome = k % 2 ? std::sqrt(1.0f - x * x) : x;
        PutF(b, s.dome ? dome : s.profileBase + float(k) / 64.0f);
    }
    Put(b, uint32_t(s.segments));
    Put(b, uint32_t(s.depthMode));
    Put(b, uint32_t(s.symmetry));
    PutF(b, s.spacing);
    Put(b, uint32_t(s.lineStroke));
    Put(b, s.colour);
    Put(b, uint32_t(s.target));
    Put(b, s.mask);
    PutF(b, s.brightness);
    PutF(b, s.contrast);
    for (float f : {1.5f, -2.5f, 3.25f})
        PutF(b, f);
    for (int r = 0; r <= s.records; ++r) {
        Put(b, r == s.records ? "bEND"_4cc : "bCON"_4cc);
        Put(b, 92);
        for (int k = 0; k < 16; ++k)
            PutF(b, float(r * 16 + k) * 0.125f);
        PutF(b, 0.1f * float(r));  // tilt h
        PutF(b, -0.1f * float(r)); // tilt v
        PutF(b, 0.7f + 0.01f * float(r));
        PutF(b, 40.0f + float(r));
        for (int k = 0; k < 3; ++k)
            PutF(b, float(r) + 0.5f * float(k));
    }
    return b;
}

struct FakeTasks : TaskPaletteServices {
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

struct FakeColourDialog : OSIColorDialogUI {
    bool Run(OSIColor& colour, uint32_t (&)[16]) override {
        seen = colour;
        if (answer) colour = *answer;
        return answer.has_value();
    }
    OSIColor seen;
    std::optional<OSIColor> answer;
};

class BasicMeshBrushEditTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        SetTaskPaletteServices(&tasks);
        path = dir.File("strokes.tsk");
        ASSERT_EQ(task.SetPath(path), 0);
    }
    void TearDown() override {
        for (BasicMeshBrushEdit* e = Front(); e; e = Front())
            delete e;
        OSIReplaceFile::SetTestStreamPath("");
        OSISetColorDialogUI(nullptr);
        SetTaskPaletteServices(nullptr);
        AppDeskTest::TearDown();
    }

    // A task file: another tool's 8-byte step, the stroke under test at offset 8, then a
    // later stroke of its own, then 6 stray bytes.
    void WriteFile(const StepSpec& first, const StepSpec& later = {}) {
        original = {'m', 'o', 'v', 'e', 0, 0, 0, 0};
        const Bytes a = Step(first);
        original.insert(original.end(), a.begin(), a.end());
        laterAt = original.size();
        StepSpec l = later;
        l.profileBase = 9.0f;
        const Bytes b = Step(l);
        original.insert(original.end(), b.begin(), b.end());
        for (uint8_t x : {1, 2, 3, 4, 5, 6})
            original.push_back(x);
        dir.Write("strokes.tsk", original);
    }
    Bytes Disk() const { return dir.Read("strokes.tsk"); }

    static BasicMeshBrushEdit* Front() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (auto* e = dynamic_cast<BasicMeshBrushEdit*>(w)) return e;
        return nullptr;
    }
    void Pump() {
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }
    static OSIControl* Item(OSIWindow* w, int32_t id) {
        OSIControl* c = w->GetControl(id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static float Value(OSIWindow* w, int32_t id) {
        float v = -999;
        if (OSIControl* c = Item(w, id))
            c->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    // The user sets a control, then the window hears of it.
    static void Change(OSIWindow* w, int32_t id, float value) {
        OSIControl* c = Item(w, id);
        if (!c) return;
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(w, c);
    }
    static void Press(OSIWindow* w, int32_t id) { OSINotifyControlChanged(w, Item(w, id)); }
    uint32_t ScreenAt(OSIWindow* w, int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        w->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }
    OSIRect Rect(OSIWindow* w, int32_t id) {
        OSIRect r;
        r.Set(0, 0, 0, 0);
        if (OSIControl* c = Item(w, id)) c->GetRect(&r);
        return r;
    }

    FakeTasks tasks;
    std::string path;
    OSIFile task;
    Bytes original;
    size_t laterAt = 0;
};

TEST_F(BasicMeshBrushEditTest, OpensWithTheRecordedSettings) {
    WriteFile({});
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsVisible());
    EXPECT_EQ(Value(e, 100), 2); // toSP
    EXPECT_EQ(Value(e, 200), 2);
    EXPECT_EQ(Value(e, 201), 7);
    EXPECT_FLOAT_EQ(Value(e, 202), 25);
    EXPECT_NEAR(Value(e, 400), 0x33 * 100.0 / 255, 1e-3);
    EXPECT_NEAR(Value(e, 401), 0x66 * 100.0 / 255, 1e-3);
    EXPECT_NEAR(Value(e, 402), 0x99 * 100.0 / 255, 1e-3);
    const float channels[4] = {0, 1, 0, 1}; // mask 0x00FF00FF
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Value(e, 600 + i), channels[i]) << i;
    EXPECT_FLOAT_EQ(Value(e, 604), 50);
    EXPECT_FLOAT_EQ(Value(e, 605), 25);
    EXPECT_EQ(Value(e, 700), 1);       // any selection but 0 is target B
    EXPECT_EQ(e->targetSelection, 3);  // kept as recorded
    EXPECT_EQ(e->strengthOverride, 0); // as the template sets the overrides up
    EXPECT_FLOAT_EQ(e->overrideStrength, 1.0f);
    EXPECT_EQ(e->sizeOverride, 0);
    EXPECT_FLOAT_EQ(e->overrideSize, 50.0f);
    // The profile is in the editor's own brush, outside the brush list.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e->EditedBrush().points[i][0], float(2 * i) / 64.0f);
        EXPECT_EQ(e->EditedBrush().points[i][1], float(2 * i + 1) / 64.0f);
    }
    EXPECT_EQ(e->EditedBrush().segments, 5);
    for (Brush* b = Brush::FirstBrush(); b; b = b->next)
        EXPECT_NE(b, &e->EditedBrush());
    EXPECT_EQ(Disk(), original); // opening writes nothing
}

TEST_F(BasicMeshBrushEditTest, OkUntouchedRewritesOnlyTheColourTopByte) {
    WriteFile({});
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Press(e, 0);
    Pump();
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(tasks.refreshes, 1);
    Bytes want = original;
    want[8 + kColourAt] = 0;
    EXPECT_EQ(Disk(), want);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.SystemFolder()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(BasicMeshBrushEditTest, CancelAndTheCloseBoxWriteNothing) {
    WriteFile({});
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Change(e, 201, 3);
    Change(e, 500, 1);
    Press(e, 1);
    Pump();
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(tasks.refreshes, 1);
    EXPECT_EQ(Disk(), original);

    e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Change(e, 100, 0);
    OSIEvent close;
    e->CloseRequest(close);
    Pump();
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(tasks.refreshes, 2);
    EXPECT_EQ(Disk(), original);
}

TEST_F(BasicMeshBrushEditTest, EditsAndOverridesRewriteTheStrokeInPlace) {
    WriteFile({});
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Change(e, 100, 3); // toSP becomes toNO
    Change(e, 200, 1);
    Change(e, 201, 6);
    Change(e, 202, 50);
    Change(e, 400, 100);
    Change(e, 401, 0);
    Change(e, 402, 50);
    Change(e, 500, 1);
    Change(e, 501, 50);
    Change(e, 510, 1);
    Change(e, 511, 30);
    Change(e, 600, 0);
    Change(e, 603, 0); // only red is left on
    Change(e, 604, 75);
    Change(e, 605, 10);
    Change(e, 700, 0);
    // The profile through the brush editor window, on the editor's brush.
    Press(e, 300);
    BrushInfo* info = dynamic_cast<BrushInfo*>(OSIWindow::GetFront(false));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->brush, &e->EditedBrush());
    Press(info, 404); // preset 4
    Change(info, 100, 1);
    Change(info, 200, 40); // held to 31
    Press(e, 0);
    Pump();
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(dynamic_cast<BrushInfo*>(OSIWindow::GetFront(false)), nullptr)
        << "the profile editor closes with the step editor";

    // What the file must hold: the original with exactly these values replaced.
    Bytes want = original;
    const size_t h = 8;
    SetWord(want, h + kToolAt, "toNO"_4cc);
    for (int i = 0; i < 16; ++i) {
        const float x = float(i) * (1.0f / 15.0f);
        SetFloat(want, h + 8 + size_t(8 * i), x);
        SetFloat(want, h + 12 + size_t(8 * i), x < 0.5f ? 0.0f : 1.0f); // the ring preset
    }
    SetWord(want, h + kSegmentsAt, 31);
    SetWord(want, h + kDepthAt, 1);
    SetWord(want, h + kSymmetryAt, 6);
    SetFloat(want, h + kSpacingAt, 0.5f);
    SetWord(want, h + kColourAt, 0xFF007F);
    SetWord(want, h + kTargetAt, 0);
    SetWord(want, h + kMaskAt, 0x00FF0000);
    SetFloat(want, h + kBrightAt, 0.75f);
    SetFloat(want, h + kContrastAt, 0.1f);
    for (size_t r = 0; r < 3; ++r) { // both bCON records and the bEND
        SetFloat(want, h + kHeader + r * kRecord + kStrengthAt, 0.5f);
        SetFloat(want, h + kHeader + r * kRecord + kSizeAt, 60.0f);
    }
    const Bytes got = Disk();
    ASSERT_EQ(got.size(), original.size());
    for (size_t i = 0; i + 4 <= got.size(); i += 4) // names the first word that differs
        if (Word(got, i) != Word(want, i)) {
            ADD_FAILURE() << "byte " << i << ": " << std::hex << Word(got, i) << " not "
                          << Word(want, i);
            break;
        }
    EXPECT_EQ(got, want);
    // The later stroke is as it was.
    EXPECT_TRUE(
        std::equal(got.begin() + long(laterAt), got.end(), original.begin() + long(laterAt)));
}

TEST_F(BasicMeshBrushEditTest, AToolIdOutsideTheTableIsKept) {
    StepSpec s;
    s.tool = "maMB"_4cc;
    WriteFile(s);
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    // The menu shows the id itself after the table's tools.
    auto* menu = dynamic_cast<OSIControlMenu*>(Item(e, 100));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Value(e, 100), 13);
    EXPECT_EQ(menu->Items().Count(), 14);
    Change(e, 200, 0);
    Change(e, 202, 100);
    Change(e, 100, 13); // the id itself chosen again
    EXPECT_EQ(e->tool, BasicMeshBrushEdit::kToolCount);
    Press(e, 0);
    Pump();
    const Bytes got = Disk();
    EXPECT_EQ(Word(got, 8 + kToolAt), "maMB"_4cc);
    EXPECT_EQ(Word(got, 8 + kDepthAt), 0u);
    EXPECT_EQ(Float(got, 8 + kSpacingAt), 1.0f);
}

TEST_F(BasicMeshBrushEditTest, OverridesReachTheEndRecordAndStopThere) {
    struct Case {
        const char* name;
        int records; // bCON records before the bEND
    } cases[] = {
        {"only a bEND record", 0},
        {"three bCON records", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepSpec s;
        s.records = c.records;
        WriteFile(s);
        BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
        ASSERT_NE(e, nullptr);
        Change(e, 500, 1);
        Change(e, 501, -25);
        Press(e, 0);
        Pump();
        Bytes want = original;
        want[8 + kColourAt] = 0;
        for (int r = 0; r <= c.records; ++r)
            SetFloat(want, 8 + kHeader + size_t(r) * kRecord + kStrengthAt, -0.25f);
        EXPECT_EQ(Disk(), want);
    }
}

TEST_F(BasicMeshBrushEditTest, AStrokeTheFileCutsShortIsWalkedNoFurther) {
    // The stroke is the last thing in the file and its bEND record is cut after 90 bytes.
    original = Step({});
    original.resize(original.size() - 10);
    dir.Write("strokes.tsk", original);
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 0);
    ASSERT_NE(e, nullptr);
    Change(e, 510, 1);
    Change(e, 511, 10);
    Press(e, 0);
    Pump();
    Bytes want = original;
    want[kColourAt] = 0;
    for (size_t r = 0; r < 2; ++r)
        SetFloat(want, kHeader + r * kRecord + kSizeAt, 20.0f);
    EXPECT_EQ(Disk(), want); // the cut record untouched, nothing appended
}

TEST_F(BasicMeshBrushEditTest, AStrokeWithoutRecordsLeavesTheNextStepAlone) {
    // The header's records are missing and the later stroke follows at once: its header is a
    // step of its own, never one of this stroke's records for the overrides.
    StepSpec s;
    s.records = -1;
    WriteFile(s);
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Change(e, 500, 1);
    Change(e, 501, -25);
    Change(e, 510, 1);
    Change(e, 511, 10);
    Press(e, 0);
    Pump();
    Bytes want = original;
    want[8 + kColourAt] = 0;
    EXPECT_EQ(Disk(), want);
}

TEST_F(BasicMeshBrushEditTest, EachEditorWritesItsOwnProfile) {
    StepSpec later;
    later.tool = "paPA"_4cc;
    WriteFile({}, later);
    BasicMeshBrushEdit* a = BasicMeshBrushEdit::Create(&task, 8);
    BasicMeshBrushEdit* b = BasicMeshBrushEdit::Create(&task, int32_t(laterAt));
    ASSERT_TRUE(a && b);
    EXPECT_NE(&a->EditedBrush(), &b->EditedBrush());
    EXPECT_EQ(Value(b, 100), 9);
    a->EditedBrush().points[3][1] = 0.875f;
    Press(b, 0);
    Press(a, 0);
    Pump();
    const Bytes got = Disk();
    Bytes want = original;
    want[8 + kColourAt] = 0;
    want[laterAt + kColourAt] = 0;
    SetFloat(want, 8 + 8 + 3 * 8 + 4, 0.875f);
    EXPECT_EQ(got, want) << "each step keeps its own profile";
}

TEST_F(BasicMeshBrushEditTest, StepsThatCannotBeReadOpenNothing) {
    WriteFile({});
    struct Case {
        const char* name;
        std::string file;
        int32_t offset;
    } cases[] = {
        {"missing file", dir.File("none.tsk"), 0},
        {"offset past the end", path, int32_t(original.size()) + 4},
        {"header cut short", path, int32_t(original.size()) - 100},
        {"negative offset", path, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OSIFile f;
        ASSERT_EQ(f.SetPath(c.file), 0);
        const int beeps = HostBeepCount();
        ToolsBrushSpheric spheric;
        EXPECT_EQ(spheric.EditStep(&f, c.offset), 0);
        EXPECT_EQ(Front(), nullptr);
        EXPECT_EQ(HostBeepCount(), beeps + 1) << "the failure is reported";
        EXPECT_EQ(tasks.refreshes, 0);
    }
    EXPECT_EQ(Disk(), original);
    // The same tool's edit command opens the editor on a good step.
    ToolsBrushSpheric spheric;
    EXPECT_EQ(spheric.EditStep(&task, 8), 0);
    EXPECT_NE(Front(), nullptr);
}

TEST_F(BasicMeshBrushEditTest, AFailedWriteKeepsTheFileAndTheWindow) {
    WriteFile({});
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Change(e, 500, 1);
    // A disk that is full.
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    int beeps = HostBeepCount();
    Press(e, 0);
    Pump();
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(Front(), e);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Disk(), original);
    // Another step where this one was read: refused, the file as it is.
    Bytes moved = original;
    SetWord(moved, 8, "toBR"_4cc);
    dir.Write("strokes.tsk", moved);
    beeps = HostBeepCount();
    Press(e, 0);
    Pump();
    EXPECT_EQ(Front(), e);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Disk(), moved);
}

TEST_F(BasicMeshBrushEditTest, TheColourDialogSetsThePercentagesAndTheSwatch) {
    WriteFile({});
    FakeColourDialog dialog;
    OSISetColorDialogUI(&dialog);
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Paint();
    const OSIRect swatch = Rect(e, 404);
    EXPECT_EQ(ScreenAt(e, swatch.left + 3, swatch.top + 3), 0x336699u);
    // Cancelled: as it was.
    Press(e, 403);
    EXPECT_EQ(dialog.seen.GetPacked(), 0x336699u);
    EXPECT_NEAR(Value(e, 400), 20.0, 1e-4);
    // Confirmed: the new colour in percent and on the swatch at once.
    OSIColor chosen;
    chosen.Set(255, 128, 0);
    dialog.answer = chosen;
    Press(e, 403);
    EXPECT_FLOAT_EQ(Value(e, 400), 100);
    EXPECT_NEAR(Value(e, 401), 128 * 100.0 / 255, 1e-3);
    EXPECT_FLOAT_EQ(Value(e, 402), 0);
    EXPECT_EQ(ScreenAt(e, swatch.left + 3, swatch.top + 3), 0xFF8000u);
    Press(e, 0);
    Pump();
    EXPECT_EQ(Word(Disk(), 8 + kColourAt), 0xFF8000u);
}

TEST(BrushStepColourWord, EveryByteComesBackAndTheRestIsHeld) {
    for (uint32_t b = 0; b < 256; ++b) {
        const float f = float(b) * (1.0f / 255.0f);
        EXPECT_EQ(BrushStepColourWord(f, f, f), (b << 16) | (b << 8) | b) << b;
    }
    EXPECT_EQ(BrushStepColourWord(1.5f, -0.2f, std::nanf("")), 0xFF0000u);
    EXPECT_EQ(BrushStepColourWord(0.999f, 0.5f, 0.0f), 0xFE7F00u); // truncated
}

TEST_F(BasicMeshBrushEditTest, ScreenshotOfTheEditorAndItsProfileWindow) {
    StepSpec s;
    s.dome = true;
    WriteFile(s);
    BasicMeshBrushEdit* e = BasicMeshBrushEdit::Create(&task, 8);
    ASSERT_NE(e, nullptr);
    Paint();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/brush-step-editor.png"));
    const OSIRect swatch = Rect(e, 404);
    EXPECT_EQ(ScreenAt(e, (swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2),
              0x336699u);
    EXPECT_NE(ScreenAt(e, swatch.left - 2, swatch.top + 2), 0x336699u);

    Press(e, 300);
    auto* info = dynamic_cast<BrushInfo*>(OSIWindow::GetFront(false));
    ASSERT_NE(info, nullptr);
    OSIPoint at;
    at.Set(600, 60);
    info->MoveTo(at);
    Paint();
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/brush-step-profile.png"));
    // Every control point is drawn red at its place over the curve.
    for (int i = 0; i < 16; ++i) {
        const OSIPoint p = info->PointAt(i);
        EXPECT_EQ(ScreenAt(info, p.h, p.v), 0xFF0000u) << i;
    }
}

} // namespace
