// The step editors of the FX (the centred one and the plain one) on task files built word by
// word, and the one rewrite rule every step editor follows, held by a table over the brush
// step editor and both FX editors: a step that changed under the window, a file cut before
// the step and a full disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/infowin/InfoControls.h"
#include "palettes/colour/ColorPalette.h"
#include "platform/draw/OSINoise.h"
#include "platform/types/OSICreate.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "app/tools/TaskPaletteServices.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/app/AppFixture.h"
#include "tools/fx/FXBend.h"
#include "tools/fx/FXContrast.h"
#include "tools/fx/FXPaintPatterns.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXParam0.h"
#include "tools/fx/FXStepEdit.h"
#include "tools/fx/FXCogs.h"
#include "tools/fx/FXDisplace.h"
#include "tools/fx/FXFlatten.h"
#include "tools/fx/FXRotate.h"
#include "tools/fx/FXSpikes.h"
#include "tools/fx/FXStretch.h"
#include "tools/fx/FXWaves.h"
#include "tools/fx/FXZigZag.h"
#include "tools/sculpt/BasicMeshBrushEdit.h"
#include "tools/sculpt/BrushStepRecord.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the word high byte first, the order the task files use: 68 goes out as 00 00 00 44. The
// builders below count on this when they patch a size through its last byte.
void Put(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
// Stores the float's bit pattern, not a converted number: 0.25f is 3E800000 and goes out as 3E 80
// 00 00.
void PutF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put(b, v);
}
// The inverse of Put. Going through at() makes an offset past the end throw, so a file that came
// out too short fails the test instead of yielding stray memory.
uint32_t WordAt(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
           b.at(at + 3);
}
// Puts the word together as WordAt does and reinterprets its bits, so a comparison with == is
// exact to the last bit.
float FloatAt(const Bytes& b, size_t at) {
    const uint32_t v = uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 |
                       uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// An FX step: the id, 68, a matrix of distinct values and the amount.
Bytes FXStepBytes(OSIType id, float amount) {
    // The result is 76 bytes: 8 of header, 64 of matrix, 4 of amount. The size word counts only
    // what follows the header, hence 68.
    Bytes b;
    Put(b, id);
    Put(b, 68);
    // The values run from -2.0 to 3.625 in steps that floats hold exactly. As no two are alike, an
    // element that is lost, moved or swapped shows up in a byte comparison.
    for (int k = 0; k < 16; ++k)
        PutF(b, float(k) * 0.375f - 2.0f);
    PutF(b, amount);
    return b;
}

// A zig-zag step: the id, 76, the matrix, shape, count and amount.
Bytes ZigZagStepBytes(int32_t shape, int32_t count, float amount) {
    Bytes b = FXStepBytes("fxZZ"_4cc, 0.0f);
    // Cuts the placeholder amount off again, leaving header and matrix (8 + 64), so that this
    // step's own words start at byte 72.
    b.resize(72);
    // Byte 7 is the low byte of the size word. Patching it alone is enough because the size stays
    // below 256: 64 + 3 x 4 = 76.
    b[7] = 76;
    Put(b, uint32_t(shape));
    Put(b, uint32_t(count));
    PutF(b, amount);
    return b;
}

// A colour step: the id, 72, the matrix, the amount and the colour.
Bytes ColourStepBytes(OSIType id, float amount, uint32_t colour) {
    Bytes b = FXStepBytes(id, amount);
    // The amount stays in front of the colour here, so the size grows from 68 by one word to 72.
    b[7] = 72;
    Put(b, colour);
    return b;
}

// A step of the matrix and the words after it.
Bytes WordsStepBytes(OSIType id, std::initializer_list<uint32_t> words) {
    Bytes b = FXStepBytes(id, 0.0f);
    b.resize(72);
    // The size has to fit in one byte, which limits a step to 47 words (64 + 4 x 47 = 252); one
    // more would wrap to 0. Three words give 76.
    b[7] = uint8_t(64 + 4 * words.size());
    for (uint32_t w : words)
        Put(b, w);
    return b;
}
// Lets a float stand in a list of words, so that integers and floats of a step are written and
// compared alike, bit for bit.
uint32_t Bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// A brush step as the brush tools record it: its header and a closing bEND record.
Bytes BrushStepBytes() {
    // The records write themselves to a scratch file and the bytes are read back, so the test
    // holds no second copy of the brush step's layout. The checks are EXPECTs because an ASSERT
    // cannot be used in a function that returns a value.
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    BrushStepHeader h;
    h.tool = "toSP"_4cc;
    h.segments = 3;
    h.spacing = 0.5f;
    BrushStepContinue end;
    end.tag = BrushStepContinue::kEndTag;
    EXPECT_EQ(h.Write(f), 0);
    EXPECT_EQ(end.Write(f), 0);
    Bytes b(size_t(f.Length()));
    // Writing has left the position behind the last record; without going back to the start the
    // read would find nothing.
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.Read(b.data(), int32_t(b.size())), 0);
    return b;
}

