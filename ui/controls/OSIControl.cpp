// OSIControl: construction, the chain walks, resizing and the value protocol of the base.
#include "ui/controls/OSIControl.h"

#include "platform/events/OSIEvent.h"
#include "platform/windows/OSIWindow.h"

// Supplies the default behaviour of a control and the walks along the chain. FindById,
// NextFocusable, FindAt, WindowResized and Show deal with this control and then pass the call to
// next_, so calling them on the first control covers the chain, while Track, Key and MoveTo
// concern this control alone. Deleting a control deletes everything linked behind it, so one that
// is to go alone must have its next link cleared first. Without an owner, moves and resizes still
// update rect_ but mark nothing for repaint.
OSIControl::OSIControl(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags)
    : rect_(rect), title_(title), flags_(flags), owner_(owner) {}

OSIControl::~OSIControl() {
    if (owner_ && owner_->GetFocusedControl() == this) owner_->SetFocusedControl(nullptr);
    // Deleted one by one rather than recursively, so a long chain cannot exhaust the stack.
    OSIControl* rest = next_;
    next_ = nullptr;
    while (rest) {
        OSIControl* after = rest->next_;
        rest->next_ = nullptr;
        delete rest;
        rest = after;
    }
}

void OSIControl::AttachControls(OSIControl* chain) {
    delete chain;
}

void OSIControl::AddToGroup(OSIControl* control) {
    delete control;
}

// With duplicate ids the control nearest the front of the chain wins; null means that none
// matched.
OSIControl* OSIControl::FindById(const int32_t* id) {
    if (id_ == *id) return this;
    return next_ ? next_->FindById(id) : nullptr;
}

// Finds the focus stop after current, or the first one when current is null. The caller starts
// *passed at 0; in a chain A, B, C with current A, A sets it to 1 and B returns itself. Null after
// the last stop leaves wrapping round to the caller.
OSIControl* OSIControl::NextFocusable(OSIControl* current, int16_t* passed) {
    if ((flags_ & kFocusable) && (flags_ & kClickable)) {
        if (*passed || !current) return this;
        if (current == this) *passed = 1;
    }
    return next_ ? next_->NextFocusable(current, passed) : nullptr;
}

void OSIControl::Track(OSIEvent*, bool* keepTracking, bool* changed) {
    *keepTracking = false;
    *changed = false;
}

bool OSIControl::PressOnly(const OSIEvent* e, bool* keep, bool* changed) {
    switch (e->what) {
    case kOSIMouseDown:
    case kOSIMouseHeld:
    case kOSIMouseDragged:
    case kOSIMouseUp:
        *keep = *changed = false;
        return e->what == kOSIMouseDown;
    default:
        return false;
    }
}

void OSIControl::Key(OSIEvent*, bool* changed) {
    *changed = false;
}

void OSIControl::MoveTo(const OSIPoint* p) {
    if (owner_) owner_->InvalRect(&rect_);
    // Right and bottom are worked out while left and top still hold the old corner. Moving a span
    // of 10 to 40 to 25 gives 40 + 25 - 10 = 55, so the width stays 30.
    rect_.right = int16_t(rect_.right + p->h - rect_.left);
    rect_.bottom = int16_t(rect_.bottom + p->v - rect_.top);
    rect_.left = p->h;
    rect_.top = p->v;
    if (owner_) owner_->InvalRect(&rect_);
}

void OSIControl::WindowResized(const OSIPoint* d) {
    OSIRect r = rect_;
    bool moved = false, changed = false;
    // On each axis the move flag takes precedence over the grow flag.
    if (flags_ & kMoveH) {
        r.left = int16_t(r.left + d->h);
        r.right = int16_t(r.right + d->h);
        moved = changed = true;
    } else if (flags_ & kGrowH) {
        r.right = int16_t(r.right + d->h);
        changed = true;
    }
    if (flags_ & kMoveV) {
        r.top = int16_t(r.top + d->v);
        r.bottom = int16_t(r.bottom + d->v);
        moved = changed = true;
    } else if (flags_ & kGrowV) {
        r.bottom = int16_t(r.bottom + d->v);
        changed = true;
    }
    if (changed && owner_) owner_->InvalRect(&rect_);
    if (moved) {
        OSIPoint topLeft;
        topLeft.Set(r.left, r.top);
        // MoveTo is virtual, so a kind that overrides it also sees a move caused by resizing.
        MoveTo(&topLeft);
    }
    // MoveTo keeps the old size, so storing r afterwards is what applies growth on the other axis,
    // as with kMoveH and kGrowV together.
    rect_ = r;
    if (changed) RectChanged();
    if (changed && owner_) owner_->InvalRect(&rect_);
    if (next_) next_->WindowResized(d);
}

OSIControl* OSIControl::FindAt(const OSIPoint* p) {
    // Where controls overlap, the earlier one in the chain gets the point; those without
    // kClickable are passed over.
    if ((flags_ & kClickable) && p->InRect(rect_)) return this;
    return next_ ? next_->FindAt(p) : nullptr;
}

void OSIControl::Show(bool shown) {
    if (next_) next_->Show(shown);
}

OSIRect* OSIControl::GetRect(OSIRect* out) {
    *out = rect_;
    return out;
}

// The base has no value, so numbers and colours read as zero. The caller's buffer must suit the
// tag: one number, three floats for kTagColor whatever the format, or an OSIString for the title.
// Other tags leave it untouched.
void OSIControl::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
    case kTagMaximum:
    case kTagValue:
        if (format == kFormatInt)
            *static_cast<int32_t*>(out) = 0;
        else
            *static_cast<float*>(out) = 0.0f;
        break;
    case kTagColor: {
        auto* rgb = static_cast<float*>(out);
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        break;
    }
    case kTagTitle:
        *static_cast<OSIString*>(out) = title_;
        break;
    default:
        break;
    }
}
