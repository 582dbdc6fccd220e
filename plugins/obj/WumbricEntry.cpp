// wumbric: the Wavefront OBJ importer's plug-in library.
#include "plugins/obj/ObjImport.h"
#include "plugins/sdk/PIEntry.h"

// The handler's result goes back as it is, and block is read as import parameters only under the
// import selector; with an unlisted selector the answer is 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DImport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "Wavefront OBJ");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".OBJ");
    if (selector == kPISelectorImport3D)
        return obj::OnImport3D(size, static_cast<PIImport3DParams*>(block));
    return 0;
}
