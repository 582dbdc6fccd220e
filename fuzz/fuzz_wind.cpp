// WIND window templates: the header reader, the control factory and the resource decompiler.
#include <memory>

#include "buildtools/rescomp/ResWind.h"
#include "fuzz/FuzzSupport.h"
#include "platform/types/OSIStringList.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile("program/Resources/WIND/R0100.RES", data, size);
    for (int language = 0; language < 2; ++language) {
        gOSILanguage = language;
        OSIWindowTemplate header;
        (void)OSIWindowTemplate::Load(100, header);
        OSIWindowTemplate t;
        std::unique_ptr<OSIControl> chain(OSIWindowTemplate::CreateControls(nullptr, 100, t));
        if (chain && !t.valid) __builtin_trap();
    }
    gOSILanguage = 0;
    try {
        const std::string text = rescomp::DecompileWind(rescomp::Bytes(data, data + size));
        // Whatever decompiles must compile back to the same bytes.
        if (rescomp::CompileWind(text) != rescomp::Bytes(data, data + size)) __builtin_trap();
    } catch (const rescomp::ResError&) {
    }
    return 0;
}
