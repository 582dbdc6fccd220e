#include "io/images/ImageCommands.h"

#include "app/commands/CommandTargets.h"
#include "app/desk/ErrorReport.h"
#include "platform/image/OSIPictureReader.h"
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

namespace {
// The one image importer is the built-in picture reader: a file goes to it when an importer's
// extensions take the name.
bool ImporterTakes(const OSIFileSpec& file) {
    OSIString name;
    file.GetName(&name);
    for (const PlugInRecord* r = PlugInsOfKind(kPlugInImageImport); r; r = r->queryNext)
        if (r->MatchesFileName(name)) return true;
    return false;
}
} // namespace

std::unique_ptr<OSIImage> ImportImageFile(const OSIFileSpec& file) {
    std::unique_ptr<OSIImage> image;
    if (ImporterTakes(file) && OSIReadPictureFile(file.GetPath(), &image) != kOSINoErr)
        image.reset();
    return image;
}

std::unique_ptr<OSIImage> OpenImageFile() {
    OSIFile file;
    PlugInRecord* accepted = nullptr;
    if (file.OpenDialog(PlugInsOfKind(kPlugInImageImport), &accepted, nullptr) != kOSINoErr)
        return nullptr;
    return ImportImageFile(file);
}

OSIWindow* OpenImageWindow(const OSIFileSpec& file) {
    if (!ImporterTakes(file)) {
        ReportOpenError(kOSIErrOpen, file, FileKind::kPicture);
        return nullptr;
    }
    OSIErr status = kOSINoErr;
    OSIDisplayImage* w = OSIOpenImageWindow(
        file.GetPath(),
        [](std::unique_ptr<OSIImage> image) -> OSIDisplayImage* {
            return OSICreate<DisplayImage>(std::move(image), false);
        },
        &status);
    if (!w) ReportOpenError(status ? status : kOSIErrOpen, file, FileKind::kPicture);
    return w;
}

OSIWindow* OpenMovieWindow(const OSIFileSpec& file) {
    OSIErr status = kOSINoErr;
    OSIWindow* w = OSIDisplayMovie::Create(file.GetPath(), &status);
    if (!w) ReportOpenError(status ? status : kOSIErrOpen, file, FileKind::kMovie);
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
