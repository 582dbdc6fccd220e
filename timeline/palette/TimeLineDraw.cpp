// The time-line palette's drawing: the whole content, the ruler (header cell, divider, range
// band and markers, one tick a second, the current-time box) and the track rows with their key
// markers and current-time line. Every x comes from TimeToX, so far times stay off the window.
#include <algorithm>
#include <cmath>

#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "scene/document/Project.h"
#include "scene/object/Object.h"
#include "scene/object/ObjectKF.h"
#include "timeline/palette/TimeLinePalette.h"
#include "ui/controls/OSIControl.h"

namespace {

// The colour stays set on the window until the next call, so each paint, line or string below uses
// the last grey chosen.
void Grey(OSIWindow* w, uint8_t level) {
    OSIColor c;
    c.InitRGB(level, level, level);
    w->SetForeColor(c);
}

OSIRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    OSIRect out;
    out.Set(l, t, r, b);
    return out;
}

// LabelHalfWidth formats the time with the same two places; the two must agree, or the area it
// invalidates no longer fits the box drawn here.
OSIString TimeText(float t) {
    OSIString s;
    s.SetFloat(t, 2);
    return s;
}

} // namespace

void TimeLinePalette::Draw(OSIEvent&) {
    // The scene order and the scroll bar are brought up to date before anything is drawn, because
    // the track walk follows the object lists and starts from trackScroll.
    Object::SortScene();
    UpdateScrollBar();
    const OSIRect tracks = ControlRect(kTrackArea);
    const OSIPoint size = GetSize();
    Grey(this, 160);
    // These two fills cover what lies right of the tracks and below them. They come before
    // DrawControls, so the controls are painted on top.
    PaintRect(Rect(tracks.right, 0, size.h, tracks.bottom));
    PaintRect(Rect(0, tracks.bottom, size.h, size.v));
    DrawControls();
    DrawRuler();
    DrawTracks();
    // The drawing below the controls narrows the clip many times; it is lifted here so that none
    // of it outlasts the draw.
    ClipRect(nullptr);
}

void TimeLinePalette::DrawRuler() {
    const Project* p = Project::Instance();
    // Without a project the ruler still draws, with a range of 0 to 10 and the current time at 0.
    const float start = p ? p->startTime : 0.0f, end = p ? p->endTime : 10.0f;
    const float now = p ? p->currentTime : 0.0f;
    const int32_t xs = TimeToX(start), xe = TimeToX(end), xc = TimeToX(now);
    const OSIRect s = ControlRect(kRuler);
    const int32_t w = labelWidth;

    // Header cell.
    OSIRect clip = s;
    // The width is clamped to the ruler while still 32 bits wide, so the cast to 16 bits cannot
    // wrap. With a ruler from 0 to 600 and a label width of 120, the header takes 0 to 120, the
    // divider 120 to 124 and the scale 124 to 600.
    clip.right = int16_t(std::clamp<int32_t>(w, s.left, s.right));
    ClipRect(&clip);
    DrawImage(icons, Rect(0, 0, 20, 14), Rect(0, 0, 20, 14));
    Grey(this, 190);
    PaintRect(Rect(20, 0, 47, 13));
    PaintRect(Rect(48, 0, w, 13));
    Grey(this, 160);
    PaintRect(Rect(47, 0, 48, 13));
    PaintRect(Rect(0, 13, w, 14));
    Grey(this, 0);
    DrawString(66, 1, OSIString("Time"), 0);

    const OSIString text = TimeText(now);

    // Divider.
    clip = s;
    clip.left = int16_t(std::clamp<int32_t>(w, s.left, s.right));
    clip.right = int16_t(std::clamp<int32_t>(w + 4, s.left, s.right));
    ClipRect(&clip);
    DrawImage(icons, Rect(120, 14, 124, 28), Rect(w, 0, w + 4, 14));

    // Scale.
    OSIRect r = s;
    r.left = int16_t(std::clamp<int32_t>(w + 4, s.left, s.right));
    ClipRect(&r);
    Grey(this, 130);
    // The markers lie outside the range they bound. With xs 150 and xe 400, the start marker
    // covers 144 to 150, the light band 150 to 400 and the end marker 400 to 406, with dark fill
    // beyond both. PressMarker tests the same six-pixel boxes, so a change here must be made there
    // too.
    PaintRect(Rect(r.left, r.top, xs - 6, r.bottom - 1));
    DrawImage(icons, Rect(0, 28, 6, 42), Rect(xs - 6, r.top, xs, r.bottom));
    Grey(this, 190);
    PaintRect(Rect(xs, r.top, xe, r.bottom - 1));
    DrawImage(icons, Rect(20, 28, 26, 42), Rect(xe, r.top, xe + 6, r.bottom));
    Grey(this, 130);
    PaintRect(Rect(xe + 6, r.top, r.right, r.bottom - 1));
    Grey(this, 160);
    PaintRect(Rect(r.left, r.bottom - 1, r.right, r.bottom));
    Grey(this, 0);

    // Ticks, one a second from the second under the scale's left edge. The count bounds the
    // loop: with a far scroll t + 1 may equal t, and the walk must still end at the right edge.
    const float zoom = Zoom();
    const int64_t scroll = p ? p->timeLineScroll : 0;
    // With a scroll of -200 and a zoom of 50 pixels a second this is 198 / 50, floored to second
    // 3. A scale 500 pixels wide then gets a count of 10 + 3, the spare ticks making up for the
    // floored start and the cut fraction.
    const double first = std::floor(double(-2 - scroll) / zoom);
    const int32_t count = int32_t((r.right - r.left) / zoom) + 3;
    float t = float(first);
    for (int32_t k = 0; k < count; ++k) {
        // The wide position is compared with the edges first and narrowed only once it is known to
        // lie near the scale.
        const int64_t x = TimeToXWide(t);
        // Stepped before the tests below, so that the continue cannot skip it.
        t += 1.0f;
        if (x > r.right) break;
        if (x < r.left - 1) continue;
        PaintRect(Rect(int32_t(x), r.bottom - 3, int32_t(x) + 1, r.bottom - 1));
    }

    // Current-time box and its line.
    const int32_t tw = StringWidth(text, 0);
    // Centres the box on the current time with two pixels of margin at each side. For xc 100 and a
    // text 20 wide, left is 88 and right 112, and the frame reaches 113.
    const int32_t left = (2 * xc - tw) / 2 - 2, right = left + tw + 4;
    Grey(this, 255);
    PaintRect(Rect(left, r.top + 1, right, r.bottom - 3));
    Grey(this, 0);
    DrawString(int16_t(left + 2), 1, text, 0);
    FrameRect(Rect(left, r.top + 1, right + 1, r.bottom - 2));
    DrawLine(int16_t(xc), int16_t(r.bottom - 3), int16_t(xc), int16_t(r.bottom - 1));
}

