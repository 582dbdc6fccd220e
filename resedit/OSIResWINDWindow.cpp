// The layout editor's construction, mouse, selection, drags and keys.
#include "resedit/OSIResWINDWindow.h"

#include <algorithm>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "resedit/OSIEditControl.h"
#include "resedit/OSIResFields.h"
#include "resedit/OSIResWIND.h"

namespace {
constexpr uint32_t kEditorFlags = 0x1418;
// FindControlAt starts from this area and accepts only smaller ones: 1000 by 1000 is never picked,
// 999 by 1000 is.
constexpr int64_t kMaxPickArea = 1000000;
constexpr int32_t kMinSide = 4;

enum : int32_t { kBackspace = 8, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kKeyD = 68 };

// Snapped to a multiple of 8; exact halves go up (4 -> 8, -4 -> 0).
int64_t Snap(int64_t d) {
    // Adding 4 and clearing the low three bits rounds to the nearest multiple: 11 gives 8, 12
    // gives 16, -5 gives -8.
    return (d + 4) & ~int64_t(7);
}
} // namespace

OSIResWINDWindow* OSIResWINDWindow::Create(OSIResWIND* resource) {
    return OSICreate<OSIResWINDWindow>(resource);
}

// The resource must not be null, as its description is read at once. The window depends on both
// the resource and the template. Setting lastClick_ two seconds back, well beyond kDoubleClick,
// keeps the first click from counting as a double click.
OSIResWINDWindow::OSIResWINDWindow(OSIResWIND* resource)
    : OSIResDependentWindow(0, kEditorFlags, {resource, resource->description}),
      resource_(resource), lastClick_(OSIGetSeconds() - 2.0f) {
    anchor_.Set(-10000, -10000);
    SetSize(resource_->description->size);
    OSIPoint at;
    at.Set(270, 80);
    MoveTo(at);
    Show(true);
}

OSIResWINDWindow::~OSIResWINDWindow() {
    // The control and window-property dialogs opened from here close with the editor.
    CloseDependents(this);
}

void OSIResWINDWindow::Forget() {
    // From here on Template() returns null, which the handlers test before they touch any control.
    resource_ = nullptr;
}

OSIResWINDData* OSIResWINDWindow::Template() const {
    return resource_ ? resource_->description : nullptr;
}

void OSIResWINDWindow::Resized(OSIEvent*) {
    // The editor window stands for the window being designed, so resizing it edits the template's
    // size.
    if (OSIResWINDData* t = Template()) t->size = GetSize();
}

// ---- Hit tests and selection ----

OSIResControl* OSIResWINDWindow::FindControlAt(OSIPoint point) const {
    const OSIResWINDData* t = Template();
    if (!t) return nullptr;
    OSIResControl* best = nullptr;
    int64_t bestArea = kMaxPickArea;
    for (OSIResControl* c = t->controls; c; c = c->next) {
        if (!point.InRect(c->rect)) continue;
        const int64_t area =
            int64_t(c->rect.bottom - c->rect.top) * int64_t(c->rect.right - c->rect.left);
        // Strictly smaller, so the earlier of two equal controls wins. Preferring the smallest
        // lets a button be picked inside the group that surrounds it.
        if (area < bestArea) {
            best = c;
            bestArea = area;
        }
    }
    return best;
}

bool OSIResWINDWindow::InResizeLabel(OSIResControl* control, OSIPoint point) {
    if (!control) return false;
    OSIRect box = ResizeLabel(*control);
    // A small control can be narrower than its tag; only the part that Draw shows inside the
    // control counts.
    box.ClipTo(control->rect);
    return point.InRect(box);
}

void OSIResWINDWindow::ToggleSelection(OSIResControl* control) {
    if (!control) return;
    // Flips between 0 and 1, so selected must hold no other value.
    control->selected = uint8_t(1 - control->selected);
    InvalRect(&control->rect);
    OSIUpdateWindow(this);
}

void OSIResWINDWindow::DeselectAll() {
    if (!Template()) return;
    for (OSIResControl* c = Template()->controls; c; c = c->next)
        if (c->selected) {
            c->selected = 0;
            InvalRect(&c->rect);
        }
}

// ---- Mouse ----

