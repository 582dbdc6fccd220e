// The picture and GIF handlers behind the plug-in entry signature.
#include "io/plugins/PictureFiles.h"

#include "io/plugins/PlugInHost.h"
#include "platform/image/OSIGifWriter.h"
#include "platform/image/OSIPictQuickDraw.h"
#include "platform/image/OSIPictureReader.h"
#include "platform/io/OSIReplaceFile.h"

namespace {
constexpr const char* kPictureName = "QuickTime Picture";
constexpr const char* kImportTypes =
    "PICT .PIC .PCT TIFF .TIFF .TIF GIFf .GIF JPEG .JPEG .JPG PNGf .PNG TPIC .TGA .PS BMP .BMP";

// Does the work of both GIF entries, which differ only in the transparent argument. A missing
// image is reported with the same error as a file that cannot be named, and is tested first
// because the writer takes the image by reference.
int32_t ExportGIF(void* block, int transparent) {
    auto* p = static_cast<PIExport2DParams*>(block);
    OSIFileSpec file;
    if (!p->image || PlugInFileSpec(p->file, &file)) return kOSIErrOpen;
    return WriteGIFImage(file, *static_cast<OSIImage*>(p->image), transparent);
}
} // namespace

int32_t PictureExportEntry(int32_t selector, int32_t, void* block) {
    // Start-up is answered before the block is cast, because the block has the export layout only
    // for the export selector.
    if (PlugInAnswerStartUp(selector, block, kPIKindImageExport, kPictureName, ".PIC")) return 0;
    if (selector != kPISelectorExport2D) return 0;
    auto* p = static_cast<PIExport2DParams*>(block);
    OSIFileSpec file;
    if (PlugInFileSpec(p->file, &file)) return kOSIErrOpen;
    return ExportQuickTimePicture(file, static_cast<OSIImage*>(p->image));
}

int32_t PictureImportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPIKindImageImport, kPictureName, kImportTypes))
        return 0;
    if (selector != kPISelectorImport2D) return 0;
    auto* p = static_cast<PIImport2DParams*>(block);
    OSIFileSpec file;
    if (PlugInFileSpec(p->file, &file)) return 1;
    // Ownership leaves the smart pointer here: the caller gets a bare pointer in the block and
    // must dispose of the image. On failure the block holds null and the status is 1.
    OSIImage* image = ImportQuickTimePicture(file.GetPath()).release();
    p->image = image;
    return image ? 0 : 1;
}

int32_t GIFExportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPIKindImageExport, "Compuserve GIF", ".GIF"))
        return 0;
    return selector == kPISelectorExport2D ? ExportGIF(block, 0) : 0;
}

int32_t GIFTransparentExportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPIKindImageExport, "Compuserve GIF Transparent",
                            ".GIF"))
        return 0;
    return selector == kPISelectorExport2D ? ExportGIF(block, 1) : 0;
}

OSIErr ExportQuickTimePicture(const OSIFileSpec& file, OSIImage* image) {
    if (!image) return kOSIErrMemory;
    OSIReplaceFile save;
    if (OSIErr err = save.Begin(file)) return err;
    OSIGWorld* world = image->GetGWorld();
    if (!world) return kOSIErrMemory;
    // A picture file begins with 512 bytes that readers skip, so the picture data has to start
    // right after them.
    static const uint8_t kHeader[512] = {};
    // From here on errors are kept in err instead of returned at once, so that every path reaches
    // ReleaseGWorld.
    OSIErr err = save.Stream().Write(kHeader, sizeof kHeader);
    if (!err) {
        // Recorded with four components, so the alpha byte goes into the picture.
        const int16_t components = world->pixMap.cmpCount;
        world->pixMap.cmpCount = 4;
        err = OSIRecordPicture(save.Stream(), world->pixMap);
        // Put back even when recording failed, since the pixel map belongs to the image and is
        // used after this call.
        world->pixMap.cmpCount = components;
    }
    image->ReleaseGWorld();
    if (!err) err = save.Commit();
    return err; // without a commit the temporary file goes and the old file stays
}

std::unique_ptr<OSIImage> ImportQuickTimePicture(const OSIString& path) {
    std::unique_ptr<OSIImage> image;
    if (OSIReadPictureFile(path, &image) != kOSINoErr) return nullptr;
    // Without this, a picture stored without alpha would come in with zero alpha and count as
    // fully transparent.
    SetOpaqueIfNoAlpha(image.get());
    return image;
}

// Works in two passes. The first returns at the first pixel with a nonzero top byte, which shows
// that the picture carries alpha, and nothing is changed. Only when every top byte is zero does
// the second pass set them all to 255, so 0x00336699 becomes 0xFF336699. Setting pixels during the
// first pass would spoil pictures whose alpha appears only in a later row.
void SetOpaqueIfNoAlpha(OSIImage* image) {
    for (int32_t y = image->Height() - 1; y >= 0; --y)
        for (const uint32_t* p = image->Row(y); p != image->Row(y) + image->Width(); ++p)
            if (*p >> 24) return;
    for (int32_t y = image->Height() - 1; y >= 0; --y)
        for (uint32_t* p = image->Row(y); p != image->Row(y) + image->Width(); ++p)
            *p |= 0xFF000000u;
}
