// The resource editor's small dialogs: the window-properties dialog of a template ("Window
// Info..."), the in-place string editor and the dialog that names a new language. Each edits
// the caller's data and closes itself.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "resedit/OSIResDependentWindow.h"

class OSIResWINDData;

// WIND 9004: 1 the title, 2-9 position, size, minimum and maximum size (h then v), 10 the
// frame kind, 11-17 the flag bits 0x80, 0x8, 0x10, 0x20, 0x400, 0x800, 0x1000; 0 OK.
class OSIResEditWindow : public OSIResDependentWindow {
public:
    static constexpr uint16_t kTemplate = 9004;
    // Null when the window cannot be made. Closes with the editor or the template.
    static OSIResEditWindow* Create(OSIWindow* owner, OSIResWINDData* data);
    OSIResEditWindow(OSIWindow* owner, OSIResWINDData* data);

    void LoadControls();
    void StoreControls();
    void ControlChanged(OSIEvent& event) override;

protected:
    void Forget() override;

private:
    OSIWindow* owner_;
    OSIResWINDData* data_;
};

// WIND 9002: control 0 the text field, laid over a rectangle of another window; Enter stores
// the text into the string.
class OSIResEditString : public OSIResDependentWindow {
public:
    static constexpr uint16_t kTemplate = 9002;
    // The rectangle in screen coordinates; the owner (may be null) is redrawn after Enter. The
    // window closes when the owner goes away, and when the record holding the string (the
    // subject, may be null) does.
    static OSIResEditString* Create(OSIWindow* owner, const OSIRect& rect, OSIString* string,
                                    const void* subject = nullptr);
    OSIResEditString(OSIWindow* owner, const OSIRect& rect, OSIString* string, const void* subject);

    bool EnterKey(OSIEvent& event) override;

protected:
    void Forget() override;

private:
    OSIWindow* owner_;
    OSIString* string_;
};

// WIND 9005: 2 the name field, 0 OK, 1 Cancel. The outcome is 0 from the opening on, 1 after
// OK; name and outcome belong to the caller and outlive the dialog.
class OSIResAddLanguage : public OSIResDependentWindow {
public:
    static constexpr uint16_t kTemplate = 9005;
    static OSIResAddLanguage* Create(OSIString* name, int32_t* outcome);
    OSIResAddLanguage(OSIString* name, int32_t* outcome);

    void ControlChanged(OSIEvent& event) override;

protected:
    void Forget() override {}

private:
    OSIString* name_;
    int32_t* outcome_;
};
