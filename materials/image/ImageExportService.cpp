// The registered picture exporter.
#include "materials/image/ImageExportService.h"

namespace {
ImageExportService* gService = nullptr;
} // namespace

void RegisterImageExportService(ImageExportService* service) {
    // The pointer is only borrowed: nothing here deletes it, so a service must outlive its
    // registration or be replaced by null first.
    gService = service;
}

OSIErr ExportImageWithPlugIn(const OSIFileSpec& file, const OSIImage& image,
                             PlugInRecord* exporter) {
    return gService ? gService->Export(file, image, exporter) : kOSIErrOpen;
}