void TimeLinePalette::DrawTracks() {
    const OSIRect area = ControlRect(kTrackArea);
    // The walk keeps a wide row top; a row is drawn only where it meets the area, so its edges
    // fit 16 bits. Rows outside still take their 14 pixels.
    int64_t next = int64_t(area.top) - trackScroll;
    // Visits the tracks depth first, in the order they appear. The row position is shared through
    // a pointer, so that a nested call moves it on for its caller as well.
    struct Walk {
        TimeLinePalette* self;
        const OSIRect& area;
        int64_t* next;
        void List(Object* first, int32_t indent) {
            for (Object* o = first; o; o = o->GetNextSibling()) {
                // An object without a track icon takes no height, and its children are passed over
                // with it.
                if (TrackIconOffset(o) == 0) continue;
                // With an area from 14 to 114 and a scroll of 20, the first row spans -6 to 8 and
                // is skipped, while the second spans 8 to 22 and is drawn, cut at the area's top.
                if (*next + kRowHeight > area.top && *next < area.bottom) {
                    // A fresh copy for each row, because DrawTrackList moves the rectangle it is
                    // given.
                    OSIRect row = area;
                    row.top = int16_t(*next);
                    row.bottom = int16_t(*next + kRowHeight);
                    self->DrawTrackList(o, indent, &row, area);
                }
                *next += kRowHeight;
                // Children are walked even when the parent's row is out of sight, since their rows
                // still count towards the position of those that follow.
                if (o->flags & kObjectTrackExpanded) List(o->GetFirstChild(), indent + 8);
            }
        }
    } walk{this, area, &next};
    walk.List(Object::RootList(), 0);
    // The last row drawn leaves its own clip set, which would cut off the fill below.
    ClipRect(nullptr);
    // Fills what the rows leave free. The top is held at the area's top for the case that all rows
    // have scrolled above it.
    if (next < area.bottom) {
        Grey(this, 160);
        PaintRect(
            Rect(area.left, int32_t(std::max<int64_t>(next, area.top)), area.right, area.bottom));
    }
}

