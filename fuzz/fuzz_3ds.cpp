// The 3DS importer (the plug-in calvenn's reader) over the fuzzing host: every node of a
// successful import holds whole triangles, each naming a vertex it has.
#include <cstdint>

#include "fuzz/FuzzPlugInHost.h"
#include "plugins/3ds/TdsImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport(tds::OnImport3D, {"in.3ds", true, 3, 3}, data, size);
    return 0;
}
