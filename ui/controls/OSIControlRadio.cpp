// Radio button groups: glyphs from the control bitmap, selection by hit test, value.
#include "ui/controls/OSIControlRadio.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIWindow.h"

namespace {
// Members are chained through their own next-member links; a non-radio member ends the walk.
OSIControlRadio* NextOf(const std::unique_ptr<OSIControl>& link) {
    // A null link and a member that is not a radio button both come back as null, so a walk needs
    // only one test to stop at either.
    return dynamic_cast<OSIControlRadio*>(link.get());
}
} // namespace

OSIControlRadio::OSIControlRadio(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                 int32_t flags, int32_t, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "RADB"_4cc;
}

OSIControlRadio::~OSIControlRadio() {
    // Unlinked member by member, so a long group is not deleted by deep recursion.
    std::unique_ptr<OSIControl> rest = std::move(nextMember_);
    // Each pass takes the successor's link out before the assignment to rest deletes the current
    // member. That member therefore dies with an empty link, and its own destructor has nothing
    // left to walk.
    while (rest) {
        OSIControlRadio* r = NextOf(rest);
        std::unique_ptr<OSIControl> after = r ? std::move(r->nextMember_) : nullptr;
        rest = std::move(after);
    }
}

// Takes ownership of the control whichever way it goes: it is either linked in or deleted here.
void OSIControlRadio::AddToGroup(OSIControl* control) {
    OSIControlRadio* last = this;
    while (last->nextMember_) {
        OSIControlRadio* next = NextOf(last->nextMember_);
        if (!next) {
            delete control; // the group already ends in a foreign control
            return;
        }
        last = next;
    }
    last->nextMember_.reset(control);
}

void OSIControlRadio::Draw() {
    const OSIImage* bitmap = OSIGetControlBitmap();
    int32_t i = 0;
    for (OSIControlRadio* m = this; m; m = NextOf(m->nextMember_), ++i) {
        const OSIRect& r = m->rect_;
        OSIRect source, dest;
        // Glyphs are 13 by 13, the selected one at 32 and the plain one at 16. The head counts as
        // index 0, and a value_ outside the group draws each member plain.
        source.Set(i == value_ ? 32 : 16, 0, i == value_ ? 45 : 29, 13);
        dest.Set(r.left, r.top, r.left + 13, r.top + 13);
        owner_->DrawImage(bitmap, source, dest);
        DrawEngraved(r.left + 16, r.top + 1, m->title_);
    }
}

void OSIControlRadio::Track(OSIEvent* e, bool* keep, bool* changed) {
    // No hit test is made here: FindAt has the job of storing the selection, so drawing the group
    // is enough to show it.
    if (!PressOnly(e, keep, changed)) return;
    Draw();
    *changed = true;
}

void OSIControlRadio::MoveTo(const OSIPoint* p) {
    // Worked out before the loop, because the first pass moves the head's own rectangle. A head
    // going from (10, 20) to (15, 18) shifts each member by 5 and -2.
    const int dh = p->h - rect_.left, dv = p->v - rect_.top;
    for (OSIControlRadio* m = this; m; m = NextOf(m->nextMember_))
        m->rect_.Offset(dh, dv);
}

OSIControl* OSIControlRadio::FindAt(const OSIPoint* p) {
    // The head's flag decides for the whole group. A hit changes value_ at once, so asking what
    // lies under a point is not free of side effects.
    if (flags_ & kClickable) {
        int32_t i = 0;
        for (OSIControlRadio* m = this; m; m = NextOf(m->nextMember_), ++i)
            if (p->InRect(m->rect_)) {
                value_ = i;
                return this;
            }
    }
    return next_ ? next_->FindAt(p) : nullptr;
}

void OSIControlRadio::GetValue(int16_t tag, int16_t format, void* out) {
    int32_t v = 0;
    switch (tag) {
    case kTagMinimum:
        break;
    case kTagMaximum:
        // The head is counted too, so three members give 3 while the highest index is 2.
        for (OSIControlRadio* m = this; m; m = NextOf(m->nextMember_))
            ++v;
        break;
    case kTagValue:
        v = value_;
        break;
    default:
        return;
    }
    if (format == kFormatInt)
        *static_cast<int32_t*>(out) = v;
    else
        *static_cast<float*>(out) = float(v);
}

void OSIControlRadio::SetValue(int16_t tag, int16_t format, const void* in) {
    if (tag != kTagValue) return;
    if (format == kFormatInt) {
        value_ = *static_cast<const int32_t*>(in);
    } else {
        // Truncated toward zero; values beyond the integer range select nothing.
        const float f = *static_cast<const float*>(in);
        // The range is tested before the cast, since converting an out-of-range float to an
        // integer is undefined. NaN fails both comparisons and also gives -1, which matches no
        // member.
        value_ = (f > -2147483648.0f && f < 2147483647.0f) ? int32_t(f) : -1;
    }
    if (!owner_) return;
    if (flags_ & kClickable)
        for (OSIControlRadio* m = this; m; m = NextOf(m->nextMember_))
            owner_->InvalRect(&m->rect_);
    OSIUpdateWindow(owner_);
}