// Stands in for the task palette and counts the redraws asked for, so that a test can tell whether
// closing an editor refreshed the task list.
struct FakeTasks : TaskPaletteServices {
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

class FXStepEditTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        SetTaskPaletteServices(&tasks);
        path = dir.File("steps.tsk");
        ASSERT_EQ(task.SetPath(path), 0);
    }
    void TearDown() override {
        // A test that ended at a failed ASSERT, or one that only takes a screenshot, leaves
        // editors open. They are deleted first, while the palette services and the desk they live
        // on still exist.
        while (OSIWindow* w = Editor())
            delete w;
        // A test stopped in the middle of the full disk case would otherwise leave the redirection
        // on for the tests after it.
        OSIReplaceFile::SetTestStreamPath("");
        // The services point at a member of this fixture, which is about to go, so the pointer is
        // taken back before then.
        SetTaskPaletteServices(nullptr);
        AppDeskTest::TearDown();
    }
    // Another tool's 8-byte step, the step under test at offset 8, then 6 stray bytes.
    void WriteFile(const Bytes& step) {
        // Offsets used throughout follow from this layout: the id is at 8, the size at 12, the
        // matrix at 16..79 and the step's own words from 80. What lies before and after the step
        // shows whether a rewrite carries the rest of the file over, even a tail that is no whole
        // step.
        original = {'m', 'o', 'v', 'e', 0, 0, 0, 0};
        original.insert(original.end(), step.begin(), step.end());
        for (uint8_t x : {1, 2, 3, 4, 5, 6})
            original.push_back(x);
        dir.Write("steps.tsk", original);
    }
    Bytes Disk() const { return dir.Read("steps.tsk"); }
    static OSIWindow* Editor() {
        // The walk goes from the front window backwards, so with several editors open this gives
        // the frontmost. Tests that open more than one fetch each right after opening it.
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (dynamic_cast<FXOptionsWindow*>(w) || dynamic_cast<BasicMeshBrushEdit*>(w)) return w;
        return nullptr;
    }
    void Pump() {
        HostMsg m;
        // Handles events until none is waiting. The limit keeps a message that is posted again and
        // again from hanging the test. Tests pump after pressing a button and before they look for
        // the window, since closing may still be waiting in the queue.
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }
    static void Press(OSIWindow* w, int32_t id) {
        // A failed ASSERT leaves only this helper, not the calling test: with no such control
        // nothing is notified, and the test runs on with the failure recorded.
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr);
        OSINotifyControlChanged(w, c);
    }
    static void Type(OSIWindow* w, float value) {
        OSIControl* c = w->GetControl(FXStepEdit::kAmountItem);
        ASSERT_NE(c, nullptr);
        // The value goes in before the window is told, so that a handler reading the control on
        // the notification finds the new number.
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(w, c);
    }
    static float Shown(OSIWindow* w) {
        // Stays as it is when the window has no amount control, and is far from any percentage the
        // tests expect, so the comparison fails.
        float v = -999;
        if (OSIControl* c = w->GetControl(FXStepEdit::kAmountItem))
            c->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }

    FakeTasks tasks;
    std::string path;
    OSIFile task;
    // The file as WriteFile last left it, the yardstick for "nothing was written" and "only these
    // bytes changed".
    Bytes original;
};

TEST_F(FXStepEditTest, OkUntouchedKeepsTheStepAndTheAmountPassesThroughThePercentage) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "centred");
        // A value that is not a round percentage. The centred editor shows (0.8123 - 0.5) x 200 =
        // 62.46, the plain one 0.8123 x 100 = 81.23.
        const float amount = 0.8123f;
        WriteFile(FXStepBytes(plain ? "fxCO"_4cc : "fxBU"_4cc, amount));
        FXStepEdit* e = plain ? static_cast<FXStepEdit*>(FXParam0Edit::Create(&task, 8, {}))
                              : FXParamEdit::Create(&task, 8, {});
        ASSERT_NE(e, nullptr);
        const float shown = plain ? FXParam0::Percent(amount) : FXParam::Percent(amount);
        EXPECT_NEAR(Shown(e), shown, 1e-3);
        Press(e, FXStepEdit::kOKItem);
        Pump();
        EXPECT_EQ(Editor(), nullptr);
        const Bytes now = Disk();
        ASSERT_EQ(now.size(), original.size());
        // Bytes 0..79 are the other tool's step, this step's header and its matrix; the amount
        // takes 80..83 and may change.
        EXPECT_TRUE(std::equal(now.begin(), now.begin() + 80, original.begin()))
            << "id, size and matrix";
        EXPECT_TRUE(std::equal(now.begin() + 84, now.end(), original.begin() + 84));
        // OK writes the shown percentage turned back into an amount, which need not have the bits
        // of the one read. The expected value therefore repeats that conversion, in doubles for
        // the centred editor and in floats for the plain one, since the comparison below is exact.
        const float back = plain ? shown / 100.0f : float(double(shown) * 0.005 + 0.5);
        EXPECT_EQ(FloatAt(now, 80), back);
        EXPECT_GE(tasks.refreshes, 1);
    }
}

TEST_F(FXStepEditTest, AnAmountTypedIntoThePlainEditorIsWrittenAsItsHundredth) {
    WriteFile(FXStepBytes("fxUN"_4cc, 0.25f));
    FXStepEdit* e = FXParam0Edit::Create(&task, 8, OSIString("Undo"));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(Shown(e), 25.0f, 1e-4);
    // Above 100 on purpose: the plain editor does not hold the amount to 100 %, so 150 is stored
    // as 1.5.
    Type(e, 150.0f);
    Press(e, FXStepEdit::kOKItem);
    Pump();
    EXPECT_EQ(FloatAt(Disk(), 80), 1.5f);
    // The centred editor: 100 is the right edge.
    WriteFile(FXStepBytes("fxBU"_4cc, 0.5f));
    e = FXParamEdit::Create(&task, 8, OSIString("Bulge"));
    ASSERT_NE(e, nullptr);
    // The centred scale turns p into p x 0.005 + 0.5, so 100 gives 0.5 + 0.5 = 1.0.
    Type(e, 100.0f);
    Press(e, FXStepEdit::kOKItem);
    Pump();
    EXPECT_EQ(FloatAt(Disk(), 80), 1.0f);
}

