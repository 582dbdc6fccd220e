// varnholt: the Quelvaris Pro program. The one argument is a document to open.
#include "app/frame/AppFrame.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpsInstall.h"

int main(int argc, char** argv) {
    OSIInstallControls();
    OSIInstallPopUps();
    AppFrame frame;
    OSIStartOptions options;
    options.backend = HostBackendKind::kSdl;
    return OSIWinMain(frame, argc > 1 ? argv[1] : "", options);
}
