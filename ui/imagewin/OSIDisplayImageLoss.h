// OSIDisplayImageLoss: the dialog an unsaved image window opens when asked to close: save and
// close, keep the window open, or close without saving. It clears its owner's pointer to it
// when it goes.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class OSIDisplayImage;

class OSIDisplayImageLoss : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 8003;
    enum : int32_t { kSave = 0, kKeep = 1, kDiscard = 2 };

    // Null when it cannot be made.
    static OSIDisplayImageLoss* Create(OSIDisplayImage* owner);
    // Beeps; shown by its template's flags.
    explicit OSIDisplayImageLoss(OSIDisplayImage* owner);
    ~OSIDisplayImageLoss() override;

    void ControlChanged(OSIEvent& event) override;
    // The close box keeps the image window, as the keep button does.
    void CloseRequest(OSIEvent& event) override;

    OSIDisplayImage* GetOwner() const { return owner_; }

private:
    friend class OSIDisplayImage;
    // Posts this dialog's delayed deletion once.
    void PostClose();

    OSIDisplayImage* owner_ = nullptr;
    bool closePosted_ = false;
};
