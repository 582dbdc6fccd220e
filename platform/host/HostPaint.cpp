// Invalidation, drawing contexts and paints, and compositing the back buffers onto the
// screen the back end shows.
#include <algorithm>

#include "platform/host/HostCoreImpl.h"

namespace hostcore {

// Tracks what each window needs repainted, hands out drawing contexts onto the windows' own
// buffers, and composes those buffers into one screen image. Invalidation only records a
// rectangle; HostBeginPaint later turns it into the clip and clears it. Drawing marks the context
// as touched, and ending the paint or releasing the context marks the screen dirty. Present then
// rebuilds the whole image, but only if it is dirty, adds the inverted overlay frames and passes
// it to the back end.
void InvertSpan(HostPixels& out, HostRect r) {
    r = r.Intersect(out.Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = out.Row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = ~row[x] & 0xFFFFFF;
    }
}

// One-pixel outline on the inner edge of r, each pixel inverted once.
void InvertFrame(HostPixels& out, const HostRect& r) {
    if (r.IsEmpty()) return;
    InvertSpan(out, {r.left, r.top, r.right, r.top + 1});
    // The height and width tests stop a one-pixel-thin frame from being inverted twice and so
    // vanishing. The side spans leave out the corners: a 4x3 frame inverts 4 + 4 + 1 + 1 = 10
    // pixels.
    if (r.Height() > 1) InvertSpan(out, {r.left, r.bottom - 1, r.right, r.bottom});
    InvertSpan(out, {r.left, r.top + 1, r.left + 1, r.bottom - 1});
    if (r.Width() > 1) InvertSpan(out, {r.right - 1, r.top + 1, r.right, r.bottom - 1});
}

// Draws w and then its children, each cut to its parent's client area. parentClient is the screen
// position of the parent's client origin, to which w->rect is relative.
void Compose(HostPixels& out, const HostWindow* w, HostPoint parentClient, const HostRect& clip) {
    if (!w->visible || w->iconic) return;
    const int x = parentClient.x + w->rect.left, y = parentClient.y + w->rect.top;
    HostRect area{x, y, x + w->rect.Width(), y + w->rect.Height()};
    area = area.Intersect(clip);
    if (area.IsEmpty()) return;
    HostRect src = area;
    // The buffer starts at the window's own corner, so the visible screen area is shifted back by
    // it: a window at x=100 clipped to start at 120 is read from column 20.
    src.Offset(-x, -y);
    out.Blit(w->buffer, src, area.left, area.top);
    const HostPoint client{x + w->client.left, y + w->client.top};
    HostRect clientClip{client.x, client.y, client.x + w->client.Width(),
                        client.y + w->client.Height()};
    clientClip = clientClip.Intersect(clip);
    // Children are drawn from last to first, so the first in the list ends up on top.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        Compose(out, *it, client, clientClip);
}

void Present() {
    Core& c = *gCore;
    if (!c.screenDirty) return;
    c.screenDirty = false;
    // The guard covers only the reading of window buffers; the overlay and the back end work on
    // the composed copy after it is released.
    if (gGuardLock) gGuardLock();
    c.screen.Fill(c.screen.Bounds(), 0);
    if (c.desk) Compose(c.screen, c.desk, {0, 0}, c.screen.Bounds());
    if (gGuardUnlock) gGuardUnlock();
    // Inverting works on freshly composed pixels, so frames from an earlier pass leave no trace.
    for (const HostRect& r : c.overlay)
        InvertFrame(c.screen, r);
    c.backend->Present(c.screen);
}

// The window under a screen point and its hit-test code; transparent windows pass through.

HostWindow* FindUpdate(HostWindow* w) {
    if (!w->visible || w->iconic) return nullptr;
    // A window is reported before its children, and a hidden or iconic one hides its whole subtree
    // from the search.
    if (w->hasUpdate) return w;
    for (HostWindow* child : w->children)
        if (HostWindow* u = FindUpdate(child)) return u;
    return nullptr;
}

} // namespace hostcore

using namespace hostcore;

