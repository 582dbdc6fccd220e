#include "io/plugins/BuiltInFileTypes.h"

#include <new>

#include "platform/io/PlugInRecord.h"

namespace {
struct BuiltIn {
    uint32_t kind;
    const char* name;
    const char* extensions;
};

constexpr BuiltIn kBuiltIns[] = {
    {kPlugIn3DExport, "Quelvaris 2.0 CMF", ".CMF"},
    {kPlugIn3DExport, "Quelvaris 1.0 CMF", ".CMF"},
    {kPlugInDocumentSave, "Quelvaris 2.0 CMF", ".CMF"},
    {0x20000000, "Quelvaris 2.0 Material", ".MTL"},
    {0x08000000, "Quelvaris 2.0 Tasks", ".TSK"},
    {0x02000000, "Quelvaris 2.0 Color Swatch", ".CSW"},
    {0x00800000, "QuickTime Movie", ".MOV"},
    {0x00200000, "Macromedia Flash", ".SWF"},
    {0x00080000, "GIF", ".GIF"},
    {kPlugIn3DImport, "Quelvaris 2.0 CMF", "CMF .CMF"},
    {kPlugIn3DImport, "Quelvaris 1.0 CMF", "CMF .CMF"},
    {kPlugInDocumentOpen, "Quelvaris 2.0 CMF", "CMF .CMF"},
    {0x10000000, "Quelvaris 2.0 Material", "MTRL .MTL"},
    {0x04000000, "Quelvaris 2.0 Tasks", "TASK .TSK"},
    {0x01000000, "Quelvaris 2.0 Color Swatch", "COSW .CSW"},
    {kPlugInMovieOpen, "QuickTime Movie", "MooV .MOV"},
    {kPlugInFlashOpen, "Macromedia Flash", "SWFL .SWF"},
    {kPlugInGIFOpen, "GIF", "GIFf .GIF"},
    {kPlugInImageExport, "QuickTime Picture", ".PIC"},
    {kPlugInImageExport, "Compuserve GIF", ".GIF"},
    {kPlugInImageExport, "Compuserve GIF Transparent", ".GIF"},
    {kPlugInImageImport, "QuickTime Picture",
     "PICT .PIC .PCT TIFF .TIFF .TIF GIFf .GIF JPEG .JPEG .JPG PNGf .PNG TPIC .TGA .PS BMP .BMP"},
};
} // namespace

OSIErr InitPlugInRegistry() {
    for (const BuiltIn& b : kBuiltIns) {
        auto* r = new (std::nothrow) PlugInRecord(b.kind, b.name, b.extensions);
        if (!r) return kOSIErrMemory;
        RegisterPlugIn(r);
    }
    return kOSINoErr;
}
