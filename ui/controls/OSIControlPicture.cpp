// Picture control: drawing and the press tracking of a picture button.
#include "ui/controls/OSIControlPicture.h"

#include "platform/events/OSIEvent.h"
#include "platform/windows/OSIWindow.h"

namespace {
// Shared by all picture controls: only one press is tracked at a time.
bool gInsideBefore = false;
} // namespace

OSIControlPicture::OSIControlPicture(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                                     int32_t flags, int32_t third, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags), pictureNumber_(third) {
    kind_ = "PICT"_4cc;
    // Checked before the narrowing to 16 bits, where 65636 would turn into 100 and load another
    // picture. The throw makes OSIMakeControl return null.
    if (third < 0 || third > 9999) throw 0;
    picture_.reset(OSILoadPicture(int16_t(third)));
    // From here on picture_ is set, and the other methods use it without a test.
    if (!picture_) throw 0;
}

bool OSIControlPicture::TwoLooks() const {
    // A picture twice as high as the control holds two looks, the normal one above the pressed
    // one: 40 high in a control of 20. The halving truncates, so 41 qualifies too.
    return rect_.bottom - rect_.top == picture_->GetSize().v / 2;
}

void OSIControlPicture::ShowLook(bool pressed) {
    if (!TwoLooks()) {
        // Inverting undoes itself, so pressed is ignored here and callers must call only when the
        // look really changes.
        owner_->InvertRect(rect_);
        return;
    }
    const OSIPoint size = picture_->GetSize();
    OSIRect source;
    if (pressed)
        source.Set(0, size.v / 2, size.h, size.v);
    else
        source.Set(0, 0, size.h, size.v / 2);
    owner_->DrawImage(picture_.get(), source, rect_);
}

void OSIControlPicture::Draw() {
    const OSIPoint size = picture_->GetSize();
    OSIRect source;
    source.Set(0, 0, size.h, TwoLooks() ? size.v / 2 : size.v);
    owner_->DrawImage(picture_.get(), source, rect_);
}

void OSIControlPicture::Track(OSIEvent* e, bool* keep, bool* changed) {
    const bool inside = e->where.InRect(rect_);
    switch (e->what) {
    case kOSIMouseDown:
        // With a single look, a press outside draws nothing, because inverting would show the
        // picture as pressed.
        if (inside)
            ShowLook(true);
        else if (TwoLooks())
            ShowLook(false);
        gInsideBefore = inside;
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseDragged:
        // Redraws only when the pointer crosses the edge. This keeps the inversions in pairs;
        // repeating one on every drag would make the picture flicker.
        if (inside != gInsideBefore) {
            ShowLook(inside);
            gInsideBefore = inside;
        }
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseUp:
        // The normal look can be drawn again at no harm, but a single look is inverted back only
        // on a release inside, as dragging out has already restored it.
        if (TwoLooks())
            ShowLook(false);
        else if (inside)
            owner_->InvertRect(rect_);
        *keep = false;
        *changed = inside;
        break;
    default:
        break;
    }
}
