// oblent: the BMP exporter's plug-in library.
#include "plugins/bmptga/BmpTgaExport.h"
#include "plugins/sdk/PIEntry.h"

// Answers the host by selector: type, name and extension queries are filled in directly, a 2D
// export goes to the BMP exporter, and any other selector returns 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKindImageExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "BMP");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".BMP");
    if (selector == kPISelectorExport2D)
        return bmptga::OnExportBmp(size, static_cast<PIExport2DParams*>(block));
    return 0;
}