TEST_F(FXStepEditTest, CancelWritesNothing) {
    WriteFile(FXStepBytes("fxBU"_4cc, 0.7f));
    FXStepEdit* e = FXParamEdit::Create(&task, 8, {});
    ASSERT_NE(e, nullptr);
    // Written, this would make the amount -30 x 0.005 + 0.5 = 0.35 instead of 0.7, so a Cancel
    // that saved would show in the file.
    Type(e, -30.0f);
    Press(e, FXStepEdit::kCancelItem);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Disk(), original);
}

TEST_F(FXStepEditTest, ScreenshotOfBothEditors) {
    WriteFile(FXStepBytes("fxBU"_4cc, 0.75f));
    // Both editors are open on the same step at once, which shows the two scales side by side.
    FXStepEdit* centred = FXParamEdit::Create(&task, 8, OSIString("Bulge"));
    FXStepEdit* plain = FXParam0Edit::Create(&task, 8, OSIString("Contrast"));
    ASSERT_NE(centred, nullptr);
    ASSERT_NE(plain, nullptr);
    OSIPoint at;
    at.Set(100, 100);
    // The windows are moved apart before painting so that neither covers the other in the picture.
    centred->MoveTo(at);
    at.Set(400, 100);
    plain->MoveTo(at);
    Paint();
    // The one stored 0.75 reads as (0.75 - 0.5) x 200 = 50 on the centred scale and as 0.75 x 100
    // = 75 on the plain one.
    EXPECT_NEAR(Shown(centred), 50.0f, 1e-4);
    EXPECT_NEAR(Shown(plain), 75.0f, 1e-4);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    // Checks that the picture could be saved; it is for people to look at and is not compared with
    // a reference.
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/fx-step-editors.png"));
}

// The zig-zag's window as its step editor: the step's settings shown, Cancel writing nothing,
// OK rewriting the 12 bytes after the matrix only (a shape the menu cannot show kept unless
// another is chosen); as the tool's options: no amount in sight, OK handing count and shape on.
TEST_F(FXStepEditTest, TheZigZagWindowEditsAStepOrTheToolsSettings) {
    // Shape 5 has no entry in the menu. It shows as the triangle, yet the number in the file must
    // survive an OK that leaves the menu alone.
    WriteFile(ZigZagStepBytes(5, 3, 0.75f));
    FXZigZag zz;
    ASSERT_EQ(zz.EditStep(&task, 8), 0);
    auto* e = dynamic_cast<FXZigZagOptions*>(Editor());
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(InfoFloat(e, FXZigZagOptions::kAmountItem), 50.0f, 1e-4);
    EXPECT_EQ(InfoInt(e, FXZigZagOptions::kCountItem), 3);
    EXPECT_EQ(InfoInt(e, FXZigZagOptions::kShapeItem), int32_t(FXZigZag::kTriangle));
    // A setting is changed before Cancel, so the unchanged file proves that the edit was dropped
    // and not merely that there was none.
    InfoSetInt(e, FXZigZagOptions::kCountItem, 9);
    Press(e, FXZigZagOptions::kCancelItem);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Disk(), original);

    ASSERT_EQ(zz.EditStep(&task, 8), 0);
    e = dynamic_cast<FXZigZagOptions*>(Editor());
    ASSERT_NE(e, nullptr);
    // Count and amount are set but the shape is left alone, which is what makes the 5 expected
    // below the kept value and not the triangle's own number.
    InfoSetInt(e, FXZigZagOptions::kCountItem, 9);
    InfoSetFloat(e, FXZigZagOptions::kAmountItem, -50.0f);
    Press(e, FXZigZagOptions::kOKItem);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    Bytes now = Disk();
    ASSERT_EQ(now.size(), original.size());
    // The step's 84 bytes start at 8: only 80..91 (after the matrix) may differ.
    for (size_t k = 0; k < now.size(); ++k)
        if (k < 80 || k >= 92) ASSERT_EQ(now[k], original[k]) << k;
    const Bytes settings(now.begin() + 80, now.begin() + 92);
    Bytes expected;
    Put(expected, 5); // the shape the menu shows as the triangle, kept
    Put(expected, 9);
    // -50 on the centred scale: -50 x 0.005 + 0.5 = 0.25.
    PutF(expected, 0.25f);
    EXPECT_EQ(settings, expected);

    // The options: the amount's field and label out of sight, the tool's settings shown.
    zz.waveCount = 6;
    zz.waveShape = FXZigZag::kStep;
    ASSERT_EQ(zz.OpenOptions(), 0);
    e = dynamic_cast<FXZigZagOptions*>(Editor());
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->EditsStep());
    for (int32_t id : {int32_t(FXZigZagOptions::kAmountItem),
                       int32_t(FXZigZagOptions::kAmountLabelItem)}) {
        // The amount's controls are still in the window and can be found by id; they are out of
        // sight because they lie wholly at negative coordinates.
        OSIRect r;
        ASSERT_NE(e->GetControl(id), nullptr);
        e->GetControl(id)->GetRect(&r);
        EXPECT_LT(r.bottom, 0) << id;
        EXPECT_LT(r.right, 0) << id;
    }
    EXPECT_EQ(InfoInt(e, FXZigZagOptions::kCountItem), 6);
    EXPECT_EQ(InfoInt(e, FXZigZagOptions::kShapeItem), int32_t(FXZigZag::kStep));
    InfoSetInt(e, FXZigZagOptions::kCountItem, 8);
    InfoSetInt(e, FXZigZagOptions::kShapeItem, int32_t(FXZigZag::kSinus));
    Press(e, FXZigZagOptions::kOKItem);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(zz.waveCount, 8);
    EXPECT_EQ(zz.waveShape, FXZigZag::kSinus);
    EXPECT_EQ(Disk(), now) << "the options write no step";
}

