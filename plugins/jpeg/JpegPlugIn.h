// The one entry of the three JPEG exporter libraries, which differ only in display name and
// quality.
#pragma once
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIQuickTime.h"

namespace jpeg {

inline int32_t Entry(int32_t selector, int32_t size, void* block, const char* name,
                     int32_t quality) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKindImageExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, name);
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".JPG");
    if (selector == kPISelectorExport2D)
        return PIQuickTime(size, static_cast<PIExport2DParams*>(block), kPISubtypeJPEG, quality);
    return 0;
}

} // namespace jpeg
