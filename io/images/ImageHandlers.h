// Images in and out through the image handlers of the plug-in registry: the export through a
// chosen exporter (with or without the save dialog) and the import by the importers whose
// extensions take the file's name, tried in registration order.
#pragma once
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"

// The exporter's EX2D on the image; its result.
[[nodiscard]] OSIErr ExportImageThroughHandler(const OSIFileSpec& file, const OSIImage& image,
                                               PlugInRecord* exporter);
// The save dialog over the image exporters, then the export: 1 when cancelled, else the
// exporter's status. A failed export is reported with the file's path and why; one that
// succeeded clears a failure message an earlier command left.
[[nodiscard]] OSIErr ExportImageDialog(const OSIImage* image);
// The file's extension (after the last '.' of its last path element) replaced by the
// exporter's default one; 1 when the name would not fit.
[[nodiscard]] OSIErr SetFileExtensionFromPlugIn(OSIFileSpec* file, PlugInRecord* exporter);
// The picture of the first matching importer that succeeds; null when none does or none
// matches (then no entry is called). What a failed importer made is deleted.
std::unique_ptr<OSIImage> ImportImageWithPlugIns(const OSIFileSpec& file);

// Registers the two services above with the materials, so textures and the World's backdrop
// are read and written through the handlers.
void RegisterImageFileServices();
