// The registry of file-type handlers: one list in registration order, queried by kind; the
// records of plug-in libraries and the walk of the PlugIn folder that makes them.
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/host/kernel/HostLibrary.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSICreate.h"

namespace {
PlugInRecord* gFirst = nullptr;
PlugInRecord* gLast = nullptr;

void LoadPlugInFile(OSIFile& file, void*) {
    (void)PlugInRecord::InitFromLibrary(file); // a file that is no plug-in is skipped silently
}
} // namespace

PlugInRecord::PlugInRecord(const OSIFileSpec& library) {
    void* loaded = HostLoadLibrary(library.PathStd());
    if (!loaded) throw std::runtime_error("not a library");
    auto* found = reinterpret_cast<PIEntryProc>(HostFindFunction(loaded, PI_ENTRY_NAME));
    if (!found) {
        HostFreeLibrary(loaded);
        throw std::runtime_error("no plug-in entry");
    }
    entry = found;
    module = loaded;
    fromLibrary = 1;
}

PlugInRecord::~PlugInRecord() {
    if (fromLibrary) HostFreeLibrary(module);
}

PlugInRecord* PlugInRecord::Create(PIEntryProc entry) {
    auto* r = new (std::nothrow) PlugInRecord(entry);
    RegisterPlugIn(r);
    return r;
}

bool PlugInRecord::InitFromLibrary(const OSIFileSpec& path) {
    PlugInRecord* r = OSICreate<PlugInRecord>(path);
    RegisterPlugIn(r);
    return r != nullptr;
}

void RegisterPlugIn(PlugInRecord* record) {
    if (!record) return;
    record->next = nullptr;
    (gLast ? gLast->next : gFirst) = record;
    gLast = record;
}

PlugInRecord* PlugInsOfKind(uint32_t mask) {
    PlugInRecord* first = nullptr;
    PlugInRecord** link = &first;
    for (PlugInRecord* r = gFirst; r; r = r->next) {
        r->queryNext = nullptr;
        if (mask != 0xFFFFFFFF && !(r->kind & mask)) continue;
        *link = r;
        link = &r->queryNext;
    }
    return first;
}

OSIErr ScanPlugInFolder() {
    OSIFileSpec folder;
    if (folder.SetPath(OSIProgramFolder() + "/PlugIn/") != kOSINoErr) return kOSINoErr;
    return OSIScanFolder(folder, true, LoadPlugInFile, nullptr);
}

void UnloadPlugIns() {
    while (gFirst) {
        std::unique_ptr<PlugInRecord> r(gFirst);
        gFirst = r->next;
    }
    gLast = nullptr;
}
