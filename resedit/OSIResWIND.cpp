/*
 * Keeps two kinds of resource in memory and moves them to and from disk: a window template with
 * its controls, and a list of multi-language strings. The resource object handles its name and
 * then its body; a template's controls run up to an "END " mark, while strings follow a count.
 * Controls and strings sit in singly linked chains owned by their container, which frees them on
 * destruction. A failed read returns at once and leaves the items linked so far in the chain.
 * Language changes are passed on to the title and each control, or to each string.
 */
#include "resedit/OSIResWIND.h"

#include <new>
#include <stdexcept>

#include "resedit/OSIResDependents.h"

// Running out of memory for the object gives null instead of an exception, so the caller has to
// test the result.
OSIResWINDData* OSIResWINDData::Create() {
    return new (std::nothrow) OSIResWINDData;
}

OSIResWINDData::OSIResWINDData() {
    position.Set(100, 100);
    size.Set(200, 200);
    minSize.Set(100, 100);
    maxSize.Set(300, 300);
}

OSIResWINDData::~OSIResWINDData() {
    // Windows editing the template close with it, before its controls go.
    OSIResDependent::CloseDependents(this);
    while (controls) {
        OSIResControl* n = controls->next;
        delete controls;
        controls = n;
    }
}

// New controls go behind those already in the chain, so call this on a fresh template. The four
// points come in the same order as in Write; a change to one must be made in both.
OSIErr OSIResWINDData::Read(OSIFile& file) {
    if (OSIErr err = title.Read(file)) return err;
    title.SyncLanguages();
    for (OSIPoint* p : {&position, &size, &minSize, &maxSize})
        if (OSIErr err = file.ReadPoint(p)) return err;
    if (OSIErr err = file.ReadLong(&flags)) return err;
    for (;;) {
        int32_t code = 0;
        if (OSIErr err = file.ReadLong(&code)) return err;
        // The mark stands where the next control's type code would, and reaching it is the only
        // way to return kOSINoErr.
        if (OSIType(code) == "END "_4cc) return kOSINoErr;
        OSIResControl* c = OSIResControl::Create(code);
        if (!c) return kOSIErrMemory;
        c->type = OSIType(code);
        // Linked before it is read, so that a control whose Read fails still belongs to the
        // template and is freed with it.
        controls = OSIResControl::Append(controls, c);
        if (OSIErr err = c->Read(file)) return err;
    }
}

// Not const, because sorting relinks the live chain. Saving can therefore change the order in
// which the editor draws controls and which of two equally large ones it picks.
OSIErr OSIResWINDData::Write(OSIFile& file) {
    SortControls();
    if (OSIErr err = title.Write(file)) return err;
    for (const OSIPoint* p : {&position, &size, &minSize, &maxSize})
        if (OSIErr err = file.WritePoint(*p)) return err;
    if (OSIErr err = file.WriteLong(flags)) return err;
    for (const OSIResControl* c = controls; c; c = c->next)
        if (OSIErr err = c->Write(file)) return err;
    return file.WriteLong(int32_t("END "_4cc));
}

// Bubble sort that relinks the nodes, so pointers to controls stay valid. Ids 3, 1, 2 become 1, 3,
// 2 and then 1, 2, 3 in the first pass; the second pass swaps nothing and ends the loop.
void OSIResWINDData::SortControls() {
    bool swapped = true;
    while (swapped && controls) {
        swapped = false;
        for (OSIResControl** link = &controls; (*link)->next;) {
            OSIResControl* a = *link;
            OSIResControl* b = a->next;
            if (a->id > b->id || (a->id == b->id && a->p1 > b->p1)) {
                a->next = b->next;
                b->next = a;
                *link = b;
                swapped = true;
            }
            // After a swap this steps from b to a, so a goes on being compared with the nodes
            // behind it.
            link = &(*link)->next;
        }
    }
}

void OSIResWINDData::SyncLanguages() {
    title.SyncLanguages();
    for (OSIResControl* c = controls; c; c = c->next)
        c->SyncLanguages();
}

