// frimsy: the "JPEG Normal" exporter's plug-in library.
#include "plugins/jpeg/JpegPlugIn.h"

PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    return jpeg::Entry(selector, size, block, "JPEG Normal", 512);
}
