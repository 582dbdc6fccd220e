/*
 * Implements three small dialogs that edit data of their caller through plain pointers. The
 * properties dialog and the string editor name their owner and the edited record as keys, and
 * Forget clears the pointers, which is why their handlers test them before writing. The properties
 * dialog copies the data into its controls on opening and back only on OK, and both directions
 * walk the same field tables. The string editor stores on Enter, and the language dialog reports
 * through the caller's outcome.
 */
#include "resedit/OSIResPropertyDialogs.h"

#include <iterator>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "resedit/OSIResFields.h"
#include "resedit/OSIResWIND.h"

namespace {
constexpr int32_t kOK = 0;

// The check boxes 11 to 17 and their flag bits.
constexpr int32_t kFlagBits[] = {0x80, 0x8, 0x10, 0x20, 0x400, 0x800, 0x1000};
// Box 11 + i stands for kFlagBits[i], so box 15 is 0x400. Reordering the table changes what the
// boxes mean.
constexpr int32_t kFirstFlagBox = 11;
constexpr int32_t kKindField = 10;

// One entry serves two controls through a pointer to member: the entry with id 4 ties controls 4
// and 5 to size.h and size.v, with a minimum of 2.
struct PointField {
    int32_t id; // of the h field; v follows
    int32_t minimum;
    OSIPoint OSIResWINDData::*point;
};
// Limits of 0 are "no limit" at run time, so the size-limit fields take 0.
constexpr PointField kPointFields[] = {
    {2, -32000, &OSIResWINDData::position},
    {4, 2, &OSIResWINDData::size},
    {6, 0, &OSIResWINDData::minSize},
    {8, 0, &OSIResWINDData::maxSize},
};
constexpr int32_t kMaxCoordinate = 32000;

void PlaceComputed(OSIWindow* w) {
    OSIPoint at;
    at.Set(-32000, 1);
    w->MoveTo(at);
}

// Null when the title has no entry for the current language, as with an empty language list;
// loading and storing then skip the title.
OSIStringNode* CurrentTitle(OSIResWINDData* data) {
    return data->title.GetString(OSIResGetCurrentLanguage());
}
} // namespace

// ---- Window properties ----

OSIResEditWindow* OSIResEditWindow::Create(OSIWindow* owner, OSIResWINDData* data) {
    return OSICreate<OSIResEditWindow>(owner, data);
}

OSIResEditWindow::OSIResEditWindow(OSIWindow* owner, OSIResWINDData* data)
    : OSIResDependentWindow(kTemplate, kCloseBox, {owner, data}), owner_(owner), data_(data) {
    PlaceComputed(this);
    // One title per language, so the current language always has one to show and store.
    data_->title.SyncLanguages();
    BeginDraw();
    LoadControls();
    EndDraw();
    Show(true);
}

void OSIResEditWindow::Forget() {
    owner_ = nullptr;
    data_ = nullptr;
}

void OSIResEditWindow::LoadControls() {
    if (!data_) return;
    if (const OSIStringNode* title = CurrentTitle(data_)) OSIResSetFieldText(this, 1, title->text);
    for (const PointField& f : kPointFields) {
        const OSIPoint& p = data_->*f.point;
        OSIResSetNumberField(this, f.id, f.minimum, kMaxCoordinate, p.h);
        OSIResSetNumberField(this, f.id + 1, f.minimum, kMaxCoordinate, p.v);
    }
    OSIResSetFieldInt(this, kKindField, data_->flags & 7);
    for (int32_t i = 0; i < int32_t(std::size(kFlagBits)); ++i)
        OSIResSetFieldInt(this, kFirstFlagBox + i, (data_->flags & kFlagBits[i]) ? 1 : 0);
}

void OSIResEditWindow::StoreControls() {
    if (!data_) return;
    if (OSIStringNode* title = CurrentTitle(data_)) title->text = OSIResGetFieldText(this, 1);
    for (const PointField& f : kPointFields)
        (data_->*f.point).Set(OSIResGetFieldInt(this, f.id), OSIResGetFieldInt(this, f.id + 1));
    // Replaces the low three bits and leaves bits without a control as they were. Flags 0x88 with
    // kind 3 become 0x8B; if box 12 is then off and box 11 on, 0x8 is cleared and the result is
    // 0x83.
    int32_t flags = (data_->flags & ~7) | (OSIResGetFieldInt(this, kKindField) & 7);
    for (int32_t i = 0; i < int32_t(std::size(kFlagBits)); ++i) {
        flags &= ~kFlagBits[i];
        if (OSIResGetFieldInt(this, kFirstFlagBox + i) != 0) flags |= kFlagBits[i];
    }
    data_->flags = flags;
}

void OSIResEditWindow::ControlChanged(OSIEvent& event) {
    if (event.message != kOK || !data_) return;
    StoreControls();
    // Comes after StoreControls, so the owner takes the size just entered rather than the old one.
    if (owner_) {
        owner_->SetSize(data_->size);
        owner_->InvalRect(nullptr);
    }
    Close();
}

// ---- String editor ----

OSIResEditString* OSIResEditString::Create(OSIWindow* owner, const OSIRect& rect, OSIString* string,
                                           const void* subject) {
    return OSICreate<OSIResEditString>(owner, rect, string, subject);
}

// The string must not be null, since its text is copied into the field here. The pointer is kept
// for EnterKey, so the string has to live until the dialog closes or its subject goes away.
OSIResEditString::OSIResEditString(OSIWindow* owner, const OSIRect& rect, OSIString* string,
                                   const void* subject)
    : OSIResDependentWindow(kTemplate, kCloseBox, {owner, subject}), owner_(owner),
      string_(string) {
    BeginDraw();
    OSIResSetFieldText(this, 0, *string_);
    EndDraw();
    SetSize(rect.GetSize());
    OSIPoint at;
    at.Set(rect.left, rect.top);
    MoveTo(at);
    Show(true);
}

void OSIResEditString::Forget() {
    owner_ = nullptr;
    string_ = nullptr;
}

// The only place where the string is written; closing the dialog in another way leaves it
// unchanged. After Forget, or when already closing, Enter stores nothing and still counts as
// handled.
bool OSIResEditString::EnterKey(OSIEvent&) {
    if (string_ && !IsClosing()) {
        *string_ = OSIResGetFieldText(this, 0);
        if (owner_) owner_->InvalRect(nullptr);
    }
    Close();
    return true;
}

// ---- New language ----

OSIResAddLanguage* OSIResAddLanguage::Create(OSIString* name, int32_t* outcome) {
    return OSICreate<OSIResAddLanguage>(name, outcome);
}

OSIResAddLanguage::OSIResAddLanguage(OSIString* name, int32_t* outcome)
    : OSIResDependentWindow(kTemplate, kCloseBox, {}), name_(name), outcome_(outcome) {
    // Cancelled unless OK says otherwise, however the dialog closes.
    *outcome_ = 0;
    Show(true);
}

void OSIResAddLanguage::ControlChanged(OSIEvent& event) {
    // Once the dialog is closing the outcome is settled: without this test a Cancel arriving after
    // OK would turn the 1 back into 0.
    if (IsClosing()) return;
    if (event.message == kOK) {
        *name_ = OSIResGetFieldText(this, 2);
        *outcome_ = 1;
        Close();
    } else if (event.message == 1) {
        *outcome_ = 0;
        Close();
    }
}
