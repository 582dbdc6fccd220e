// The brush editor window on a brush of the list: dragging control points (overlapping hit
// boxes, the jump at the press, the limits of the area), the side count and noise controls,
// a preset, the outline drawn, the 3-D view drawn into the window's own image, and the
// thumbnail redrawn when it closes or its brush goes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>
#include <memory>

#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushInfo.h"
#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
#include "tests/app/AppFixture.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

class BrushInfoTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        OSIInstallControls();
        brush = Brush::Create();
        ASSERT_NE(brush, nullptr);
        brush->OpenInfoWindow();
        info = dynamic_cast<BrushInfo*>(OSIWindow::GetFront(false));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->brush, brush);
        Paint();
    }
    void TearDown() override {
        Brush::DeleteAll(); // closes the window on it
        AppDeskTest::TearDown();
    }
    void Pump() {
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }
    void Mouse(int16_t what, int h, int v) {
        OSIEvent e;
        e.what = what;
        e.where.Set(h, v);
        info->BeginDraw();
        info->MouseEvent(e);
        info->EndDraw();
    }
    int16_t Cursor(int h, int v) {
        OSIEvent e;
        e.where.Set(h, v);
        return info->GetCursor(e);
    }
    void Change(int32_t id, float value) {
        OSIControl* c = info->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(info, c);
    }
    OSIRect Rect(int32_t id) {
        OSIRect r;
        info->GetControl(id)->GetRect(&r);
        return r;
    }
    uint32_t ScreenAt(int h, int v) {
        OSIPoint p;
        p.Set(h, v);
        info->LocalToGlobal(p);
        return HostScreen().At(p.h, p.v) & 0xFFFFFFu;
    }

    Brush* brush = nullptr;
    BrushInfo* info = nullptr;
};

TEST_F(BrushInfoTest, DraggingAPointFollowsTheMouseWithinTheArea) {
    const OSIRect area = Rect(BrushInfo::kCurveItem);
    EXPECT_GE(area.right - area.left, 257);
    EXPECT_GE(area.bottom - area.top, 257);
    // A press 3 pixels below point 6 takes it there at once.
    const OSIPoint p6 = info->PointAt(6);
    Mouse(kOSIMouseDown, p6.h + 1, p6.v + 3);
    EXPECT_EQ(BrushInfo::dragPoint, 6);
    EXPECT_FLOAT_EQ(brush->points[6][1], float(area.top + 256 - (p6.v + 3)) * 0.00390625f);
    Mouse(kOSIMouseDragged, p6.h, area.top - 50);
    EXPECT_EQ(brush->points[6][1], 1.0f);
    Mouse(kOSIMouseDragged, p6.h, area.bottom + 50);
    EXPECT_EQ(brush->points[6][1], 0.0f);
    EXPECT_EQ(brush->points[6][0], 6.0f * (1.0f / 15.0f)) << "x never changes";
    // The table follows the points: with point 6 at 0 the curve dips around x = 0.4.
    EXPECT_LT(brush->ProfileValue(0.4f), brush->ProfileValue(0.2f));
    Mouse(kOSIMouseUp, p6.h, area.bottom + 50);
    EXPECT_EQ(BrushInfo::dragPoint, 6);
    // The same with the pointer: press on point 10, drag to the top of the area, release.
    const OSIPoint p10 = info->PointAt(10);
    OSIPoint from = p10, to;
    to.Set(p10.h, area.top);
    info->LocalToGlobal(from);
    info->LocalToGlobal(to);
    HostInputMouseMove(from.h, from.v);
    HostInputButton(VK_LBUTTON, true);
    Pump();
    HostInputMouseMove(to.h, to.v);
    Pump();
    HostInputButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(brush->points[10][1], 1.0f);
    // A press on no point drags nothing.
    Mouse(kOSIMouseDown, area.left + 8, area.top + 3);
    EXPECT_EQ(BrushInfo::dragPoint, -1);
}

TEST_F(BrushInfoTest, OverlappingBoxesPressTheHigherPointTheCursorNamesTheLower) {
    brush->points[5][0] = brush->points[4][0] + 4.0f / 256.0f;
    brush->points[5][1] = brush->points[4][1];
    const OSIPoint p4 = info->PointAt(4);
    EXPECT_EQ(Cursor(p4.h + 2, p4.v), 3);
    Mouse(kOSIMouseDown, p4.h + 2, p4.v);
    EXPECT_EQ(BrushInfo::dragPoint, 5);
    const OSIRect area = Rect(BrushInfo::kCurveItem);
    EXPECT_EQ(Cursor(area.left + 8, area.top + 3), 2);
    EXPECT_EQ(Cursor(area.right + 5, area.top), 0);
}

