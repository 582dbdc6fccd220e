// mirkel: the FACT importer's plug-in library.
#include "plugins/fact/FactImport.h"
#include "plugins/sdk/PIEntry.h"

// The selector decides what block points to, so the cast to PIImport3DParams holds for the import
// selector alone. A selector not listed here does nothing and returns 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DImport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "Norvane FACT");
    if (selector == kPISelectorFileTypes)
        return PIOnGetSupportedFileType(size, block, "FACT .FAC .FACT");
    if (selector == kPISelectorImport3D)
        return fact::OnImport3D(size, static_cast<PIImport3DParams*>(block));
    return 0;
}
