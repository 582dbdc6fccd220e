// The registry of file-type handlers: one list in registration order, queried by kind; the
// records of plug-in libraries and the walk of the PlugIn folder that makes them.
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/host/kernel/HostFileNames.h"
#include "platform/host/kernel/HostLibrary.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSICreate.h"

namespace {
PlugInRecord* gFirst = nullptr;
PlugInRecord* gLast = nullptr;

void LoadPlugInFile(OSIFile& file, void*) {
    // A file that is no plug-in is skipped silently, a damaged one with a line on stderr.
    (void)PlugInRecord::InitFromLibrary(file);
}
} // namespace

PlugInRecord::PlugInRecord(const OSIFileSpec& library) {
    HostLibraryCheck check = HostLibraryCheck::kNotALibrary;
    void* loaded = HostLoadLibrary(library.PathStd(), &check);
    if (!loaded) {
        // A damaged library would have brought the program down in the loader: say which.
        if (check == HostLibraryCheck::kDamaged)
            std::fprintf(stderr, "Quelvaris Pro: the plug-in %s is damaged and was not loaded.\n",
                         HostSystemName(library.PathStd()).c_str());
        throw std::runtime_error("not a library");
    }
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
