// The host core: window tree, z-order, back buffers and compositing, invalidation, focus,
// the message queue and the translation of input into window messages. Back ends feed it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/host/Host.h"
#include "platform/host/HostBackendImpl.h"

struct HostWindow {
    std::string className;
    HostWndProc proc = nullptr;
    uint32_t background = 0;
    std::string text;
    HostWindow* parent = nullptr;
    std::vector<HostWindow*> children;  // top of the z-order first
    HostRect rect;                      // in the parent's client coordinates
    HostRect client;                    // relative to the window's top-left corner
    bool visible = false;
    bool iconic = false;
    uintptr_t userData = 0;
    HostPixels buffer;  // the whole window, frame included
    HostRect update;    // client coordinates
    bool hasUpdate = false;
    bool eraseUpdate = false;
    HostDC dc;
};

namespace {

struct ClassInfo {
    HostWndProc proc;
    uint32_t background;
};

enum class InputKind { kMove, kButton, kKey };

struct InputEvent {
    InputKind kind;
    HostPoint point;
    int key = 0;
    bool down = false;
    uintptr_t buttons = 0;  // MK_ bits after the event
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
    std::deque<InputEvent> input;
    bool keys[256] = {};
    HostPoint cursor;
    int beeps = 0;
    int cursorShape = 0;
    int idleWakeMs = 50;
    std::function<void()> pumpHook;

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

Core* gCore = nullptr;
void (*gGuardLock)() = nullptr;
void (*gGuardUnlock)() = nullptr;

HostWindow* Live(HostWindow* w) {
    if (!gCore || !w) return nullptr;
    std::lock_guard<std::mutex> lock(gCore->queueMutex);
    return gCore->live.count(w) ? w : nullptr;
}

HostPoint WindowScreenOrigin(const HostWindow* w) {
    HostPoint p {w->rect.left, w->rect.top};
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
    HostSendMessage(w, WM_NCCALCSIZE, 1, reinterpret_cast<intptr_t>(&r));
    r = r.Intersect(w->rect);
    if (r.IsEmpty()) r = {w->rect.left, w->rect.top, w->rect.left, w->rect.top};
    w->client = r;
    w->client.Offset(-w->rect.left, -w->rect.top);
    w->buffer.Resize(w->rect.Width(), w->rect.Height(), w->background);
}

void Compose(HostPixels& out, const HostWindow* w, HostPoint parentClient,
             const HostRect& clip) {
    if (!w->visible || w->iconic) return;
    const int x = parentClient.x + w->rect.left, y = parentClient.y + w->rect.top;
    HostRect area {x, y, x + w->rect.Width(), y + w->rect.Height()};
    area = area.Intersect(clip);
    if (area.IsEmpty()) return;
    HostRect src = area;
    src.Offset(-x, -y);
    out.Blit(w->buffer, src, area.left, area.top);
    const HostPoint client {x + w->client.left, y + w->client.top};
    HostRect clientClip {client.x, client.y, client.x + w->client.Width(),
                         client.y + w->client.Height()};
    clientClip = clientClip.Intersect(clip);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        Compose(out, *it, client, clientClip);
}

void Present() {
    Core& c = *gCore;
    if (!c.screenDirty) return;
    c.screenDirty = false;
    if (gGuardLock) gGuardLock();
    c.screen.Fill(c.screen.Bounds(), 0);
    if (c.desk) Compose(c.screen, c.desk, {0, 0}, c.screen.Bounds());
    if (gGuardUnlock) gGuardUnlock();
    c.backend->Present(c.screen);
}

// The window under a screen point and its hit-test code; transparent windows pass through.
HostWindow* ChildAt(HostWindow* parent, HostPoint pt, intptr_t* hit) {
    for (HostWindow* child : std::vector<HostWindow*>(parent->children)) {
        if (!child->visible) continue;
        const HostPoint o = WindowScreenOrigin(child);
        const HostRect r {o.x, o.y, o.x + child->rect.Width(), o.y + child->rect.Height()};
        if (!r.Contains(pt)) continue;
        const HostPoint co = ClientScreenOrigin(child);
        const HostRect cr {co.x, co.y, co.x + child->client.Width(),
                           co.y + child->client.Height()};
        if (cr.Contains(pt)) {
            if (HostWindow* inner = ChildAt(child, pt, hit)) return inner;
        }
        const intptr_t h = HostSendMessage(child, WM_NCHITTEST, 0, HostPackPoint(pt.x, pt.y));
        if (h == HTTRANSPARENT) continue;
        *hit = h;
        return child;
    }
    return nullptr;
}

HostWindow* WindowFromPoint(HostPoint pt, intptr_t* hit) {
    Core& c = *gCore;
    *hit = HTNOWHERE;
    if (!c.desk || !Visible(c.desk)) return nullptr;
    if (HostWindow* w = ChildAt(c.desk, pt, hit)) return w;
    const HostPoint o = WindowScreenOrigin(c.desk);
    const HostRect r {o.x, o.y, o.x + c.desk->rect.Width(), o.y + c.desk->rect.Height()};
    if (!r.Contains(pt)) return nullptr;
    *hit = HostSendMessage(c.desk, WM_NCHITTEST, 0, HostPackPoint(pt.x, pt.y));
    return c.desk;
}

uintptr_t ButtonBits() {
    const Core& c = *gCore;
    return (c.keys[VK_LBUTTON] ? MK_LBUTTON : 0) | (c.keys[VK_RBUTTON] ? MK_RBUTTON : 0);
}

void DragStep(HostPoint pt) {
    Core& c = *gCore;
    if (!Live(c.dragWindow)) {
        c.drag = DragMode::kNone;
        return;
    }
    const int dx = pt.x - c.dragStart.x, dy = pt.y - c.dragStart.y;
    if (c.drag == DragMode::kMove) {
        HostSetWindowPos(c.dragWindow, nullptr, c.dragRect.left + dx, c.dragRect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    int w = c.dragRect.Width() + dx, h = c.dragRect.Height() + dy;
    const HostMinMaxInfo& l = c.dragLimits;
    if (l.minTrack.x > 0) w = std::max(w, l.minTrack.x);
    if (l.minTrack.y > 0) h = std::max(h, l.minTrack.y);
    if (l.maxTrack.x > 0) w = std::min(w, l.maxTrack.x);
    if (l.maxTrack.y > 0) h = std::min(h, l.maxTrack.y);
    HostSetWindowPos(c.dragWindow, nullptr, 0, 0, std::max(w, 1), std::max(h, 1),
                     SWP_NOMOVE | SWP_NOZORDER);
}

// Turns one input event into a window message; false when it makes none.
bool TranslateInput(const InputEvent& ev, HostMsg* msg) {
    Core& c = *gCore;
    if (ev.kind == InputKind::kKey) {
        HostWindow* target = c.focus ? c.focus : c.desk;
        if (!target) return false;
        *msg = {target, uint32_t(ev.down ? WM_KEYDOWN : WM_KEYUP), uintptr_t(ev.key), 0};
        return true;
    }
    if (c.drag != DragMode::kNone) {
        if (ev.kind == InputKind::kMove) DragStep(ev.point);
        if (ev.kind == InputKind::kButton && ev.key == VK_LBUTTON && !ev.down)
            c.drag = DragMode::kNone;
        return false;
    }
    intptr_t hit = HTNOWHERE;
    HostWindow* w = WindowFromPoint(ev.point, &hit);
    if (!w) return false;
    HostPoint local = ev.point;
    HostScreenToClient(w, &local);
    const intptr_t clientPoint = HostPackPoint(local.x, local.y);
    if (ev.kind == InputKind::kMove) {
        if (hit != HTCLIENT) return false;
        *msg = {w, WM_MOUSEMOVE, ev.buttons, clientPoint};
        return true;
    }
    if (!ev.down) {
        if (hit != HTCLIENT) return false;
        *msg = {w, uint32_t(ev.key == VK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP), ev.buttons,
                clientPoint};
        return true;
    }
    if (hit == HTERROR) {
        HostBeep();
        return false;
    }
    if (hit == HTNOWHERE) return false;
    if (hit == HTCLIENT) {
        *msg = {w, uint32_t(ev.key == VK_LBUTTON ? WM_LBUTTONDOWN : WM_RBUTTONDOWN), ev.buttons,
                clientPoint};
        return true;
    }
    if (ev.key != VK_LBUTTON) return false;
    *msg = {w, WM_NCLBUTTONDOWN, uintptr_t(hit), HostPackPoint(ev.point.x, ev.point.y)};
    return true;
}

HostWindow* FindUpdate(HostWindow* w) {
    if (!w->visible || w->iconic) return nullptr;
    if (w->hasUpdate) return w;
    for (HostWindow* child : w->children)
        if (HostWindow* u = FindUpdate(child)) return u;
    return nullptr;
}

void DestroyTree(HostWindow* w) {
    Core& c = *gCore;
    while (!w->children.empty()) DestroyTree(w->children.front());
    HostSendMessage(w, WM_DESTROY, 0, 0);
    if (w->parent) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    if (c.desk == w) c.desk = nullptr;
    if (c.focus == w) c.focus = nullptr;
    if (c.dragWindow == w) {
        c.dragWindow = nullptr;
        c.drag = DragMode::kNone;
    }
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        c.live.erase(w);
        std::erase_if(c.posted, [w](const HostMsg& m) { return m.window == w; });
    }
    delete w;
}

}  // namespace

bool HostStartup(HostBackendKind kind, int width, int height) {
    if (gCore) return false;
    auto core = std::make_unique<Core>();
    core->kind = kind;
    if (kind == HostBackendKind::kHeadless) {
        core->backend = HostMakeHeadless();
        if (width <= 0 || height <= 0) width = 1024, height = 768;
    } else {
        core->backend = HostMakeSdl();
    }
    if (!core->backend || !core->backend->Open(&width, &height)) return false;
    core->screen.Resize(width, height, 0);
    gCore = core.release();
    return true;
}

void HostShutdown() {
    if (!gCore) return;
    while (gCore->desk) DestroyTree(gCore->desk);
    // Windows without the desk as ancestor cannot exist; whatever is left is freed here.
    std::set<HostWindow*> rest;
    {
        std::lock_guard<std::mutex> lock(gCore->queueMutex);
        rest = gCore->live;
    }
    for (HostWindow* w : rest)
        if (Live(w) && !w->parent) DestroyTree(w);
    delete gCore;
    gCore = nullptr;
}

bool HostIsStarted() { return gCore != nullptr; }
HostBackendKind HostBackend() { return gCore ? gCore->kind : HostBackendKind::kHeadless; }

bool HostRegisterClass(const std::string& name, HostWndProc proc, uint32_t background) {
    if (!gCore || name.empty() || !proc || gCore->classes.count(name)) return false;
    gCore->classes[name] = {proc, background};
    return true;
}

bool HostUnregisterClass(const std::string& name) {
    return gCore && gCore->classes.erase(name) > 0;
}

HostWindow* HostCreateWindow(const std::string& className, const std::string& text,
                             HostWindow* parent, int x, int y, int width, int height) {
    if (!gCore) return nullptr;
    Core& c = *gCore;
    auto cls = c.classes.find(className);
    if (cls == c.classes.end()) return nullptr;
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

bool HostIsWindow(HostWindow* w) { return Live(w) != nullptr; }

HostWindow* HostGetDesk() { return gCore ? gCore->desk : nullptr; }

void HostSetUserData(HostWindow* w, uintptr_t data) {
    if (Live(w)) w->userData = data;
}

uintptr_t HostGetUserData(HostWindow* w) { return Live(w) ? w->userData : 0; }

void HostSetWindowText(HostWindow* w, const std::string& text) {
    if (Live(w)) w->text = text;
}

std::string HostGetWindowText(HostWindow* w) { return Live(w) ? w->text : std::string(); }

bool HostShowWindow(HostWindow* w, int command) {
    if (!Live(w)) return false;
    Core& c = *gCore;
    const bool was = w->visible;
    if (command == SW_MINIMIZE) {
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

bool HostIsWindowVisible(HostWindow* w) { return Live(w) && Visible(w); }
bool HostIsIconic(HostWindow* w) { return Live(w) && w->iconic; }

bool HostSetWindowPos(HostWindow* w, HostWindow* insertAfter, int x, int y, int cx, int cy,
                      uint32_t flags) {
    if (!Live(w)) return false;
    if (!w->parent) flags |= SWP_NOZORDER;
    HostWindowPos pos {w, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
    if (flags & SWP_NOSIZE) pos.cx = w->rect.Width(), pos.cy = w->rect.Height();
    HostSendMessage(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    if (!Live(w)) return false;
    const HostRect old = w->rect;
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
    if ((pos.flags & SWP_FRAMECHANGED) && !resized) {
        CalcClient(w);
        resized = true;
    }
    if (!(pos.flags & SWP_NOZORDER) && w->parent) {
        auto& sib = w->parent->children;
        const bool sibling = pos.insertAfter != kHostTop && pos.insertAfter != kHostBottom;
        if (!sibling || (pos.insertAfter != w && Live(pos.insertAfter) &&
                         pos.insertAfter->parent == w->parent)) {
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
    if (!Live(w)) return true;
    HostWindowPos done {w, pos.insertAfter, w->rect.left, w->rect.top, w->rect.Width(),
                        w->rect.Height(), pos.flags};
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

HostWindow* HostGetParent(HostWindow* w) { return Live(w) ? w->parent : nullptr; }

HostWindow* HostGetTopChild(HostWindow* parent) {
    if (!Live(parent) || parent->children.empty()) return nullptr;
    return parent->children.front();
}

HostWindow* HostGetNextSibling(HostWindow* w) {
    if (!Live(w) || !w->parent) return nullptr;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it == sib.end() || ++it == sib.end()) return nullptr;
    return *it;
}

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
    c.focus = w;
    if (old) HostSendMessage(old, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(w), 0);
    if (w && Live(w) && c.focus == w)
        HostSendMessage(w, WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0);
    return old;
}

HostWindow* HostGetFocus() { return gCore ? gCore->focus : nullptr; }

void HostInvalidateRect(HostWindow* w, const HostRect* rect, bool erase) {
    if (!Live(w)) return;
    const HostRect all {0, 0, w->client.Width(), w->client.Height()};
    const HostRect r = rect ? rect->Intersect(all) : all;
    if (r.IsEmpty()) return;
    w->update = w->hasUpdate ? w->update.Union(r) : r;
    w->hasUpdate = true;
    w->eraseUpdate = w->eraseUpdate || erase;
}

bool HostGetUpdateRect(HostWindow* w, HostRect* rect) {
    if (!Live(w) || !w->hasUpdate) {
        if (rect) *rect = {};
        return false;
    }
    if (rect) *rect = w->update;
    return true;
}

void HostUpdateWindow(HostWindow* w) {
    if (Live(w) && w->hasUpdate && Visible(w)) HostSendMessage(w, WM_PAINT, 0, 0);
}

HostDC* HostGetDC(HostWindow* w) {
    if (!Live(w)) return nullptr;
    w->dc.pixels = &w->buffer;
    w->dc.originX = w->client.left;
    w->dc.originY = w->client.top;
    w->dc.clip = w->client;
    return &w->dc;
}

HostDC* HostGetWindowDC(HostWindow* w) {
    if (!Live(w)) return nullptr;
    w->dc.pixels = &w->buffer;
    w->dc.originX = 0;
    w->dc.originY = 0;
    w->dc.clip = w->buffer.Bounds();
    return &w->dc;
}

void HostReleaseDC(HostWindow* w, HostDC* dc) {
    if (!Live(w) || dc != &w->dc) return;
    if (dc->touched) MarkDirty();
    dc->touched = false;
}

HostDC* HostBeginPaint(HostWindow* w, HostPaint* paint) {
    if (!Live(w) || !paint) return nullptr;
    HostDC* dc = HostGetDC(w);
    paint->dc = dc;
    paint->paint = w->hasUpdate ? w->update : HostRect {};
    paint->erase = w->hasUpdate && w->eraseUpdate;
    w->hasUpdate = false;
    w->eraseUpdate = false;
    w->update = {};
    HostRect clip = paint->paint;
    clip.Offset(w->client.left, w->client.top);
    dc->clip = clip.Intersect(w->client);
    if (paint->erase) HostSendMessage(w, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(dc), 0);
    return Live(w) ? dc : nullptr;
}

void HostEndPaint(HostWindow* w, const HostPaint* paint) {
    if (!Live(w) || !paint) return;
    w->dc.clip = w->client;
    w->dc.touched = false;
    MarkDirty();
}

void HostFillRect(HostDC* dc, const HostRect& rect, uint32_t rgb) {
    if (!dc || !dc->pixels) return;
    HostRect r = rect;
    r.Offset(dc->originX, dc->originY);
    dc->pixels->Fill(r.Intersect(dc->clip), rgb);
    dc->touched = true;
}

bool HostGetMessage(HostMsg* msg) {
    if (!gCore) return false;
    Core& c = *gCore;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(c.idleWakeMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(c.queueMutex);
            if (!c.posted.empty()) {
                *msg = c.posted.front();
                c.posted.pop_front();
                return msg->message != WM_QUIT;
            }
        }
        c.backend->Pump();
        if (!c.input.empty()) {
            const InputEvent ev = c.input.front();
            c.input.pop_front();
            if (TranslateInput(ev, msg)) return true;
            continue;
        }
        if (c.desk)
            if (HostWindow* w = FindUpdate(c.desk)) {
                *msg = {w, WM_PAINT, 0, 0};
                return true;
            }
        // Nothing left to do: show what was drawn before blocking.
        Present();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            *msg = {};
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        c.backend->Wait(int(std::max<long long>(left, 1)));
    }
}

bool HostPeekMessage(HostMsg* msg, bool remove) {
    if (!gCore) return false;
    Core& c = *gCore;
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        if (!c.posted.empty()) {
            *msg = c.posted.front();
            if (remove) c.posted.pop_front();
            return true;
        }
    }
    c.backend->Pump();
    while (!c.input.empty()) {
        const InputEvent ev = c.input.front();
        if (!remove) {
            // Peeking at input would run hit tests; report it as pending work only.
            *msg = {};
            return true;
        }
        c.input.pop_front();
        if (TranslateInput(ev, msg)) return true;
    }
    if (c.desk)
        if (HostWindow* w = FindUpdate(c.desk)) {
            *msg = {w, WM_PAINT, 0, 0};
            return true;
        }
    return false;
}

intptr_t HostDispatchMessage(const HostMsg& msg) {
    if (!msg.window) return 0;
    return HostSendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

intptr_t HostSendMessage(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!Live(w)) return 0;
    return w->proc(w, message, wParam, lParam);
}

intptr_t HostDefWindowProc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!Live(w)) return 0;
    Core& c = *gCore;
    switch (message) {
    case WM_NCHITTEST: {
        const HostPoint pt {HostPointX(lParam), HostPointY(lParam)};
        if (!HostGetWindowRect(w).Contains(pt)) return HTNOWHERE;
        HostPoint local = pt;
        HostScreenToClient(w, &local);
        return HostGetClientRect(w).Contains(local) ? HTCLIENT : HTCAPTION;
    }
    case WM_ERASEBKGND: {
        HostDC* dc = reinterpret_cast<HostDC*>(wParam);
        if (dc) HostFillRect(dc, HostGetClientRect(w), w->background);
        return 1;
    }
    case WM_PAINT: {
        HostPaint ps;
        HostBeginPaint(w, &ps);
        HostEndPaint(w, &ps);
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == uintptr_t(HTCAPTION) || wParam == uintptr_t(HTBOTTOMRIGHT)) {
            c.drag = wParam == uintptr_t(HTCAPTION) ? DragMode::kMove : DragMode::kSize;
            c.dragWindow = w;
            c.dragStart = {HostPointX(lParam), HostPointY(lParam)};
            c.dragRect = w->rect;
            c.dragLimits = {};
            HostSendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&c.dragLimits));
            if (!c.keys[VK_LBUTTON]) c.drag = DragMode::kNone;
        }
        return 0;
    default:
        return 0;
    }
}

bool HostPostMessage(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Core* c = gCore;
    if (!c) return false;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        if (!c->live.count(w) || c->posted.size() >= size_t(kHostQueueLimit)) return false;
        c->posted.push_back({w, message, wParam, lParam});
    }
    c->backend->Wake();
    return true;
}

void HostPostQuitMessage(int code) {
    Core* c = gCore;
    if (!c) return;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        c->posted.push_back({nullptr, WM_QUIT, uintptr_t(code), 0});
    }
    c->backend->Wake();
}

