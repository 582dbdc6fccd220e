// Writing a picture in an exporter plug-in's format: the plug-in host above implements the
// service and registers it at start-up. Without one, writing through an exporter is refused (1).
#pragma once
#include "platform/types/OSITypes.h"

class OSIFileSpec;
class OSIImage;
class PlugInRecord;

class ImageExportService {
public:
    virtual ~ImageExportService() = default;
    [[nodiscard]] virtual OSIErr Export(const OSIFileSpec& file, const OSIImage& image,
                                        PlugInRecord* exporter) = 0;
};
// Null: none.
void RegisterImageExportService(ImageExportService* service);

[[nodiscard]] OSIErr ExportImageWithPlugIn(const OSIFileSpec& file, const OSIImage& image,
                                           PlugInRecord* exporter);
