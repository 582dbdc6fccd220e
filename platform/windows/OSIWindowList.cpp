// The window list and the all-windows list, z-order walks, activation and the window class.
#include <atomic>

#include "platform/app/OSIAppIcon.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/events/OSIWindowProc.h"
#include "platform/windows/OSIWindow.h"
#include "platform/windows/OSIWindowLists.h"

namespace {
// Keeps two singly linked lists of windows and works out front-to-back order, which comes from the
// host's child windows and not from the lists. FromHWND turns a host handle into an object by
// looking its stored pointer up in the all-windows list. Select and SendBehind note the front key
// target, move the window, then pass the noted one to UpdateActivation, which compares it with the
// new front. The desk, found by its flag, serves as the bottom of the order.
OSIWindow* gWindowList = nullptr;
// A window removed by UnlinkFromList alone stays on this list, so FromHWND still resolves its
// handle.
OSIWindow* gAllWindows = nullptr;
std::atomic<HostWindow*> gDeskHandle{nullptr};
} // namespace

void OSIWindowLists::Link(OSIWindow* w) {
    w->nextInList_ = gWindowList;
    gWindowList = w;
    w->nextAll_ = gAllWindows;
    gAllWindows = w;
}

void OSIWindowLists::UnlinkAll(OSIWindow* w) {
    w->UnlinkFromList();
    for (OSIWindow** p = &gAllWindows; *p; p = &(*p)->nextAll_)
        if (*p == w) {
            *p = w->nextAll_;
            break;
        }
    w->nextAll_ = nullptr;
}

OSIWindow* OSIWindowLists::WindowListHead() {
    return gWindowList;
}
void OSIWindowLists::SetDeskHandle(HostWindow* handle) {
    gDeskHandle = handle;
}
HostWindow* OSIWindowLists::DeskHandle() {
    return gDeskHandle;
}

HostWindow* OSIWindow::DeskHandleForPosting() {
    return gDeskHandle;
}

// The walk holds the address of the link, so removing the head needs no special case; a window
// already off the list is left alone, which lets UnlinkAll follow an earlier call.
void OSIWindow::UnlinkFromList() {
    for (OSIWindow** p = &gWindowList; *p; p = &(*p)->nextInList_)
        if (*p == this) {
            *p = nextInList_;
            nextInList_ = nullptr;
            return;
        }
}

OSIWindow* OSIWindow::FindByFlags(uint32_t mask) {
    // The all-ones mask returns the head, the window linked last, without testing its flags.
    if (mask == 0xFFFFFFFFu) return gWindowList;
    for (OSIWindow* w = gWindowList; w; w = w->nextInList_)
        if (w->flags_ & mask) return w;
    return nullptr;
}

OSIWindow* OSIWindow::IsInList(OSIWindow* window) {
    if (!window) return nullptr;
    // Compares addresses without reading through the argument, so a pointer to a deleted window
    // can be passed in.
    for (OSIWindow* w = gWindowList; w; w = w->nextInList_)
        if (w == window) return w;
    return nullptr;
}

OSIWindow* OSIWindow::FromHWND(HostWindow* handle) {
    const uintptr_t data = HostGetUserData(handle);
    if (!data) return nullptr;
    for (OSIWindow* w = gAllWindows; w; w = w->nextAll_)
        if (reinterpret_cast<uintptr_t>(w) == data) return w;
    return nullptr;
}

OSIWindow* OSIWindow::GetFront(bool keyTarget) {
    OSIWindow* desk = FindByFlags(kDesk);
    if (!desk) return nullptr;
    OSIWindow* front = desk;
    for (HostWindow* h = HostGetTopChild(desk->handle_); h; h = HostGetNextSibling(h)) {
        if (!HostIsWindowVisible(h)) continue;
        if (OSIWindow* w = FromHWND(h)) {
            front = w;
            break;
        }
    }
    return keyTarget ? front->GetKeyTarget() : front;
}

OSIWindow* OSIWindow::GetNextBehind(bool keyTarget) {
    OSIWindow* desk = FindByFlags(kDesk);
    // Null behind the desk is what ends FindAt's loop.
    if (!desk || desk == this) return nullptr;
    OSIWindow* result = desk;
    for (HostWindow* h = HostGetNextSibling(handle_); h; h = HostGetNextSibling(h)) {
        if (!HostIsWindowVisible(h)) continue;
        if (OSIWindow* w = FromHWND(h)) {
            result = w;
            break;
        }
    }
    return keyTarget ? result->GetKeyTarget() : result;
}

void OSIWindow::UpdateActivation(OSIWindow* previous) {
    OSIWindow* now = GetFront(true);
    // The earlier target may have been destroyed since it was noted; it then becomes null here and
    // gets no Activate(false).
    OSIWindow* old = IsInList(previous);
    if (old == now) return;
    if (old) old->Activate(false);
    if (now) now->Activate(true);
}

void OSIWindow::BringToFront() {
    // The flag is up just while HostSetWindowPos runs, so code reached from that call can tell
    // this move from others.
    flags_ |= kZOrderAllowed;
    HostSetWindowPos(handle_, kHostTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    flags_ &= ~kZOrderAllowed;
    OSIUpdateWindow(this);
}

void OSIWindow::PlaceBehind(OSIWindow* other) {
    if (!other) return;
    flags_ |= kZOrderAllowed;
    HostSetWindowPos(handle_, other->handle_, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    flags_ &= ~kZOrderAllowed;
    OSIUpdateWindow(this);
}

void OSIWindow::Select() {
    // Must be read before the move, or UpdateActivation would see no change and activate nothing.
    OSIWindow* front = GetFront(true);
    if (front == this) return;
    BringToFront();
    UpdateActivation(front);
}

void OSIWindow::SendBehind(OSIWindow* other) {
    OSIWindow* front = GetFront(true);
    PlaceBehind(other);
    UpdateActivation(front);
}

OSIWindow* OSIWindow::FindAt(OSIPoint global) {
    for (OSIWindow* w = GetFront(true); w; w = w->GetNextBehind(true))
        if (global.InRect(w->GetFrameRect()) && w->GetKeyTarget() == w) return w;
    return nullptr;
}

int16_t OSIRegisterWindowClass() {
    if (!HostRegisterClass(OSIWindow::kClassName, OSIWindowProc, 0x00A0A0A0)) return 1;
    // The class's icon 200 stands for the program on the desk's OS window.
    OSISetAppIcon();
    // Compositing reads the back buffers that workers draw into under the global mutex.
    HostSetPresentGuard(OSILockGlobalMutex, OSIUnlockGlobalMutex);
    return 0;
}

void OSIUnregisterWindowClass() {
    // The head is read afresh each round, so the loop relies on a window's destructor taking it
    // off the list.
    while (gWindowList)
        delete gWindowList;
    HostSetPresentGuard(nullptr, nullptr);
    HostUnregisterClass(OSIWindow::kClassName);
}
