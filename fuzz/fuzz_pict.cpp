// PICT picture resources: the program's loader and the resource decompiler.
#include <memory>

#include "buildtools/rescomp/ResPict.h"
#include "fuzz/FuzzSupport.h"
#include "platform/image/OSIImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile("program/Resources/PICT/R0100.RES", data, size);
    std::unique_ptr<OSIImage> image(OSILoadPicture(100));
    try {
        const rescomp::Picture p = rescomp::DecodePict(rescomp::Bytes(data, data + size));
        // The strict decoder accepts a subset of what the loader takes, with the same pixels.
        if (!image || image->Width() != p.width || image->Height() != p.height) __builtin_trap();
        for (size_t i = 0; i < p.pixels.size(); ++i)
            if (image->GetPixels()[i] != p.pixels[i]) __builtin_trap();
        // A decompiled picture compiles back to the same pixels.
        if (rescomp::DecodePict(rescomp::CompilePict(rescomp::WritePng(p))).pixels != p.pixels)
            __builtin_trap();
    } catch (const rescomp::ResError&) {
    }
    return 0;
}
