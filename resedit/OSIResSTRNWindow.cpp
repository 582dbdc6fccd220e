/*
 * Presents the strings of one string-list resource as rows of a list window. Each string is itself
 * a list with one text per language, and both showing and editing use the current language.
 * Operations go through resource_, so after Forget the window has no rows and changes nothing.
 */
#include "resedit/OSIResSTRNWindow.h"

#include "platform/types/OSICreate.h"
#include "resedit/OSIResPropertyDialogs.h"
#include "resedit/OSIResWIND.h"

OSIResSTRNWindow* OSIResSTRNWindow::Create(OSIResSTRN* resource) {
    return resource ? OSICreate<OSIResSTRNWindow>(resource) : nullptr;
}

// The resource going closes this window, and so the dialogs opened from it.
OSIResSTRNWindow::OSIResSTRNWindow(OSIResSTRN* resource)
    : OSIResListWindow({resource}), resource_(resource) {
    BeginDraw();
    // Called here because resource_ is set by now and CountItems resolves to this class's
    // override; in the base constructor it would answer 0.
    UpdateScroll();
    EndDraw();
    SetTitle("STRN");
    OSIPoint at;
    at.Set(300, 70);
    MoveTo(at);
    Show(true);
}

void OSIResSTRNWindow::Forget() {
    resource_ = nullptr;
}

int32_t OSIResSTRNWindow::CountItems() {
    return resource_ ? resource_->count : 0;
}

void OSIResSTRNWindow::GetItem(int32_t row, int32_t* id, OSIString* name) {
    *id = row;
    // Two lookups: the row picks the string, the current language picks its text. If either is
    // missing the row shows an empty name.
    const OSIResStringList* s = resource_ ? resource_->GetString(row) : nullptr;
    const OSIStringNode* text = s ? s->GetString(OSIResGetCurrentLanguage()) : nullptr;
    *name = text ? text->text : OSIString();
}

void OSIResSTRNWindow::OpenItem(OSIRect& rowRect, int32_t row) {
    OSIResStringList* s = resource_ ? resource_->GetString(row) : nullptr;
    OSIStringNode* text = s ? s->GetString(OSIResGetCurrentLanguage()) : nullptr;
    if (!text) return;
    // Closes when the text goes (its string, its language or the resource deleted), or with
    // this window.
    OSIResEditString::Create(this, NameCell(rowRect), &text->text, text);
}

void OSIResSTRNWindow::NewItem() {
    // The new string needs a text for each language before it can be edited, since OpenItem
    // returns when it finds none.
    if (resource_) resource_->AddString()->SyncLanguages();
}

void OSIResSTRNWindow::DeleteItem(int32_t row) {
    if (resource_) resource_->RemoveString(row);
}
