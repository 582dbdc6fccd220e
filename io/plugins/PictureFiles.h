// The built-in picture handlers: "QuickTime Picture" export (a QuickDraw picture behind a
// 512-byte header) and import (every picture the picture reader reads), and the two GIF
// exporters.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"

int32_t PictureExportEntry(int32_t selector, int32_t size, void* block);
int32_t PictureImportEntry(int32_t selector, int32_t size, void* block);
int32_t GIFExportEntry(int32_t selector, int32_t size, void* block);
int32_t GIFTransparentExportEntry(int32_t selector, int32_t size, void* block);

// Writes the image over the file through a temporary file: 512 zero bytes, then the picture
// recorded with alpha (four components). 0, or the status of the failed step; the old file
// stays on any failure.
[[nodiscard]] OSIErr ExportQuickTimePicture(const OSIFileSpec& file, OSIImage* image);
// The picture of the file, or null when the reader cannot read it.
std::unique_ptr<OSIImage> ImportQuickTimePicture(const OSIString& path);
// An image none of whose pixels has a non-zero top byte becomes fully opaque.
void SetOpaqueIfNoAlpha(OSIImage* image);
