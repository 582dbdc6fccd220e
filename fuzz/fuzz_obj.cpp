// The Wavefront OBJ importer (the plug-in wumbric's reader) over the fuzzing host: every
// polygon it builds, of any corner count, names vertices of its node, and every block it took
// goes back.
#include <cstdint>

#include "fuzz/FuzzPlugInHost.h"
#include "plugins/obj/ObjImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport(obj::OnImport3D, {"in.obj", true, 0, INT32_MAX}, data, size);
    return 0;
}
