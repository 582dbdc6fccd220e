/*
 * Keeps the editor's resources in one intrusive linked list, which the constructor and destructor
 * maintain, and saves them as one file per resource. Lookups, counts and new ids come from walking
 * that list, with type 0 matching every type. SaveAll writes the dirty resources and then deletes
 * the files that renumbering left behind, relying on fileID as the record of what is on disk.
 * Pictures are the exception: Save passes over them, and only their ids and names are written,
 * through the index file.
 */
#include "resedit/OSIResource.h"

#include <cstdio>

#include "platform/windows/OSIFolders.h"
#include "resedit/OSIResDependents.h"
#include "resedit/OSIResFiles.h"

namespace {
OSIResource* gHead = nullptr;

bool Matches(const OSIResource* r, OSIType type) {
    return type == 0 || r->type == type;
}

std::string TypeName(OSIType type) {
    std::string s(4, ' ');
    // The most significant byte comes first, so 0x50494354 gives "PICT".
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((type >> (24 - 8 * i)) & 0xFF);
    return s;
}

void RemoveFile(OSIType type, int32_t id) {
    // Stops the -1 of a resource without a file, and ids above kMaxID, whose path would wrap onto
    // another resource's file: 10001 gives R0001.RES.
    if (id < 0 || id > OSIResource::kMaxID) return;
    OSIFile file;
    if (file.SetPath(OSIResource::FilePath(type, id)) == kOSINoErr) (void)file.Delete();
}
} // namespace

std::vector<std::pair<OSIType, int32_t>>& OSIResource::UnloadedFiles() {
    static std::vector<std::pair<OSIType, int32_t>> files;
    return files;
}

OSIResource::OSIResource() {
    name.text = "NoName";
    // The type is still 0 while the resource is linked; a derived constructor such as OSIResPICT's
    // sets it afterwards.
    next = gHead;
    gHead = this;
}

