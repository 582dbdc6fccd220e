// dravik: the LWO2 exporter's plug-in library.
#include "plugins/lwo/Lwo2Export.h"
#include "plugins/sdk/PIEntry.h"

// Only the 3D export selector reaches the cast to PIExport3DParams; the query selectors pass the
// block on untyped with its size, and any other selector gives 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "Lightwave 2.0 LWO");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".LWO");
    if (selector == kPISelectorExport3D)
        return lwo2::OnExport3D(size, static_cast<PIExport3DParams*>(block));
    return 0;
}
