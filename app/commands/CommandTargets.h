// The parts of the frame the commands reach that are built apart from them: the current
// workspace's operations, the workspace tabs, the workspace a document opens or closes in, the
// preferences window; and the message for a service the program does not have yet.
#pragma once
#include <cstdint>

// Undo and redo: every window of the current workspace drawn in full.
void RedrawCurrentWorkSpace();
void SelectAllInCurrentWorkSpace();
void PreviousObjectInCurrentWorkSpace();
void NextObjectInCurrentWorkSpace();
// Tab 0 to 11.
void SelectWorkSpaceTab(int32_t tab);
// A document was made or read: the workspace the preferences name made current and its tab
// selected. Closed: the empty workspace, no tab.
void EnterDocumentWorkSpace();
void EnterNoDocumentWorkSpace();
void OpenPreferencesWindow();

// Services the program does not have yet, each with its line of STRN 1001.
enum class Unavailable : int32_t { kImportExport = 0, kPreferences, kImageWindow, kMovieWindow };
// Beeps and says so on the desk's message line.
void ReportUnavailable(Unavailable what);
