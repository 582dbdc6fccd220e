// The brush editor window: the curve editor, the outline and the thumbnail view.
#include "palettes/brush/BrushInfo.h"

#include <algorithm>
#include <cmath>

#include "app/infowin/InfoControls.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControl.h"

namespace {

// Head of the chain of open editors, linked through nextInfo_. A window joins as the last steps of
// its constructor and leaves in its destructor, which lets CloseAllOn find every editor of a
// brush.
BrushInfo* gFirstInfo = nullptr;

int32_t Trunc(float v) {
    return int32_t(v);
}

} // namespace

// Starting at -1 makes a drag that arrives before any press fall out of MouseEvent at its range
// check.
int32_t BrushInfo::dragPoint = -1;

// The result can be dropped because the window shows itself and stays reachable through
// gFirstInfo.
void Brush::OpenInfoWindow() {
    (void)OSICreate<BrushInfo>(this);
}

BrushInfo::BrushInfo(Brush* b) : OSIWindow(kTemplate, kCloseBox), brush(b) {
    image.reset(OSIImage::Create(kPreviewSize, kPreviewSize));
    if (image) context.reset(OSIContextSoftDraw::CreateForImage(image.get()));
    // Throwing here, before the window is linked, keeps a half-built editor out of the list, since
    // its destructor will not run.
    if (!brush || !image || !context) throw 0;
    BeginDraw();
    // 32 sides means round, so the polygon switch and side count are filled in only for a real
    // polygon, such as 6 sides.
    if (brush->segments < Brush::kRound) {
        InfoSetInt(this, kPolygonItem, 1);
        InfoSetInt(this, kSidesItem, brush->segments);
    }
    InfoSetFloat(this, kNoiseItem, brush->noise * 100.0f);
    EndDraw();
    nextInfo_ = gFirstInfo;
    gFirstInfo = this;
    Show(true);
}

BrushInfo::~BrushInfo() {
    // Walking the links rather than the windows lets the head and a middle entry be removed in the
    // same way.
    for (BrushInfo** link = &gFirstInfo; *link; link = &(*link)->nextInfo_)
        if (*link == this) {
            *link = nextInfo_;
            break;
        }
    // The context draws into the image, so it has to go first.
    context.reset();
    image.reset();
    // Edits touched only the profile and this window's own picture. The brush must therefore still
    // be alive here, so that its thumbnail can catch up before the palette repaints the list.
    brush->RenderPreview();
    if (BrushPalette* palette = BrushPalette::Get()) palette->RedrawBrushList();
}

void BrushInfo::CloseAllOn(const Brush* b) {
    for (BrushInfo* w = gFirstInfo; w;) {
        // The next window is read first because deleting w unlinks and frees it.
        BrushInfo* next = w->nextInfo_;
        if (w->brush == b) delete w;
        w = next;
    }
}

OSIRect BrushInfo::ItemRect(int32_t id) const {
    OSIRect r;
    r.Set(0, 0, 0, 0);
    if (OSIControl* c = const_cast<BrushInfo*>(this)->GetControl(id)) c->GetRect(&r);
    return r;
}

// Maps a 0 to 1 curve value to pixels with y pointing up: 0 lands at area.top + 256, 0.5 at
// area.top + 128 and 1 at area.top.
OSIPoint BrushInfo::PointAt(int32_t i) const {
    const OSIRect area = ItemRect(kCurveItem);
    OSIPoint p;
    p.Set(area.left + Trunc(brush->points[i][0] * 256.0f),
          area.top + 256 - Trunc(brush->points[i][1] * 256.0f));
    return p;
}

int32_t BrushInfo::HitPoint(const OSIPoint& p, bool first) const {
    int32_t hit = -1;
    for (int32_t i = 0; i < Brush::kPoints; ++i) {
        const OSIPoint c = PointAt(i);
        OSIRect box;
        box.Set(c.h - 4, c.v - 4, c.h + 4, c.v + 4);
        if (!p.InRect(box)) continue;
        hit = i;
        if (first) break;
    }
    return hit;
}

