// The application's side of the document's workspace-state chunk: the tools' records, the
// palette placements and the view windows' parameter records.
#pragma once
#include "scene/document/ProjectUiState.h"

class AppUiState : public ProjectUiState {
public:
    void ResetForNewProject() override;
    void DeleteWindowParams() override;
    [[nodiscard]] OSIErr WriteState(OSIFile* f, int32_t* runningSize) override;
    bool ReadToolState(OSIType id, OSIFile* f, int32_t remaining, OSIErr* err) override;
    // The palette with the code takes its placement; false when no palette has it.
    bool ReadPalettePlacement(OSIType code, OSIFile* f, OSIErr* err) override;
    bool ReadModelWindowParams(OSIFile* f, int32_t size, OSIErr* err) override;
    bool ReadCameraWindowParams(OSIFile* f, int32_t size, OSIErr* err) override;
};

// The one the program registers at start-up.
extern AppUiState gAppUiState;
