// The resource compiler's PNG reader, the path from a picture source to a PICT resource.
#include "buildtools/rescomp/ResPict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const rescomp::Bytes pict = rescomp::CompilePict(rescomp::Bytes(data, data + size));
        const rescomp::Picture p = rescomp::DecodePict(pict);
        if (int64_t(p.pixels.size()) != int64_t(p.width) * p.height) __builtin_trap();
    } catch (const rescomp::ResError&) {
    }
    return 0;
}
