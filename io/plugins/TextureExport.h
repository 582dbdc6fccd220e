// Texture export: the image exporter and square size the export dialog chose for object
// materials, the numbered texture files written beside an exported file, and materials rendered
// into pixel arrays for exporters that write textures themselves.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"

class Object;

// Choice 0 is no exporter; n takes the n-th image exporter in registration order (none when
// there are fewer). Size 16 << size choice (the shift taken modulo 32). The counter restarts.
void SetTextureExportOptions(int32_t exporterChoice, int32_t sizeChoice);
int32_t GetTextureExportSize();
PlugInRecord* GetTextureExporter();

// Writes the object's material as the next free "Texture_<n>" file beside the base path
// through the texture exporter. 0 (with the texture's path in *out when given) or 0 with *out
// emptied when there is no exporter or no material; 1 when no name up to 999 is free, 257 when
// the image cannot be made, else the exporter's status.
[[nodiscard]] OSIErr SaveObjectTexture(Object* object, const OSIFileSpec& base, OSIFileSpec* out);

// The material rendered into a new block of *width x *height pixels from OSIMemAlloc (rows
// top-down, stride = width), which the caller frees. A width or height below 1 becomes the
// texture size. No material: *pixels null, 0. 257 when the block cannot be had or its size is
// past what an image may hold (nothing allocated).
[[nodiscard]] OSIErr RenderObjectTexture(Object* object, int32_t* width, int32_t* height,
                                         uint32_t** pixels);
