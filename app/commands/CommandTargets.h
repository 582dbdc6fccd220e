// The parts of the frame the commands reach: the current workspace's operations, the workspace
// tabs, the preferences window; and the message for a service the program does not have yet.
#pragma once
#include <cstdint>

// Undo and redo: every window of the current workspace drawn in full.
void RedrawCurrentWorkSpace();
void SelectAllInCurrentWorkSpace();
void PreviousObjectInCurrentWorkSpace();
void NextObjectInCurrentWorkSpace();
// Tab 0 to 11.
void SelectWorkSpaceTab(int32_t tab);
void OpenPreferencesWindow();

// Services the program does not have yet, each with its line of STRN 1001.
enum class Unavailable : int32_t { kPreferences = 0, kRenderer = 1 };
// Beeps and says so on the desk's message line.
void ReportUnavailable(Unavailable what);
