// The event record and the event pump: one pass takes one host message, follows a held
// mouse button, gives the front window its idle call and keeps hover, cursor and tool tip
// up to date.
#pragma once
#include <cstdint>

#include "platform/host/Host.h"
#include "platform/events/OSITablet.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"

class OSIControl;
class OSIWindow;

// Event codes.
enum : int16_t {
    kOSINullEvent = 0,
    kOSIIdleEvent = 1,
    kOSIMouseDown = 2,
    kOSIMouseHeld = 3,
    kOSIMouseDragged = 4,
    kOSIMouseUp = 5,
    kOSIMouseMoved = 6,
    kOSIUpdateEvent = 8,
    kOSIControlChanged = 9,
    kOSIControlPressed = 10,
    kOSIQuitEvent = 13,
    kOSIOpenDocument = 14,
    kOSIMenuCommand = 16,
    kOSINotifyEvent = 17,
};

// Modifier bits.
enum : int16_t {
    kOSIControlKey = 0x0100,
    kOSIShiftKey = 0x0200,
    kOSIAltKey = 0x0800,
    kOSIRightButton = 0x1000,
    kOSISpaceKey = 0x2000,
};

class OSIEvent {
public:
    OSIEvent();
    OSIEvent(const OSIEvent& other) { *this = other; }
    // Copies everything but the two tracking fields.
    OSIEvent& operator=(const OSIEvent& other);

    void SetNull();
    void GetNext();
    bool TrackMouse();
    void RunModal(OSIWindow* window);
    void Idle();
    void HandleHover();

    bool IsControlDown() const { return modifiers & kOSIControlKey; }
    bool IsShiftDown() const { return modifiers & kOSIShiftKey; }
    bool IsAltDown() const { return modifiers & kOSIAltKey; }
    bool IsRightButton() const { return modifiers & kOSIRightButton; }
    bool IsSpaceDown() const { return modifiers & kOSISpaceKey; }

    OSIControl* trackedControl = nullptr;
    OSIWindow* trackedWindow = nullptr;
    int16_t what = kOSINullEvent;
    float when = 0;
    int32_t message = 0;
    OSIPoint where;
    int16_t modifiers = 0;
    OSIWindow* window = nullptr;
    OSIControl* control = nullptr;
    OSITabletState pen;
    OSIFileSpec path;
};

// The global event record filled by the main loop, the pump and the window procedure.
extern OSIEvent gOSIEvent;

void OSIHandleContentClick(OSIEvent& event);
// Tells the window that the control's value changed (event 9, message = the control's id), in
// a drawing bracket; nothing when either is null.
void OSINotifyControlChanged(OSIWindow* window, OSIControl* control);
void OSIUpdateWindow(OSIWindow* window);
int16_t OSIGetModifiers();
bool OSIIsMouseButtonDown();
OSIPoint OSIGetMouse();
// Mouse-button presses and releases counted so far, and where the last release was.
struct OSIButtonHistory {
    uint32_t presses = 0, releases = 0;
    OSIPoint releasedAt;
};
OSIButtonHistory OSIGetButtonHistory();
// One step of a tracking loop: where the oldest queued pointer input happened (a move or a
// button change), or with none queued the pointer now; true while a button is down after it.
// Following the queue, a loop sees every move and the release of a burst where they were.
// `queued` tells whether the step came from the queue.
bool OSINextTrackStep(OSIPoint& where, bool* queued = nullptr);
// The last mouse press came from the right button (read as modifier 0x1000).
void OSISetRightButtonFlag(bool right);

// How long a polling loop (mouse tracking, close box, outline drags) waits per pass.
constexpr int kOSIPollWaitMs = 5;
// One pass of a polling loop: reads pending input, then waits at most kOSIPollWaitMs or until
// input or a post arrives.
void OSIPollWait();
// Discards every queued mouse message (moves, presses, releases, double clicks), then every
// queued key message.
void OSIFlushMouseAndKeyInput();

// What the pump calls for tool tips and keyboard shortcuts; tests may replace them, and
// null means nothing to do.
struct OSIEventHooks {
    void (*toolTipReset)() = nullptr;
    void (*toolTipIdle)(OSIEvent& event, const OSIString& text) = nullptr;
    // Offered every message before dispatch; true when it took the message.
    bool (*translate)(HostMsg& message) = nullptr;
};
OSIEventHooks& OSIGetEventHooks();
void OSIToolTipResetHook();
