/*
 * Holds the exporter, the square size and the file counter of a texture export in file-level
 * variables, which SetTextureExportOptions sets before textures are saved or rendered. An object's
 * material is either rendered to an image and written to a numbered file, or rendered to a pixel
 * block for the caller. The counter runs on from object to object until the options are set again.
 */
#include "io/plugins/TextureExport.h"

#include <memory>
#include <string>

#include "io/images/ImageHandlers.h"
#include "materials/image/ImageExportService.h"
#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIMemory.h"

namespace {
PlugInRecord* gExporter = nullptr;
int32_t gSize = 0;
int32_t gCounter = 0;

constexpr int32_t kLastTextureNumber = 999;

// A shader of another class gives null from the cast, so such an object counts as having no
// material.
Shader* MaterialOf(Object* object) {
    return object ? dynamic_cast<Shader*>(object->GetShader()) : nullptr;
}
} // namespace

void SetTextureExportOptions(int32_t exporterChoice, int32_t sizeChoice) {
    gExporter = nullptr;
    if (exporterChoice > 0) {
        int32_t n = 1;
        for (PlugInRecord* r = PlugInsOfKind(kPlugInImageExport); r; r = r->queryNext, ++n)
            if (n == exporterChoice) {
                gExporter = r;
                break;
            }
    }
    // The mask keeps the shift count within 0..31, where it is defined: choice 3 gives 16 << 3 =
    // 128.
    gSize = int32_t(16u << (uint32_t(sizeChoice) & 31u));
    gCounter = 0;
}

int32_t GetTextureExportSize() {
    return gSize;
}

PlugInRecord* GetTextureExporter() {
    return gExporter;
}

OSIErr SaveObjectTexture(Object* object, const OSIFileSpec& base, OSIFileSpec* out) {
    if (out) *out = OSIFileSpec();
    Shader* material = MaterialOf(object);
    if (!gExporter || !material) return kOSINoErr;
    OSIFile texture;
    bool found = false;
    // The counter moves on even when a name fails or is taken, so no number is tried twice in one
    // export.
    while (!found && gCounter <= kLastTextureNumber) {
        const std::string name = "Texture_" + std::to_string(gCounter++);
        if (texture.SetInSameFolder(base, OSIString(name.c_str())) != kOSINoErr) continue;
        // The extension goes on before the existence check, because the full name is the one that
        // must be free.
        if (SetFileExtensionFromPlugIn(&texture, gExporter) != kOSINoErr) continue;
        found = !texture.Exists();
    }
    if (!found) return kOSIErrOpen;
    std::unique_ptr<OSIImage> image(material->RenderToImage(gSize, gSize));
    if (!image) return kOSIErrMemory;
    if (OSIErr err = ExportImageWithPlugIn(texture, *image, gExporter)) return err;
    if (out) (void)out->SetPath(texture.GetPath());
    return kOSINoErr;
}

OSIErr RenderObjectTexture(Object* object, int32_t* width, int32_t* height, uint32_t** pixels) {
    *pixels = nullptr;
    Shader* material = MaterialOf(object);
    if (!material) return kOSINoErr;
    const int32_t w = *width < 1 ? gSize : *width;
    const int32_t h = *height < 1 ? gSize : *height;
    // The sizes come from a handler: checked in 64 bits against what an image may hold.
    if (w < 0 || h < 0 || w > OSIImage::kMaxSide || h > OSIImage::kMaxSide ||
        int64_t(w) * h > OSIImage::kMaxPixels)
        return kOSIErrMemory;
    auto* block = static_cast<uint32_t*>(OSIMemAlloc(uint32_t(int64_t(w) * h * 4)));
    if (!block) return kOSIErrMemory;
    // The second argument is the row stride in pixels, here equal to the width, so rows follow
    // each other without gaps.
    material->RenderPixels(block, w, w, h);
    *pixels = block;
    *width = w;
    *height = h;
    return kOSINoErr;
}
