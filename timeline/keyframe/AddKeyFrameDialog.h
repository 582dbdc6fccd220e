// AddKeyFrameDialog: the modeless window that offers the key frame an edit needs at the
// document's current time, for one object or for every selected object that lacks one. Adding
// is one undo step; any control closes the window, which deletes itself later.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class Object;

class AddKeyFrameDialog : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 7701;
    enum : int32_t { kAdd = 0, kCancel = 1 };

    // Opens the dialog with a beep for the object, or for the selection when null; nothing
    // opens when the window cannot be built. The dialog, or null.
    static AddKeyFrameDialog* Create(Object* object);
    explicit AddKeyFrameDialog(Object* object); // throws when the window cannot be built

    // Control 0 adds the key frames; every control then closes the dialog.
    void ControlChanged(OSIEvent& event) override;
    // Keys the object (when it is still in the scene and has no key frame at the current time)
    // or, without one, every selected object lacking a key frame at that time.
    void AddKeyFrames();

    // The id of the object to key; 0 for the selection.
    int32_t ObjectId() const { return objectId_; }
    bool Closing() const { return closing_; }

private:
    void AddToObject(Object* object);
    void AddToSelection();

    // Kept by id: the object may be deleted (or undone) while the dialog is open.
    int32_t objectId_ = 0;
    bool closing_ = false;
};
