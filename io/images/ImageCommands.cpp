#include "io/images/ImageCommands.h"

#include "app/commands/CommandTargets.h"
#include "app/desk/ErrorReport.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSICreate.h"
#include "ui/imagewin/OSIOpenImage.h"
#include "ui/moviewin/OSIDisplayMovie.h"

DisplayImage::DisplayImage(std::unique_ptr<OSIImage> image, bool unsaved)
    : OSIDisplayImage(std::move(image), unsaved) {}

OSIErr DisplayImage::SaveImage() {
    ReportUnavailable(Unavailable::kImageExport);
    return kOSIErrOpen;
}

OSIWindow* OpenImageWindow(const OSIFileSpec& file) {
    // The one image importer is the built-in picture reader: the file goes to it when an
    // importer's extensions take the name.
    OSIString name;
    file.GetName(&name);
    bool taken = false;
    for (const PlugInRecord* r = PlugInsOfKind(kPlugInImageImport); r && !taken; r = r->queryNext)
        taken = r->MatchesFileName(name);
    if (!taken) return nullptr;
    OSIErr status = kOSINoErr;
    OSIDisplayImage* w = OSIOpenImageWindow(
        file.GetPath(),
        [](std::unique_ptr<OSIImage> image) -> OSIDisplayImage* {
            return OSICreate<DisplayImage>(std::move(image), false);
        },
        &status);
    if (!w) ReportError(status ? status : kOSIErrOpen);
    return w;
}

OSIWindow* OpenMovieWindow(const OSIFileSpec& file) {
    OSIWindow* w = OSIDisplayMovie::Create(file.GetPath());
    if (!w) ReportError(kOSIErrOpen); // not a movie, or damaged
    return w;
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
