/*
 * Opens picture and movie files in windows of their own. The menu command asks for a file and
 * picks the movie or the image route by the plug-in records that accepted it. Both window
 * functions report their own failures, so a caller only has to test for null.
 */
#include "io/images/ImageCommands.h"

#include "app/commands/CommandTargets.h"
#include "app/desk/ErrorReport.h"
#include "io/images/ImageHandlers.h"
#include "materials/image/Image.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSICreate.h"
#include "ui/moviewin/OSIDisplayMovie.h"

DisplayImage::DisplayImage(std::unique_ptr<OSIImage> image, bool unsaved)
    : OSIDisplayImage(std::move(image), unsaved) {}

OSIErr DisplayImage::SaveImage() {
    return ExportImageDialog(GetImage());
}

std::unique_ptr<OSIImage> OpenImageFile() {
    OSIFileSpec chosen;
    if (ChooseImageFile(&chosen, nullptr) != kOSINoErr) return nullptr;
    return ImportImageWithPlugIns(chosen);
}

OSIWindow* OpenImageWindow(const OSIFileSpec& file) {
    std::unique_ptr<OSIImage> image = ImportImageWithPlugIns(file);
    OSIWindow* w = image ? OSICreate<DisplayImage>(std::move(image), false) : nullptr;
    if (!w)
        ReportOpenError(kOSIErrOpen, file, FileKind::kPicture);
    else
        ClearMessageLine();
    return w;
}

OSIWindow* OpenMovieWindow(const OSIFileSpec& file) {
    OSIErr status = kOSINoErr;
    OSIWindow* w = OSIDisplayMovie::Create(file.GetPath(), &status);
    // If no window came and the status is still zero, kOSIErrOpen is reported, so that a failure
    // is never shown as success.
    if (!w)
        ReportOpenError(status ? status : kOSIErrOpen, file, FileKind::kMovie);
    else
        ClearMessageLine();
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
    // The whole accepted chain is searched, not just its head, and one match is enough. A kind
    // without a plug-in leaves a null entry, which is passed over.
    for (const PlugInRecord* r = accepted; r && !movie; r = r->queryNext)
        for (const PlugInRecord* m : movieTypes)
            movie = movie || (m && r == m);
    OSIWindow* w = movie ? OpenMovieWindow(file) : OpenImageWindow(file);
    // The cause has already been reported by the window function.
    return w ? kOSINoErr : kOSIErrMemory;
}