void OSIResWINDWindow::MouseEvent(OSIEvent& e) {
    if (!Template()) return;
    switch (e.what) {
    case kOSIMouseDown: {
        // Stays kNone for shift clicks, the menu and double clicks, so drag events that follow
        // them do nothing.
        dragMode_ = kNone;
        OSIResControl* hit = FindControlAt(e.where);
        // Shift is tested first, so it toggles the selection even with Alt or the right button
        // down. Over empty space the hit is null and nothing changes.
        if (e.IsShiftDown()) {
            ToggleSelection(hit);
        } else if (e.IsAltDown() || e.IsRightButton()) {
            RunPopUpMenu(e);
        } else if (e.when - lastClick_ < kDoubleClick && hit) {
            EditSelection();
        } else if (hit) {
            // A control that is already selected keeps the whole selection, so that several can be
            // dragged together.
            if (!hit->selected) {
                DeselectAll();
                ToggleSelection(hit);
            }
            if (InResizeLabel(hit, e.where)) {
                BeginResize(e);
                dragMode_ = kResizing;
            } else {
                BeginMove(e);
                dragMode_ = kMoving;
            }
        } else {
            DeselectAll();
            OSIUpdateWindow(this);
            BeginRubberBand(e);
            dragMode_ = kBand;
        }
        // Set after the double-click test, which needs the time of the previous mouse-down.
        lastClick_ = e.when;
        break;
    }
    case kOSIMouseDragged:
        if (dragMode_ == kMoving) TrackMove(e);
        if (dragMode_ == kBand) TrackRubberBand(e);
        if (dragMode_ == kResizing) TrackResize(e);
        break;
    case kOSIMouseUp:
        if (dragMode_ == kMoving) EndMove(e);
        if (dragMode_ == kBand) EndRubberBand(e);
        if (dragMode_ == kResizing) EndResize(e);
        break;
    default:
        break;
    }
}

// Needs a live template; MouseEvent has checked that. Tracking works from these saved rectangles
// instead of adding up steps, so rounding and limits do not build up during a drag.
void OSIResWINDWindow::StartDrag(OSIEvent& e) {
    for (OSIResControl* c = Template()->controls; c; c = c->next)
        c->dragOrigin = c->rect;
    anchor_ = e.where;
}

void OSIResWINDWindow::BeginMove(OSIEvent& e) {
    StartDrag(e);
}

void OSIResWINDWindow::BeginResize(OSIEvent& e) {
    StartDrag(e);
}

// The offsets are taken in 32 bits and the rectangles held to the 16-bit range, so a drag far
// outside the window cannot wrap them round.
void OSIResWINDWindow::TrackMove(OSIEvent& e) {
    if (!Template()) return;
    // The distance is snapped, not the position: a control at 13 moves to 21 or 29 and keeps its
    // offset from the grid.
    const int64_t dh = Snap(int64_t(e.where.h) - anchor_.h);
    const int64_t dv = Snap(int64_t(e.where.v) - anchor_.v);
    for (OSIResControl* c = Template()->controls; c; c = c->next) {
        if (!c->selected) continue;
        InvalRect(&c->rect);
        // The old and the new place are both invalidated, so that no trace of the control stays
        // behind.
        c->rect = OSIResMoved(c->dragOrigin, dh, dv);
        InvalRect(&c->rect);
    }
    OSIUpdateWindow(this);
}

void OSIResWINDWindow::TrackResize(OSIEvent& e) {
    if (!Template()) return;
    const int64_t dh = int64_t(e.where.h) - anchor_.h;
    const int64_t dv = int64_t(e.where.v) - anchor_.v;
    for (OSIResControl* c = Template()->controls; c; c = c->next) {
        if (!c->selected) continue;
        InvalRect(&c->rect);
        const OSIRect& o = c->dragOrigin;
        c->rect = o;
        // The top left corner stays put and each side keeps at least kMinSide. With left 100,
        // right 150 and dh -80, the right edge becomes 104, not 70. Unlike moves, resizing does
        // not snap.
        c->rect.right = OSIResClamp16(std::max<int64_t>(o.right + dh, o.left + kMinSide));
        c->rect.bottom = OSIResClamp16(std::max<int64_t>(o.bottom + dv, o.top + kMinSide));
        InvalRect(&c->rect);
    }
    OSIUpdateWindow(this);
}

void OSIResWINDWindow::BeginRubberBand(OSIEvent& e) {
    anchor_ = e.where;
    // Starts empty, so the first TrackRubberBand has no earlier band to take off.
    band_.Set(0, 0, 0, 0);
}

