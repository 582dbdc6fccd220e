// Folder contents, path kinds and the home folder, from the host layer.
#include "platform/windows/OSIFolders.h"

#include "platform/host/kernel/HostFile.h"
#include "platform/host/kernel/HostFileNames.h"
#include "platform/host/kernel/HostFolders.h"

// Passes folder and path questions to the host layer, so that callers need none of its types. Only
// the listing does work of its own, rebuilding each host entry as an OSIFolderEntry; the other
// functions return the host's answer as it comes.
bool OSIListFolder(const std::string& path, std::vector<OSIFolderEntry>* out) {
    out->clear();
    std::vector<HostFolderEntry> entries;
    const bool read = HostListFolder(path, &entries);
    out->reserve(entries.size());
    // The host's list is dropped on return, so names are moved out instead of copied.
    for (HostFolderEntry& e : entries)
        out->push_back({std::move(e.name), e.folder});
    return read;
}

int OSIPathKind(const std::string& path) {
    return HostPathKind(path);
}

bool OSIIsRegularFile(const std::string& path) {
    return HostIsRegularFile(path);
}

std::string OSIHomeFolder() {
    return HostHomeFolder();
}

std::string OSICurrentFolder() {
    return HostCurrentFolder();
}

bool OSIMakeFolders(const std::string& path) {
    return HostMakeFolders(path);
}

std::string OSISystemName(const std::string& path) {
    return HostSystemName(path);
}

std::string OSIProgramName(const std::string& systemPath) {
    return HostProgramName(systemPath);
}