void HostSetIdleWake(int milliseconds) {
    if (gCore) gCore->idleWakeMs = std::max(milliseconds, 1);
}

void HostWaitInput(int milliseconds) {
    if (!gCore) return;
    Core& c = *gCore;
    Present();
    c.backend->Pump();
    if (c.pumpHook) c.pumpHook();
    if (!c.input.empty()) return;
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        if (!c.posted.empty()) return;
    }
    c.backend->Wait(std::max(milliseconds, 1));
    c.backend->Pump();
}

int16_t HostGetAsyncKeyState(int vk) {
    if (!gCore || vk < 0 || vk > 255) return 0;
    return gCore->keys[vk] ? int16_t(0x8000) : int16_t(0);
}

HostPoint HostGetCursorPos() { return gCore ? gCore->cursor : HostPoint {}; }

void HostBeep() {
    if (!gCore) return;
    ++gCore->beeps;
    gCore->backend->Bell();
}

int HostBeepCount() { return gCore ? gCore->beeps : 0; }

void HostSetCursorShape(int cursor) {
    if (!gCore || gCore->cursorShape == cursor) return;
    gCore->cursorShape = cursor;
    gCore->backend->SetCursorShape(cursor);
}

int HostCursorShape() { return gCore ? gCore->cursorShape : 0; }

