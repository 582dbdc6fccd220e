// OSINativeEdit: creation over the owner window, text in and out, focus and the subclass
// procedure that follows the keyboard focus.
#include "platform/windows/OSINativeEdit.h"

#include <algorithm>
#include <new>

#include "platform/types/OSICreate.h"
#include "platform/windows/OSIUIFonts.h"
#include "platform/windows/OSIWindow.h"

namespace {
// The edit class's own procedure, the same for every field.
HostWndProc gEditClassProc = nullptr;

// The program window an edit field lies in.
OSIWindow* OwnerOf(HostWindow* handle) {
    return OSIWindow::FromHWND(HostGetParent(handle));
}
} // namespace

OSINativeEdit* OSINativeEdit::Create(OSIWindow* owner, OSIControl* control, const OSIRect& rect) {
    return OSICreate<OSINativeEdit>(owner, control, rect);
}

OSINativeEdit::OSINativeEdit(OSIWindow* owner, OSIControl* control, const OSIRect& rect)
    : owner_(owner), control_(control) {
    if (!owner || !owner->GetHandle()) throw std::bad_alloc();
    if (rect.right - rect.left > kMaxSide || rect.bottom - rect.top > kMaxSide)
        throw std::bad_alloc();
    handle_ = HostCreateWindow(kHostEditClass, "", owner->GetHandle(), rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top);
    if (!handle_) throw std::bad_alloc();
    HostSetUserData(handle_, reinterpret_cast<uintptr_t>(control));
    HostSendMessage(handle_, WM_SETFONT, reinterpret_cast<uintptr_t>(OSIGetUIFont(0)), 1);
    HostSendMessage(handle_, EM_SETSEL, 0, -1);
    gEditClassProc = HostSetWindowProc(handle_, OSINativeEditProc);
}

OSINativeEdit::~OSINativeEdit() {
    if (handle_) HostDestroyWindow(handle_);
    handle_ = nullptr;
}

void OSINativeEdit::SetRect(const OSIRect& r) {
    if (handle_)
        HostSetWindowPos(handle_, nullptr, r.left, r.top, std::min(r.right - r.left, kMaxSide),
                         std::min(r.bottom - r.top, kMaxSide), SWP_NOZORDER);
}

void OSINativeEdit::Update() {
    if (handle_) HostUpdateWindow(handle_);
}

void OSINativeEdit::Activate(bool on) {
    if (handle_ && on) {
        HostSetFocus(handle_);
        HostSendMessage(handle_, EM_SETSEL, 0, -1);
        HostInvalidateRect(handle_, nullptr, true);
    }
    if (handle_) HostUpdateWindow(handle_);
}

void OSINativeEdit::Show(bool on) {
    if (!handle_) return;
    // A field hidden with the keyboard focus (its tab page left, say) hands the focus to its
    // window, so that typing never lands in a field nobody sees.
    if (!on && HostGetFocus() == handle_ && owner_) HostSetFocus(owner_->GetHandle());
    HostShowWindow(handle_, on ? SW_SHOWNORMAL : SW_HIDE);
    if (on) HostUpdateWindow(handle_);
}

void OSINativeEdit::SetText(const OSIString* text) {
    if (!text) return;
    // The window procedure reports no edit change while the window is not marked constructed.
    const uint32_t flags = owner_ ? owner_->GetFlags() : 0;
    if (owner_) owner_->SetFlags(flags & ~OSIWindow::kConstructed);
    if (handle_) {
        HostSetWindowText(handle_, text->Std());
        HostSendMessage(handle_, EM_SETSEL, 0, -1);
        HostUpdateWindow(handle_);
    }
    if (owner_ && OSIWindow::IsInList(owner_) && (flags & OSIWindow::kConstructed))
        owner_->SetFlags(owner_->GetFlags() | OSIWindow::kConstructed);
}

void OSINativeEdit::GetText(OSIString* out) const {
    if (!out) return;
    out->Clear();
    if (!handle_) return;
    const std::string text = HostGetWindowText(handle_);
    out->SetBytes(text.data(), int(std::min<size_t>(text.size(), 254)));
}

intptr_t OSINativeEditProc(HostWindow* handle, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    auto* control = reinterpret_cast<OSIControl*>(HostGetUserData(handle));
    OSIWindow* owner = OwnerOf(handle);
    if (control && owner) {
        switch (message) {
        case WM_NCHITTEST: {
            // A field refuses the mouse whenever its window does (a modal window in front).
            const intptr_t hit = HostSendMessage(owner->GetHandle(), WM_NCHITTEST, 0, lParam);
            if (hit == HTERROR || hit == HTTRANSPARENT) return hit;
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            owner->Select();
            [[fallthrough]];
        case WM_SETFOCUS:
            owner->BeginDraw();
            owner->FocusControl(control);
            owner->EndDraw();
            break;
        default:
            break;
        }
    }
    if (!gEditClassProc || !HostIsWindow(handle)) return 0;
    return gEditClassProc(handle, message, wParam, lParam);
}