void HostInvalidateRect(HostWindow* w, const HostRect* rect, bool erase) {
    if (!Live(w)) return;
    const HostRect all{0, 0, w->client.Width(), w->client.Height()};
    const HostRect r = rect ? rect->Intersect(all) : all;
    if (r.IsEmpty()) return;
    // One bounding rectangle is kept, not a list: {0,0,10,10} and {90,90,100,100} merge to
    // {0,0,100,100}. An erase request sticks until HostBeginPaint takes it.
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
    // Sent directly, so the window is painted before this returns instead of when the queue runs
    // empty.
    if (Live(w) && w->hasUpdate && Visible(w)) HostSendMessage(w, WM_PAINT, 0, 0);
}

HostDC* HostGetDC(HostWindow* w) {
    if (!Live(w)) return nullptr;
    // A window has a single context shared by HostGetDC and HostGetWindowDC. A user clip set for
    // the whole window is dropped when switching to client coordinates, while one set on a client
    // context survives another HostGetDC.
    if (w->dc.wholeWindow) w->dc.hasUserClip = false;
    w->dc.wholeWindow = false;
    w->dc.pixels = &w->buffer;
    w->dc.originX = w->client.left;
    w->dc.originY = w->client.top;
    w->dc.clip = w->client;
    return &w->dc;
}

HostDC* HostGetWindowDC(HostWindow* w) {
    if (!Live(w)) return nullptr;
    w->dc.hasUserClip = false;
    w->dc.wholeWindow = true;
    w->dc.pixels = &w->buffer;
    w->dc.originX = 0;
    w->dc.originY = 0;
    w->dc.clip = w->buffer.Bounds();
    return &w->dc;
}

void HostReleaseDC(HostWindow* w, HostDC* dc) {
    if (!Live(w) || dc != &w->dc) return;
    // A context that was only read from causes no new composition.
    if (dc->touched) MarkDirty();
    dc->touched = false;
}

HostDC* HostBeginPaint(HostWindow* w, HostPaint* paint) {
    if (!Live(w) || !paint) return nullptr;
    HostDC* dc = HostGetDC(w);
    paint->dc = dc;
    paint->paint = w->hasUpdate ? w->update : HostRect{};
    paint->erase = w->hasUpdate && w->eraseUpdate;
    // Cleared before the erase message goes out, so an invalidation made by its handler counts as
    // new and leads to another paint.
    w->hasUpdate = false;
    w->eraseUpdate = false;
    w->update = {};
    HostRect clip = paint->paint;
    // The update rectangle is in client coordinates and the clip in buffer coordinates: with the
    // client area at (4,24), {10,10,50,30} becomes {14,34,54,54}.
    clip.Offset(w->client.left, w->client.top);
    dc->clip = clip.Intersect(w->client);
    if (paint->erase) HostSendMessage(w, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(dc), 0);
    // The erase handler may have destroyed the window, and its context with it.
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
    // From the context's coordinates to the buffer's, where the clip applies.
    r.Offset(dc->originX, dc->originY);
    dc->pixels->Fill(r.Intersect(dc->clip), rgb);
    dc->touched = true;
}

HostPoint HostGetScreenSize() {
    return gCore ? HostPoint{gCore->screen.width, gCore->screen.height} : HostPoint{};
}

int HostGetRefreshRate() {
    const int hz = gCore ? gCore->backend->RefreshRate() : 0;
    return hz > 0 ? hz : 60;
}

const HostPixels& HostScreen() {
    static const HostPixels none;
    if (!gCore) return none;
    // Brings the image up to date first, so HostReadScreen and HostSaveScreenPng include pending
    // drawing.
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

void HostToggleOverlayFrame(const HostRect& rect) {
    if (!gCore || rect.IsEmpty()) return;
    auto& list = gCore->overlay;
    // An equal rectangle already in the list is removed, so calling twice with the same one
    // restores the picture.
    auto it = std::find(list.begin(), list.end(), rect);
    if (it != list.end())
        list.erase(it);
    else
        list.push_back(rect);
    MarkDirty();
}

int HostOverlayFrameCount() {
    return gCore ? int(gCore->overlay.size()) : 0;
}

void HostSetPresentGuard(void (*lock)(), void (*unlock)()) {
    gGuardLock = lock;
    gGuardUnlock = unlock;
}
