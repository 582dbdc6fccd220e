/*
 * Takes the export command from the scene to a plug-in call. The scene is sorted, linked and
 * marked before the dialog opens, and the list is built from what the dialog leaves marked. That
 * list's head then travels through the save dialog into the exporter's parameter block.
 */
#include "io/export/ExportCommand.h"

#include "app/desk/ErrorReport.h"
#include "io/export/ExportDialog.h"
#include "io/export/ExportList.h"
#include "io/plugins/PlugInHost.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/io/PlugInRecord.h"
#include "scene/object/Object.h"

namespace {
constexpr int32_t kNothingMarkedEntry = 5;
} // namespace

int32_t RunExporter(PlugInRecord* exporter, const OSIFileSpec& file, Object* first) {
    if (!exporter || !exporter->entry) return kOSIErrOpen;
    PIFile target = PlugInFileOf(file);
    PIExport3DParams block{PlugInHostCallback, &target, first};
    // Render and preview threads read the scene under the lock; the exporter reads it and
    // moves vertices for a while.
    OSIGlobalLock lock;
    // Declared after the lock, so the handles are released before the lock is.
    ExportHandleScope handles(first);
    return exporter->entry(kPISelectorExport3D, int32_t(sizeof block), &block);
}

OSIErr CallExporter(Object* first) {
    OSIFile file;
    PlugInRecord* chosen = nullptr;
    if (file.SaveDialog(PlugInsOfKind(kPlugIn3DExport), &chosen) != kOSINoErr) return kOSIErrOpen;
    const int32_t status = RunExporter(chosen, file, first);
    // Only the low 16 bits decide: a status of 0x10000 counts as success.
    if (status & 0xFFFF)
        ReportFileError(FileAction::kExport, status, file);
    else
        ClearMessageLine();
    return kOSINoErr;
}

OSIErr Export3DCommand() {
    Object::SortScene();
    InitExportLinks(nullptr, Object::RootList());
    MarkObjectsForExport();
    int32_t result = 0;
    ExportDialog* dialog = ExportDialog::Create(&result);
    if (!dialog) {
        ReportError(kOSIErrMemory);
        return kOSINoErr;
    }
    gOSIEvent.RunModal(dialog);
    // Result starts at 0, so a dialog that closes without setting 1 ends the command silently.
    if (result != 1) return kOSINoErr;
    Object* first = BuildExportList();
    if (!first) {
        ReportErrorEntry(kNothingMarkedEntry);
        return kOSINoErr;
    }
    (void)CallExporter(first);
    return kOSINoErr;
}
