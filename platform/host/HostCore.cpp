// The host core's window tree: start-up, classes, creation and destruction, visibility,
// placement and z-order, coordinates and focus.
#include <algorithm>

#include "platform/host/HostCoreImpl.h"

namespace hostcore {

// Null until HostStartup succeeds and again after HostShutdown, so the public functions below test
// it, directly or through Live, before they touch any state.
Core* gCore = nullptr;
void (*gGuardLock)() = nullptr;
void (*gGuardUnlock)() = nullptr;

// Looks the pointer up by value without dereferencing it, so it also answers for a window already
// freed. It takes queueMutex, which is not recursive: a caller must not hold that lock.
HostWindow* Live(HostWindow* w) {
    if (!gCore || !w) return nullptr;
    std::lock_guard<std::mutex> lock(gCore->queueMutex);
    return gCore->live.count(w) ? w : nullptr;
}

// Each rect is in the parent's client coordinates, so every ancestor adds its own corner plus its
// client offset. A child at (10,10) in a desk at (100,50) whose client starts at (4,20) lies at
// (114,80). The window's own client offset is left out; ClientScreenOrigin adds it.
HostPoint WindowScreenOrigin(const HostWindow* w) {
    HostPoint p{w->rect.left, w->rect.top};
    for (const HostWindow* a = w->parent; a; a = a->parent) {
        p.x += a->rect.left + a->client.left;
        p.y += a->rect.top + a->client.top;
    }
    return p;
}

HostPoint ClientScreenOrigin(const HostWindow* w) {
    HostPoint p = WindowScreenOrigin(w);
    return {p.x + w->client.left, p.y + w->client.top};
}

// A null window skips the loop and counts as visible, so callers rule it out first.
bool Visible(const HostWindow* w) {
    for (; w; w = w->parent)
        if (!w->visible || w->iconic) return false;
    return true;
}

void MarkDirty() {
    if (gCore) gCore->screenDirty = true;
}

// Recomputes the client area through WM_NCCALCSIZE and resizes the back buffer.
void CalcClient(HostWindow* w) {
    HostRect r = w->rect;
    // The handler gets the whole window rect, in the parent's coordinates, and shrinks it in place
    // through the pointer.
    HostSendMessage(w, WM_NCCALCSIZE, 1, reinterpret_cast<intptr_t>(&r));
    const HostRect asked = r;
    // Clipping to the window keeps the client inside the back buffer, which has exactly the
    // window's size.
    r = r.Intersect(w->rect);
    if (r.IsEmpty()) {
        // An empty client keeps its place and its other side inside the frame, so a window
        // with no content height still has its content's width and origin.
        const int left = std::clamp(asked.left, w->rect.left, w->rect.right);
        const int top = std::clamp(asked.top, w->rect.top, w->rect.bottom);
        // Right and bottom are clamped from the new left and top, so no side comes out negative.
        // In a 100 x 20 window at 0,0, an answer of left 2, right 98, top 22, bottom 18 gives a
        // client 96 wide and 0 high at (2,20).
        r = {left, top, std::clamp(asked.right, left, w->rect.right),
             std::clamp(asked.bottom, top, w->rect.bottom)};
    }
    w->client = r;
    // Stored relative to the window's corner, the client stays right when the window only moves;
    // HostSetWindowPos relies on this and recalculates for size or frame changes alone.
    w->client.Offset(-w->rect.left, -w->rect.top);
    w->buffer.Resize(w->rect.Width(), w->rect.Height(), w->background);
}

// Frees the window and everything below it, children first. Each child takes itself out of its
// parent's list, which is what ends the loop.
void DestroyTree(HostWindow* w) {
    Core& c = *gCore;
    while (!w->children.empty())
        DestroyTree(w->children.front());
    // Sent while the window is still live and linked to its parent, so the handler can still use
    // it through the Host functions.
    HostSendMessage(w, WM_DESTROY, 0, 0);
    if (w->parent) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    // From here on, each pointer the core holds to this window is cleared before the delete, or
    // later input, timers or focus changes would reach freed memory.
    if (c.desk == w) c.desk = nullptr;
    if (c.focus == w) c.focus = nullptr;
    std::erase_if(c.timers, [w](const Core::Timer& t) { return t.window == w; });
    if (c.capture == w) c.capture = nullptr;
    if (c.dragWindow == w) {
        c.dragWindow = nullptr;
        c.drag = DragMode::kNone;
    }
    {
        // Both changes happen under one lock, so another thread holding it sees the window live
        // with its posted messages, or neither.
        std::lock_guard<std::mutex> lock(c.queueMutex);
        c.live.erase(w);
        std::erase_if(c.posted, [w](const HostMsg& m) { return m.window == w; });
    }
    delete w;
}

} // namespace hostcore

