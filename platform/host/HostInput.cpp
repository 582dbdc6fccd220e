// Input: the state polling loops read, scripted and OS input events, hit-testing them to a
// window and the move and size loops.
#include <algorithm>

#include "platform/host/HostCoreImpl.h"
#include "platform/host/kernel/HostCodePage.h"

namespace hostcore {

// Finds the deepest visible window under a screen point. The children are tried in list order and
// the first that accepts wins, so the list runs from front to back. *hit is written only when a
// window is returned.
HostWindow* ChildAt(HostWindow* parent, HostPoint pt, intptr_t* hit) {
    // The loop walks a copy of the list, because WM_NCHITTEST runs window code that may change
    // parent->children.
    for (HostWindow* child : std::vector<HostWindow*>(parent->children)) {
        if (!child->visible) continue;
        const HostPoint o = WindowScreenOrigin(child);
        const HostRect r{o.x, o.y, o.x + child->rect.Width(), o.y + child->rect.Height()};
        if (!r.Contains(pt)) continue;
        const HostPoint co = ClientScreenOrigin(child);
        const HostRect cr{co.x, co.y, co.x + child->client.Width(), co.y + child->client.Height()};
        // Inner windows are searched only inside the client area; on a frame or caption the child
        // itself is asked.
        if (cr.Contains(pt)) {
            if (HostWindow* inner = ChildAt(child, pt, hit)) return inner;
        }
        const intptr_t h = HostSendMessage(child, WM_NCHITTEST, 0, HostPackPoint(pt.x, pt.y));
        // A transparent window lets the point through to the siblings after it.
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
    // The children are tried before the desk's own rectangle, so a child that reaches outside the
    // desk can still be hit.
    if (HostWindow* w = ChildAt(c.desk, pt, hit)) return w;
    const HostPoint o = WindowScreenOrigin(c.desk);
    const HostRect r{o.x, o.y, o.x + c.desk->rect.Width(), o.y + c.desk->rect.Height()};
    if (!r.Contains(pt)) return nullptr;
    *hit = HostSendMessage(c.desk, WM_NCHITTEST, 0, HostPackPoint(pt.x, pt.y));
    return c.desk;
}

// Built from keys, the state at the time input arrives, so an event records the buttons as they
// were when it was queued.
uintptr_t ButtonBits() {
    const Core& c = *gCore;
    return (c.keys[VK_LBUTTON] ? MK_LBUTTON : 0) | (c.keys[VK_RBUTTON] ? MK_RBUTTON : 0);
}

void DragStep(HostPoint pt) {
    Core& c = *gCore;
    // The window may have been destroyed in the middle of a drag; the drag then simply ends.
    if (!Live(c.dragWindow)) {
        c.drag = DragMode::kNone;
        return;
    }
    // Distances count from the start of the drag and are applied to the starting rectangle, not to
    // the last step, so clamped steps do not add up to a drift.
    const int dx = pt.x - c.dragStart.x, dy = pt.y - c.dragStart.y;
    if (c.drag == DragMode::kMove) {
        HostSetWindowPos(c.dragWindow, nullptr, c.dragRect.left + dx, c.dragRect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    // Sizing moves the right and bottom edges. A width of 200 dragged from x = 100 to x = 20 gives
    // 120, and a minimum of 150 raises it to 150. A limit of 0 or less means none. The maximum is
    // applied after the minimum and so wins when they conflict; the size stays at least 1.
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
        // queuedKeys changes here, when the event becomes a message, whereas keys changed when it
        // was queued. HostGetKeyState therefore agrees with the messages handled so far, and
        // HostGetAsyncKeyState may be ahead of it.
        c.queuedKeys[ev.key] = ev.down;
        HostWindow* target = c.focus ? c.focus : c.desk;
        if (!target) return false;
        *msg = {target, uint32_t(ev.down ? WM_KEYDOWN : WM_KEYUP), uintptr_t(ev.key), 0};
        return true;
    }
    if (ev.kind == InputKind::kChar) {
        HostWindow* target = c.focus ? c.focus : c.desk;
        if (!target) return false;
        *msg = {target, WM_CHAR, uintptr_t(ev.key), 0};
        return true;
    }
    // A running drag takes the mouse events for itself and makes no message of them; releasing the
    // left button ends it. Keys and characters are dealt with above and still reach the focus.
    if (c.drag != DragMode::kNone) {
        if (ev.kind == InputKind::kMove) DragStep(ev.point);
        if (ev.kind == InputKind::kButton && ev.key == VK_LBUTTON && !ev.down)
            c.drag = DragMode::kNone;
        return false;
    }
    // Moves and releases go to the capturing window wherever the pointer is, in its client
    // coordinates, which can be negative. A press is left out and goes through the hit test below.
    if (HostWindow* captured = Live(c.capture);
        captured && !(ev.kind == InputKind::kButton && ev.down)) {
        HostPoint local = ev.point;
        HostScreenToClient(captured, &local);
        const uint32_t message = ev.kind == InputKind::kMove ? WM_MOUSEMOVE
                                 : ev.key == VK_LBUTTON      ? WM_LBUTTONUP
                                                             : WM_RBUTTONUP;
        *msg = {captured, message, ev.buttons, HostPackPoint(local.x, local.y)};
        return true;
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
    // A release over a frame or caption makes no message, like a move there.
    if (!ev.down) {
        if (hit != HTCLIENT) return false;
        *msg = {w, uint32_t(ev.key == VK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP), ev.buttons,
                clientPoint};
        return true;
    }
    // HTERROR answers a press with a beep in place of a message.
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
    // Outside the client area only the left button counts. This message carries the hit code and
    // the point in screen coordinates, unlike the client messages above.
    if (ev.key != VK_LBUTTON) return false;
    *msg = {w, WM_NCLBUTTONDOWN, uintptr_t(hit), HostPackPoint(ev.point.x, ev.point.y)};
    return true;
}

} // namespace hostcore

using namespace hostcore;

int16_t HostGetAsyncKeyState(int vk) {
    if (!gCore || vk < 0 || vk > 255) return 0;
    // The high bit means down, so the result is negative while the key is held.
    return gCore->keys[vk] ? int16_t(0x8000) : int16_t(0);
}

int16_t HostGetKeyState(int vk) {
    if (!gCore || vk < 0 || vk > 255) return 0;
    return gCore->queuedKeys[vk] ? int16_t(0x8000) : int16_t(0);
}

HostPoint HostGetCursorPos() {
    return gCore ? gCore->cursor : HostPoint{};
}

HostButtonHistory HostGetButtonHistory() {
    if (!gCore) return {};
    return {gCore->buttonPresses, gCore->buttonReleases, gCore->releasedAt};
}

// Takes the next pointer event straight from the queue, past TranslateInput, for loops that follow
// a gesture themselves. Key and character events keep their places for later. With an idle move, a
// key and a left press queued, the move is erased, the key stays and the press is returned with
// buttonDown true.
bool HostTakePointerStep(HostPointerStep* step) {
    if (!gCore || !step) return false;
    Core& c = *gCore;
    c.backend->Pump();
    const uintptr_t held = MK_LBUTTON | MK_RBUTTON;
    for (auto it = c.input.begin(); it != c.input.end();) {
        if (it->kind != InputKind::kMove && it->kind != InputKind::kButton) {
            ++it;
            continue;
        }
        // A move without a button down comes from before the press: a release ends a
        // gesture before any such move after it.
        if (it->kind == InputKind::kMove && !(it->buttons & held)) {
            it = c.input.erase(it);
            continue;
        }
        step->point = it->point;
        step->buttonDown = (it->buttons & held) != 0;
        c.input.erase(it);
        return true;
    }
    return false;
}

void HostBeep() {
    if (!gCore) return;
    ++gCore->beeps;
    gCore->backend->Bell();
}

int HostBeepCount() {
    return gCore ? gCore->beeps : 0;
}

void HostRaiseDesk() {
    if (!gCore) return;
    ++gCore->raises;
    gCore->backend->Raise();
}

int HostRaiseCount() {
    return gCore ? gCore->raises : 0;
}

bool HostDefineCursor(int cursor, const uint32_t* argb, int hotX, int hotY) {
    // The image is a fixed 32 x 32, so argb must point to 1024 pixels, and the hot spot must lie
    // inside it.
    if (!gCore || !argb || hotX < 0 || hotX >= 32 || hotY < 0 || hotY >= 32) return false;
    Core::CursorImage& image = gCore->cursors[cursor];
    // The pixels are copied and replace an earlier image of the same number. The back end hears of
    // them at the next HostSetCursorShape.
    image.argb.assign(argb, argb + 32 * 32);
    image.hotX = hotX;
    image.hotY = hotY;
    return true;
}

bool HostIsCursorDefined(int cursor) {
    return gCore && gCore->cursors.count(cursor) > 0;
}

void HostSetCursorShape(int cursor) {
    if (!gCore) return;
    Core& c = *gCore;
    c.cursorShape = cursor;
    // Counts calls, also those that set the same shape again.
    ++c.cursorSets;
    auto it = c.cursors.find(cursor);
    // A shape without a defined image is passed on as a null image.
    if (it == c.cursors.end())
        c.backend->SetCursorImage(nullptr, 0, 0);
    else
        c.backend->SetCursorImage(it->second.argb.data(), it->second.hotX, it->second.hotY);
}

int HostCursorSetCount() {
    return gCore ? gCore->cursorSets : 0;
}

void HostSetAppIcon(const uint32_t* argb, int width, int height) {
    if (!gCore || !argb || width <= 0 || height <= 0 || width > 256 || height > 256) return;
    Core& c = *gCore;
    c.icon.assign(argb, argb + size_t(width) * size_t(height));
    c.iconWidth = width;
    c.iconHeight = height;
    // The back end gets the core's copy, so the caller's pixels are not needed after this call.
    c.backend->SetIcon(c.icon.data(), width, height);
}

std::vector<uint32_t> HostAppIcon(int* width, int* height) {
    *width = gCore ? gCore->iconWidth : 0;
    *height = gCore ? gCore->iconHeight : 0;
    return gCore ? gCore->icon : std::vector<uint32_t>();
}

int HostCursorShape() {
    return gCore ? gCore->cursorShape : 0;
}

void HostInputMouseMove(int x, int y) {
    if (!gCore) return;
    Core& c = *gCore;
    // The position is stored before the event is made, so both hold the new point.
    c.cursor = {x, y};
    c.input.push_back({InputKind::kMove, c.cursor, 0, false, ButtonBits()});
}

void HostInputButton(int vk, bool down) {
    if (!gCore || (vk != VK_LBUTTON && vk != VK_RBUTTON)) return;
    Core& c = *gCore;
    // Presses and releases are counted on a change of state only, so this must compare with keys
    // before it is updated below. A second press without a release adds no count but is still
    // queued.
    if (down && !c.keys[vk]) ++c.buttonPresses;
    if (!down && c.keys[vk]) {
        ++c.buttonReleases;
        c.releasedAt = c.cursor;
    }
    // Set before ButtonBits runs: a press carries its own button in the event, a release no longer
    // does.
    c.keys[vk] = down;
    c.input.push_back({InputKind::kButton, c.cursor, vk, down, ButtonBits()});
}

void HostInputKey(int vk, bool down) {
    if (!gCore || vk <= 0 || vk > 255) return;
    Core& c = *gCore;
    c.keys[vk] = down;
    c.input.push_back({InputKind::kKey, c.cursor, vk, down, ButtonBits()});
}

void HostInputText(const std::string& utf8) {
    if (!gCore) return;
    Core& c = *gCore;
    // One character at a time, so that one that the code page lacks is refused alone.
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 1;
        // The lead byte gives the character's length: E2 82 AC starts with E2, so 3 bytes are
        // taken together. substr cuts a character broken off at the end of the text.
        const auto lead = uint8_t(utf8[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const std::optional<std::string> byte = OSIUtf8ToCp1252(utf8.substr(at, length));
        at += length;
        if (!byte || byte->size() != 1) {
            HostBeep();
            continue;
        }
        // The event carries the code page byte, not the Unicode value; going through uint8_t keeps
        // bytes from 0x80 up from turning negative.
        c.input.push_back({InputKind::kChar, c.cursor, uint8_t((*byte)[0]), true, ButtonBits()});
    }
}

void HostSetPumpHook(std::function<void()> hook) {
    if (gCore) gCore->pumpHook = std::move(hook);
}
