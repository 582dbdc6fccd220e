// Menu button and arrow pop-up.
#include "ui/controls/OSIControlMenu.h"

#include <new>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"
#include "ui/controls/OSIPopUpServices.h"

namespace {

// Returns a list or throws, so both controls can use items_ without testing it. As it runs in
// their initialiser lists, a failure means that no control is constructed.
std::unique_ptr<OSIStringList> LoadItems(int32_t resource) {
    // A number no resource can have gives the empty list, as a missing resource does.
    std::unique_ptr<OSIStringList> items(
        OSIStringList::Create(resource > 0 && resource <= 9999 ? int16_t(resource) : 0));
    if (!items) throw std::bad_alloc();
    return items;
}

// Position over all items of a choice number, or -1.
int16_t PositionOfChoice(const OSIStringList& items, int32_t choice) {
    // RunMenu's -1 for no choice passes straight through as -1.
    if (choice < 0) return -1;
    int32_t seen = 0;
    for (int32_t i = 0; i < items.Count(); ++i) {
        OSIString label, suffix;
        int state = 0;
        items.GetMenuItem(i, &label, &suffix, &state);
        // State 0 marks a separator, which takes up a position but no choice number. For the items
        // A, separator, B, choice 1 is B at position 2.
        if (state == 0) continue;
        if (seen++ == choice) return int16_t(i);
    }
    return -1;
}

} // namespace

OSIControlMenu::OSIControlMenu(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                               int32_t flags, int32_t third, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags), items_(LoadItems(third)) {
    kind_ = "MENU"_4cc;
}

void OSIControlMenu::Draw() {
    OSIWindow* w = owner_;
    if (!w) return;
    const OSIRect& c = rect_;
    DrawButtonFrame(c);
    OSIColor grey;
    grey.SetNamed(2);
    w->SetForeColor(grey);
    OSIRect face = c;
    face.Inset(2, 2);
    w->PaintRect(face);
    OSIRect labelArea;
    // The label area ends 22 pixels short of the right edge, so a long label is cut before the
    // divider at 20 and 19 pixels and the arrow beyond it.
    labelArea.Set(c.left + 2, c.top + 2, c.right - 22, c.bottom - 2);
    w->ClipRect(&labelArea);
    OSIString label, suffix;
    int state = 0;
    items_->GetChoiceItem(current_, &label, &suffix, &state);
    // Places the text line around the middle of the button: top 0 and bottom 20 give 5. The arrow
    // below is positioned from the same y, so the two move together.
    const int y = (c.top + c.bottom) / 2 - 5;
    DrawEngraved(c.left + 4, y, label);
    // The divider and the arrow lie outside the label area, so the clip has to go before they are
    // drawn.
    w->ClipRect(nullptr);
    OSIColor line;
    line.SetNamed(1);
    w->SetForeColor(line);
    w->DrawLine(int16_t(c.right - 20), int16_t(c.top + 2), int16_t(c.right - 20),
                int16_t(c.bottom - 3));
    line.SetNamed(5);
    w->SetForeColor(line);
    w->DrawLine(int16_t(c.right - 19), int16_t(c.top + 2), int16_t(c.right - 19),
                int16_t(c.bottom - 3));
    // Without the control bitmap the button is drawn with no arrow. Source and destination are
    // both 14 x 7, so the arrow is not scaled.
    if (const OSIImage* bitmap = OSIGetControlBitmap()) {
        OSIRect source, dest;
        source.Set(0, 16, 14, 23);
        dest.Set(c.right - 16, y + 2, c.right - 2, y + 9);
        w->DrawImage(bitmap, source, dest);
    }
}