TEST_F(BrushInfoTest, SidesNoiseAndPresets) {
    struct Case {
        float polygon, sides;
        int32_t segments;
    } cases[] = {{1, 2, 3}, {1, 40, 31}, {1, 7, 7}, {0, 7, 32}};
    for (const Case& c : cases) {
        Change(BrushInfo::kSidesItem, c.sides);
        Change(BrushInfo::kPolygonItem, c.polygon);
        EXPECT_EQ(brush->segments, c.segments) << c.polygon << " " << c.sides;
    }
    Change(BrushInfo::kNoiseItem, 50);
    EXPECT_EQ(brush->noise, 0.5f);
    OSIControl* ring = info->GetControl(404);
    ASSERT_NE(ring, nullptr);
    OSINotifyControlChanged(info, ring);
    EXPECT_EQ(brush->points[3][1], 0.0f);
    EXPECT_EQ(brush->points[12][1], 1.0f);
    EXPECT_EQ(brush->table[255], 0.0f);
}

TEST_F(BrushInfoTest, TheOutlineIsARegularPolygonWithACornerToTheRight) {
    const OSIRect r = Rect(BrushInfo::kOutlineItem);
    const int cx = int((float(r.left + r.right) * 0.5f)), cy = int(float(r.top + r.bottom) * 0.5f);
    Change(BrushInfo::kSidesItem, 5);
    Change(BrushInfo::kPolygonItem, 1);
    Paint();
    EXPECT_EQ(ScreenAt(cx + 30, cy), 0x000000u) << "corner 0";
    EXPECT_NE(ScreenAt(cx - 29, cy), 0x000000u) << "no corner or side to the left";
    EXPECT_NE(ScreenAt(cx, cy), 0x000000u);
    // Round: a 48-gon, through the point on the left as well.
    Change(BrushInfo::kPolygonItem, 0);
    Paint();
    EXPECT_EQ(ScreenAt(cx - 30, cy), 0x000000u);
}

TEST_F(BrushInfoTest, ThePreviewShowsTheBrushsSceneDrawnIntoItsOwnImage) {
    // The scene of the brush as it stands, drawn at 64 x 64 through a context of its own.
    auto scene = [&] {
        std::vector<uint32_t> pixels;
        std::unique_ptr<OSIImage> image(OSIImage::Create(64, 64));
        EXPECT_TRUE(image);
        if (!image) return pixels;
        std::unique_ptr<OSIContextSoftDraw> context(OSIContextSoftDraw::CreateForImage(image.get()));
        EXPECT_TRUE(context);
        if (!context || !brush->DrawPreviewScene(*context, *image)) return pixels;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(image->Row(y)[x]);
        return pixels;
    };
    auto shown = [&] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < info->image->Height(); ++y)
            for (int x = 0; x < info->image->Width(); ++x)
                pixels.push_back(info->image->Row(y)[x]);
        return pixels;
    };
    ASSERT_EQ(info->image->Width(), 64);
    const std::vector<uint32_t> before = shown();
    EXPECT_EQ(before, scene());
    OSINotifyControlChanged(info, info->GetControl(404)); // the ring
    const std::vector<uint32_t> ring = shown();
    EXPECT_NE(ring, before);
    EXPECT_EQ(ring, scene());
    // The view shows the image stretched over its rectangle.
    Paint();
    const OSIRect r = Rect(BrushInfo::kPreviewItem);
    EXPECT_EQ(ScreenAt(r.left, r.top), info->image->Row(0)[0] & 0xFFFFFFu);
    EXPECT_EQ(ScreenAt(r.right - 1, r.bottom - 1), info->image->Row(63)[63] & 0xFFFFFFu);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/brush-editor-ring.png"));
}

TEST_F(BrushInfoTest, ClosingRedrawsTheThumbnailAndDeletingTheBrushClosesIt) {
    Change(BrushInfo::kSidesItem, 4);
    Change(BrushInfo::kPolygonItem, 1);
    brush->SetPreset(5);
    std::unique_ptr<OSIImage> want(OSIImage::Create(Brush::kThumbWidth, Brush::kThumbHeight));
    ASSERT_TRUE(want);
    brush->RenderPreviewInto(*want);
    auto same = [&] {
        for (int y = 0; y < want->Height(); ++y)
            for (int x = 0; x < want->Width(); ++x)
                if (want->Row(y)[x] != brush->preview->Row(y)[x]) return false;
        return true;
    };
    EXPECT_FALSE(same());
    OSINotifyControlChanged(info, info->GetControl(BrushInfo::kCloseItem));
    Pump();
    EXPECT_EQ(dynamic_cast<BrushInfo*>(OSIWindow::GetFront(false)), nullptr);
    EXPECT_TRUE(same());

    // Two windows on one brush both close when it is deleted.
    brush->OpenInfoWindow();
    brush->OpenInfoWindow();
    int open = 0;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        open += dynamic_cast<BrushInfo*>(w) != nullptr;
    EXPECT_EQ(open, 2);
    delete brush;
    brush = nullptr;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        EXPECT_EQ(dynamic_cast<BrushInfo*>(w), nullptr);
}

} // namespace