void OSIResWINDWindow::TrackRubberBand(OSIEvent& e) {
    // Inverting the same rectangle twice restores the pixels: this removes the old band before the
    // new one is drawn.
    InvertRect(band_);
    band_.Set(std::min(anchor_.h, e.where.h), std::min(anchor_.v, e.where.v),
              std::max(anchor_.h, e.where.h), std::max(anchor_.v, e.where.v));
    InvertRect(band_);
}

void OSIResWINDWindow::EndRubberBand(OSIEvent&) {
    // Takes the last band off the screen, so it comes before the template test.
    InvertRect(band_);
    if (!Template()) return;
    for (OSIResControl* c = Template()->controls; c; c = c->next) {
        OSIRect r = band_;
        r.ClipTo(c->rect);
        // Touching is enough: a control is selected when its overlap with the band has both width
        // and height.
        if (r.right != r.left && r.bottom != r.top) {
            c->selected = 1;
            InvalRect(&c->rect);
        }
    }
    OSIUpdateWindow(this);
}

// ---- Keys and the selection's operations ----

bool OSIResWINDWindow::EnterKey(OSIEvent&) {
    EditSelection();
    return true;
}

void OSIResWINDWindow::KeyDown(OSIEvent& e) {
    // Only the low byte of the message is compared with the key codes.
    switch (e.message & 0xFF) {
    case kBackspace:
        DeleteSelection();
        break;
    case kLeft:
        // Arrow keys move by single pixels, without the snapping of a mouse drag.
        NudgeSelection(-1, 0);
        break;
    case kRight:
        NudgeSelection(1, 0);
        break;
    case kUp:
        NudgeSelection(0, -1);
        break;
    case kDown:
        NudgeSelection(0, 1);
        break;
    case kKeyD:
        DuplicateSelection();
        break;
    default:
        break;
    }
}

void OSIResWINDWindow::EditSelection() {
    if (!Template()) return;
    // Each selected control gets its own dialog.
    for (OSIResControl* c = Template()->controls; c; c = c->next)
        if (c->selected) OSIEditControl::Create(this, c);
}

void OSIResWINDWindow::NudgeSelection(int32_t dh, int32_t dv) {
    if (!Template()) return;
    for (OSIResControl* c = Template()->controls; c; c = c->next) {
        if (!c->selected) continue;
        InvalRect(&c->rect);
        c->rect = OSIResMoved(c->rect, dh, dv);
        InvalRect(&c->rect);
    }
}

void OSIResWINDWindow::DeleteSelection() {
    OSIResWINDData* t = Template();
    if (!t) return;
    for (OSIResControl* c = t->controls; c;) {
        // Taken before the control is deleted, since its next pointer goes with it.
        OSIResControl* next = c->next;
        if (c->selected) {
            // The rectangle belongs to the control, so it must be invalidated before the deletion.
            InvalRect(&c->rect);
            // Its property dialogs close with it.
            t->DeleteControl(c);
        }
        c = next;
    }
}

void OSIResWINDWindow::DuplicateSelection() {
    OSIResWINDData* t = Template();
    if (!t) return;
    // Copies are selected too, so they are gathered on a chain of their own; appended to the
    // template at once, they would be reached by this loop and copied again without end.
    OSIResControl* copies = nullptr;
    for (OSIResControl* c = t->controls; c; c = c->next) {
        if (!c->selected) continue;
        c->selected = 0;
        OSIResControl* copy = OSIResControl::Create(int32_t(c->type));
        if (!copy) continue;
        copy->type = c->type;
        // The copy keeps the original's id; only group members differ, through p1.
        copy->id = c->id;
        copy->flags = c->flags;
        copy->rect = c->rect;
        copy->text.CopyFrom(&c->text);
        const bool grouped =
            c->type == "RADB"_4cc || c->type == "PRAD"_4cc || c->type == "TABB"_4cc;
        // The next member of a group (wrapping rather than overflowing).
        copy->p1 = grouped ? int32_t(uint32_t(c->p1) + 1u) : c->p1;
        copy->p2 = c->p2;
        copy->p3 = c->p3;
        copy->selected = 1;
        // The copy still lies on the original here, so this also redraws the original, which has
        // just lost its selection colour.
        InvalRect(&copy->rect);
        copy->rect = OSIResMoved(copy->rect, 8, 8);
        InvalRect(&copy->rect);
        copies = OSIResControl::Append(copies, copy);
    }
    t->controls = OSIResControl::Append(t->controls, copies);
}
