// The FACT importer (the plug-in mirkel's reader) over the fuzzing host: every node of a
// successful import holds polygons of three or four corners, each naming a vertex it has.
#include "fuzz/FuzzPlugInHost.h"
#include "plugins/fact/FactImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport(fact::OnImport3D, {"in.fac", true, 3, 4}, data, size);
    return 0;
}