using namespace hostcore;

namespace {
// Kept outside Core because a failed start leaves no core object to ask.
std::string gStartupFailure;
}

std::string HostStartupFailure() {
    return gStartupFailure;
}

// Starts the one core; a call while it is running returns false and changes nothing. Until Open
// succeeds a unique_ptr owns the new core, so a failed start frees it and leaves gCore null.
bool HostStartup(HostBackendKind kind, int width, int height) {
    if (gCore) return false;
    gStartupFailure.clear();
    auto core = std::make_unique<Core>();
    core->kind = kind;
    if (kind == HostBackendKind::kHeadless) {
        core->backend = HostMakeHeadless();
        // One missing side replaces both: 800 x 0 becomes 1024 x 768. Only the headless back end
        // gets this default; the other one receives the caller's numbers as they are.
        if (width <= 0 || height <= 0) width = 1024, height = 768;
    } else {
        core->backend = HostMakeSdl();
    }
    // Open may change width and height, and the screen buffer below takes the sizes it leaves
    // there.
    if (!core->backend || !core->backend->Open(&width, &height)) {
        if (core->backend) gStartupFailure = core->backend->OpenFailure();
        return false;
    }
    core->screen.Resize(width, height, 0);
    // Must come before RegisterHostClasses, since HostRegisterClass refuses to work without a
    // core.
    gCore = core.release();
    RegisterHostClasses();
    return true;
}

// Windows go before the core because DestroyTree works on its lists and sends messages.
// DestroyTree clears desk, which ends the first loop.
void HostShutdown() {
    if (!gCore) return;
    while (gCore->desk)
        DestroyTree(gCore->desk);
    // Windows without the desk as ancestor cannot exist; whatever is left is freed here.
    std::set<HostWindow*> rest;
    {
        // Works on a copy, since DestroyTree erases from live and takes this same lock itself.
        std::lock_guard<std::mutex> lock(gCore->queueMutex);
        rest = gCore->live;
    }
    // An earlier pass may have freed an entry, so each is checked again; windows with a parent are
    // left to that parent's tree.
    for (HostWindow* w : rest)
        if (Live(w) && !w->parent) DestroyTree(w);
    delete gCore;
    gCore = nullptr;
}

bool HostIsStarted() {
    return gCore != nullptr;
}
HostBackendKind HostBackend() {
    return gCore ? gCore->kind : HostBackendKind::kHeadless;
}

// A name already taken is refused and the first registration stands.
bool HostRegisterClass(const std::string& name, HostWndProc proc, uint32_t background) {
    if (!gCore || name.empty() || !proc || gCore->classes.count(name)) return false;
    gCore->classes[name] = {proc, background};
    return true;
}

// Existing windows carry on, because HostCreateWindow copied the procedure and background into
// them.
bool HostUnregisterClass(const std::string& name) {
    return gCore && gCore->classes.erase(name) > 0;
}

// Creates the window hidden and on top of its siblings. The first message its procedure sees is
// the WM_NCCALCSIZE from CalcClient.
HostWindow* HostCreateWindow(const std::string& className, const std::string& text,
                             HostWindow* parent, int x, int y, int width, int height) {
    if (!gCore) return nullptr;
    Core& c = *gCore;
    auto cls = c.classes.find(className);
    if (cls == c.classes.end()) return nullptr;
    // There is a single root: without a parent the call succeeds only while no desk exists, and a
    // given parent must be live.
    if (parent ? !Live(parent) : c.desk != nullptr) return nullptr;
    auto* w = new HostWindow;
    w->className = className;
    w->proc = cls->second.proc;
    w->background = cls->second.background;
    w->text = text;
    w->parent = parent;
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->dc.window = w;
    {
        // Entered in live before any message goes out, because the Host functions a handler may
        // call ignore windows that are not in the set.
        std::lock_guard<std::mutex> lock(c.queueMutex);
        c.live.insert(w);
    }
    if (parent)
        parent->children.insert(parent->children.begin(), w);
    else
        c.desk = w;
    CalcClient(w);
    return w;
}

