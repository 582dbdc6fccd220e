// Test support of the time-line palette: the program's start-up with the default scene and the
// Composer current (so the palette is shown), mouse events straight to the palette in content
// coordinates, screen pixels of the palette, the Project's settings chunk as bytes, and an
// object that logs its evaluations.
#pragma once
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/palette/BasePalette.h"
#include "app/prefs/Preferences.h"
#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "scene/document/Project.h"
#include "scene/object/ObjectKF.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/fixtures/WindowMouse.h"
#include "timeline/palette/TimeLinePalette.h"

namespace tltest {

// An object of any type code that logs "<name>" at each evaluation and answers `status`.
class EvalProbe : public Object {
public:
    EvalProbe(OSIType code, const char* objectName, std::vector<std::string>* log = nullptr)
        : log_(log) {
        type_ = code;
        name = objectName;
    }
    OSIErr SetTime(float t, uint32_t mask) override {
        if (log_) log_->push_back(name.Std());
        seenTime = t;
        seenMask = mask;
        if (onEvaluate) onEvaluate();
        return status;
    }
    OSIErr status = kOSINoErr;
    float seenTime = -1;
    uint32_t seenMask = 0;
    std::function<void()> onEvaluate;

private:
    std::vector<std::string>* log_;
};

class TimeLineTest : public camtest::CameraViewTest {
protected:
    void SetUp() override {
        RegisterTimeLinePalette();
        uocw_ = gPreferences.UOCW;
        CameraViewTest::SetUp();
        palette = TimeLinePalette::instance;
        ASSERT_NE(palette, nullptr);
        ASSERT_TRUE(palette->IsVisible());
        project = Project::Get();
        sphere = FirstOfType("MESH"_4cc);
        ASSERT_NE(sphere, nullptr);
        palette->BringToFront();
        Drain();
        Paint();
    }
    void TearDown() override {
        gPreferences.UOCW = uocw_;
        CameraViewTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kTimeLine, nullptr);
    }

    // A second camera view in the Composer, so "every view" and "the front one" differ.
    void OpenSecondView() {
        WorkSpaceWindowParams* second = composer->NewWindowParams();
        ASSERT_NE(second, nullptr);
        second->rect.Set(620, 100, 1000, 400);
        composer->OpenWindow(second);
        ASSERT_NE(second->window, nullptr);
        Drain();
    }
    // One mouse event to the palette at content point (h, v), in a drawing bracket.
    void Mouse(int16_t what, int h, int v, int16_t modifiers = 0) {
        SendWindowMouse(palette, what, h, v, modifiers);
    }
    void Click(int h, int v, int16_t modifiers = 0) {
        Mouse(kOSIMouseDown, h, v, modifiers);
        Mouse(kOSIMouseUp, h, v, modifiers);
    }
    void Drag(int h0, int v0, int h1, int v1, int16_t modifiers = 0) {
        Mouse(kOSIMouseDown, h0, v0, modifiers);
        Mouse(kOSIMouseDragged, h1, v1, modifiers);
        Mouse(kOSIMouseUp, h1, v1, modifiers);
    }
    // The palette drawn whole, then its pixel at content (h, v) as 0xRRGGBB.
    void Redraw() {
        palette->InvalRect(nullptr);
        Paint();
    }
    uint32_t At(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        palette->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }
    static uint32_t Grey(int level) { return uint32_t(level) * 0x010101u; }
    // A pixel of picture 5100 as 0xRRGGBB.
    uint32_t Icon(int x, int y) {
        return palette->icons->GetPixels()[y * palette->icons->Stride() + x] & 0xFFFFFFu;
    }
    OSIRect Item(int32_t id) {
        OSIRect r;
        palette->GetControl(id)->GetRect(&r);
        return r;
    }
    // The top of the row of the object (the first row of the list is the area's top).
    int RowTop(Object* o) {
        const OSIRect area = Item(TimeLinePalette::kTrackArea);
        for (int v = area.top; v < area.bottom; v += TimeLinePalette::kRowHeight) {
            OSIRect row;
            int32_t indent;
            OSIPoint p;
            p.Set(palette->labelWidth + 10, v);
            if (palette->FindTrackAt(p, &row, &indent) == o) return row.top;
        }
        return -1;
    }
    std::vector<uint8_t> Settings() {
        OSIFile f;
        EXPECT_EQ(f.SetPath(dir.File("settings")), 0);
        EXPECT_EQ(f.Open(1), 0);
        EXPECT_EQ(project->WriteSettingsChunk(&f, nullptr, kProjectChunkSettings), 0);
        EXPECT_EQ(f.Truncate(), 0);
        EXPECT_EQ(f.Close(), 0);
        return dir.Read("settings");
    }

    TimeLinePalette* palette = nullptr;
    Project* project = nullptr;
    Object* sphere = nullptr;

private:
    int32_t uocw_ = 0;
};

} // namespace tltest
