// STRN string-list resources: the program's loader and the resource decompiler.
#include <memory>

#include "buildtools/rescomp/ResStrn.h"
#include "fuzz/FuzzSupport.h"
#include "platform/types/OSIStringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile("program/Resources/STRN/R0100.RES", data, size);
    for (int language = 0; language < 2; ++language) {
        gOSILanguage = language;
        std::unique_ptr<OSIStringList> list(OSIStringList::Create(100));
        if (list) {
            for (int i = 0; i < list->Count(); ++i) {
                OSIString label, suffix;
                int state;
                list->GetMenuItem(i, &label, &suffix, &state);
            }
        }
        OSIString s;
        // These lookups run even when no list was created, and index 3 is asked for whatever the
        // count.
        s.GetIndString(100, 0);
        s.GetIndString(100, 3);
    }
    gOSILanguage = 0;
    try {
        const std::string text = rescomp::DecompileStrn(rescomp::Bytes(data, data + size));
        // Whatever decompiles must compile back to the same bytes.
        if (rescomp::CompileStrn(text) != rescomp::Bytes(data, data + size)) __builtin_trap();
    } catch (const rescomp::ResError&) {
    }
    return 0;
}
