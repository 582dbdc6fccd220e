// The LWOB importer (the plug-in ganthe's reader) over the fuzzing host: every corner of a
// successful import names a vertex of its node.
#include "fuzz/FuzzPlugInHost.h"
#include "plugins/lwo/LwobImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport(lwob::OnImport3D, {"in.lwo", true, 0, 65535}, data, size);
    return 0;
}