void HostDestroyWindow(HostWindow* w) {
    if (!Live(w)) return;
    DestroyTree(w);
    MarkDirty();
}

bool HostIsWindow(HostWindow* w) {
    return Live(w) != nullptr;
}

std::string HostGetClassName(HostWindow* w) {
    return Live(w) ? w->className : std::string();
}

HostWindow* HostGetDesk() {
    return gCore ? gCore->desk : nullptr;
}

// Returns the previous procedure so that a replacement can pass messages on to it; null means that
// nothing was changed.
HostWndProc HostSetWindowProc(HostWindow* w, HostWndProc proc) {
    if (!Live(w) || !proc) return nullptr;
    const HostWndProc old = w->proc;
    w->proc = proc;
    return old;
}

void HostSetUserData(HostWindow* w, uintptr_t data) {
    if (Live(w)) w->userData = data;
}

uintptr_t HostGetUserData(HostWindow* w) {
    return Live(w) ? w->userData : 0;
}

// The message carries a pointer to the caller's string. HostGetWindowText reads the text field
// directly, so a procedure that handles WM_SETTEXT has to store the text there.
void HostSetWindowText(HostWindow* w, const std::string& text) {
    if (Live(w)) HostSendMessage(w, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(&text));
}

std::string HostGetWindowText(HostWindow* w) {
    return Live(w) ? w->text : std::string();
}

// Returns whether the window was shown before, not whether the call worked; a dead window also
// gives false.
bool HostShowWindow(HostWindow* w, int command) {
    if (!Live(w)) return false;
    Core& c = *gCore;
    const bool was = w->visible;
    if (command == SW_MINIMIZE) {
        // Only a window without a parent becomes iconic. Its visible flag is left alone, so a
        // later show only has to undo the iconic state.
        if (!w->parent && !w->iconic) {
            w->iconic = true;
            c.backend->SetMinimized(true);
        }
        MarkDirty();
        return was;
    }
    const bool show = command != SW_HIDE;
    if (w->iconic && show) {
        w->iconic = false;
        c.backend->SetMinimized(false);
        HostInvalidateRect(w, nullptr, true);
    }
    if (was != show) {
        HostSendMessage(w, WM_SHOWWINDOW, show ? 1 : 0, 0);
        // The handler may have destroyed the window. Until it returns, the visible flag still
        // holds the old state.
        if (!Live(w)) return was;
        w->visible = show;
        if (show) {
            HostInvalidateRect(w, nullptr, true);
            HostSendMessage(w, WM_NCPAINT, 1, 0);
        }
    }
    MarkDirty();
    return was;
}

bool HostIsWindowVisible(HostWindow* w) {
    return Live(w) && Visible(w);
}
bool HostIsIconic(HostWindow* w) {
    return Live(w) && w->iconic;
}

