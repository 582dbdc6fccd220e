// OSIWindow construction and destruction, default operations, family, title and visibility.
#include "platform/windows/OSIWindow.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIWindowProc.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIWindowLists.h"

// Builds and tears down a window and gives the default answers to its events. Construction links
// the object into the window lists, reads the template header if there is one, creates the host
// window as a child of the desk, then sizes, places and titles it and builds its controls; a
// failure goes through Unbuild and throws 0. Controls are reached only through the shared control
// layer, as a chain headed by controls_, with focusedControl_ pointing into it. A desk must exist
// before another window can be built, and deleting a window also deletes its children.
OSIWindow::OSIWindow(uint16_t templateId, uint32_t flags) {
    OSIWindowLists::Link(this);
    flags_ = flags;
    OSIControlLayer& layer = OSIGetControlLayer();
    OSIWindowHeader header;
    if (templateId != 0) {
        if (layer.LoadHeader(templateId, header) != kOSINoErr) {
            Unbuild();
            throw 0;
        }
        flags_ = header.flags;
    }
    // These bits are run-time state, so they are cleared even when a template or caller supplies
    // them; kConstructed returns only once everything is built.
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
    // Later windows look the desk up as their parent, so its handle is recorded as soon as it
    // exists.
    if (flags_ & kDesk) OSIWindowLists::SetDeskHandle(handle_);
    // The frame of the kind is known only now that the handle leads to this window.
    HostSetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    frame_ = GetFrameRect();
    // Z-order permission is raised for this one call and dropped right after it.
    flags_ |= kZOrderAllowed;
    HostSetWindowPos(handle_, kHostTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    flags_ &= ~kZOrderAllowed;
    if (templateId != 0) {
        SetSizeLimits(header.minSize, header.maxSize);
        // The size has to be set before MoveTo, which uses the current size when the template asks
        // for a centred position.
        SetSize(header.size);
        MoveTo(header.position);
        SetTitle(header.title);
        BeginDraw();
        const bool built = layer.BuildControls(this, templateId, &controls_);
        EndDraw();
        // Whatever chain was stored in controls_ before the failure is freed by Unbuild.
        if (!built) {
            Unbuild();
            throw 0;
        }
        if (controls_) AdvanceFocus();
    }
    flags_ |= kConstructed;
    if (flags_ & kShowWhenBuilt) Show(true);
}

// Undoes a partly built window before the constructor throws.
void OSIWindow::Unbuild() {
    // C++ does not run the destructor of an object whose constructor throws, so everything
    // acquired so far is released here. The null checks let this work at each stage of the build.
    OSIWindowLists::UnlinkAll(this);
    DeleteControls();
    if (handle_) {
        if (OSIWindowLists::DeskHandle() == handle_) OSIWindowLists::SetDeskHandle(nullptr);
        HostDestroyWindow(handle_);
        handle_ = nullptr;
    }
}

OSIWindow::~OSIWindow() {
    // The front window is noted before anything is unlinked, so that UpdateActivation can compare
    // the old state with the new one at the end.
    OSIWindow* front = GetFront(true);
    OSIPurgeWindowEvents(this);
    // A gesture in progress on this window ends with it.
    if (gOSIEvent.trackedWindow == this) {
        gOSIEvent.trackedWindow = nullptr;
        gOSIEvent.trackedControl = nullptr;
    }
    // Each child's destructor takes it out of this chain, which moves firstChild_ on and ends the
    // loop.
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
    // This needs a visible window with a live handle to work out the area, so it comes before the
    // host window is destroyed.
    InvalDeskBehind();
    UnlinkFromList();
    DeleteControls();
    if (handle_) {
        if (OSIWindowLists::DeskHandle() == handle_) OSIWindowLists::SetDeskHandle(nullptr);
        HostDestroyWindow(handle_);
        handle_ = nullptr;
    }
    UpdateActivation(front);
    OSIWindowLists::UnlinkAll(this);
}

void OSIWindow::DeleteControls() {
    OSIControl* head = controls_;
    // The head is cleared before the chain is deleted, so code that looks up controls in the
    // meantime finds none.
    controls_ = nullptr;
    if (head) OSIGetControlLayer().DeleteChain(head);
    focusedControl_ = nullptr;
}

void OSIWindow::Activate(bool active) {
    if (focusedControl_) {
        BeginDraw();
        OSIGetControlLayer().Activate(focusedControl_, active);
        EndDraw();
        return;
    }
    if (!handle_) return;
    // Without a focused control the window itself takes the keyboard focus.
    HostSetFocus(handle_);
}

void OSIWindow::Idle(OSIEvent&) {
    if (focusedControl_) OSIGetControlLayer().Idle(focusedControl_);
}

// Looks for the first default button in the chain; without one it returns false and leaves the
// event untouched.
bool OSIWindow::EnterKey(OSIEvent& event) {
    OSIControlLayer& layer = OSIGetControlLayer();
    OSIControl* button = controls_;
    while (button && layer.Kind(button) != "DBUT"_4cc)
        button = layer.Next(button);
    if (!button) return false;
    // A click on the default button: press, a short pause, release, and the change reported
    // whatever the button answered.
    const OSIRect r = layer.Rect(button);
    // The top left corner belongs to the button's rectangle, since only the right and bottom edges
    // are excluded.
    event.where.Set(r.left, r.top);
    bool keep = false, changed = false;
    BeginDraw();
    event.what = kOSIMouseDown;
    layer.Track(button, event, &keep, &changed);
    OSIDelay(14);
    event.what = kOSIMouseUp;
    layer.Track(button, event, &keep, &changed);
    EndDraw();
    // The event may be the global record, so it is not left holding the made-up mouse release.
    event.what = kOSINullEvent;
    OSINotifyControlChanged(this, button);
    return true;
}

bool OSIWindow::TabKey(OSIEvent&) {
    AdvanceFocus();
    return true;
}

bool OSIWindow::ControlKey(OSIEvent& event) {
    if (!focusedControl_) return false;
    // The control is kept in a local because handling the key may move the focus; the change is
    // then reported for the control that got the key. The result is true even when nothing
    // changed.
    OSIControl* control = focusedControl_;
    if (OSIGetControlLayer().Key(control, event)) OSINotifyControlChanged(this, control);
    return true;
}

void OSIWindow::CloseRequest(OSIEvent&) {
    OSIPostCloseWindow(this);
}

void OSIWindow::GetToolTip(OSIEvent&, OSIString& text) {
    text.Clear();
}

void OSIWindow::Draw(OSIEvent&) {
    // Erasing fills the whole content with grey, so it must come before the controls are drawn.
    EraseContent();
    DrawControls();
}

void OSIWindow::DrawControls() {
    OSIControlLayer& layer = OSIGetControlLayer();
    for (OSIControl* c = controls_; c; c = layer.Next(c))
        layer.Draw(c);
}

OSIControl* OSIWindow::GetControl(int32_t id) const {
    if (!controls_) return nullptr;
    return OSIGetControlLayer().FindById(controls_, id);
}

OSIControl* OSIWindow::FindControlAt(OSIPoint point) const {
    if (!controls_) return nullptr;
    return OSIGetControlLayer().FindAt(controls_, point);
}

void OSIWindow::AdvanceFocus() {
    // The control after the focused one, else the first that can take the focus; the one
    // found is activated even when it already had the focus.
    OSIControlLayer& layer = OSIGetControlLayer();
    if (!controls_) return;
    // With a chain A, B, C that can all take the focus, focus on A leads to B; focus on C finds
    // nothing further, and the second search starts again at A.
    OSIControl* found = layer.NextFocusable(controls_, focusedControl_);
    if (!found) found = layer.NextFocusable(controls_, nullptr);
    if (!found) return;
    BeginDraw();
    if (focusedControl_) layer.Activate(focusedControl_, false);
    focusedControl_ = found;
    layer.Activate(found, true);
    EndDraw();
}

void OSIWindow::FocusControl(OSIControl* control) {
    if (focusedControl_ == control) return;
    OSIControlLayer& layer = OSIGetControlLayer();
    if (focusedControl_) layer.Activate(focusedControl_, false);
    focusedControl_ = control;
    if (control) layer.Activate(control, true);
}

// Puts the child at the head of the chain, so the newest child comes first. The child must not
// already have a parent, because its old chain is not updated; from here on this window deletes
// it.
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
    // At most 254 bytes are kept: a host title of 300 bytes comes back as its first 254.
    s.SetBytes(text.data(), int(std::min<size_t>(text.size(), 254)));
    return s;
}

void OSIWindow::SetTitle(const OSIString& title) {
    // An unchanged title returns early and spares a repaint of the frame.
    if (title == GetTitle()) return;
    HostSetWindowText(handle_, title.Std());
    // The title is part of the frame the program paints itself, so a repaint is requested; 1
    // stands for the whole frame.
    HostSendMessage(handle_, WM_NCPAINT, 1, 0);
}

bool OSIWindow::IsVisible() const {
    return HostIsWindowVisible(handle_);
}

void OSIWindow::Show(bool show) {
    OSIWindow* front = GetFront(true);
    if (IsVisible() == show) return;
    // InvalDeskBehind does nothing for a hidden window, so it runs before hiding but after
    // showing.
    if (!show) InvalDeskBehind();
    if (show) erased_ = false;
    HostShowWindow(handle_, show ? SW_SHOWNORMAL : SW_HIDE);
    if (show) InvalDeskBehind();
    UpdateActivation(front);
    if (controls_) OSIGetControlLayer().Show(controls_, show);
    // Children follow their parent's visibility, but only when the parent's own state changes,
    // because of the early return above.
    for (OSIWindow* c = firstChild_; c; c = c->nextSibling_)
        c->Show(show);
}
