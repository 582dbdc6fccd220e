// The LWO2 importer (the plug-in fesket's reader) over the fuzzing host. Corners go to the host
// as the file gives them (the host's mesh builder checks them); their counts are 10 bits.
#include "fuzz/FuzzPlugInHost.h"
#include "plugins/lwo/Lwo2Import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport(lwo2::OnImport3D, {"in.lwo", false, 0, 1023}, data, size);
    return 0;
}
