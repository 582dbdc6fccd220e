// The documents and plug-in host's side of the application's commands: the services the
// commands reach through, registered by the program at start.
#pragma once
#include "app/commands/AppFileServices.h"

class ProgramFileServices : public AppFileServices {
public:
    [[nodiscard]] OSIErr StartUp() override;
    bool AskSaveChanges() override;
    [[nodiscard]] OSIErr OpenDocumentWithChoice(const OSIFileSpec& file) override;
    [[nodiscard]] OSIErr ImportWithPlugIns(const OSIFileSpec& file) override;
    [[nodiscard]] OSIErr ImportFileWithDialog() override;
    [[nodiscard]] OSIErr Export3DCommand(OSIEvent& event) override;
    [[nodiscard]] OSIErr OpenImageOrMovieCommand() override;
    void OpenImageWindow(const OSIFileSpec& file) override;
    void OpenMovieWindow(const OSIFileSpec& file) override;
    std::unique_ptr<OSIImage> OpenImageFile() override;
};
