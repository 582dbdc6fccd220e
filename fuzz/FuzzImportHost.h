// A plug-in host for the importers' fuzz targets: it hands out memory and import nodes, keeps
// every block it gave, and takes them all back after each run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugins/sdk/PIProtocol.h"

namespace fuzzhost {

// The host callback; a request for more than 64 MB (far more than any input of 4 KB needs)
// stops the target as a reader's mistake.
int32_t Callback(int32_t selector, int32_t size, void* block);
// The import's top-level nodes.
PIObject* Roots();
// Frees every node with its arrays and stops the target when any block was not given back.
void ReleaseAll();
// A PIFile for the fuzz input written under the given name.
PIFile InputFile(const std::string& name, const uint8_t* data, size_t size);

} // namespace fuzzhost
