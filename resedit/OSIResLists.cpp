/*
 * Answers the list window's item operations from the resource store, for one resource type per
 * window. A row number is turned into a resource through Item at the start of an operation, and a
 * row without one changes nothing. Renaming gives the in-place string editor the resource's own
 * string, while renumbering runs the editor modally on a local copy and checks the result
 * afterwards. The concrete lists add the type code, the title and the editor that a row opens.
 */
#include "resedit/OSIResLists.h"

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSICreate.h"
#include "resedit/OSIResPICTWindow.h"
#include "resedit/OSIResPropertyDialogs.h"
#include "resedit/OSIResSTRNWindow.h"
#include "resedit/OSIResWIND.h"
#include "resedit/OSIResWINDWindow.h"

namespace {
// Tells whether the resource went away while a modal dialog ran.
class Watch : public OSIResDependent {
public:
    explicit Watch(const void* key) : OSIResDependent({key}) {}
    ~Watch() override = default;
    bool lost = false;

protected:
    // Only records the loss. The watch is a local of EditID, which reads the flag once the modal
    // run has returned.
    void LoseDependency() override {
        DropKeys();
        lost = true;
    }
};
} // namespace

// ---- Shared ----

OSIResource* OSIResTypeList::Item(int32_t row) const {
    return OSIResource::FindByIndex(type_, row);
}

int32_t OSIResTypeList::CountItems() {
    return OSIResource::Count(type_);
}

void OSIResTypeList::GetItem(int32_t row, int32_t* id, OSIString* name) {
    if (OSIResource* r = Item(row)) {
        *id = r->id;
        *name = r->name.text;
    } else {
        OSIResListWindow::GetItem(row, id, name);
    }
}

void OSIResTypeList::EditItemName(OSIEvent&, OSIRect& rowRect, int32_t row) {
    OSIResource* r = Item(row);
    if (!r) return;
    r->dirty = 1;
    // The editor writes straight into the resource's name on Enter. Passing r as the subject
    // closes the dialog when the resource goes, so the string pointer is not used after that.
    OSIResEditString::Create(this, NameCell(rowRect), &r->name.text, r);
}

void OSIResTypeList::EditID(OSIRect& rowRect, int32_t row) {
    OSIResource* r = Item(row);
    if (!r) return;
    r->dirty = 1;
    // Copied so that nothing after RunModal reads a member of this window, which may itself close
    // while the dialog runs.
    const OSIType type = type_;
    OSIString text;
    text.SetInt(r->id);
    Watch watch(r);
    OSIResEditString* dialog = OSIResEditString::Create(this, IdCell(rowRect), &text, r);
    if (!dialog) return;
    // The dialog writes into the local text, so it has to finish before this function returns.
    gOSIEvent.RunModal(dialog);
    // Deleted meanwhile: there is nothing left to renumber.
    if (watch.lost) return;
    const int32_t id = text.ToInt();
    // Closing the dialog without Enter leaves the old number in text, so it ends here as well:
    // with id 128 the text still reads 128, equals r->id and gives the beep.
    if (id <= 0 || id > OSIResource::kMaxID || id == r->id || OSIResource::Find(type, id)) {
        OSIBeep();
        return;
    }
    (void)OSIResource::SetID(r, id);
}

void OSIResTypeList::DeleteItem(int32_t row) {
    if (OSIResource* r = Item(row)) (void)OSIResource::Delete(r);
}

// Defined in this source file, so only code here can instantiate it. T has to be the class that
// belongs to type_, because OpenItem casts what Item returns without a check.
template <class T> void OSIResTypeList::AddResource() {
    const int32_t id = OSIResource::NewResourceID(type_);
    // Every id up to 9999 is taken: a new one would have no file.
    if (id < 0) {
        OSIBeep();
        return;
    }
    T* r = OSICreate<T>();
    if (!r) return;
    r->id = id;
    r->dirty = 1;
    r->SyncLanguages();
}

// ---- Window templates ----

OSIResWINDList* OSIResWINDList::Create() {
    return OSICreate<OSIResWINDList>();
}

// Open is called from this constructor, not from the list window's own, because virtual calls made
// during a base constructor would not reach the overrides and CountItems would answer 0.
OSIResWINDList::OSIResWINDList() : OSIResTypeList("WIND"_4cc) {
    Open("WINDs");
}

void OSIResWINDList::OpenItem(OSIRect&, int32_t row) {
    auto* r = static_cast<OSIResWIND*>(Item(row));
    if (!r) return;
    r->dirty = 1;
    OSIResWINDWindow::Create(r);
}

void OSIResWINDList::EditItemID(OSIEvent&, OSIRect& rowRect, int32_t row) {
    EditID(rowRect, row);
}

void OSIResWINDList::NewItem() {
    AddResource<OSIResWIND>();
}

// ---- String lists ----

OSIResSTRNList* OSIResSTRNList::Create() {
    return OSICreate<OSIResSTRNList>();
}

OSIResSTRNList::OSIResSTRNList() : OSIResTypeList("STRN"_4cc) {
    Open("STRNs");
}

void OSIResSTRNList::OpenItem(OSIRect&, int32_t row) {
    auto* r = static_cast<OSIResSTRN*>(Item(row));
    if (!r) return;
    r->dirty = 1;
    OSIResSTRNWindow::Create(r);
}

void OSIResSTRNList::EditItemID(OSIEvent&, OSIRect& rowRect, int32_t row) {
    EditID(rowRect, row);
}

void OSIResSTRNList::NewItem() {
    AddResource<OSIResSTRN>();
}

// ---- Pictures ----

OSIResPICTList* OSIResPICTList::Create() {
    return OSICreate<OSIResPICTList>();
}

OSIResPICTList::OSIResPICTList() : OSIResTypeList("PICT"_4cc) {
    Open("PICTs");
}

void OSIResPICTList::OpenItem(OSIRect&, int32_t row) {
    if (auto* r = static_cast<OSIResPICT*>(Item(row))) OSIResPICTWindow::Create(r);
}
