// A host for fuzzing an importer plug-in's reader: it hands out memory, import nodes and
// images, checks what the reader left in them, and takes everything back after each run.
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

// The image importer's work handler (OnImport2D).
using FuzzImageImportProc = int32_t (*)(int32_t size, PIImport2DParams* block);

// Runs the image importer on the bytes: images are made as the program makes them (sides 1 to
// 32767, at most 2^28 pixels, rows packed so that a write past a row's end past the last row
// is caught); traps when a successful import leaves no image.
void FuzzImportImage(FuzzImageImportProc import, const char* fileName, const uint8_t* data,
                     size_t size);
