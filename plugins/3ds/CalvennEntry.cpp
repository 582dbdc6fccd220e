// calvenn: the 3DS importer's plug-in library.
#include "plugins/3ds/TdsImport.h"
#include "plugins/sdk/PIEntry.h"

// Answers the host's type, name and file-type queries and passes import requests to
// tds::OnImport3D, returning each handler's result; an unknown selector gets 0 and leaves the
// block untouched.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DImport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "3DStudio 3DS");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".3DS");
    if (selector == kPISelectorImport3D)
        return tds::OnImport3D(size, static_cast<PIImport3DParams*>(block));
    return 0;
}
