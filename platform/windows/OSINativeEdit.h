// OSINativeEdit: the host's edit field placed over a text-entry control. It does the typing,
// caret, selection and clipboard work; this wrapper places it, exchanges its text without a
// change report, and keeps the owner window's focused control in step with the keyboard focus.
#pragma once
#include "platform/host/Host.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"

class OSIControl;
class OSIWindow;

class OSINativeEdit {
public:
    // The largest side a field takes: a field holds a back buffer of its size, and its
    // rectangle comes from a template file.
    static constexpr int kMaxSide = 4096;

    // The rectangle is in the owner's content coordinates. Null when the field cannot be made.
    static OSINativeEdit* Create(OSIWindow* owner, OSIControl* control, const OSIRect& rect);
    // Throws when the field cannot be made or its rectangle is larger than kMaxSide.
    OSINativeEdit(OSIWindow* owner, OSIControl* control, const OSIRect& rect);
    ~OSINativeEdit();
    OSINativeEdit(const OSINativeEdit&) = delete;
    OSINativeEdit& operator=(const OSINativeEdit&) = delete;

    void SetRect(const OSIRect& rect);
    // Paints a pending update at once.
    void Update();
    // On: the keyboard focus with all the text selected. Off changes nothing but the update.
    void Activate(bool on);
    void Show(bool on);
    // Replaces the text and selects it all; the owner window is not told.
    void SetText(const OSIString* text);
    // The text, at most 254 characters.
    void GetText(OSIString* out) const;

    HostWindow* GetHandle() const { return handle_; }
    OSIControl* GetControl() const { return control_; }

private:
    HostWindow* handle_ = nullptr;
    OSIWindow* owner_ = nullptr;
    OSIControl* control_ = nullptr;
};

// The procedure every edit field of the program runs before the host's own.
intptr_t OSINativeEditProc(HostWindow* handle, uint32_t message, uintptr_t wParam, intptr_t lParam);
