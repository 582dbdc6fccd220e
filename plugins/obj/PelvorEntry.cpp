// pelvor: the Wavefront OBJ exporter's plug-in library.
#include "plugins/obj/ObjExport.h"
#include "plugins/sdk/PIEntry.h"

// Exactly one selector matches per call and decides what block points to, so the cast belongs to
// its own branch; an unlisted selector returns 0 with block untouched.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "Wavefront OBJ");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".OBJ");
    if (selector == kPISelectorExport3D)
        return obj::OnExport3D(size, static_cast<PIExport3DParams*>(block));
    return 0;
}
