// A host for the fuzz targets of 3D importer plug-ins: it hands out memory and import nodes,
// checks every polygon the importer built, and takes everything back after each run.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

// The callback an importer's block carries.
int32_t FuzzImportHost(int32_t selector, int32_t size, void* block);
// Every polygon of every node has corners within [minCorners, maxCorners] and names vertices
// its node has.
void FuzzCheckImportNodes(int32_t minCorners, int32_t maxCorners);
// Frees every node and traps when a block handed out was not given back.
void FuzzReleaseImportNodes();
// Runs an importer's entry over the bytes as file `name`; a success has its nodes checked.
void FuzzImport(const char* name, const uint8_t* data, size_t size,
                int32_t (*onImport3D)(int32_t, PIImport3DParams*), int32_t minCorners,
                int32_t maxCorners);
