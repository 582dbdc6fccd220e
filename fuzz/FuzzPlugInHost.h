// A host for fuzzing a 3D importer plug-in's reader: it hands out memory and import nodes,
// checks what the reader left in them, and takes everything back after each run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

// The importer's work handler (OnImport3D).
using FuzzImportProc = int32_t (*)(int32_t size, PIImport3DParams* block);

struct FuzzImportRules {
    const char* fileName;       // the input's name in the scratch folder
    bool cornersWithinVertices; // an import that succeeds left no corner outside its node
    int32_t minCorners;         // every polygon of a successful import has at least these
    int32_t maxCorners;         // and at most these corners
};

// Runs the importer on the bytes; traps on a block given back twice or never, on a request
// far beyond what the input could need, and on nodes that break the rules.
void FuzzImport(FuzzImportProc import, const FuzzImportRules& rules, const uint8_t* data,
                size_t size);
