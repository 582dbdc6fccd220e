// varnholt: the Quelvaris Pro program. The one argument is a document to open.
#include "app/frame/AppFrame.h"
#include "ui/controls/OSIControlsInstall.h"

int main(int argc, char** argv) {
    OSIInstallControls();
    AppFrame frame;
    const OSIStartOptions options; // the screen, the program's own folder
    return OSIWinMain(frame, argc > 1 ? argv[1] : "", options);
}
