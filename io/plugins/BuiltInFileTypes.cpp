/*
 * Builds the plug-in registry at start-up from a fixed table of entry procedures, followed by the
 * libraries of the plug-in folder. Some built-in handlers have an entry function with work behind
 * it; the others only announce a name and file types, and NamedEntry makes one function for each
 * of their rows. InitPlugInRegistry makes the records first and queries them afterwards, in one
 * pass over the filled registry.
 */
#include "io/plugins/BuiltInFileTypes.h"

#include "io/documents/CMF1File.h"
#include "io/documents/CMF2File.h"
#include "io/plugins/PictureFiles.h"
#include "io/plugins/PlugInHost.h"
#include "platform/io/PlugInRecord.h"

namespace {
// The start-up answers of the handlers that answer nothing else, by row of the table below.
struct NameOnly {
    uint32_t kind;
    const char* name;
    const char* types;
};

// NamedEntry finds its row by position, so inserting or moving a row changes what the later
// entries announce. Rows 0 to 6 are save types with an extension alone; rows 7 to 13 are open
// types with a file type code before the extension.
constexpr NameOnly kNamed[] = {
    {kPlugInDocumentSave, "Quelvaris 2.0 CMF", ".CMF"},      // CMFSaveTypeEntry
    {0x20000000, "Quelvaris 2.0 Material", ".MTL"},          // MaterialSaveTypeEntry
    {0x08000000, "Quelvaris 2.0 Tasks", ".TSK"},             // TasksSaveTypeEntry
    {0x02000000, "Quelvaris 2.0 Color Swatch", ".CSW"},      // SwatchSaveTypeEntry
    {0x00800000, "QuickTime Movie", ".MOV"},                 // MovieSaveTypeEntry
    {0x00200000, "Macromedia Flash", ".SWF"},                // FlashSaveTypeEntry
    {0x00080000, "GIF", ".GIF"},                             // GIFSaveTypeEntry
    {kPlugInDocumentOpen, "Quelvaris 2.0 CMF", "CMF .CMF"},  // CMFOpenTypeEntry
    {0x10000000, "Quelvaris 2.0 Material", "MTRL .MTL"},     // MaterialOpenTypeEntry
    {0x04000000, "Quelvaris 2.0 Tasks", "TASK .TSK"},        // TasksOpenTypeEntry
    {0x01000000, "Quelvaris 2.0 Color Swatch", "COSW .CSW"}, // SwatchOpenTypeEntry
    {kPlugInMovieOpen, "QuickTime Movie", "MooV .MOV"},      // MovieOpenTypeEntry
    {kPlugInFlashOpen, "Macromedia Flash", "SWFL .SWF"},     // FlashOpenTypeEntry
    {kPlugInGIFOpen, "GIF", "GIFf .GIF"},                    // GIFOpenTypeEntry
};

// The entry signature has no room for a row number, so the row is a template argument and each row
// gets its own function address.
template <int Row> int32_t NamedEntry(int32_t selector, int32_t, void* block) {
    const NameOnly& n = kNamed[Row];
    (void)PlugInAnswerStartUp(selector, block, int32_t(n.kind), n.name, n.types);
    return 0;
}

// Registration order: the order of every query.
constexpr PIEntryProc kBuiltIns[] = {
    CMF2ExportEntry,    CMF1ExportEntry, NamedEntry<0>,
    NamedEntry<1>,      NamedEntry<2>,   NamedEntry<3>,
    NamedEntry<4>,      NamedEntry<5>,   NamedEntry<6>,
    CMF2ImportEntry,    CMF1ImportEntry, NamedEntry<7>,
    NamedEntry<8>,      NamedEntry<9>,   NamedEntry<10>,
    NamedEntry<11>,     NamedEntry<12>,  NamedEntry<13>,
    PictureExportEntry, GIFExportEntry,  GIFTransparentExportEntry,
    PictureImportEntry,
};
// Eight handlers with their own entry function plus the fourteen named rows; an entry added or
// dropped must be counted here too.
static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == 22);
} // namespace

OSIErr InitPlugInRegistry() {
    // The scan's result is ignored, so trouble with the plug-in folder does not stop start-up.
    for (PIEntryProc entry : kBuiltIns)
        if (!PlugInRecord::Create(entry)) return kOSIErrMemory;
    (void)ScanPlugInFolder();
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        QueryPlugIn(r);
    return kOSINoErr;
}