// The whole curve is drawn every time and the clip limits what changes on screen. Points sit about
// 17 pixels apart, so the band reaches two points to either side: point 5 repaints x from 51 to
// 119 within the area.
void BrushInfo::DrawCurve(int32_t highlight) {
    const OSIRect area = ItemRect(kCurveItem);
    OSIRect region = area;
    if (highlight >= 0) {
        OSIRect band;
        band.Set(area.left + 17 * highlight - 34, area.top, area.left + 17 * highlight + 34,
                 area.bottom);
        band.ClipTo(area);
        region = band;
    }
    OSIColor colour;
    colour.SetNamed(2);
    SetForeColor(colour);
    ClipRect(&region);
    PaintRect(region);
    colour.Set(0, 0, 0);
    SetForeColor(colour);
    auto height = [&](float v) { return int16_t(area.top + 256 - Trunc(v * 256.0f)); };
    for (int32_t k = 0; k < 255; ++k)
        DrawLine(int16_t(area.left + k), height(brush->table[k]), int16_t(area.left + k + 1),
                 height(brush->table[k + 1]));
    for (int32_t i = 0; i < Brush::kPoints; ++i) {
        const OSIPoint c = PointAt(i);
        OSIRect square;
        square.Set(c.h - 2, c.v - 2, c.h + 2, c.v + 2);
        colour.Set(0, 0, 0);
        SetForeColor(colour);
        PaintRect(square);
        square.Inset(1, 1);
        colour.Set(255, 0, 0);
        SetForeColor(colour);
        PaintRect(square);
    }
    // The clip is lifted so that later drawing in the window is not cut to the curve.
    ClipRect(nullptr);
}

void BrushInfo::DrawOutline() {
    const OSIRect r = ItemRect(kOutlineItem);
    OSIColor colour;
    colour.SetNamed(2);
    SetForeColor(colour);
    PaintRect(r);
    colour.Set(0, 0, 0);
    SetForeColor(colour);
    // A round brush is drawn with 48 sides to look smooth; the stored count is not changed.
    const int32_t n = brush->segments >= Brush::kRound ? 48 : brush->segments;
    if (n <= 0) return;
    const float cx = float(r.left + r.right) * 0.5f, cy = float(r.top + r.bottom) * 0.5f;
    auto corner = [&](int32_t j, int16_t& h, int16_t& v) {
        const float a = float(j) * 6.28318f / float(n);
        h = int16_t(Trunc(cx + 30.0f * std::cos(a)));
        // The sine is subtracted because screen y grows downwards. With 6 sides, corner 1 lies 15
        // pixels right of the centre and about 26 above it.
        v = int16_t(Trunc(cy - 30.0f * std::sin(a)));
    };
    for (int32_t k = 0; k < n; ++k) {
        int16_t h0, v0, h1, v1;
        corner(k, h0, v0);
        corner(k + 1, h1, v1);
        DrawLine(h0, v0, h1, v1);
    }
}

void BrushInfo::DrawPreview() {
    // The thumbnail's scene, drawn by the window's own context; a frame that cannot begin
    // leaves the view as it was.
    if (!brush->DrawPreviewScene(*context, *image)) return;
    OSIRect from;
    from.Set(0, 0, image->Width(), image->Height());
    DrawImage(image.get(), from, ItemRect(kPreviewItem));
}

void BrushInfo::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    DrawCurve(-1);
    DrawOutline();
    DrawPreview();
}

void BrushInfo::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    if (id == kCloseItem) {
        OSIPostCloseWindow(this);
    } else if (id == kPolygonItem || id == kSidesItem) {
        if (InfoInt(this, kPolygonItem) == 0)
            brush->segments = Brush::kRound;
        else
            brush->segments = std::clamp(InfoInt(this, kSidesItem), 3, 31);
        DrawOutline();
        DrawPreview();
    } else if (id == kNoiseItem) {
        brush->noise = InfoFloat(this, kNoiseItem) / 100.0f;
        DrawCurve(-1);
        DrawPreview();
    } else if (id >= kPresetItem && id <= kPresetItem + 10) {
        brush->SetPreset(id - kPresetItem);
        DrawCurve(-1);
        DrawPreview();
    }
}

void BrushInfo::MouseEvent(OSIEvent& event) {
    if (event.what == kOSIMouseDown) dragPoint = HitPoint(event.where, false);
    if (event.what == kOSIMouseDown || event.what == kOSIMouseDragged) {
        if (dragPoint < 0 || dragPoint >= Brush::kPoints) return;
        const OSIRect area = ItemRect(kCurveItem);
        const float y = float(area.top + 256 - event.where.v) * 0.00390625f;
        // Only the height follows the mouse, and it inverts PointAt: 64 pixels below the top gives
        // 192 / 256 = 0.75. Dragging beyond the area holds the value at 0 or 1.
        brush->points[dragPoint][1] = std::clamp(y, 0.0f, 1.0f);
        // DrawCurve plots the table and not the points, so the table must be rebuilt before it.
        brush->BuildTable();
        DrawCurve(dragPoint);
        DrawPreview();
    } else if (event.what == kOSIMouseUp && dragPoint >= 0) {
        DrawPreview();
    }
}

int16_t BrushInfo::GetCursor(OSIEvent& event) {
    // Points are tested before the area, as they lie inside it and would otherwise never get their
    // own cursor.
    if (HitPoint(event.where, true) >= 0) return 3;
    if (event.where.InRect(ItemRect(kCurveItem))) return 2;
    return 0;
}
