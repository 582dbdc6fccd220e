// The window procedure of the program's window class: host messages in, calls of the
// program windows' operations out.
#pragma once
#include "platform/host/Host.h"
#include "platform/types/OSIPoint.h"

class OSIControl;
class OSIEvent;
class OSIWindow;

intptr_t OSIWindowProc(HostWindow* handle, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Calls into the layers above that the window procedure makes when they have registered;
// null means nothing to do.
struct OSIWindowProcHooks {
    // A window whose GetMessageSink returns a movie controller has every raw message offered
    // to it first; the message is then handled as usual whatever the controller does.
    void (*offerToSink)(void* sink, const HostMsg& message) = nullptr;
};
OSIWindowProcHooks& OSIGetWindowProcHooks();

// Set while the system colour dialog is open: clicks on program windows are refused.
void OSISetSystemDialogOpen(bool open);
// False while the worker threads are suspended because the keyboard focus left the program.
bool OSIFocusThreadsRunning();
