// vantuk: the TGA exporter's plug-in library.
#include "plugins/bmptga/BmpTgaExport.h"
#include "plugins/sdk/PIEntry.h"

// Answers the host by selector: type, name and extension queries are filled in directly, a 2D
// export goes to the TGA exporter, and any other selector returns 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKindImageExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "Targa");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".TGA");
    if (selector == kPISelectorExport2D)
        return bmptga::OnExportTga(size, static_cast<PIExport2DParams*>(block));
    return 0;
}
