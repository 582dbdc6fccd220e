// A stroke recorded by the spheric brush into a task file on disk, with the real brush, colour,
// morph-targets and height-image palettes, opened in the brush step editor, edited and
// rewritten; the replay of the rewritten step then runs with the edited colour, target,
// height-image settings, strength and size, and the palettes get their own settings back
// afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "app/palette/BasePalette.h"
#include "app/tools/TaskRecording.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/object/MeshRecords.h"
#include "tests/app/AppFixture.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/BasicMeshBrushEdit.h"
#include "tools/sculpt/BasicMeshBrushTool.h"
#include "tools/sculpt/SculptBrushes.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

// Runs one brush stroke through its whole life: recorded into a task file, loaded and changed in
// the step editor, then replayed from the rewritten file. The fixture brings up the real palettes,
// and the test moves data between them, the file and the editor window. All parts share the one
// task file, which is closed between stages, so each stage works on what the previous one left on
// disk. The palettes must hold the edited values only while the replay runs and the user's values
// once it has ended.
class BrushStepEditStrokeTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        RegisterBrushPalette();
        RegisterColorPalette();
        RegisterMorphTargetsPalette();
        RegisterReliefworksImagePalette();
        // The palette makers are registered before the subsystems start, and the palettes are
        // fetched only after the frame has begun.
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        brushes = BrushPalette::Get();
        colours = ColorPalette::Get();
        morph = MorphTargetsPalette::Get();
        relief = ReliefworksImagePalette::Get();
        ASSERT_TRUE(brushes && colours && morph && relief);
        // The brush palette is itself the stroke the tools use, so settings made through brushes
        // reach the recorded stroke directly.
        ASSERT_EQ(TheBrushStroke(), brushes);
        // A flat grid of 11 x 11 vertices, 20 units apart, facing +z.
        grid = geomtest::MakeFlatGrid(10, 20);
        ASSERT_NE(grid, nullptr);
        c.object = grid;
        c.viewMatrix.SetIdentity();
        ASSERT_EQ(task.SetPath(dir.File("stroke.tsk")), 0);
    }
    void TearDown() override {
        // The recording stream points at the member task, so it is detached before anything is
        // torn down.
        SetRecordingStream(nullptr);
        for (OSIWindow* w = OSIWindow::GetFront(false); w;) {
            // The next window is fetched before the delete, since w can't be asked for it
            // afterwards.
            OSIWindow* next = w->GetNextBehind(false);
            if (dynamic_cast<BasicMeshBrushEdit*>(w)) delete w;
            w = next;
        }
        AppDeskTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kBrush, nullptr);
        RegisterPaletteMaker(PaletteSlot::kColour, nullptr);
        RegisterPaletteMaker(PaletteSlot::kMorphTargets, nullptr);
        RegisterPaletteMaker(PaletteSlot::kReliefworksImage, nullptr);
    }
    // Fills the one shared context and returns it, so a result holds only until the next call.
    // With hasTimes set, events too close in time to the last accepted one are ignored.
    ToolContext& At(float x, float t) {
        c.currentPlanePoint = {x, 0, 0};
        c.currentTime = t;
        c.hasTimes = 1;
        return c;
    }
    // Handles waiting host messages until none is left; the limit of 1000 keeps a message that
    // keeps coming back from hanging the test.
    void Pump() {
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }
    // Imitates a user's edit: the value is stored first and the window told second, so its handler
    // reads the new value. A missing control ends only this helper, not the calling test.
    static void Change(OSIWindow* w, int32_t id, float value) {
        OSIControl* ctl = w->GetControl(id);
        ASSERT_NE(ctl, nullptr) << id;
        ctl->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(w, ctl);
    }
    // The control must exist. The starting -1 shows up in the comparison if GetValue writes
    // nothing.
    static float Value(OSIWindow* w, int32_t id) {
        float v = -1;
        w->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }

    BrushPalette* brushes = nullptr;
    ColorPalette* colours = nullptr;
    MorphTargetsPalette* morph = nullptr;
    ReliefworksImagePalette* relief = nullptr;
    Object* grid = nullptr;
    ToolContext c;
    OSIFile task;
};

