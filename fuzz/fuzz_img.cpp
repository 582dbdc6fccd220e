// The IMG importer (the plug-in zendry's reader) over the fuzzing host: every depth and line
// coding, with images made as the program makes them; nothing is written outside the image.
#include <cstdint>

#include "fuzz/FuzzPlugInHost.h"
#include "plugins/img/ImgImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImportImage(img::OnImport2D, "in.img", data, size);
    return 0;
}