void OSIControlMenu::Track(OSIEvent* e, bool* keep, bool* changed) {
    // Other events leave both result flags as the caller set them.
    if (e->what != kOSIMouseDown) return;
    // The marks are rebuilt at each opening, so the menu comes up with the current choice alone
    // marked, whatever SetItemMark set before.
    items_->SetAllMarks(false);
    items_->SetChoiceMark(current_, true);
    OSIPoint corner;
    // The menu hangs from the bottom edge, one pixel in from the left, and the width passed on is
    // 2 less than the button's: 98 for a button of 100. The corner is converted because the menu
    // is placed in global coordinates.
    corner.Set(rect_.left + 1, rect_.bottom);
    if (owner_) owner_->LocalToGlobal(corner);
    const int32_t choice =
        OSIGetPopUpServices().RunMenu(corner, items_.get(), rect_.right - rect_.left - 2);
    if (owner_) owner_->InvalRect(&rect_);
    *keep = false;
    *changed = choice != -1;
    // -1 means that nothing was chosen and keeps the current choice. Choosing the current one
    // again still counts as a change.
    if (choice != -1) current_ = int16_t(choice);
}

void OSIControlMenu::SetItemMark(int32_t choice, bool on) {
    items_->SetChoiceMark(choice, on);
}

void OSIControlMenu::SetAllMarks(bool on) {
    items_->SetAllMarks(on);
}

void OSIControlMenu::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
        OSIWriteValue(format, 0, out);
        break;
    case kTagMaximum:
        // Count() includes separators while tag 2 does not, so in a list with separators this
        // exceeds the number of choices.
        OSIWriteValue(format, items_->Count(), out);
        break;
    case kTagValue:
        OSIWriteValue(format, current_, out);
        break;
    default:
        break;
    }
}

void OSIControlMenu::SetValue(int16_t tag, int16_t format, const void* in) {
    if (tag == kTagValue) {
        const auto choice = int16_t(OSIReadInt(format, in));
        // The comparison follows the narrowing to 16 bits, so it tests the value that would be
        // stored. An equal choice causes no redraw.
        if (choice == current_) return;
        current_ = choice;
    } else if (tag == kTagTitle) {
        // current_ is left as it is, so after the list is refilled the button shows the label that
        // now has that choice number.
        OSIAppendOrClear(*items_, in);
    } else {
        return;
    }
    if (owner_) owner_->InvalRect(&rect_);
}

OSIControlArrowPopUp::OSIControlArrowPopUp(OSIWindow* owner, const OSIRect& rect,
                                           const OSIString& title, int32_t flags, int32_t third,
                                           int32_t, int32_t)
    : OSIControl(owner, rect, title, flags), items_(LoadItems(third)) {
    // The same code as OSIControlMenu, so kind_ cannot tell the two apart.
    kind_ = "MENU"_4cc;
}

void OSIControlArrowPopUp::Draw() {
    // Only the caption is drawn, with neither frame nor clip, so a long title can run past the
    // rectangle.
    DrawEngraved(rect_.left, (rect_.top + rect_.bottom) / 2 - 5, title_);
}

void OSIControlArrowPopUp::Track(OSIEvent* e, bool* keep, bool* changed) {
    if (!PressOnly(e, keep, changed)) return;
    OSIPoint corner;
    corner.Set(rect_.left, rect_.bottom);
    if (owner_) owner_->LocalToGlobal(corner);
    const int32_t choice = OSIGetPopUpServices().RunMenu(corner, items_.get(), 0);
    // The menu answers with a choice number, but this control keeps a position over all items.
    // Since an opening that ends without a choice is reported too, the owner tells it by the value
    // -1.
    value_ = PositionOfChoice(*items_, choice);
    *changed = true;
}

void OSIControlArrowPopUp::SetItemMark(int32_t choice, bool on) {
    items_->SetChoiceMark(choice, on);
}

void OSIControlArrowPopUp::SetAllMarks(bool on) {
    items_->SetAllMarks(on);
}

void OSIControlArrowPopUp::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum:
    case kTagMaximum:
        OSIWriteValue(format, 0, out);
        break;
    case kTagValue:
        OSIWriteValue(format, value_, out);
        break;
    default:
        break;
    }
}

void OSIControlArrowPopUp::SetValue(int16_t tag, int16_t format, const void* in) {
    // Draw shows only the title, so neither a new value nor a new item calls for a redraw.
    if (tag == kTagValue)
        value_ = int16_t(OSIReadInt(format, in));
    else if (tag == kTagTitle)
        OSIAppendOrClear(*items_, in);
}