OSIResource::~OSIResource() {
    // Windows and dialogs open on the resource close with it.
    OSIResDependent::CloseDependents(this);
    for (OSIResource** link = &gHead; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

OSIResPICT::OSIResPICT() {
    type = "PICT"_4cc;
}

OSIResource* OSIResource::First(OSIType type) {
    for (OSIResource* r = gHead; r; r = r->next)
        if (Matches(r, type)) return r;
    return nullptr;
}

OSIResource* OSIResource::Next(OSIType t) const {
    for (OSIResource* r = next; r; r = r->next)
        if (Matches(r, t)) return r;
    return nullptr;
}

int32_t OSIResource::Count(OSIType type) {
    int32_t n = 0;
    for (OSIResource* r = First(type); r; r = r->Next(type))
        ++n;
    return n;
}

OSIResource* OSIResource::Find(OSIType type, int32_t id) {
    for (OSIResource* r = First(type); r; r = r->Next(type))
        if (r->id == id) return r;
    return nullptr;
}

OSIResource* OSIResource::FindByIndex(OSIType type, int32_t index) {
    if (index < 0) return nullptr;
    for (OSIResource* r = First(type); r; r = r->Next(type))
        if (index-- == 0) return r;
    return nullptr;
}

int32_t OSIResource::NextFreeID(OSIType type) {
    // Starting from 0 passes over negative ids. Loaded ids 0 and 3 with an unloaded file 7 give 8;
    // gaps are not reused.
    int32_t result = 0;
    for (OSIResource* r = First(type); r; r = r->Next(type))
        if (r->id >= result) result = r->id + 1;
    for (const auto& [t, id] : UnloadedFiles())
        if ((type == 0 || t == type) && id >= result) result = id + 1;
    return result;
}

int32_t OSIResource::NewResourceID(OSIType type) {
    const int32_t id = NextFreeID(type);
    // With 9999 in use the answer is -1, even if lower ids are free.
    return id > kMaxID ? -1 : id;
}

void OSIResource::SortByID() {
    // Stable: equal ids keep their order.
    bool swapped = true;
    // The test of gHead is needed because the inner loop reads through the head at once.
    while (swapped && gHead) {
        swapped = false;
        for (OSIResource** link = &gHead; (*link)->next;) {
            OSIResource* a = *link;
            OSIResource* b = a->next;
            if (a->id > b->id) {
                a->next = b->next;
                b->next = a;
                *link = b;
                swapped = true;
            }
            // After a swap this steps to a, which is then compared with its new neighbour: 3, 1, 2
            // becomes 1, 2, 3 in one pass, and a second pass without swaps ends the sort.
            link = &(*link)->next;
        }
    }
}

OSIErr OSIResource::SetID(OSIResource* r, int32_t id) {
    if (!r) return kOSINoErr;
    // fileID keeps the old number, which is how SaveAll later finds the file to remove.
    r->id = id;
    r->dirty = 1;
    SortByID();
    return kOSINoErr;
}

OSIErr OSIResource::Delete(OSIResource* r) {
    if (!r) return kOSINoErr;
    // Uses fileID rather than id, since after an unsaved SetID the data still lies under the old
    // number.
    RemoveFile(r->type, r->fileID);
    delete r;
    return kOSINoErr;
}

void OSIResource::DeleteAll() {
    // The destructor moves gHead on, which is what ends this loop. Every resource still linked
    // here must have come from new.
    while (gHead)
        delete gHead;
}

std::string OSIResource::FilePath(OSIType type, int32_t id) {
    char name[16];
    // The modulo keeps the number to four digits, so a name such as R0042.RES takes 10 bytes with
    // its terminator and fits.
    std::snprintf(name, sizeof name, "R%04d.RES", int(id & 0xFFFF) % 10000);
    return OSIResFolder() + "/" + TypeName(type) + "/" + name;
}

std::string OSIResource::IndexFilePath() {
    return OSIResFolder() + "/PICT/ResInfo.inf";
}

OSIErr OSIResource::Save() {
    if (type == "PICT"_4cc || !dirty) return kOSINoErr;
    if (id < 0 || id > kMaxID) return kOSIErrOpen;
    (void)OSIMakeFolders(OSIResFolder() + "/" + TypeName(type));
    if (OSIErr err = OSIResWriteFile(FilePath(type, id), [this](OSIFile& f) { return Write(f); }))
        return err;
    // Cleared only after a successful write, so a failed resource is tried again at the next save.
    dirty = 0;
    return kOSINoErr;
}

bool OSIResource::SaveAll(std::vector<std::string>* failed) {
    bool ok = true;
    auto fail = [&](const std::string& what) {
        ok = false;
        if (failed) failed->push_back(what);
    };
    for (OSIResource* r = gHead; r; r = r->next) {
        // Must be read before Save, which clears dirty. Without it, pictures and unchanged
        // resources would also reach the fileID update below.
        const bool written = r->dirty && r->type != "PICT"_4cc;
        if (r->Save() != kOSINoErr) {
            fail(TypeName(r->type) + " " + std::to_string(r->id) + " \"" + r->name.text.Std() +
                 "\"");
            continue;
        }
        if (!written) continue;
        // The renumbered resource is now in its new file: the old one goes, unless another
        // resource has taken its id since.
        if (r->fileID >= 0 && r->fileID != r->id && !Find(r->type, r->fileID))
            RemoveFile(r->type, r->fileID);
        r->fileID = r->id;
    }
    // Runs even after failures above, so one bad resource does not hold back the index or the
    // language list.
    if (WriteIndexFile() != kOSINoErr) fail("PICT/ResInfo.inf");
    if (OSIResSaveLanguageList() != kOSINoErr) fail("Resources");
    return ok;
}

OSIErr OSIResource::WriteIndexFile() {
    (void)OSIMakeFolders(OSIResFolder() + "/PICT");
    return OSIResWriteFile(IndexFilePath(), [](OSIFile& f) {
        // The count uses the same type filter as the loop, so it equals the number of id and name
        // pairs that follow.
        if (OSIErr err = f.WriteLong(Count("PICT"_4cc))) return err;
        for (OSIResource* r = First("PICT"_4cc); r; r = r->Next("PICT"_4cc)) {
            if (OSIErr err = f.WriteLong(r->id)) return err;
            if (OSIErr err = OSIWriteCountedString(f, r->name.text)) return err;
        }
        return kOSINoErr;
    });
}
