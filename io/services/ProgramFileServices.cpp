/*
 * Forwards the application's file commands to the free functions that carry them out, so that the
 * commands need only the abstract interface.
 */
#include "io/services/ProgramFileServices.h"

#include "io/documents/DocumentChoice.h"
#include "io/export/ExportCommand.h"
#include "io/import/Import3D.h"
#include "io/images/ImageCommands.h"
#include "io/images/ImageHandlers.h"
#include "io/plugins/BuiltInFileTypes.h"

OSIErr ProgramFileServices::StartUp() {
    RegisterImageFileServices();
    // Only the registry's status is reported; the image services are registered before it.
    return InitPlugInRegistry();
}

bool ProgramFileServices::AskSaveChanges() {
    return DocumentAskSaveChanges();
}

OSIErr ProgramFileServices::OpenDocumentWithChoice(const OSIFileSpec& file) {
    // The leading :: picks the free function. Without it the name would find this member and call
    // itself without end.
    return ::OpenDocumentWithChoice(file);
}

OSIErr ProgramFileServices::ImportWithPlugIns(const OSIFileSpec& file) {
    return ::ImportWithPlugIns(file);
}

OSIErr ProgramFileServices::ImportFileWithDialog() {
    return ::ImportFileWithDialog();
}

OSIErr ProgramFileServices::Export3DCommand(OSIEvent&) {
    return ::Export3DCommand();
}

OSIErr ProgramFileServices::OpenImageOrMovieCommand() {
    return ::OpenImageOrMovieCommand();
}

// The interface returns nothing here, so the status is dropped on purpose.
void ProgramFileServices::OpenImageWindow(const OSIFileSpec& file) {
    (void)::OpenImageWindow(file);
}

void ProgramFileServices::OpenMovieWindow(const OSIFileSpec& file) {
    (void)::OpenMovieWindow(file);
}

std::unique_ptr<OSIImage> ProgramFileServices::OpenImageFile() {
    return ::OpenImageFile();
}
