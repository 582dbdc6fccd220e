// Plug-in libraries: loaded by path with their symbols kept local, one entry found by name,
// freed again.
#pragma once
#include <string>

// The loaded library, or null when the system cannot load the file as one.
void* HostLoadLibrary(const std::string& path);
// The address of the exported function of that name, or null.
void* HostFindFunction(void* library, const char* name);
void HostFreeLibrary(void* library);
