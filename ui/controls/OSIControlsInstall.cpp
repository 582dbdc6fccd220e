// Start-up step of the controls layer: the window layer reaches controls through it.
#include "ui/controls/OSIControlsInstall.h"

#include "ui/controls/OSIColorDialog.h"
#include "ui/controls/OSIControlsLayer.h"
#include "ui/controls/OSIFileDialog.h"

void OSIInstallControls() {
    static OSIControlsLayer layer;
    OSISetControlLayer(&layer);
    static OSIControlsColorDialog colorDialog;
    OSISetColorDialogUI(&colorDialog);
    static OSIControlsFileDialog fileDialogs;
    OSISetFileDialogUI(&fileDialogs);
}
