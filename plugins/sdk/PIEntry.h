// The shape every plug-in shares: the answers to the host's start-up queries and the work
// frames that open, hand over and finish the file of one export or import.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"
#include "plugins/sdk/PIProtocol.h"

// Start-up answers; each returns 0. Texts are cut at 255 characters.
int32_t PIOnGetType(int32_t size, void* block, int32_t kind);
int32_t PIOnGetName(int32_t size, void* block, const char* name);
int32_t PIOnGetSupportedFileType(int32_t size, void* block, const char* types);

// A plug-in module's writer or reader of one open file; 0 or a nonzero failure.
using PIExportProc = int32_t (*)(PIFileRef* file, void* block);
using PIImportProc = int32_t (*)(PIFileRef* file, void* block);

// The exporter frame: the file is written to a new temporary file beside the target (links
// followed) and renamed over the target only when the export, the cut and the close
// succeeded, so a failure leaves the old file as it was and no temporary behind. 0, else 1
// (kPIErrContentRefused when the writer refused what it was given). The Mac file type is
// accepted and not used on this platform.
[[nodiscard]] int32_t PIRunExporter(const PIFile* file, uint32_t fileType, void* block,
                                    PIExportProc exportFile);
// The exporter frame around a 3D exporter's writer, for the parameter block's file.
template <int32_t (*Write)(PIFileRef* file, PIExport3DParams* block)>
[[nodiscard]] int32_t PIRunExporter3D(uint32_t fileType, PIExport3DParams* block) {
    return PIRunExporter(block->file, fileType, block, [](PIFileRef* file, void* params) {
        return Write(file, static_cast<PIExport3DParams*>(params));
    });
}
// The importer frame: the file opened for reading, read, closed. 0, else 1; the reader's
// kPIErrContentRefused (it found nothing in the file it reads), kPIErrMemory and kPIErrTooLarge
// (the file holds more than a document can store) pass through.
[[nodiscard]] int32_t PIRunImporter(const PIFile* file, void* block, PIImportProc importFile);

// A writer of a file and its companion (a second file of the same export, such as a material
// library beside a mesh file); 0 or a nonzero failure.
using PIExportPairProc = int32_t (*)(PIFileRef* file, PIFileRef* companion, void* block);
// The exporter frame for two files: each is written to a temporary file beside its target, and
// both are renamed over their targets only when both were written, cut and closed, the
// companion first. A failure before the renames leaves both old files as they were and no
// temporary behind. 0, else 1.
[[nodiscard]] int32_t PIRunExporterPair(const PIFile* file, const PIFile* companion,
                                        uint32_t fileType, void* block,
                                        PIExportPairProc exportFiles);
