#include "io/services/ProgramFileServices.h"

#include "app/commands/CommandTargets.h"
#include "io/documents/DocumentChoice.h"
#include "io/images/ImageCommands.h"
#include "io/images/ImageHandlers.h"
#include "io/plugins/BuiltInFileTypes.h"

OSIErr ImportWithPlugIns(const OSIFileSpec&) {
    ReportUnavailable(Unavailable::kImportExport);
    return kOSINoErr;
}

OSIErr ProgramFileServices::StartUp() {
    RegisterImageFileServices();
    return InitPlugInRegistry();
}

bool ProgramFileServices::AskSaveChanges() {
    return DocumentAskSaveChanges();
}

OSIErr ProgramFileServices::OpenDocumentWithChoice(const OSIFileSpec& file) {
    return ::OpenDocumentWithChoice(file);
}

OSIErr ProgramFileServices::ImportWithPlugIns(const OSIFileSpec& file) {
    return ::ImportWithPlugIns(file);
}

OSIErr ProgramFileServices::ImportFileWithDialog() {
    ReportUnavailable(Unavailable::kImportExport);
    return kOSINoErr;
}

OSIErr ProgramFileServices::Export3DCommand(OSIEvent&) {
    ReportUnavailable(Unavailable::kImportExport);
    return kOSINoErr;
}

OSIErr ProgramFileServices::OpenImageOrMovieCommand() {
    return ::OpenImageOrMovieCommand();
}

void ProgramFileServices::OpenImageWindow(const OSIFileSpec& file) {
    (void)::OpenImageWindow(file);
}

void ProgramFileServices::OpenMovieWindow(const OSIFileSpec& file) {
    (void)::OpenMovieWindow(file);
}

std::unique_ptr<OSIImage> ProgramFileServices::OpenImageFile() {
    return ::OpenImageFile();
}