HostPoint HostGetScreenSize() {
    return gCore ? HostPoint {gCore->screen.width, gCore->screen.height} : HostPoint {};
}

const HostPixels& HostScreen() {
    static const HostPixels none;
    if (!gCore) return none;
    Present();
    return gCore->screen;
}

bool HostReadScreen(HostPixels* out) {
    return gCore && out && gCore->backend->ReadBack(HostScreen(), out);
}

bool HostSaveScreenPng(const std::string& path) {
    HostPixels shown;
    return HostReadScreen(&shown) && HostWritePng(shown, path);
}

void HostInputMouseMove(int x, int y) {
    if (!gCore) return;
    Core& c = *gCore;
    c.cursor = {x, y};
    c.input.push_back({InputKind::kMove, c.cursor, 0, false, ButtonBits()});
}

void HostInputButton(int vk, bool down) {
    if (!gCore || (vk != VK_LBUTTON && vk != VK_RBUTTON)) return;
    Core& c = *gCore;
    c.keys[vk] = down;
    c.input.push_back({InputKind::kButton, c.cursor, vk, down, ButtonBits()});
}

void HostInputKey(int vk, bool down) {
    if (!gCore || vk <= 0 || vk > 255) return;
    Core& c = *gCore;
    c.keys[vk] = down;
    c.input.push_back({InputKind::kKey, c.cursor, vk, down, ButtonBits()});
}

void HostSetPumpHook(std::function<void()> hook) {
    if (gCore) gCore->pumpHook = std::move(hook);
}

void HostSetPresentGuard(void (*lock)(), void (*unlock)()) {
    gGuardLock = lock;
    gGuardUnlock = unlock;
}
