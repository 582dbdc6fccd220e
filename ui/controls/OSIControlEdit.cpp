// Text box and numeric text box.
#include "ui/controls/OSIControlEdit.h"

#include "platform/events/OSIEvent.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"

namespace {
// Tracking of a press on the frame around a field: the control takes the focus on the press;
// nothing is tracked or reported.
void TrackFrame(OSIControlTextEntry* c, OSIWindow* owner, OSIEvent* e, bool* keep, bool* changed) {
    // PressOnly receives both result flags, and the focus moves only when it returns true.
    if (OSIControl::PressOnly(e, keep, changed) && owner) owner->FocusControl(c);
}

// Shared by both kinds so that their fields sit alike: two pixels in on each side keeps the field
// off the one-pixel lines of DrawFieldFrame. A 100 x 20 control gets a 96 x 16 field.
OSIRect Inset2(const OSIRect& r) {
    OSIRect inner = r;
    inner.Inset(2, 2);
    return inner;
}
} // namespace

OSIControlEdit::OSIControlEdit(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                               int32_t flags, int32_t, int32_t, int32_t)
    : OSIControlTextEntry(owner, rect, title, flags) {
    kind_ = "EDIT"_4cc;
    // The field is made here because a virtual such as EditRect reaches this class's version only
    // once the base part has been constructed.
    CreateEdit();
    edit_->SetText(&title_);
}

OSIRect OSIControlEdit::EditRect() const {
    return Inset2(rect_);
}

void OSIControlEdit::Draw() {
    DrawFieldFrame(rect_);
    if (edit_) edit_->Update();
}

void OSIControlEdit::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackFrame(this, owner_, e, keep, changed);
}

void OSIControlEdit::GetValue(int16_t tag, int16_t, void* out) {
    // The format is ignored for text; out must point to an OSIString.
    if (tag == kTagTitle && edit_) edit_->GetText(static_cast<OSIString*>(out));
}

void OSIControlEdit::SetValue(int16_t tag, int16_t, const void* in) {
    if (tag == kTagTitle && edit_) edit_->SetText(static_cast<const OSIString*>(in));
}

OSIControlNumEdit::OSIControlNumEdit(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                     int32_t flags, int32_t, int32_t first, int32_t second)
    : OSIControlTextEntry(owner, rect, title, flags), minimum_(float(first * 0.001)),
      maximum_(float(second * 0.001)) {
    kind_ = "NEDI"_4cc;
    CreateEdit();
    edit_->SetText(&title_);
}

OSIRect OSIControlNumEdit::EditRect() const {
    return Inset2(rect_);
}

void OSIControlNumEdit::Draw() {
    DrawFieldFrame(rect_);
    if (edit_) edit_->Update();
}

void OSIControlNumEdit::Track(OSIEvent* e, bool* keep, bool* changed) {
    TrackFrame(this, owner_, e, keep, changed);
}

void OSIControlNumEdit::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
        OSIWriteValue(format, minimum_, out);
        break;
    case kTagMaximum:
        OSIWriteValue(format, maximum_, out);
        break;
    case kTagValue:
        // The user may have typed since the last call, so the text is fetched anew and title_
        // serves as its copy. Without a field the last title is read instead.
        if (edit_) edit_->GetText(&title_);
        // Only the returned number is clamped; the text stays as typed. With a range of 0 to 100,
        // a field showing 150 reads as 100.
        OSIWriteValue(format, OSIClampMaxFirst(OSIReadNumber(title_), minimum_, maximum_), out);
        break;
    default:
        break;
    }
}

void OSIControlNumEdit::SetValue(int16_t tag, int16_t format, const void* in) {
    switch (tag) {
    case kTagMinimum:
        // A new limit leaves the text alone and takes effect when tag 2 is next read.
        minimum_ = OSIReadFloat(format, in);
        break;
    case kTagMaximum:
        maximum_ = OSIReadFloat(format, in);
        break;
    case kTagValue:
        // kFormatInt is the only format read as an integer; any other means that in points to a
        // float.
        if (format == kFormatInt)
            title_.SetInt(*static_cast<const int32_t*>(in));
        else
            title_.SetFloat(*static_cast<const float*>(in), 3);
        if (edit_) edit_->SetText(&title_);
        if (owner_) {
            // The rectangle is marked for redrawing first, and the update call then acts on it, so
            // the frame is repainted without waiting for the next paint.
            owner_->InvalRect(&rect_);
            OSIUpdateWindow(owner_);
        }
        break;
    default:
        break;
    }
}