// The colour window: the percentages to bytes (x 0.01, x 255, truncated, held to 0..255) into
// the tool at OK, nothing at Cancel; as a step editor the amount x 100 shown and OK rewriting
// the amount and the colour after the matrix.
TEST_F(FXStepEditTest, TheColourWindowSetsThePatternColourOrEditsAStep) {
    FXPaintClouds clouds;
    // Each row takes a different edge. 50 gives 127.5, cut to 7F. 150 and -20 are held to FF and
    // 00. 0.2 gives 0.51, cut to 00; 99.9 gives 254.7, cut to FE; 39.3 gives 100.2, cut to 64.
    // Rounding instead of truncating would fail the first and last rows.
    const struct {
        float r, g, b;
        uint32_t word;
    } cases[] = {
        {100, 50, 0, 0x00FF7F00u},
        {150, -20, 100, 0x00FF00FFu},
        {0.2f, 99.9f, 39.3f, 0x0000FE64u},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.word);
        ASSERT_EQ(clouds.OpenOptions(), 0);
        auto* e = dynamic_cast<FXParamColorEdit*>(Editor());
        ASSERT_NE(e, nullptr);
        OSIRect r;
        e->GetControl(FXParamColorEdit::kAmountItem)->GetRect(&r);
        EXPECT_LT(r.right, 0) << "no amount in the options";
        for (auto [id, value] : {std::pair{FXParamColorEdit::kRedItem, tc.r},
                                 std::pair{FXParamColorEdit::kGreenItem, tc.g},
                                 std::pair{FXParamColorEdit::kBlueItem, tc.b}}) {
            InfoSetFloat(e, id, value);
            Press(e, id);
        }
        // Taken just before the button, so that a refresh from opening the window or from typing
        // is not counted with the one due at closing.
        const int refreshes = tasks.refreshes;
        Press(e, FXParamColorEdit::kOKItem);
        Pump();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(clouds.patternColor, tc.word);
        EXPECT_EQ(tasks.refreshes, refreshes + 1);
    }
    // Cancel keeps the colour; the task list is redrawn all the same.
    ASSERT_EQ(clouds.OpenOptions(), 0);
    OSIWindow* w = Editor();
    ASSERT_NE(w, nullptr);
    // The window shows what the byte holds, not what was typed: 39.3 was cut to 0x64 = 100, which
    // reads back as 100 x 100 / 255 = 39.22.
    EXPECT_NEAR(InfoFloat(w, FXParamColorEdit::kBlueItem), 100.0f * 0x64 / 255, 1e-3);
    InfoSetFloat(w, FXParamColorEdit::kRedItem, 0.0f);
    Press(w, FXParamColorEdit::kRedItem);
    const int refreshes = tasks.refreshes;
    Press(w, FXParamColorEdit::kCancelItem);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(clouds.patternColor, 0x0000FE64u);
    EXPECT_EQ(tasks.refreshes, refreshes + 1);

    // The step editor: 0.25 shows 25; OK untouched keeps id, size, matrix and colour.
    WriteFile(ColourStepBytes("fxPC"_4cc, 0.25f, 0x00C08040u));
    ASSERT_EQ(clouds.EditStep(&task, 8), 0);
    auto* e = dynamic_cast<FXParamColorEdit*>(Editor());
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(InfoFloat(e, FXParamColorEdit::kAmountItem), 25.0f, 1e-4);
    Press(e, FXParamColorEdit::kOKItem);
    Pump();
    Bytes now = Disk();
    // The whole file can be compared because 0.25 survives the trip through 25. The colour must
    // not take such a trip: percentages are truncated to bytes, so a component worked out afresh
    // could come out one lower.
    EXPECT_EQ(now, original);
    // A new amount and green.
    ASSERT_EQ(clouds.EditStep(&task, 8), 0);
    e = dynamic_cast<FXParamColorEdit*>(Editor());
    ASSERT_NE(e, nullptr);
    InfoSetFloat(e, FXParamColorEdit::kAmountItem, 80.0f);
    Press(e, FXParamColorEdit::kAmountItem);
    InfoSetFloat(e, FXParamColorEdit::kGreenItem, 100.0f);
    Press(e, FXParamColorEdit::kGreenItem);
    Press(e, FXParamColorEdit::kOKItem);
    Pump();
    now = Disk();
    ASSERT_EQ(now.size(), original.size());
    // The amount is at 80..83 and the colour at 84..87; everything outside them has to match the
    // file as it was.
    for (size_t k = 0; k < now.size(); ++k)
        if (k < 80 || k >= 88) ASSERT_EQ(now[k], original[k]) << k;
    EXPECT_EQ(FloatAt(now, 80), 0.8f);
    // Only green was typed, 100 % or FF. Red C0 and blue 40 come from the step as it was read.
    EXPECT_EQ(WordAt(now, 84), 0x00C0FF40u);
    EXPECT_EQ(clouds.patternColor, 0x0000FE64u) << "a step's colour is not the tool's";
}

