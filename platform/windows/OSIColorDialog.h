// The colour dialog behind OSIColor::PickWithSystemDialog. The dialog is a modal window of the
// program built from controls, so the controls layer supplies it and installs it at start-up;
// without one installed the dialog answers "cancelled".
#pragma once
#include <cstdint>

class OSIColor;

class OSIColorDialogUI {
public:
    virtual ~OSIColorDialogUI() = default;
    // Runs the modal dialog on the colour with the session's 16 custom colours (0x00RRGGBB,
    // kept by the caller and edited in place). True, with the colour replaced, when the user
    // confirmed.
    virtual bool Run(OSIColor& colour, uint32_t (&custom)[16]) = 0;
};

// Installs a dialog that lives as long as the program; null removes it.
void OSISetColorDialogUI(OSIColorDialogUI* dialog);