// Applies move, size, z-order and visibility in that order, between a WM_WINDOWPOSCHANGING that
// may alter the request and a WM_WINDOWPOSCHANGED that reports the result.
bool HostSetWindowPos(HostWindow* w, HostWindow* insertAfter, int x, int y, int cx, int cy,
                      uint32_t flags) {
    if (!Live(w)) return false;
    if (!w->parent) flags |= SWP_NOZORDER;
    HostWindowPos pos{w, insertAfter, x, y, cx, cy, flags};
    // Fields the caller excluded are filled with the present values, so the handler sees real
    // numbers.
    if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
    if (flags & SWP_NOSIZE) pos.cx = w->rect.Width(), pos.cy = w->rect.Height();
    HostSendMessage(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    if (!Live(w)) return false;
    const HostRect old = w->rect;
    // The handler may have edited the position and the flags, so everything from here on reads pos
    // and not the arguments.
    if (!(pos.flags & SWP_NOMOVE)) {
        w->rect.Offset(pos.x - w->rect.left, pos.y - w->rect.top);
    }
    bool resized = false;
    if (!(pos.flags & SWP_NOSIZE)) {
        const int nw = std::max(pos.cx, 0), nh = std::max(pos.cy, 0);
        resized = nw != old.Width() || nh != old.Height();
        w->rect.right = w->rect.left + nw;
        w->rect.bottom = w->rect.top + nh;
        if (resized) CalcClient(w);
    }
    // A frame change recalculates the client even at the same size, then counts as a resize so
    // that the window is repainted below.
    if ((pos.flags & SWP_FRAMECHANGED) && !resized) {
        CalcClient(w);
        resized = true;
    }
    if (!(pos.flags & SWP_NOZORDER) && w->parent) {
        auto& sib = w->parent->children;
        // A window given as insertAfter must be another live child of the same parent; otherwise
        // the order stays as it is.
        const bool sibling = pos.insertAfter != kHostTop && pos.insertAfter != kHostBottom;
        if (!sibling || (pos.insertAfter != w && Live(pos.insertAfter) &&
                         pos.insertAfter->parent == w->parent)) {
            // Removed first, so the window is not listed twice and the position is found in the
            // shortened list: moving A behind C in A, B, C gives B, C, A.
            sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
            if (pos.insertAfter == kHostTop)
                sib.insert(sib.begin(), w);
            else if (pos.insertAfter == kHostBottom)
                sib.push_back(w);
            else
                sib.insert(std::find(sib.begin(), sib.end(), pos.insertAfter) + 1, w);
        }
    }
    if (pos.flags & SWP_SHOWWINDOW) HostShowWindow(w, SW_SHOWNORMAL);
    if (pos.flags & SWP_HIDEWINDOW) HostShowWindow(w, SW_HIDE);
    // Showing or hiding sends messages that may destroy the window; the placement itself was done,
    // hence true.
    if (!Live(w)) return true;
    HostWindowPos done{w,           pos.insertAfter, w->rect.left,
                       w->rect.top, w->rect.Width(), w->rect.Height(),
                       pos.flags};
    HostSendMessage(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<intptr_t>(&done));
    if (resized && Live(w)) {
        HostInvalidateRect(w, nullptr, true);
        HostSendMessage(w, WM_NCPAINT, 1, 0);
    }
    MarkDirty();
    return true;
}

HostRect HostGetWindowRect(HostWindow* w) {
    if (!Live(w)) return {};
    const HostPoint o = WindowScreenOrigin(w);
    return {o.x, o.y, o.x + w->rect.Width(), o.y + w->rect.Height()};
}

HostRect HostGetClientRect(HostWindow* w) {
    if (!Live(w)) return {};
    return {0, 0, w->client.Width(), w->client.Height()};
}

void HostClientToScreen(HostWindow* w, HostPoint* p) {
    if (!Live(w)) return;
    const HostPoint o = ClientScreenOrigin(w);
    p->x += o.x;
    p->y += o.y;
}

void HostScreenToClient(HostWindow* w, HostPoint* p) {
    if (!Live(w)) return;
    const HostPoint o = ClientScreenOrigin(w);
    p->x -= o.x;
    p->y -= o.y;
}

HostWindow* HostGetParent(HostWindow* w) {
    return Live(w) ? w->parent : nullptr;
}

HostWindow* HostGetTopChild(HostWindow* parent) {
    if (!Live(parent) || parent->children.empty()) return nullptr;
    return parent->children.front();
}

// Children are kept topmost first, so the next sibling is the one directly beneath; the bottom one
// gives null.
HostWindow* HostGetNextSibling(HostWindow* w) {
    if (!Live(w) || !w->parent) return nullptr;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it == sib.end() || ++it == sib.end()) return nullptr;
    return *it;
}

// True at any depth below parent, but a window is not its own child.
bool HostIsChild(HostWindow* parent, HostWindow* w) {
    if (!Live(parent) || !Live(w)) return false;
    for (HostWindow* a = w->parent; a; a = a->parent)
        if (a == parent) return true;
    return false;
}

HostWindow* HostSetFocus(HostWindow* w) {
    if (!gCore) return nullptr;
    Core& c = *gCore;
    if (w && !Live(w)) return nullptr;
    HostWindow* old = c.focus;
    if (old == w) return old;
    // Set before either message, so a handler that asks for the focus already sees the new owner.
    c.focus = w;
    if (old) HostSendMessage(old, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(w), 0);
    // The WM_KILLFOCUS handler may destroy the window or move the focus elsewhere; WM_SETFOCUS is
    // then left out.
    if (w && Live(w) && c.focus == w)
        HostSendMessage(w, WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0);
    return old;
}

HostWindow* HostGetFocus() {
    return gCore ? gCore->focus : nullptr;
}

void HostSetCapture(HostWindow* w) {
    // A dead or null window ends the current capture.
    if (gCore) gCore->capture = Live(w);
}

void HostReleaseCapture() {
    if (gCore) gCore->capture = nullptr;
}

HostWindow* HostGetCapture() {
    return gCore ? Live(gCore->capture) : nullptr;
}