// A replay paints with the step's colour and puts the colour palette's colour back.
TEST_F(FXStepEditTest, AColourReplayPutsThePalettesColourBack) {
    std::unique_ptr<ColorPalette> palette(OSICreate<ColorPalette>());
    ASSERT_NE(palette, nullptr);
    palette->SetColor(0x00123456u);
    std::unique_ptr<Mesh> mesh(geomtest::Octahedron());
    ASSERT_NE(mesh, nullptr);
    // Black vertices add nothing of their own, so the result is the step's colour times the weight
    // and can be worked out by hand.
    for (MeshVertex* v = mesh->vertices; v; v = v->next) v->colour = 0xFF000000u;
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    OSIMatrix identity;
    identity.SetIdentity();
    ASSERT_EQ(stream.WriteLong(int32_t("fxPN"_4cc)), 0);
    ASSERT_EQ(stream.WriteLong(72), 0);
    ASSERT_EQ(stream.WriteLongs(identity.m, 16), 0);
    ASSERT_EQ(stream.WriteFloat(1.0f), 0);
    ASSERT_EQ(stream.WriteLong(0x00FF0000), 0);
    // Past the id and the size: ReplayStep is handed the size as an argument and reads from the
    // first byte of the matrix.
    ASSERT_EQ(stream.Seek(0, 8), 0);
    FXPaintNoise noise;
    ToolContext player;
    // The context only borrows the mesh; the unique_ptr above keeps it alive through the replay
    // and the checks.
    player.object = mesh.get();
    // Whatever the palette holds while the step runs, it comes back.
    palette->SaveColor();
    // The current colour differs from the one set before SaveColor and from the step's red, so the
    // check below tells putting back the current colour from putting back an older one.
    palette->SetColor(0x00ABCDEFu);
    EXPECT_EQ(noise.ReplayStep(&stream, 72, &player), 0);
    EXPECT_EQ(palette->GetColor(), 0x00ABCDEFu);
    // The step's red was used for painting only; the tool keeps its own white.
    EXPECT_EQ(noise.patternColor, 0x00FFFFFFu);
    // Vertex 1 at its noise weight of red.
    const uint32_t k = uint32_t(OSINoiseRandomAt(1) * 256.0f);
    EXPECT_EQ(geomtest::VertexTable(mesh.get())[1]->colour, 0xFF000000u | (255u * k >> 8) << 16);
}

TEST_F(FXStepEditTest, ScreenshotOfTheZigZagAndColourWindows) {
    WriteFile(ZigZagStepBytes(1, 7, 0.75f));
    FXZigZag zz;
    FXPaintMarble marble;
    marble.patternColor = 0x00E08020u;
    ASSERT_EQ(zz.EditStep(&task, 8), 0);
    // Fetched at once, while this window is the frontmost; after the next one opens, Editor()
    // would return that instead.
    OSIWindow* step = Editor();
    ASSERT_EQ(zz.OpenOptions(), 0);
    OSIWindow* options = Editor();
    ASSERT_EQ(marble.OpenOptions(), 0);
    OSIWindow* colour = Editor();
    ASSERT_TRUE(step && options && colour);
    OSIPoint at;
    at.Set(60, 100);
    step->MoveTo(at);
    at.Set(330, 100);
    options->MoveTo(at);
    at.Set(600, 100);
    colour->MoveTo(at);
    Paint();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/fx-options-windows.png"));
}

