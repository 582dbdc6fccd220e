#include "io/images/ImageCommands.h"

#include "app/commands/CommandTargets.h"
#include "platform/io/PlugInRecord.h"

OSIWindow* OpenImageWindow(const OSIFileSpec&) {
    ReportUnavailable(Unavailable::kImageWindow);
    return nullptr;
}

OSIWindow* OpenMovieWindow(const OSIFileSpec&) {
    ReportUnavailable(Unavailable::kMovieWindow);
    return nullptr;
}

OSIErr OpenImageOrMovieCommand() {
    // The first registered open type of each movie kind.
    const PlugInRecord* movieTypes[] = {PlugInsOfKind(kPlugInMovieOpen),
                                        PlugInsOfKind(kPlugInFlashOpen),
                                        PlugInsOfKind(kPlugInGIFOpen)};
    OSIFile file;
    PlugInRecord* accepted = nullptr;
    if (OSIErr err = file.OpenDialog(PlugInsOfKind(kPlugInMovieKinds | kPlugInImageImport),
                                     &accepted, nullptr))
        return err;
    bool movie = false;
    for (const PlugInRecord* r = accepted; r && !movie; r = r->queryNext)
        for (const PlugInRecord* m : movieTypes)
            movie = movie || (m && r == m);
    OSIWindow* w = movie ? OpenMovieWindow(file) : OpenImageWindow(file);
    return w ? kOSINoErr : kOSIErrMemory;
}
