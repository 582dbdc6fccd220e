// OSIWindow construction and destruction, default operations, family, title and visibility.
#include "platform/windows/OSIWindow.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSIWindowProc.h"
#include "platform/windows/OSIWindowLists.h"

OSIWindow::OSIWindow(uint16_t templateId, uint32_t flags) {
    OSIWindowLists::Link(this);
    flags_ = flags;
    // Window templates are read by the controls layer; until it exists only plain windows
    // can be built.
    if (templateId != 0) {
        Unbuild();
        throw 0;
    }
    flags_ &= ~(kClosePressed | kZOrderAllowed | kConstructed | kRunTimeMark);
    HostWindow* parent = nullptr;
    if (!(flags_ & kDesk)) {
        OSIWindow* desk = FindByFlags(kDesk);
        if (!desk || !desk->handle_) {
            Unbuild();
            throw 0;
        }
        parent = desk->handle_;
    }
    handle_ = HostCreateWindow(kClassName, "Quelvaris Pro", parent, 0, 0, 100, 100);
    if (!handle_) {
        Unbuild();
        throw 0;
    }
    HostSetUserData(handle_, reinterpret_cast<uintptr_t>(this));
    if (flags_ & kDesk) OSIWindowLists::SetDeskHandle(handle_);
    // The frame of the kind is known only now that the handle leads to this window.
    HostSetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    frame_ = GetFrameRect();
    flags_ |= kZOrderAllowed;
    HostSetWindowPos(handle_, kHostTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    flags_ &= ~kZOrderAllowed;
    flags_ |= kConstructed;
    if (flags_ & kShowWhenBuilt) Show(true);
}

// Undoes a partly built window before the constructor throws.
void OSIWindow::Unbuild() {
    OSIWindowLists::UnlinkAll(this);
    if (handle_) {
        if (OSIWindowLists::DeskHandle() == handle_) OSIWindowLists::SetDeskHandle(nullptr);
        HostDestroyWindow(handle_);
        handle_ = nullptr;
    }
}

OSIWindow::~OSIWindow() {
    OSIWindow* front = GetFront(true);
    OSIPurgeWindowEvents(this);
    // A gesture in progress on this window ends with it.
    if (gOSIEvent.trackedWindow == this) {
        gOSIEvent.trackedWindow = nullptr;
        gOSIEvent.trackedControl = nullptr;
    }
    while (firstChild_)
        delete firstChild_;
    if (parent_) {
        for (OSIWindow** p = &parent_->firstChild_; *p; p = &(*p)->nextSibling_)
            if (*p == this) {
                *p = nextSibling_;
                break;
            }
        parent_ = nullptr;
    }
    InvalDeskBehind();
    UnlinkFromList();
    // The control chain belongs to the controls layer; no window owns controls yet.
    controls_ = nullptr;
    focusedControl_ = nullptr;
    if (handle_) {
        if (OSIWindowLists::DeskHandle() == handle_) OSIWindowLists::SetDeskHandle(nullptr);
        HostDestroyWindow(handle_);
        handle_ = nullptr;
    }
    UpdateActivation(front);
    OSIWindowLists::UnlinkAll(this);
}

void OSIWindow::Activate(bool) {
    if (!handle_) return;
    // Without a focused control the window itself takes the keyboard focus.
    HostSetFocus(handle_);
}

void OSIWindow::Idle(OSIEvent&) {}

bool OSIWindow::EnterKey(OSIEvent&) {
    return false;
} // no default button without controls

bool OSIWindow::TabKey(OSIEvent&) {
    AdvanceFocus();
    return true;
}

bool OSIWindow::ControlKey(OSIEvent&) {
    return focusedControl_ != nullptr;
}

void OSIWindow::CloseRequest(OSIEvent&) {
    OSIPostCloseWindow(this);
}

void OSIWindow::GetToolTip(OSIEvent&, OSIString& text) {
    text.Clear();
}

void OSIWindow::Draw(OSIEvent&) {
    EraseContent();
}

void OSIWindow::AdvanceFocus() {
    // Focus moves among controls; a window without a control chain keeps its focus.
}

void OSIWindow::AddChild(OSIWindow* child) {
    if (!child) return;
    child->parent_ = this;
    child->nextSibling_ = firstChild_;
    firstChild_ = child;
}

OSIWindow* OSIWindow::GetRoot() {
    OSIWindow* w = this;
    while (w->parent_)
        w = w->parent_;
    return w;
}

OSIString OSIWindow::GetTitle() const {
    OSIString s;
    const std::string text = HostGetWindowText(handle_);
    s.SetBytes(text.data(), int(std::min<size_t>(text.size(), 254)));
    return s;
}

void OSIWindow::SetTitle(const OSIString& title) {
    if (title == GetTitle()) return;
    HostSetWindowText(handle_, title.Std());
    HostSendMessage(handle_, WM_NCPAINT, 1, 0);
}

bool OSIWindow::IsVisible() const {
    return HostIsWindowVisible(handle_);
}

void OSIWindow::Show(bool show) {
    OSIWindow* front = GetFront(true);
    if (IsVisible() == show) return;
    if (!show) InvalDeskBehind();
    if (show) erased_ = false;
    HostShowWindow(handle_, show ? SW_SHOWNORMAL : SW_HIDE);
    if (show) InvalDeskBehind();
    UpdateActivation(front);
    for (OSIWindow* c = firstChild_; c; c = c->nextSibling_)
        c->Show(show);
}
