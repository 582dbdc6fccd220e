// Plug-in libraries through the dynamic loader.
#include "platform/host/kernel/HostLibrary.h"

#include <dlfcn.h>

void* HostLoadLibrary(const std::string& path) {
    // A path without '/' would be searched for; ours are always full paths.
    if (path.empty() || path.find('/') == std::string::npos) return nullptr;
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* HostFindFunction(void* library, const char* name) {
    return library ? ::dlsym(library, name) : nullptr;
}

void HostFreeLibrary(void* library) {
    if (library) ::dlclose(library);
}
