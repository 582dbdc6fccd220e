// Static controls: label, user item and group frame.
#include "ui/controls/OSIControlText.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"

namespace {
// A press is reported at once as a change; nothing is tracked.
void PressIsAChange(const OSIEvent* e, bool* keep, bool* changed) {
    // The flag is set after PressOnly has handled both, so a press ends as a change whatever
    // PressOnly wrote there.
    if (OSIControl::PressOnly(e, keep, changed)) *changed = true;
}
} // namespace

OSIControlText::OSIControlText(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                               int32_t flags, int32_t, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "TEXT"_4cc;
}

void OSIControlText::Draw() {
    // The text starts five pixels above the middle of the rectangle: with top 20 and bottom 36 it
    // starts at 23.
    DrawEngraved(rect_.left, (rect_.top + rect_.bottom) / 2 - 5, title_);
}

void OSIControlText::Track(OSIEvent* e, bool* keep, bool* changed) {
    PressIsAChange(e, keep, changed);
}

void OSIControlText::SetValue(int16_t tag, int16_t, const void* in) {
    // A null title is ignored and causes no repaint. A new one is only marked for repaint, not
    // drawn at once.
    if (tag != kTagTitle || !in) return;
    title_ = *static_cast<const OSIString*>(in);
    if (owner_) owner_->InvalRect(&rect_);
}

OSIControlUserItem::OSIControlUserItem(OSIWindow* owner, const OSIRect& rect,
                                       const OSIString& title, int32_t flags, int32_t, int32_t,
                                       int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "USER"_4cc;
}

// Draw is empty for this kind, so a press is the one thing it reports by itself.
void OSIControlUserItem::Track(OSIEvent* e, bool* keep, bool* changed) {
    PressIsAChange(e, keep, changed);
}

OSIControlGroup::OSIControlGroup(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                 int32_t flags, int32_t, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "GRUP"_4cc;
}

void OSIControlGroup::Draw() {
    const int32_t width = owner_->StringWidth(title_, 0);
    OSIRect frame = rect_;
    int16_t gap = 0;
    // With a caption the frame's top drops by 7 so that its edge meets the text, and a gap keeps
    // the line out of it. A caption 40 wide in a group with top 20 gives a frame top of 27 and a
    // gap of 49. Without a caption the frame is closed and fills the whole rectangle.
    if (width != 0) {
        frame.top = int16_t(frame.top + 7);
        gap = int16_t(width + 9);
    }
    DrawEtchedFrame(frame, gap);
    DrawEngraved(rect_.left + 10, rect_.top, title_);
}

void OSIControlGroup::Track(OSIEvent* e, bool* keep, bool* changed) {
    PressIsAChange(e, keep, changed);
}

void OSIControlGroup::SetValue(int16_t tag, int16_t, const void* in) {
    if (tag != kTagTitle) return;
    if (in) title_ = *static_cast<const OSIString*>(in);
    if (owner_) owner_->InvalRect(&rect_);
}
