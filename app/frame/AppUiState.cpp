/*
 * Passes the workspace state between the document and the tools, palettes and view windows that
 * hold it; AppUiState adds no fields of its own. Writing runs tools, then palettes, then window
 * parameters, and stops at the first failure, while each read call handles a single record.
 */
#include "app/frame/AppUiState.h"

#include "app/palette/BasePalette.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolRegistry.h"
#include "app/views/WorkSpaceWindowParams.h"

AppUiState gAppUiState;

void AppUiState::ResetForNewProject() {
    ResetWindowParams();
    BasePalette::LayoutAll();
    for (Tool* t = Tool::GetFirstTool(); t; t = t->nextTool)
        t->ClosePalette();
}

void AppUiState::DeleteWindowParams() {
    DeleteAllWindowParams();
}

OSIErr AppUiState::WriteState(OSIFile* f, int32_t* runningSize) {
    if (OSIErr err = WriteToolDocumentState(f, runningSize)) return err;
    for (BasePalette* p = BasePalette::GetFirstPalette(); p; p = p->next)
        if (OSIErr err = p->WritePlacement(f, runningSize)) return err;
    return WriteAllWindowParams(f, runningSize);
}

bool AppUiState::ReadToolState(OSIType id, OSIFile* f, int32_t remaining, OSIErr* err) {
    return ReadToolDocumentRecord(id, f, remaining, err);
}

// A true return says only that some palette has the code: a failed read also returns true, with
// its status in err. For an unknown code err is left untouched.
bool AppUiState::ReadPalettePlacement(OSIType code, OSIFile* f, OSIErr* err) {
    BasePalette* palette = BasePalette::FindPalette(code);
    if (!palette) return false;
    *err = palette->ReadPlacement(f, 8);
    return true;
}

bool AppUiState::ReadModelWindowParams(OSIFile* f, int32_t size, OSIErr* err) {
    *err = ReadModelWindowRecord(f, size);
    return *err == kOSINoErr;
}

bool AppUiState::ReadCameraWindowParams(OSIFile* f, int32_t size, OSIErr* err) {
    *err = ReadCameraWindowRecord(f, size);
    return *err == kOSINoErr;
}
