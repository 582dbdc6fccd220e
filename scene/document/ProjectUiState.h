// What the Project asks of the application frame: the tool drawers, palettes and view-window
// parameter records whose state travels in a document. The frame registers one at start-up;
// without one a document carries an empty workspace-state chunk and skips what it reads.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class ProjectUiState {
public:
    virtual ~ProjectUiState() = default;
    // A new Project: the view-window parameter records become one default record of each kind,
    // the palettes are laid out again and every tool drawer's palette is closed.
    virtual void ResetForNewProject() = 0;
    // Deletes every model-window and camera-window parameter record.
    virtual void DeleteWindowParams() = 0;
    // Every contributor's sub-record in document order: tools, palettes, model-window records,
    // camera-window records. With a running size each adds its sub-record size (header
    // included) and nothing is written; otherwise each writes its sub-record.
    [[nodiscard]] virtual OSIErr WriteState(OSIFile* f, int32_t* runningSize) = 0;
    // Reads the state of the tool with the id (`remaining` bytes after the id); false, with
    // nothing read, when no tool has that id.
    virtual bool ReadToolState(OSIType id, OSIFile* f, int32_t remaining, OSIErr* err) = 0;
    // Reads the 8-byte placement of the palette with the code; false when there is none.
    virtual bool ReadPalettePlacement(OSIType code, OSIFile* f, OSIErr* err) = 0;
    // Creates a parameter record and reads its payload; false when it cannot be created.
    virtual bool ReadModelWindowParams(OSIFile* f, int32_t size, OSIErr* err) = 0;
    virtual bool ReadCameraWindowParams(OSIFile* f, int32_t size, OSIErr* err) = 0;
};

void SetProjectUiState(ProjectUiState* state);
ProjectUiState* GetProjectUiState();
