// Internal state of the host core, shared by its source files: the window record, the
// input events waiting for translation, and the one core object.
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/HostBackendImpl.h"

struct HostWindow {
    std::string className;
    HostWndProc proc = nullptr;
    uint32_t background = 0;
    std::string text;
    HostWindow* parent = nullptr;
    std::vector<HostWindow*> children; // top of the z-order first
    HostRect rect;                     // in the parent's client coordinates
    HostRect client;                   // relative to the window's top-left corner
    bool visible = false;
    bool iconic = false;
    uintptr_t userData = 0;
    HostPixels buffer; // the whole window, frame included
    HostRect update;   // client coordinates
    bool hasUpdate = false;
    bool eraseUpdate = false;
    HostDC dc;
};

namespace hostcore {

struct ClassInfo {
    HostWndProc proc;
    uint32_t background;
};

enum class InputKind { kMove, kButton, kKey, kChar };

struct InputEvent {
    InputKind kind;
    HostPoint point;
    int key = 0; // the virtual key, or for kChar the Windows-1252 byte
    bool down = false;
    uintptr_t buttons = 0; // MK_ bits after the event
};

enum class DragMode { kNone, kMove, kSize };

struct Core {
    std::unique_ptr<HostBackendImpl> backend;
    HostBackendKind kind = HostBackendKind::kHeadless;
    HostPixels screen;
    bool screenDirty = true;
    std::map<std::string, ClassInfo> classes;
    HostWindow* desk = nullptr;
    HostWindow* focus = nullptr;
    HostWindow* capture = nullptr;
    std::deque<InputEvent> input;
    bool keys[256] = {};
    bool queuedKeys[256] = {}; // as of the last key message taken from the queue
    HostPoint cursor;
    // Button presses and releases counted as they arrive, and where the last release was.
    uint32_t buttonPresses = 0, buttonReleases = 0;
    HostPoint releasedAt;
    int beeps = 0;
    int raises = 0;
    int cursorShape = 0;
    int cursorSets = 0;
    struct CursorImage {
        std::vector<uint32_t> argb; // 32 x 32
        int hotX = 0, hotY = 0;
    };
    std::map<int, CursorImage> cursors;
    std::vector<uint32_t> icon;
    int iconWidth = 0, iconHeight = 0;
    std::vector<HostRect> overlay; // inverted frames over the screen, screen coordinates
    int idleWakeMs = 50;
    struct Timer {
        HostWindow* window = nullptr;
        uintptr_t id = 0;
        int periodMs = 1;
        std::chrono::steady_clock::time_point due;
    };
    std::vector<Timer> timers; // user-interface thread only
    std::function<void()> pumpHook;
    bool sessionEnd = false; // HostRequestSessionEnd, until the main loop takes it

    DragMode drag = DragMode::kNone;
    HostWindow* dragWindow = nullptr;
    HostPoint dragStart;
    HostRect dragRect;
    HostMinMaxInfo dragLimits;

    // Shared with other threads: the posted messages and the set of live windows.
    std::mutex queueMutex;
    std::deque<HostMsg> posted;
    std::set<HostWindow*> live;
};

extern Core* gCore;
extern void (*gGuardLock)();
extern void (*gGuardUnlock)();

// The window when it is alive (any thread), else null.
HostWindow* Live(HostWindow* w);
HostPoint WindowScreenOrigin(const HostWindow* w);
HostPoint ClientScreenOrigin(const HostWindow* w);
bool Visible(const HostWindow* w); // itself and every ancestor shown, none minimised
void MarkDirty();
void CalcClient(HostWindow* w);
void DestroyTree(HostWindow* w);
// Registers the host's own window classes (the edit field) at start-up.
void RegisterHostClasses();
// Composites the screen and hands it to the back end when something was drawn.
void Present();
HostWindow* FindUpdate(HostWindow* w);
// The first timer that is due as its WM_TIMER (restarted for its next period); false when none.
bool TakeDueTimer(HostMsg* msg);
// Milliseconds until the next timer is due (0 when one is), -1 without timers.
int MsUntilNextTimer();
// Turns one input event into a window message; false when it makes none.
bool TranslateInput(const InputEvent& ev, HostMsg* msg);

} // namespace hostcore
