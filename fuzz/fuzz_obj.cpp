// The Wavefront OBJ importer (the plug-in wumbric's reader) over the fuzz import host: every
// polygon it builds, of any corner count, names vertices of its node, and every block it took
// goes back.
#include "fuzz/FuzzImportHost.h"
#include "plugins/obj/ObjImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImport("in.obj", data, size, obj::OnImport3D, 0, INT32_MAX);
    return 0;
}
