// nivrel: the TIFF exporter's plug-in library.
#include "plugins/sdk/PIEntry.h"
#include "plugins/tiff/TiffExport.h"

// Routes the host's selectors for the TIFF exporter: questions about type, name and file type go
// to the SDK's replies, an export to OnExport2D. Other selectors return 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKindImageExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "TIFF");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".TIF");
    if (selector == kPISelectorExport2D)
        return tiffexport::OnExport2D(size, static_cast<PIExport2DParams*>(block));
    return 0;
}
