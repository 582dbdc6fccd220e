// The host layer: one OS window (the desk) and the child windows floating on it, managed here
// with their z-order, back buffers, invalidation, focus and one thread-safe message queue.
// Everything above this layer talks to the screen and the input devices only through it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/HostTypes.h"

struct HostWindow;
using HostWndProc = intptr_t (*)(HostWindow* window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam);

struct HostMsg {
    HostWindow* window = nullptr;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. Positions are in the parent's
// client coordinates; for the desk, screen coordinates.
struct HostWindowPos {
    HostWindow* window = nullptr;
    HostWindow* insertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
};

// lParam of WM_GETMINMAXINFO: outer window sizes; 0 means no limit.
struct HostMinMaxInfo {
    HostPoint minTrack;
    HostPoint maxTrack;
};

// Drawing context: a window's back buffer with the origin of its coordinates and a clip,
// both in buffer pixels. Each window owns one; it is valid until released. Whatever draws
// into the pixels sets touched, so that releasing the DC updates the screen; releasing an
// untouched DC costs nothing.
struct HostDC {
    HostWindow* window = nullptr;
    HostPixels* pixels = nullptr;
    int originX = 0;
    int originY = 0;
    HostRect clip;
    bool touched = false;
    // The clip the program selects (DC coordinates); it stays until changed, like the clip
    // of a window's own DC, but a whole-window DC starts without one.
    bool hasUserClip = false;
    HostRect userClip;
    bool wholeWindow = false;
};

struct HostPaint {
    HostDC* dc = nullptr;
    HostRect paint; // the update rectangle, client coordinates
    bool erase = false;
};

// insertAfter values of HostSetWindowPos besides a sibling window.
inline HostWindow* const kHostTop = nullptr;
inline HostWindow* const kHostBottom = reinterpret_cast<HostWindow*>(uintptr_t(1));

enum class HostBackendKind { kHeadless, kSdl };

// Start-up opens the back end. Headless: the screen is a width x height image (defaults
// 1024 x 768). SDL: 0 x 0 takes the display size. False when the back end cannot start
// (no display for SDL).
bool HostStartup(HostBackendKind kind, int width = 0, int height = 0);
// Why the last HostStartup failed, in the window system's words; empty when it did not.
std::string HostStartupFailure();
void HostShutdown(); // destroys any window left
bool HostIsStarted();
HostBackendKind HostBackend();

// Window classes: one procedure per class name. False when the name is taken or empty.
bool HostRegisterClass(const std::string& name, HostWndProc proc, uint32_t background);
bool HostUnregisterClass(const std::string& name);

// Creates a hidden window; parent null makes the top-level window (the desk, only one). The
// rectangle is in the parent's client coordinates. WM_NCCALCSIZE sets the client area.
HostWindow* HostCreateWindow(const std::string& className, const std::string& text,
                             HostWindow* parent, int x, int y, int width, int height);
void HostDestroyWindow(HostWindow* window); // children first; WM_DESTROY to each
HostWindow* HostGetDesk();                  // the top-level window, or null
bool HostIsWindow(HostWindow* window);      // any thread
std::string HostGetClassName(HostWindow* window);

// Replaces the window's procedure and returns the one it had (subclassing): the new procedure
// passes what it does not take on to the old one.
HostWndProc HostSetWindowProc(HostWindow* window, HostWndProc proc);

void HostSetUserData(HostWindow* window, uintptr_t data);
uintptr_t HostGetUserData(HostWindow* window);
// Sends WM_SETTEXT; the default procedure keeps the text.
void HostSetWindowText(HostWindow* window, const std::string& text);
std::string HostGetWindowText(HostWindow* window);

// Show commands SW_*; the result is the visibility before the call. WM_SHOWWINDOW comes first.
bool HostShowWindow(HostWindow* window, int command);
bool HostIsWindowVisible(HostWindow* window);
bool HostIsIconic(HostWindow* window); // the desk minimised

// Moves, sizes and restacks after WM_WINDOWPOSCHANGING, which may change the flags
// (SWP_NOZORDER vetoes the restacking); WM_WINDOWPOSCHANGED reports what happened.
bool HostSetWindowPos(HostWindow* window, HostWindow* insertAfter, int x, int y, int cx, int cy,
                      uint32_t flags);
HostRect HostGetWindowRect(HostWindow* window); // screen coordinates
HostRect HostGetClientRect(HostWindow* window); // {0, 0, width, height}
void HostClientToScreen(HostWindow* window, HostPoint* p);
void HostScreenToClient(HostWindow* window, HostPoint* p);

// Z-order walks among a window's children, top first.
HostWindow* HostGetParent(HostWindow* window);
HostWindow* HostGetTopChild(HostWindow* parent);
HostWindow* HostGetNextSibling(HostWindow* window);       // the one below, or null
bool HostIsChild(HostWindow* parent, HostWindow* window); // any depth

// Keyboard focus: WM_KILLFOCUS (wParam = the new window) and WM_SETFOCUS (wParam = the old).
HostWindow* HostSetFocus(HostWindow* window);
HostWindow* HostGetFocus();

// Mouse capture: moves and button releases go to the window wherever the pointer is.
void HostSetCapture(HostWindow* window);
void HostReleaseCapture();
HostWindow* HostGetCapture();

// The single-line edit field, a window class the host always has. Its text is the window text
// (Windows-1252, at most kHostEditLimit bytes). It types, deletes, selects with the mouse and
// Shift with the arrows, Home and End, cuts, copies and pastes through the clipboard and
// scrolls its text sideways to keep the caret in view. Every change of its text, a
// HostSetWindowText included, sends WM_COMMAND with EN_CHANGE to its parent.
inline constexpr const char* kHostEditClass = "EDIT";
constexpr int kHostEditLimit = 32767;

// Keyboard navigation of a window's edit fields: Tab and Shift+Tab for the window or one of
// its descendants move the focus to the next or previous visible edit field below the window
// (in creation order) and select its text. True when the message was taken.
bool HostIsDialogMessage(HostWindow* dialog, const HostMsg& msg);

// The clipboard's text, UTF-8 (empty when it holds none).
void HostSetClipboardText(const std::string& utf8);
std::string HostGetClipboardText();

// Invalidation in client coordinates (null: the whole client). Paints come as WM_PAINT once
// nothing else is queued.
void HostInvalidateRect(HostWindow* window, const HostRect* rect, bool erase);
bool HostGetUpdateRect(HostWindow* window, HostRect* rect);
void HostUpdateWindow(HostWindow* window); // WM_PAINT at once when there is an update

HostDC* HostGetDC(HostWindow* window);       // client area
HostDC* HostGetWindowDC(HostWindow* window); // whole window, frame included
void HostReleaseDC(HostWindow* window, HostDC* dc);
HostDC* HostBeginPaint(HostWindow* window, HostPaint* paint); // validates the update
void HostEndPaint(HostWindow* window, const HostPaint* paint);
void HostFillRect(HostDC* dc, const HostRect& rect, uint32_t rgb); // DC coordinates

// The message queue of the user-interface thread. HostGetMessage blocks and returns false
// for WM_QUIT; when nothing arrives within the idle wake period it returns WM_NULL for no
// window, so the caller's idle work runs. An idle wake of 0 waits for a message however long.
bool HostGetMessage(HostMsg* msg);
bool HostPeekMessage(HostMsg* msg, bool remove);
intptr_t HostDispatchMessage(const HostMsg& msg);
// Removes every queued message from first to last (inclusive) and discards it; pending input
// is taken from the back end first, and what it gives outside the range stays queued in order.
void HostRemoveMessages(uint32_t first, uint32_t last);
intptr_t HostSendMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t HostDefWindowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Any thread. False when the window is gone or the queue holds kHostQueueLimit messages.
bool HostPostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void HostPostQuitMessage(int code);
constexpr int kHostQueueLimit = 10000;
// The end of the session asked for from outside the program (SIGTERM or SIGINT on the SDL2
// back end): the desk is sent WM_CLOSE, as a close of its OS window sends it, and the request
// stands until the main loop takes it, so that the modal loops open meanwhile (dialogs,
// message boxes, pop-up menus) end as if cancelled. User-interface thread.
void HostRequestSessionEnd();
bool HostSessionEndRequested();
// Takes the request: true when there was one, which then no longer stands.
bool HostTakeSessionEnd();
void HostSetIdleWake(int milliseconds); // default 50

// Timers of the user-interface thread: WM_TIMER (wParam = id) comes to the window every
// `milliseconds` (at least 1) from HostGetMessage once nothing else is waiting, one message
// however many periods passed. Setting an id again restarts it; destroying the window ends its
// timers. False for a window that is gone.
bool HostSetTimer(HostWindow* window, uintptr_t id, int milliseconds);
void HostKillTimer(HostWindow* window, uintptr_t id);

// For polling loops: reads pending input from the back end, then waits at most the given
// time or until input or a post arrives.
void HostWaitInput(int milliseconds);

// Input state of the present moment, as polling loops read it.
int16_t HostGetAsyncKeyState(int virtualKey); // bit 0x8000 while down
// The key's state as of the last key message taken from the queue: what a handler of that
// message sees, whatever was typed since.
int16_t HostGetKeyState(int virtualKey);
HostPoint HostGetCursorPos(); // screen coordinates
// Mouse-button presses and releases counted since start-up, and where the pointer was at the
// last release: a polling loop that misses a quick click or a release followed by a move
// still learns of it.
struct HostButtonHistory {
    uint32_t presses = 0, releases = 0;
    HostPoint releasedAt;
};
HostButtonHistory HostGetButtonHistory();
// The oldest pointer input still queued (a move or a button going up or down), taken out of
// the queue, so that a tracking loop follows a gesture step by step even when a press, its
// moves and its release arrive together. False when none is waiting; the key input stays, moves
// made with no button down (from before the press) are dropped.
struct HostPointerStep {
    HostPoint point; // screen coordinates
    bool buttonDown = false; // a mouse button is down after this step
};
bool HostTakePointerStep(HostPointerStep* step);

void HostBeep();
int HostBeepCount();
// Brings the program's OS window in front of other programs' windows (counted for tests).
void HostRaiseDesk();
int HostRaiseCount();
// Opens a document or web address with the user's program for it (xdg-open, no shell).
bool HostOpenURL(const std::string& target);

// Cursors: shapes are defined by number (32 x 32 pixels 0xAARRGGBB, alpha 0 transparent, and
// the hot spot); setting one shows it at once. A number without a shape shows the arrow.
bool HostDefineCursor(int cursor, const uint32_t* argb32x32, int hotX, int hotY);
bool HostIsCursorDefined(int cursor);
void HostSetCursorShape(int cursor);
int HostCursorShape();
int HostCursorSetCount(); // how often a cursor was set, for tests

// The program's icon for the desk's OS window: width x height pixels 0xAARRGGBB.
void HostSetAppIcon(const uint32_t* argb, int width, int height);
std::vector<uint32_t> HostAppIcon(int* width, int* height); // empty before it is set

// Inverted outlines drawn over the composited screen, never into a window's pixels. A frame
// toggles: the same rectangle given again removes it, so giving it twice restores the screen
// as inverting twice would. Screen coordinates; the outline is one pixel on the inner edge.
void HostToggleOverlayFrame(const HostRect& rect);
int HostOverlayFrameCount();
HostPoint HostGetScreenSize();
// How often the screen refreshes, in frames a second: what the display reports, 60 when it
// reports nothing (and on the headless screen).
int HostGetRefreshRate();

// The composited screen: the desk and every visible child on it.
const HostPixels& HostScreen();
// What the back end shows, read back from it (the OS window's pixels on SDL).
bool HostReadScreen(HostPixels* out);
bool HostSaveScreenPng(const std::string& path);

// Scripted input, the same on both back ends: the state changes at once and the matching
// messages are queued.
void HostInputMouseMove(int x, int y);
void HostInputButton(int virtualKey, bool down);
void HostInputKey(int virtualKey, bool down);
// Typed text (UTF-8): one WM_CHAR per character to the focused window; a character without a
// Windows-1252 byte is refused with a beep.
void HostInputText(const std::string& utf8);

// Called each time a polling loop pumps the back end; lets tests script input that a loop
// waits for.
void HostSetPumpHook(std::function<void()> hook);

// Lock taken around compositing so that worker threads drawing into back buffers under the
// same lock never race the screen.
void HostSetPresentGuard(void (*lock)(), void (*unlock)());

// Saves a 32-bit image as an RGB PNG. Paths here are program text (HostFileNames.h).
bool HostWritePng(const HostPixels& image, const std::string& path);

// Lowers or raises the calling thread's scheduling priority (level 0 lowest .. 4 highest,
// 2 normal). Raising needs privileges and is skipped without them.
void HostSetThreadPriority(int level);
