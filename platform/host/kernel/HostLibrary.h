// Plug-in libraries: loaded by path with their symbols kept local, one entry found by name,
// freed again. Paths are program text (HostFileNames.h).
#pragma once
#include <string>

// What the check made before a file is handed to the loader, and the loader, say of it.
enum class HostLibraryCheck {
    kLoadable,    // a whole shared object, handed to the loader
    kNotALibrary, // no ELF shared object at all (or no file that can be opened), or a
                  // program the loader would not load
    kDamaged,     // a shared object the loader would fault on (cut short, segments out of
                  // place), one built for another machine (32-bit, the other byte order), or
                  // one it could not load
};
// The loaded library, or null when the check refuses the file (said through `check` when it
// is given) or the system cannot load it.
void* HostLoadLibrary(const std::string& path, HostLibraryCheck* check = nullptr);
// The address of the exported function of that name, or null.
void* HostFindFunction(void* library, const char* name);
void HostFreeLibrary(void* library);