void OSIResWINDData::AddLanguage() {
    title.AddLanguage();
    for (OSIResControl* c = controls; c; c = c->next)
        c->AddLanguage();
}

void OSIResWINDData::RemoveLanguage(int32_t n) {
    title.RemoveLanguage(n);
    for (OSIResControl* c = controls; c; c = c->next)
        c->RemoveLanguage(n);
}

// Compares addresses, not ids, since several controls may share an id. A control outside the chain
// is left alone.
void OSIResWINDData::DeleteControl(OSIResControl* control) {
    for (OSIResControl** link = &controls; *link; link = &(*link)->next) {
        if (*link == control) {
            *link = control->next;
            delete control;
            return;
        }
    }
}

OSIResWIND::OSIResWIND() : description(OSIResWINDData::Create()) {
    // The methods use description without a null test, so construction must fail here when there
    // is none.
    if (!description) throw std::bad_alloc();
    type = "WIND"_4cc;
}

OSIResWIND::~OSIResWIND() {
    // Windows registered on the resource close while the template they reach through it still
    // exists.
    OSIResDependent::CloseDependents(this);
    delete description;
}

OSIErr OSIResWIND::Read(OSIFile& file) {
    if (OSIErr err = OSIReadCountedString(file, &name.text)) return err;
    return description->Read(file);
}

OSIErr OSIResWIND::Write(OSIFile& file) {
    if (OSIErr err = OSIWriteCountedString(file, name.text)) return err;
    return description->Write(file);
}

OSIResSTRN::OSIResSTRN() {
    type = "STRN"_4cc;
}

OSIResSTRN::~OSIResSTRN() {
    while (strings) {
        OSIResStringList* n = strings->next;
        delete strings;
        strings = n;
    }
}

OSIErr OSIResSTRN::Read(OSIFile& file) {
    if (OSIErr err = OSIReadCountedString(file, &name.text)) return err;
    int32_t n = 0;
    if (OSIErr err = file.ReadLong(&n)) return err;
    // A count of zero or less reads no strings.
    for (int32_t i = 0; i < n; ++i) {
        // Each string is linked (and counted) before it is read, so the count is the chain's
        // length also after a failure.
        OSIResStringList* s = AddString();
        if (OSIErr err = s->Read(file)) return err;
        s->SyncLanguages();
    }
    return kOSINoErr;
}

OSIErr OSIResSTRN::Write(OSIFile& file) {
    if (OSIErr err = OSIWriteCountedString(file, name.text)) return err;
    // The count is written ahead of the strings, so it must equal the chain's length or Read would
    // stop at the wrong place.
    if (OSIErr err = file.WriteLong(count)) return err;
    for (const OSIResStringList* s = strings; s; s = s->next)
        if (OSIErr err = s->Write(file)) return err;
    return kOSINoErr;
}

void OSIResSTRN::SyncLanguages() {
    for (OSIResStringList* s = strings; s; s = s->next)
        s->SyncLanguages();
}

void OSIResSTRN::AddLanguage() {
    for (OSIResStringList* s = strings; s; s = s->next)
        s->AddLanguage();
}

void OSIResSTRN::RemoveLanguage(int32_t n) {
    for (OSIResStringList* s = strings; s; s = s->next)
        s->RemoveLanguage(n);
}

OSIResStringList* OSIResSTRN::AddString() {
    auto* s = OSIResStringList::Create();
    strings = OSIResStringList::Append(strings, s);
    ++count;
    return s;
}

void OSIResSTRN::RemoveString(int32_t index) {
    if (index < 0) return;
    for (OSIResStringList** link = &strings; *link; link = &(*link)->next) {
        // Counts down along the chain: index 2 passes two strings and removes the third. An index
        // past the end removes nothing.
        if (index-- == 0) {
            OSIResStringList* s = *link;
            *link = s->next;
            delete s;
            --count;
            return;
        }
    }
}

OSIResStringList* OSIResSTRN::GetString(int32_t index) const {
    if (index < 0) return nullptr;
    for (OSIResStringList* s = strings; s; s = s->next)
        if (index-- == 0) return s;
    return nullptr;
}
