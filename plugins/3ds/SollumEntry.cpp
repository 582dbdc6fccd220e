// sollum: the 3DS exporter's plug-in library.
#include "plugins/3ds/TdsExport.h"
#include "plugins/sdk/PIEntry.h"

// Routes host calls by selector, describing the plug-in as a 3D exporter for .3DS or running
// tds::OnExport3D on the block; other selectors, import included, just return 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "3DStudio 3DS");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".3DS");
    if (selector == kPISelectorExport3D)
        return tds::OnExport3D(size, static_cast<PIExport3DParams*>(block));
    return 0;
}
