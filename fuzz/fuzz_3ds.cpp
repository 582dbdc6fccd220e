// The 3DS importer (the plug-in calvenn's reader) over the fuzzing host: every node of a
// successful import holds whole triangles. Corner numbers go to the host as the file gives
// them (the host's node check refuses those past the vertices), so they are not checked here.
#include <cstdint>

#include "fuzz/FuzzPlugInHost.h"
#include "plugins/3ds/TdsImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport(tds::OnImport3D, {"in.3ds", false, 3, 3}, data, size);
    return 0;
}
