// The FACT importer (the plug-in mirkel's reader) over a host of its own that hands out
// memory and import nodes and takes them all back after each run; every node it made must
// name vertices it has.
#include "fuzz/FuzzImportHost.h"
#include "plugins/fact/FactImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport("in.fac", data, size, fact::OnImport3D, 3, 4);
    return 0;
}