// One rule for every step editor.
TEST_F(FXStepEditTest, EveryStepEditorRewritesOnlyTheStepItRead) {
    // An editor kind is a way to build a valid step and a way to open its window at offset 8. To
    // put another step editor under the rule, add a row to the table below.
    struct Kind {
        const char* name;
        std::function<Bytes()> step;
        std::function<OSIWindow*(OSIFile*)> open;
    };
    const Kind editors[] = {
        {"brush", BrushStepBytes,
         [](OSIFile* f) -> OSIWindow* { return BasicMeshBrushEdit::Create(f, 8); }},
        // The FX editors as the tools' edit-step command opens them.
        {"centred FX", [] { return FXStepBytes("fxBN"_4cc, 0.3f); },
         [](OSIFile* f) -> OSIWindow* {
             // The tool goes out of scope when this returns, with its window still open, so a step
             // editor must not need the tool that opened it.
             FXBend bend;
             // Holds for the cut file too: EditStep returns 0 although no window opens, and the
             // failure is known by the beep and the missing window.
             EXPECT_EQ(bend.EditStep(f, 8), 0);
             return Editor();
         }},
        {"plain FX", [] { return FXStepBytes("fxCO"_4cc, 0.3f); },
         [](OSIFile* f) -> OSIWindow* {
             FXContrast contrast;
             EXPECT_EQ(contrast.EditStep(f, 8), 0);
             return Editor();
         }},
        {"zig-zag", [] { return ZigZagStepBytes(1, 4, 0.3f); },
         [](OSIFile* f) -> OSIWindow* {
             FXZigZag zz;
             EXPECT_EQ(zz.EditStep(f, 8), 0);
             return Editor();
         }},
        {"colour FX", [] { return ColourStepBytes("fxPV"_4cc, 0.3f, 0x00102030u); },
         [](OSIFile* f) -> OSIWindow* {
             FXPaintVeins veins;
             EXPECT_EQ(veins.EditStep(f, 8), 0);
             return Editor();
         }},
        {"displace",
         [] {
             return WordsStepBytes("fxDI"_4cc, {1, Bits(2.0f), Bits(3.0f)});
         },
         [](OSIFile* f) -> OSIWindow* {
             FXDisplace fx;
             EXPECT_EQ(fx.EditStep(f, 8), 0);
             return Editor();
         }},
        {"stretch",
         [] {
             return WordsStepBytes("fxST"_4cc, {Bits(0.7f), Bits(0.2f)});
         },
         [](OSIFile* f) -> OSIWindow* {
             FXStretch fx;
             EXPECT_EQ(fx.EditStep(f, 8), 0);
             return Editor();
         }},
        {"cogs",
         [] {
             return WordsStepBytes("fxCG"_4cc, {2, 6, Bits(0.7f)});
         },
         [](OSIFile* f) -> OSIWindow* {
             FXCogs fx;
             EXPECT_EQ(fx.EditStep(f, 8), 0);
             return Editor();
         }},
    };
    // kCut is applied before the editor opens; the other changes come after it has read the step
    // and before OK.
    enum class Change { kNone, kId, kSize, kCut, kFullDisk };
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"the step unchanged", Change::kNone},
        {"the id changed under the editor", Change::kId},
        {"the size changed under the editor", Change::kSize},
        {"the file cut before the step", Change::kCut},
        {"a full disk", Change::kFullDisk},
    };
    for (const Kind& ed : editors) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(ed.name) + ": " + tc.what);
            WriteFile(ed.step());
            if (tc.change == Change::kCut) {
                // Six bytes end before offset 8, so there is not even an id to read.
                original.resize(6);
                dir.Write("steps.tsk", original);
            }
            const int beeps = HostBeepCount();
            OSIWindow* w = ed.open(&task);
            if (tc.change == Change::kCut) {
                EXPECT_EQ(w, nullptr);
                EXPECT_EQ(Editor(), nullptr);
                EXPECT_EQ(HostBeepCount(), beeps + 1) << "reported";
                continue;
            }
            ASSERT_NE(w, nullptr);
            // The disk is changed behind the open window. What is expected afterwards is this
            // changed file, not the one the editor read, since a refused OK must not put old bytes
            // back.
            Bytes expected = original;
            if (tc.change == Change::kId) expected[8] ^= 0x20; // 'f' to 'F', 't' to 'T'
            // Byte 15 is the low byte of the size. Flipping this bit moves it by 4, such as 68 to
            // 64 or 72 to 76, while the id and the data stay as they were.
            if (tc.change == Change::kSize) expected[15] ^= 0x04;
            dir.Write("steps.tsk", expected);
            // /dev/full is the Linux device on which writes fail for lack of space. It is set
            // after the test's own write above, so that only the rewrite at OK runs into it.
            if (tc.change == Change::kFullDisk) OSIReplaceFile::SetTestStreamPath("/dev/full");
            // Item 0 is the OK button in the brush window and the FX windows alike, which lets one
            // line serve the whole table.
            Press(w, 0);
            Pump();
            OSIReplaceFile::SetTestStreamPath("");
            if (tc.change == Change::kNone) {
                EXPECT_EQ(Editor(), nullptr) << "written and closed";
                EXPECT_EQ(HostBeepCount(), beeps);
                // Only the length is compared: the amounts pass through a percentage and may come
                // back with other low bits.
                EXPECT_EQ(Disk().size(), original.size());
                continue;
            }
            // The pointer is only compared here. Had the window closed, w would point at a deleted
            // object, so it is deleted below only if it is still the open editor.
            const bool stays = Editor() == w;
            EXPECT_TRUE(stays) << "the window stays";
            EXPECT_EQ(HostBeepCount(), beeps + 1) << "reported";
            // For the full disk this means that the old file outlives a failed write whole, not
            // cut short or half replaced.
            EXPECT_EQ(Disk(), expected) << "the file as it was";
            if (stays) delete w;
        }
    }
}

// A control of a settings window and its value: an integer, or a float.
struct V {
    int32_t id;
    float value;
    // May be left out of a list: {id, 6} is an integer control, {id, 25, false} a float one.
    bool integer = true;
    // Integers are turned into floats so that one comparison with a tolerance serves both sorts of
    // control.
    float Shown(const OSIWindow* w) const {
        return integer ? float(InfoInt(w, id)) : InfoFloat(w, id);
    }
    // Only sets the control and sends no notification of its own, unlike the fixture's Type.
    void Type(OSIWindow* w) const {
        if (integer)
            InfoSetInt(w, id, int32_t(value));
        else
            InfoSetFloat(w, id, value);
    }
};
// Makes a fresh tool for each call and drops it on return, so nothing carries over from one
// opening to the next. The window is then found through Editor().
template <class T> std::function<void(OSIFile*)> EditWith() {
    return [](OSIFile* f) {
        T fx;
        EXPECT_EQ(fx.EditStep(f, 8), 0);
    };
}

