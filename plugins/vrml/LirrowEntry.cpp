// lirrow: the VRML 1.0 exporter's plug-in library.
#include "plugins/sdk/PIEntry.h"
#include "plugins/vrml/Vrml1Export.h"

// Routes the host's selectors for the VRML 1.0 exporter: questions about type, name and file type
// go to the SDK's replies, an export to OnExport3D. Other selectors return 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "VRML 1.0");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".WRL");
    if (selector == kPISelectorExport3D)
        return vrml1::OnExport3D(size, static_cast<PIExport3DParams*>(block));
    return 0;
}