// One row of the object (the walk in DrawTracks steps through siblings and children itself).
void TimeLinePalette::DrawTrackList(Object* o, int32_t indent, OSIRect* row, const OSIRect& area) {
    const int32_t offset = TrackIconOffset(o);
    if (offset == 0) return;
    OSIRect visible = *row;
    // Only the clip is cut to the area. The images keep the row's full top and bottom, so a row
    // half scrolled out is cut and not squeezed.
    visible.ClipTo(area);
    if (visible.bottom > visible.top) {
        const int32_t top = row->top, bottom = row->bottom;
        OSIRect clip = visible;
        clip.right = int16_t(std::min<int32_t>(clip.right, labelWidth));
        ClipRect(&clip);
        DrawImage(icons, Rect(offset, 0, offset + 20, 14), Rect(0, top, 20, bottom));
        // The three cells of 0 to 20, 20 to 34 and 34 to 48 are the ones PressButtons tests. An
        // object that cannot be toggled gets a picture of its own whatever its flag says.
        const int32_t shown = !CanToggleVisibility(o)             ? 200
                              : (o->flags & kObjectInCameraViews) ? 20
                                                                  : 0;
        DrawImage(icons, Rect(shown, 14, shown + 14, 28), Rect(20, top, 34, bottom));
        const int32_t rendered = !CanToggleRendering(o)       ? 220
                                 : (o->flags & kObjectHidden) ? 40
                                                              : 60;
        DrawImage(icons, Rect(rendered, 14, rendered + 14, 28), Rect(34, top, 48, bottom));
        Grey(this, 190);
        PaintRect(Rect(48, top, area.right, bottom));
        Grey(this, 160);
        DrawLine(48, int16_t(bottom - 1), int16_t(area.right - 1), int16_t(bottom - 1));
        if (o->GetFirstChild()) {
            // PressExpand tests the same 14 pixels, from indent + 48 to indent + 62.
            const int32_t box = (o->flags & kObjectTrackExpanded) ? 100 : 80;
            DrawImage(icons, Rect(box, 14, box + 14, 28),
                      Rect(indent + 48, top, indent + 62, bottom));
        }
        Grey(this, 0);
        DrawString(int16_t(indent + 66), int16_t(top + 1), o->name, 0);
        // Either flag shows the name inverted, matching PressName, which treats either as selected
        // and tests the same width.
        if (o->flags & (kObjectPickSecond | kObjectSelected))
            InvertRect(
                Rect(indent + 62, top + 1, indent + 70 + StringWidth(o->name, 0), bottom - 2));

        clip = Rect(labelWidth, top, labelWidth + 4, bottom);
        clip.ClipTo(area);
        ClipRect(&clip);
        DrawImage(icons, Rect(120, 14, 124, 28), Rect(labelWidth, top, labelWidth + 4, bottom));

        // From here on drawing is confined to the key area, so the bands can start at 0 and keys
        // near the edge cannot spill over the divider or the labels.
        clip = Rect(labelWidth + 4, top, row->right, bottom);
        clip.ClipTo(area);
        ClipRect(&clip);
        const Project* p = Project::Instance();
        const int32_t xs = TimeToX(p ? p->startTime : 0.0f), xe = TimeToX(p ? p->endTime : 10.0f);
        Grey(this, 130);
        PaintRect(Rect(0, top, xs, bottom - 1));
        Grey(this, 190);
        PaintRect(Rect(xs, top, xe, bottom - 1));
        Grey(this, 130);
        PaintRect(Rect(xe, top, area.right, bottom - 1));
        Grey(this, 160);
        DrawLine(0, int16_t(bottom - 1), int16_t(area.right), int16_t(bottom - 1));
        DrawKeys(top, o);
    }
    // Leaves the caller's rectangle on the next row, even when this one was out of sight. An
    // object without an icon returned earlier and moves nothing.
    row->Offset(0, kRowHeight);
}

void TimeLinePalette::DrawKeys(int32_t rowTop, Object* object) {
    const Project* p = Project::Instance();
    const float current = p ? p->currentTime : 0.0f;
    const int32_t now = TimeToX(current);
    bool covered = false;
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next) {
        const int32_t x = TimeToX(k->time);
        // An exact comparison of floats works here because pressing or dragging a key copies its
        // time into the current time unchanged.
        const int32_t source = k->time == current ? 160 : 180;
        DrawImage(icons, Rect(source, 15, source + 5, 26),
                  Rect(x - 2, rowTop + 1, x + 3, rowTop + 12));
        // The marker is five pixels wide: a key at x 100 covers 98 to 102, and a current time at
        // any of these counts as covered.
        if (x - 2 <= now && now < x + 3) covered = true;
    }
    Grey(this, 0);
    if (!covered) {
        DrawLine(int16_t(now), int16_t(rowTop), int16_t(now), int16_t(rowTop + 13));
    } else {
        // A marker under the line stays readable: the line is reduced to short ends in the row's
        // first pixel and from 12 down, clear of the marker, which fills 1 to 11.
        DrawLine(int16_t(now), int16_t(rowTop), int16_t(now), int16_t(rowTop));
        DrawLine(int16_t(now), int16_t(rowTop + 12), int16_t(now), int16_t(rowTop + 13));
    }
}
