// varnholt: the Quelvaris Pro program. The one argument is a document to open.
#include "app/frame/AppFrame.h"

int main(int argc, char** argv) {
    AppFrame frame;
    OSIStartOptions options;
    options.backend = HostBackendKind::kSdl;
    return OSIWinMain(frame, argc > 1 ? argv[1] : "", options);
}
