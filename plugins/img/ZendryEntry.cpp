// zendry: the IMG importer's plug-in library.
#include "plugins/img/ImgImport.h"
#include "plugins/sdk/PIEntry.h"

// The selector decides how the untyped block is read, so the cast to import parameters happens
// only for the 2D import selector. Any selector not listed gives 0.
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKindImageImport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "Norvane Image");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, "ZUKO .IMG");
    if (selector == kPISelectorImport2D)
        return img::OnImport2D(size, static_cast<PIImport2DParams*>(block));
    return 0;
}
