// The application's entries from the main loop: menu commands (shortcuts and posted menu
// commands), the pending command the desk's menus leave, open-document events and the start-up
// document. Each runs on the user-interface thread between events and acts by application mode
// (the desk's bar mode: 0 no document, 1 a document open, 2 a render running).
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class OSIEvent;

// Menu-command numbers of the keyboard shortcuts.
enum : int32_t {
    kCmdQuit = 10,
    kCmdImport = 11,
    kCmdOpenImageOrMovie = 12,
    kCmdPreferences = 13,
    kCmdExport = 14,
    kCmdUndo = 15,
    kCmdRedo = 16,
    kCmdClose = 17,
    kCmdNew = 18,
    kCmdOpen = 19,
    kCmdSave = 20,
    kCmdSelectAll = 21,
    kCmdFirstTab = 30, // 30 to 41: workspace tabs 0 to 11
    kCmdLastTab = 41,
    kCmdPreviousObject = 45,
    kCmdNextObject = 46,
};

// A number no row of the table lists does nothing; in mode 2 every command is ignored.
void DispatchMenuCommand(OSIEvent& event, int32_t command);
// Runs the desk's pending command; the caller resets it to -1 afterwards.
void DispatchPendingCommand(OSIEvent& event);
// Routes the event's file to the movie, image, document or 3D handlers, in that order.
void OnOpenDocumentEvent(OSIEvent& event);
// Reads the document of the last session (PROJ); when there is none or it cannot be read,
// performs the start-up action (ONST). A document file handed to the program at start-up (the
// command line's, whose open-document event is still to come) is read in the last session's
// place; its event then opens nothing more.
void OpenStartupDocument(const OSIFileSpec& handed = OSIFileSpec());
// The save-changes question before a quit, a close or a replacing open: true to go on.
bool AskToSaveChanges();
