// Reading a picture file through the image importer plug-ins: the plug-in host above
// implements the service and registers it at start-up. Without one, the picture reader reads
// the file itself.
#pragma once
#include <memory>

class OSIFileSpec;
class OSIImage;

class ImageImportService {
public:
    virtual ~ImageImportService() = default;
    // The picture of the file, or null when no importer reads it.
    virtual std::unique_ptr<OSIImage> Import(const OSIFileSpec& file) = 0;
};
// Null: none.
void RegisterImageImportService(ImageImportService* service);

std::unique_ptr<OSIImage> ImportImageThroughService(const OSIFileSpec& file);