TEST_F(BrushStepEditStrokeTest, TheRewrittenStrokeReplaysWithTheEdits) {
    ToolsBrushSpheric spheric;
    // Three different channel values, so channels that were swapped would be noticed.
    colours->SetColor(0x123456);
    morph->selection = 1;
    // A picture of grey 100 and the height settings green alone, brightness 0.75, contrast 0:
    // height 164.
    OSIImage* picture = OSIImage::Create(256, 256);
    ASSERT_NE(picture, nullptr);
    OSIColor grey;
    grey.Set(100, 100, 100);
    picture->SetColor(grey);
    picture->Fill();
    relief->SetPicture(picture);
    relief->channelMask = 0x0000FF00u;
    relief->brightness = 0.75f;
    relief->contrast = 0.0f;
    relief->RebuildHeightImage();
    ASSERT_EQ(relief->HeightImage()->Row(9)[9], 164u * 0x010101u);
    brushes->size = 30.0f;
    brushes->symmetry = 0;
    // Another tool's step first, then the stroke: press, three drags, release.
    ASSERT_EQ(task.Open(1), 0);
    // A bare tag and a zero size take 8 bytes, which puts the brush step at offset 8 instead of at
    // the start of the file.
    ASSERT_EQ(task.WriteLong(int32_t("move"_4cc)), 0);
    ASSERT_EQ(task.WriteLong(0), 0);
    SetRecordingStream(&task);
    (void)spheric.MouseDown(&At(-40, 1.0f));
    // The drags land at x -20, 0 and 20, 0.1 s apart, far enough in time for each to be accepted
    // and recorded.
    for (int k = 1; k <= 3; ++k)
        (void)spheric.MouseDrag(&At(-40.0f + 20.0f * float(k), 1.0f + 0.1f * float(k)));
    (void)spheric.MouseUp(&At(20, 1.5f));
    SetRecordingStream(nullptr);
    // The step header is 8 + 180 bytes and each event record 8 + 92, which makes 596 bytes with
    // the other tool's step.
    EXPECT_EQ(task.Length(), 8 + 188 + 3 * 100 + 100);
    ASSERT_EQ(task.Close(), 0);

    // The editor shows what was recorded.
    ASSERT_EQ(spheric.EditStep(&task, 8), 0);
    auto* e = dynamic_cast<BasicMeshBrushEdit*>(OSIWindow::GetFront(false));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Value(e, BasicMeshBrushEdit::kToolItem), 2);
    // Colours are shown in percent: 0x12 is 18, so about 7.06, and 0x56 is 86, so about 33.73.
    EXPECT_NEAR(Value(e, BasicMeshBrushEdit::kRedItem), 0x12 * 100.0 / 255, 1e-3);
    EXPECT_NEAR(Value(e, BasicMeshBrushEdit::kBlueItem), 0x56 * 100.0 / 255, 1e-3);
    EXPECT_EQ(Value(e, BasicMeshBrushEdit::kTargetItem), 1);
    // The switches follow the channel mask: green is on at + 2, red is off at + 1.
    EXPECT_EQ(Value(e, BasicMeshBrushEdit::kAlphaOnItem + 2), 1);
    EXPECT_EQ(Value(e, BasicMeshBrushEdit::kAlphaOnItem + 1), 0);
    EXPECT_FLOAT_EQ(Value(e, BasicMeshBrushEdit::kBrightnessItem), 75);
    EXPECT_EQ(e->EditedBrush().segments, brushes->brush->segments);
    // The palette's kept brush is not the editor's.
    EXPECT_NE(brushes->savedBrush, &e->EditedBrush());
    // Edits: a blue of 100 %, fixed strength 40 % and fixed size 12 (24 units), symmetry 3.
    Change(e, BasicMeshBrushEdit::kBlueItem, 100);
    Change(e, BasicMeshBrushEdit::kStrengthOnItem, 1);
    Change(e, BasicMeshBrushEdit::kStrengthItem, 40);
    Change(e, BasicMeshBrushEdit::kSizeOnItem, 1);
    Change(e, BasicMeshBrushEdit::kSizeItem, 12);
    Change(e, BasicMeshBrushEdit::kSymmetryItem, 3);
    Change(e, BasicMeshBrushEdit::kTargetItem, 0);
    // Red on as well, contrast 50: (100 + 100) / 2 + 64 = 164, then 255 - 91 x 128 / 256 = 210.
    Change(e, BasicMeshBrushEdit::kAlphaOnItem + 1, 1);
    Change(e, BasicMeshBrushEdit::kContrastItem, 50);
    OSINotifyControlChanged(e, e->GetControl(BasicMeshBrushEdit::kOKItem));
    // Work that the OK leaves to posted messages has to be done before the file is opened again.
    Pump();

    // The replay of the rewritten step, as the task player runs it.
    brushes->size = 7.0f;
    ASSERT_EQ(task.Open(0), 0);
    // Still 596 bytes: the edits change values in place of the old ones and neither add nor drop a
    // record.
    EXPECT_EQ(task.Length(), 8 + 188 + 4 * 100);
    ASSERT_EQ(task.Seek(0, 8), 0);
    int32_t id = 0, size = 0;
    // Tag and size are read here because ReplayStep expects the stream at the body, 180 bytes
    // long.
    ASSERT_EQ(task.ReadLong(&id), 0);
    ASSERT_EQ(task.ReadLong(&size), 0);
    EXPECT_EQ(OSIType(id), "toSP"_4cc);
    EXPECT_EQ(size, 180);
    ToolContext replay;
    replay.object = grid;
    ASSERT_EQ(spheric.ReplayStep(&task, size, &replay), 0);
    // The step header alone has already put the edited settings into the live palettes, before any
    // event is replayed.
    EXPECT_EQ(colours->GetColor(), 0x1234FFu);
    EXPECT_EQ(brushes->symmetry, 3);
    EXPECT_EQ(morph->selection, 0);
    EXPECT_EQ(relief->channelMask, 0x00FFFF00u);
    EXPECT_FLOAT_EQ(relief->contrast, 0.5f);
    // The pixel shows that the height image was rebuilt, not just its settings changed.
    EXPECT_EQ(relief->HeightImage()->Row(9)[9], 210u * 0x010101u);
    // Three bCON records for the drags, then the bEND record of the release.
    for (int k = 0; k < 4; ++k) {
        int32_t tag = 0, recordSize = 0;
        ASSERT_EQ(task.ReadLong(&tag), 0);
        ASSERT_EQ(task.ReadLong(&recordSize), 0);
        if (k < 3) {
            ASSERT_EQ(OSIType(tag), "bCON"_4cc);
            ASSERT_EQ(spheric.ReplayContinue(&task, recordSize, &replay), 0);
            EXPECT_FLOAT_EQ(brushes->effectiveStrength, 0.4f);
            // The fixed size 12 arrives doubled, replacing the 7 set before the replay.
            EXPECT_EQ(brushes->size, 24.0f);
        } else {
            ASSERT_EQ(OSIType(tag), "bEND"_4cc);
            // Ending the stroke is what hands the palettes their own settings back, so the checks
            // below must come after it.
            ASSERT_EQ(spheric.ReplayEnd(&task, recordSize, &replay), 0);
        }
    }
    ASSERT_EQ(task.Close(), 0);
    // The user's settings are back.
    EXPECT_EQ(colours->GetColor(), 0x123456u);
    EXPECT_EQ(brushes->size, 7.0f);
    EXPECT_EQ(brushes->symmetry, 0);
    EXPECT_EQ(morph->selection, 1);
    EXPECT_EQ(relief->channelMask, 0x0000FF00u);
    EXPECT_FLOAT_EQ(relief->brightness, 0.75f);
    EXPECT_FLOAT_EQ(relief->contrast, 0.0f);
    // The height image is back at 164 too, so restoring rebuilds it from the user's settings.
    EXPECT_EQ(relief->HeightImage()->Row(9)[9], 164u * 0x010101u);
}

} // namespace
