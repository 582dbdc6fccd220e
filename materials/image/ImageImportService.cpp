// The registered picture importer, or the picture reader.
#include "materials/image/ImageImportService.h"

#include "platform/image/OSIPictureReader.h"
#include "platform/io/OSIFile.h"

namespace {
ImageImportService* gService = nullptr;
} // namespace

void RegisterImageImportService(ImageImportService* service) {
    gService = service;
}

std::unique_ptr<OSIImage> ImportImageThroughService(const OSIFileSpec& file) {
    // A registered service has the last word: when its Import returns null, the picture reader
    // below is not tried.
    if (gService) return gService->Import(file);
    std::unique_ptr<OSIImage> image;
    // A failed read drops whatever it left behind, so the caller gets null.
    if (OSIReadPictureFile(file.GetPath(), &image) != kOSINoErr) image.reset();
    return image;
}