// The step editors of displace, flatten, spikes, stretch, waves and cogs: the step's values
// shown, Cancel writing nothing, OK rewriting only the words after the matrix (displace keeping
// its travel), and a step of another size opening nothing.
TEST_F(FXStepEditTest, TheSettingsEditorsRewriteOnlyTheirOwnWords) {
    struct Kind {
        const char* name;
        Bytes step;
        std::function<void(OSIFile*)> edit;
        // Controls and what they show, then what is typed into them.
        std::vector<V> shown, typed;
        std::vector<uint32_t> written; // the words after the matrix after OK
    };
    // Flatten's amount is a plain percentage: 0.25 shows 25. Spikes, stretch, waves and cogs are
    // centred, p x 0.005 + 0.5: 0.75 shows 50, 0 shows -100, and typing 20 writes 0.6. A negative
    // frequency is stored as its two's complement word. Displace shows only the mirror switch, so
    // its other two words must come back bit for bit.
    const Kind kinds[] = {
        {"displace",
         WordsStepBytes("fxDI"_4cc, {1, Bits(2.5f), Bits(-3.0f)}),
         EditWith<FXDisplace>(),
         {{FXDisplaceOptions::kMirroredItem, 1}},
         {{FXDisplaceOptions::kMirroredItem, 0}},
         {0, Bits(2.5f), Bits(-3.0f)}},
        {"flatten",
         WordsStepBytes("fxFL"_4cc, {1, Bits(0.25f)}),
         EditWith<FXFlatten>(),
         {{FXFlattenOptions::kModeItem, 1}, {FXFlattenOptions::kAmountItem, 25, false}},
         {{FXFlattenOptions::kModeItem, 2}, {FXFlattenOptions::kAmountItem, 60, false}},
         {2, Bits(60 * 0.01f)}}, // p x 0.01 in floats
        {"spikes",
         WordsStepBytes("fxSK"_4cc, {6, Bits(0.75f)}),
         EditWith<FXSpikes>(),
         {{FXSpikesOptions::kFrequencyItem, 6}, {FXSpikesOptions::kAmountItem, 50, false}},
         {{FXSpikesOptions::kFrequencyItem, -3}, {FXSpikesOptions::kAmountItem, -50, false}},
         {uint32_t(-3), Bits(0.25f)}},
        {"stretch",
         WordsStepBytes("fxST"_4cc, {Bits(1.0f), Bits(0.5f)}),
         EditWith<FXStretch>(),
         {{FXStretchOptions::kAmountXItem, 100, false}, {FXStretchOptions::kAmountYItem, 0, false}},
         {{FXStretchOptions::kAmountXItem, 20, false},
          {FXStretchOptions::kAmountYItem, -100, false}},
         {Bits(0.6f), Bits(0.0f)}},
        {"waves",
         WordsStepBytes("fxWA"_4cc, {7, Bits(0.0f)}),
         EditWith<FXWaves>(),
         {{FXWavesOptions::kCountItem, 7}, {FXWavesOptions::kAmountItem, -100, false}},
         {{FXWavesOptions::kCountItem, 2}, {FXWavesOptions::kAmountItem, 100, false}},
         {2, Bits(1.0f)}},
        {"cogs",
         WordsStepBytes("fxCG"_4cc, {7, 3, Bits(0.75f)}),
         EditWith<FXCogs>(),
         // Shape 7 shows as the triangle it runs as, and is kept unless another is chosen.
         {{FXCogsOptions::kShapeItem, 2},
          {FXCogsOptions::kCountItem, 3},
          {FXCogsOptions::kAmountItem, 50, false}},
         {{FXCogsOptions::kCountItem, 12}, {FXCogsOptions::kAmountItem, 0, false}},
         {7, 12, Bits(0.5f)}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        WriteFile(k.step);
        k.edit(&task);
        OSIWindow* e = Editor();
        ASSERT_NE(e, nullptr);
        for (const V& v : k.shown)
            EXPECT_NEAR(v.Shown(e), v.value, 1e-4) << v.id;
        // The same values are typed before Cancel as before OK, so Cancel is tried with real edits
        // waiting.
        for (const V& v : k.typed)
            v.Type(e);
        Press(e, FXOptionsWindow::kCancelItem);
        Pump();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(Disk(), original);

        k.edit(&task);
        e = Editor();
        ASSERT_NE(e, nullptr);
        for (const V& v : k.typed)
            v.Type(e);
        Press(e, FXOptionsWindow::kOKItem);
        Pump();
        EXPECT_EQ(Editor(), nullptr);
        const Bytes now = Disk();
        ASSERT_EQ(now.size(), original.size());
        // The settings end where the step's own words end: 88 for two words, 92 for three. The
        // stray bytes after that are covered by the comparison below.
        const size_t end = 80 + 4 * k.written.size();
        for (size_t b = 0; b < now.size(); ++b)
            if (b < 80 || b >= end) ASSERT_EQ(now[b], original[b]) << b;
        for (size_t w = 0; w < k.written.size(); ++w)
            EXPECT_EQ(WordAt(now, 80 + 4 * w), k.written[w]) << w;

        // A step of another size opens nothing; that is reported.
        Bytes longer = k.step;
        // The size and the data grow together, so the step is consistent in itself and differs
        // only in having a size the editor does not take; flatten's goes from 72 to 76.
        longer[7] += 4;
        longer.insert(longer.end(), {0, 0, 0, 0});
        WriteFile(longer);
        const int beeps = HostBeepCount();
        k.edit(&task);
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(Disk(), original);
    }
}

// The FX with options windows of their own, but the zig-zag.
struct SettingsTools {
    FXDisplace displace;
    FXRotate rotate;
    FXFlatten flatten;
    FXSpikes spikes;
    FXWaves waves;
    FXCogs cogs;
};

// The options: the amount out of sight, the tool's settings shown and handed on at OK; Cancel
// hands nothing on.
TEST_F(FXStepEditTest, TheSettingsWindowsSetTheirTools) {
    SettingsTools t;
    auto& [displace, rotate, flatten, spikes, waves, cogs] = t;
    // Shown lists the tool's starting settings, typed what is entered before either button, and
    // check looks at the tool itself once OK has been pressed.
    struct Kind {
        const char* name;
        Tool* tool;
        bool amount; // the template has an amount to hide
        std::vector<V> shown, typed;
        std::function<void()> check;
    };
    const Kind kinds[] = {
        {"displace",
         &displace,
         false,
         {{FXDisplaceOptions::kMirroredItem, 0}},
         {{FXDisplaceOptions::kMirroredItem, 1}},
         [&] { EXPECT_EQ(displace.mirrored, 1); }},
        {"rotate",
         &rotate,
         false,
         {{FXRotateOptions::kModeItem, 0},
          {FXRotateOptions::kLockItem, 0},
          {FXRotateOptions::kAxisItem, 0},
          {FXRotateOptions::kAngleXItem, 0, false},
          {FXRotateOptions::kAngleYItem, 0, false}},
         {{FXRotateOptions::kModeItem, 1},
          {FXRotateOptions::kLockItem, 2},
          {FXRotateOptions::kAxisItem, 1},
          {FXRotateOptions::kAngleXItem, 90, false},
          {FXRotateOptions::kAngleYItem, -45.5f, false}},
         [&] {
             EXPECT_EQ(rotate.mode, 1);
             EXPECT_EQ(rotate.lock, 2);
             EXPECT_EQ(rotate.numericAxis, 1);
             EXPECT_EQ(rotate.angleX, 90.0f);
             EXPECT_EQ(rotate.angleY, -45.5f);
         }},
        {"flatten",
         &flatten,
         true,
         {{FXFlattenOptions::kModeItem, 0}},
         {{FXFlattenOptions::kModeItem, 2}},
         [&] { EXPECT_EQ(flatten.mode, 2); }},
        {"spikes",
         &spikes,
         true,
         {{FXSpikesOptions::kFrequencyItem, 4}},
         {{FXSpikesOptions::kFrequencyItem, 2}},
         [&] { EXPECT_EQ(spikes.frequency, 2); }},
        {"waves",
         &waves,
         true,
         {{FXWavesOptions::kCountItem, 4}},
         {{FXWavesOptions::kCountItem, 9}},
         [&] { EXPECT_EQ(waves.waveCount, 9); }},
        {"cogs",
         &cogs,
         true,
         {{FXCogsOptions::kCountItem, 5}, {FXCogsOptions::kShapeItem, 0}},
         {{FXCogsOptions::kCountItem, 8}, {FXCogsOptions::kShapeItem, 1}},
         [&] {
             EXPECT_EQ(cogs.toothCount, 8);
             EXPECT_EQ(cogs.waveShape, 1);
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.tool->HasOptions(), 0x01000000);
        // Cancel has to come first. The second opening expects the starting settings again, which
        // proves that Cancel handed nothing on; after OK the tool holds the typed ones.
        for (int32_t button :
             {int32_t(FXOptionsWindow::kCancelItem), int32_t(FXOptionsWindow::kOKItem)}) {
            ASSERT_EQ(k.tool->OpenOptions(), 0);
            auto* e = dynamic_cast<FXOptionsWindow*>(Editor());
            ASSERT_NE(e, nullptr);
            EXPECT_FALSE(e->EditsStep());
            // Windows with an amount must have these controls and keep them out of sight at
            // negative coordinates; the windows of displace and rotate must not have them at all.
            for (int32_t id : FXSettingsWindow::kAwayItems) {
                OSIControl* control = e->GetControl(id);
                EXPECT_EQ(control != nullptr, k.amount) << id;
                OSIRect r;
                if (control) control->GetRect(&r);
                if (control) EXPECT_LT(r.right, 0) << id;
            }
            for (const V& v : k.shown)
                EXPECT_NEAR(v.Shown(e), v.value, 1e-4) << v.id;
            for (const V& v : k.typed)
                v.Type(e);
            Press(e, button);
            Pump();
            EXPECT_EQ(Editor(), nullptr);
        }
        // Runs after both rounds, so what it sees comes from the OK of the second.
        k.check();
    }
    FXStretch stretch;
    EXPECT_EQ(stretch.HasOptions(), 0) << "a step editor only";
}

TEST_F(FXStepEditTest, ScreenshotOfTheSettingsWindows) {
    // The tools go at the end of the test body, while the windows are deleted only in TearDown, so
    // deleting an options window must not reach for its tool.
    SettingsTools t;
    auto& [displace, rotate, flatten, spikes, waves, cogs] = t;
    FXStretch stretch;
    WriteFile(WordsStepBytes("fxST"_4cc, {Bits(0.75f), Bits(0.25f)}));
    std::vector<OSIWindow*> windows;
    // Inside the loop t is the tool's pointer and hides the struct of the same name.
    for (Tool* t :
         std::initializer_list<Tool*>{&displace, &rotate, &flatten, &spikes, &waves, &cogs}) {
        ASSERT_EQ(t->OpenOptions(), 0);
        // Stored right after each opening, while the new window is in front; the order here
        // decides which spot each one gets below.
        windows.push_back(Editor());
    }
    ASSERT_EQ(stretch.EditStep(&task, 8), 0);
    windows.push_back(Editor());
    const int spots[][2] = {{20, 60},   {270, 60},  {540, 60}, {20, 330},
                            {270, 330}, {540, 330}, {20, 500}};
    // The spots are taken by index, seven for the six options windows and the stretch editor. A
    // further window needs a further spot.
    for (size_t i = 0; i < windows.size(); ++i) {
        ASSERT_NE(windows[i], nullptr) << i;
        OSIPoint at;
        at.Set(int16_t(spots[i][0]), int16_t(spots[i][1]));
        windows[i]->MoveTo(at);
    }
    Paint();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/fx-settings-windows.png"));
}

} // namespace
