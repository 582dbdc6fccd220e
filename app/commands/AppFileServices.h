// What the application's commands ask of the documents and plug-in host above them (the
// save-changes question, opening with a choice, import and export, the image and movie
// windows). That layer registers one at start-up; without one every service is refused
// (nothing is imported, no window opens) and the save-changes question only lets an unchanged
// document go.
#pragma once
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class OSIEvent;

class AppFileServices {
public:
    virtual ~AppFileServices() = default;
    // At start-up, once the desk exists: registers the file-type handlers. A non-zero status
    // ends the start-up.
    [[nodiscard]] virtual OSIErr StartUp() = 0;
    // True to go on (the document may be closed or replaced), false to stop.
    virtual bool AskSaveChanges() = 0;
    // Open, import or new-and-import of a document file, as the user chooses.
    [[nodiscard]] virtual OSIErr OpenDocumentWithChoice(const OSIFileSpec& file) = 0;
    // Offers the file to the 3D importers: 0, 1 when none succeeded, or another status.
    [[nodiscard]] virtual OSIErr ImportWithPlugIns(const OSIFileSpec& file) = 0;
    [[nodiscard]] virtual OSIErr ImportFileWithDialog() = 0;
    [[nodiscard]] virtual OSIErr Export3DCommand(OSIEvent& event) = 0;
    [[nodiscard]] virtual OSIErr OpenImageOrMovieCommand() = 0;
    // Show the file in a window of its own; whether one opened is not used.
    virtual void OpenImageWindow(const OSIFileSpec& file) = 0;
    virtual void OpenMovieWindow(const OSIFileSpec& file) = 0;
    // The open dialog over the image importers, then the chosen file imported: the picture,
    // or null when cancelled or no importer could read it.
    virtual std::unique_ptr<OSIImage> OpenImageFile() = 0;
};

void SetAppFileServices(AppFileServices* services);
AppFileServices* GetAppFileServices();
