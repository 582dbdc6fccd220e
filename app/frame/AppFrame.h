// The application's side of start-up and the main loop: what the platform asks of it.
#pragma once
#include "platform/app/OSIMain.h"
#include "platform/io/OSIFile.h"

class AppFrame : public OSIAppFrame {
public:
    [[nodiscard]] OSIErr ClearPlugInRegistry() override;
    [[nodiscard]] OSIErr CheckQuickTimeInstalled() override;
    void UnloadPlugIns() override;
    [[nodiscard]] OSIErr LoadErrorStrings() override;
    void FreeErrorStrings() override;
    OSIWindow* CreateDesk() override;
    [[nodiscard]] OSIErr StartSubsystems() override;
    void Begin() override;
    bool AskSaveChanges() override;
    void OnOpenDocument(OSIEvent& event) override;
    void DispatchMenuCommand(OSIEvent& event, int32_t command) override;
    int32_t PendingCommand() override;
    void DispatchPendingCommand(OSIEvent& event) override;
    void Shutdown(bool savePreferences) override;

private:
    // The file named on the command line, taken before the desk posts it and empties the line.
    OSIFileSpec handedAtStart_;
};
