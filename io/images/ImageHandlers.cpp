// The host side of EX2D and IM2D.
#include "io/images/ImageHandlers.h"

#include "app/desk/ErrorReport.h"
#include "io/plugins/PlugInHost.h"
#include "materials/image/ImageExportService.h"
#include "materials/image/ImageImportService.h"
#include "scene/document/ExternalFile.h"

OSIErr ExportImageThroughHandler(const OSIFileSpec& file, const OSIImage& image,
                                 PlugInRecord* exporter) {
    if (!exporter || !exporter->entry) return kOSIErrOpen;
    // The block holds only this local's address, so it must live until the entry returns.
    PIFile target = PlugInFileOf(file);
    PIExport2DParams block{};
    block.callback = PlugInHostCallback;
    block.file = &target;
    // The parameter block takes a non-const pointer, hence the cast; the exporter gets the image
    // object as well as its raw pixel layout.
    block.image = const_cast<OSIImage*>(&image);
    block.pixels = image.GetPixels();
    block.stride = image.Stride();
    block.width = image.Width();
    block.height = image.Height();
    return OSIErr(exporter->entry(kPISelectorExport2D, int32_t(sizeof block), &block));
}

OSIErr ExportImageDialog(const OSIImage* image) {
    if (!image) return kOSIErrOpen;
    OSIFile file;
    PlugInRecord* chosen = nullptr;
    // Cancelling leaves here, before anything is reported or the message line is cleared.
    if (OSIErr err = file.SaveDialog(PlugInsOfKind(kPlugInImageExport), &chosen)) return err;
    const OSIErr err = ExportImageThroughHandler(file, *image, chosen);
    if (err)
        ReportSaveError(err, file);
    else
        ClearMessageLine();
    return err;
}

OSIErr SetFileExtensionFromPlugIn(OSIFileSpec* file, PlugInRecord* exporter) {
    // Works on a copy of the path, so the file keeps its name when the extension cannot be
    // replaced.
    OSIString path = file->GetPath();
    if (!ReplaceExtensionForExporter(&path, exporter)) return kOSIErrOpen;
    return file->SetPath(path);
}

std::unique_ptr<OSIImage> ImportImageWithPlugIns(const OSIFileSpec& file) {
    OSIString name;
    file.GetName(&name);
    PIFile source = PlugInFileOf(file);
    for (PlugInRecord* r = PlugInsOfKind(kPlugInImageImport); r; r = r->queryNext) {
        if (!r->entry || !r->MatchesFileName(name)) continue;
        // A fresh zeroed block for each importer, so no image pointer carries over from one that
        // failed.
        PIImport2DParams block{};
        block.callback = PlugInHostCallback;
        block.file = &source;
        const int32_t result = r->entry(kPISelectorImport2D, int32_t(sizeof block), &block);
        // Owned before the result is looked at, so a failed importer's image is deleted on the way
        // to the next one.
        std::unique_ptr<OSIImage> image(static_cast<OSIImage*>(block.image));
        // Only the low 16 bits are the status: 0x10000 counts as success. Success ends the search
        // even when the importer left no image, and null is returned then.
        if ((result & 0xFFFF) == 0) return image;
        // A failed importer's image goes; the next importer is asked.
    }
    return nullptr;
}

namespace {
class HandlerImageFiles : public ImageExportService, public ImageImportService {
public:
    OSIErr Export(const OSIFileSpec& file, const OSIImage& image, PlugInRecord* exporter) override {
        return ExportImageThroughHandler(file, image, exporter);
    }
    std::unique_ptr<OSIImage> Import(const OSIFileSpec& file) override {
        return ImportImageWithPlugIns(file);
    }
};
// Has static lifetime, so the pointers registered below stay valid while the program runs. It
// keeps no state, and one object can serve both interfaces.
HandlerImageFiles gHandlerImageFiles;
} // namespace

void RegisterImageFileServices() {
    RegisterImageExportService(&gHandlerImageFiles);
    RegisterImageImportService(&gHandlerImageFiles);
}
