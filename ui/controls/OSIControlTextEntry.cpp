// The text-entry kinds' shared handling of their edit field.
#include "ui/controls/OSIControlTextEntry.h"

#include <new>

#include "platform/windows/OSIWindow.h"

// edit_ stays null here because EditRect is pure virtual at this stage; each kind calls CreateEdit
// from its own constructor.
OSIControlTextEntry::OSIControlTextEntry(OSIWindow* owner, const OSIRect& rect,
                                         const OSIString& title, int32_t flags)
    : OSIControl(owner, rect, title, flags) {}

OSIControlTextEntry::~OSIControlTextEntry() = default;

void OSIControlTextEntry::CreateEdit() {
    edit_.reset(OSINativeEdit::Create(owner_, this, EditRect()));
    if (!edit_) throw std::bad_alloc();
}

void OSIControlTextEntry::Key(OSIEvent*, bool* changed) {
    if (!edit_ || !owner_) {
        *changed = false;
        return;
    }
    owner_->BeginDraw();
    *changed = true;
    owner_->EndDraw();
}

void OSIControlTextEntry::MoveTo(const OSIPoint* p) {
    // Right and bottom are moved first because they need the old left and top. A control from 10
    // to 60 moved to 25 ends at 75.
    rect_.right = int16_t(rect_.right + p->h - rect_.left);
    rect_.bottom = int16_t(rect_.bottom + p->v - rect_.top);
    rect_.left = p->h;
    rect_.top = p->v;
    Layout();
}

void OSIControlTextEntry::Layout() {
    // Layout can run before CreateEdit, as the slider's constructor does, so the field may not
    // exist yet.
    if (edit_) edit_->SetRect(EditRect());
}

void OSIControlTextEntry::Activate(bool on) {
    if (!edit_ || !owner_) return;
    owner_->BeginDraw();
    edit_->Activate(on);
    owner_->EndDraw();
}

void OSIControlTextEntry::Show(bool shown) {
    // The field is a separate object of the host, so it has to be shown or hidden along with the
    // control.
    if (edit_) edit_->Show(shown);
    OSIControl::Show(shown);
}

void OSIControlTextEntry::TakeFocus() {
    if (owner_) owner_->FocusControl(this);
}
