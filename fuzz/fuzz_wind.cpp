// WIND window templates: the header reader, the control factory, every control kind built,
// drawn and deleted in a real window on the headless host, and the resource decompiler.
#include <fstream>
#include <iterator>
#include <memory>

#include "buildtools/rescomp/ResPict.h"
#include "buildtools/rescomp/ResStrn.h"
#include "buildtools/rescomp/ResWind.h"
#include "fuzz/FuzzSupport.h"
#include "platform/host/Host.h"
#include "platform/host/kernel/HostFileNames.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIUIFonts.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

void Put(const std::string& name, const rescomp::Bytes& bytes) {
    FuzzWriteFile("program/Resources/" + name, bytes.data(), bytes.size());
}

// A desk on the headless host, the fonts, and the resources templates name: tab pages 9010 and
// 9011, string lists 9000 and 9001 and a two-look picture 104.
struct Desk {
    Desk() {
        FuzzScratchFolder();
        if (!HostStartup(HostBackendKind::kHeadless, 800, 600)) __builtin_trap();
        HostSetIdleWake(1);
        if (OSIRegisterWindowClass() != 0 || OSILoadUIFonts() != 0) __builtin_trap();
        desk = new OSIWindow(0, OSIWindow::kDesk | 3);
        OSIInstallControls();
        Put("WIND/R9010.RES", rescomp::CompileWind("title \"One\"\n"
                                                   "control \"CHKB\" id 30 flags 0x10 rect 8 8 22 "
                                                   "150 title \"Page\" params 0 0 1\n"));
        Put("WIND/R9011.RES", rescomp::CompileWind("title \"Two\"\n"));
        Put("STRN/R9000.RES", rescomp::CompileStrn("entry \"0Low#\"\nentry \"---\"\n"
                                                   "entry \"1High#\"\n"));
        Put("STRN/R9001.RES", rescomp::CompileStrn("entry \"Row\"\nentry \"Row two\"\n"));
        HostPixels picture;
        picture.Resize(16, 32, 0x808080);
        const std::string png = FuzzScratchFolder() + "/picture.png";
        if (!HostWritePng(picture, png)) __builtin_trap();
        std::ifstream in(HostSystemName(png), std::ios::binary);
        Put("PICT/R0104.RES",
            rescomp::CompilePict(rescomp::Bytes((std::istreambuf_iterator<char>(in)), {})));
    }
    OSIWindow* desk = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Desk desk;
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
    // The whole window. Its size is the window layer's to bound: a template asking for more than
    // the screen is left to the reader above.
    OSIWindowTemplate header;
    if (OSIWindowTemplate::Load(100, header) == kOSINoErr && header.size.h <= 1024 &&
        header.size.v <= 1024 && !(header.flags & OSIWindow::kDesk)) {
        try {
            auto* w = new OSIWindow(100, 0);
            w->Show(true);
            w->DrawNow();
            delete w;
        } catch (int) {
        }
    }
    try {
        const std::string text = rescomp::DecompileWind(rescomp::Bytes(data, data + size));
        // Whatever decompiles must compile back to the same bytes.
        if (rescomp::CompileWind(text) != rescomp::Bytes(data, data + size)) __builtin_trap();
    } catch (const rescomp::ResError&) {
    }
    return 0;
}
