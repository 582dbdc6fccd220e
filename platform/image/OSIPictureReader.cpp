// The picture reader: the format from the first bytes, then its decoder; the host layer's for
// PNG, JPEG, TIFF and GIF, our own for BMP, TGA and PICT. One size check serves them all.
#include "platform/image/OSIPictureReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/HostGif.h"
#include "platform/host/HostImageDecode.h"
#include "platform/host/HostJpeg.h"
#include "platform/image/OSIPictQuickDraw.h"
#include "platform/image/OSIPictureDecoders.h"
#include "platform/io/OSIFile.h"

namespace {

// Picks a decoder from the first bytes of a picture and returns a new OSIImage, or an error and a
// null image. OSIReadPictureFile loads a file into memory and passes it to OSIReadPicture, which
// gets the format from OSIPictureFormatOf and switches on it. The local readers adapt the host
// decoders and OSIReadPict to that contract: the host ones build into a local image sized by
// OSINewPictureImage and hand it over after success, so a failure halfway leaves the caller's
// pointer null.
bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// Our PICT: the pixel-map description of a 32-bit, four-component picture at byte 18.
constexpr uint8_t kPictMap[8] = {0, 2, 0, 32, 0, 4, 0, 8};
constexpr size_t kPictMapOffset = 18;

// A refusal becomes the too-large status; a value outside the enumerators leaves the switch and
// counts as damaged.
OSIErr FromHost(HostDecodeStatus status) {
    switch (status) {
    case HostDecodeStatus::kOk:
        return kOSINoErr;
    case HostDecodeStatus::kRefused:
        return kOSIErrMemory;
    case HostDecodeStatus::kDamaged:
        break;
    }
    return kOSIErrOpen;
}

// A host decoder writing straight into a new image, sized through the one check.
OSIErr ThroughHost(HostDecodeStatus (*decode)(const uint8_t*, size_t, const HostImageAllocator&),
                   const uint8_t* data, size_t size, int64_t maxPixels,
                   std::unique_ptr<OSIImage>* image) {
    // Kept outside the callback, which can tell the decoder just true or false; the exact reason
    // for a refused size is returned from here at the end.
    OSIErr sizeErr = kOSINoErr;
    std::unique_ptr<OSIImage> read;
    const HostDecodeStatus status =
        decode(data, size, [&](int width, int height, HostImageTarget* target) {
            sizeErr = OSINewPictureImage(width, height, maxPixels, &read);
            if (sizeErr) return false;
            // The decoder writes into the image's own rows, so read must outlive the decode call.
            target->pixels = read->GetPixels();
            target->stride = read->Stride();
            return true;
        });
    if (status == HostDecodeStatus::kOk) {
        *image = std::move(read);
        return kOSINoErr;
    }
    // The size error goes first, since a decoder stopped by the callback may report a status that
    // hides whether the size was invalid or too large.
    return sizeErr ? sizeErr : FromHost(status);
}

OSIErr ReadGif(const uint8_t* data, size_t size, int64_t maxPixels,
               std::unique_ptr<OSIImage>* image) {
    std::unique_ptr<HostGif> gif;
    if (const OSIErr err = FromHost(HostGif::Open(data, size, maxPixels, &gif))) return err;
    std::unique_ptr<OSIImage> read;
    // The pixel cap was already given to Open; this call applies the side limit as well.
    if (const OSIErr err = OSINewPictureImage(gif->Width(), gif->Height(), maxPixels, &read))
        return err;
    if (const OSIErr err = FromHost(gif->NextFrame())) return err;
    // Copied row by row, because the screen's rows lie Width() pixels apart while the image's
    // spacing is its own affair, known to Row.
    for (int y = 0; y < read->Height(); ++y)
        std::memcpy(read->Row(y), gif->Screen() + size_t(y) * size_t(gif->Width()),
                    size_t(read->Width()) * 4);
    *image = std::move(read);
    return kOSINoErr;
}

OSIErr ReadJpeg(const uint8_t* data, size_t size, int64_t maxPixels,
                std::unique_ptr<OSIImage>* image) {
    HostJpegInfo info;
    // The cap is lowered to kMaxPixels in case the caller passes more, so the size is judged from
    // the info before the image is allocated.
    switch (HostJpegReadInfo(data, size, std::min(maxPixels, OSIImage::kMaxPixels),
                             OSIImage::kMaxSide, &info)) {
    case HostJpegStatus::kOk:
        break;
    case HostJpegStatus::kTooLarge:
        return kOSIErrMemory;
    default:
        return kOSIErrOpen;
    }
    std::unique_ptr<OSIImage> read;
    if (const OSIErr err = OSINewPictureImage(info.width, info.height, maxPixels, &read))
        return err;
    if (HostJpegDecode(data, size, read->GetPixels(), read->Width(), read->Height(),
                       read->Stride()) != HostJpegStatus::kOk)
        return kOSIErrOpen;
    // Sets the top byte whatever the decoder left there; the colour bits stay as they are.
    for (int32_t y = 0; y < read->Height(); ++y)
        for (uint32_t* p = read->Row(y); p != read->Row(y) + read->Width(); ++p)
            *p |= 0xFF000000u; // opaque
    *image = std::move(read);
    return kOSINoErr;
}

OSIErr ReadPict(const uint8_t* data, size_t size, int64_t maxPixels,
                std::unique_ptr<OSIImage>* image) {
    // Through a scratch file, so that resources and picture files share one PICT decoder.
    OSIFile file;
    // OSIReadPicture has already reset the image, so this early return leaves it null.
    if (OSIErr err = file.OpenScratch()) return err;
    // The cast fits because OSIReadPicture refuses more than 2^30 bytes. The position left at the
    // end does not matter: OSIReadPict seeks before it reads.
    OSIErr err = file.Write(data, int32_t(size));
    if (!err) err = OSIReadPict(file, maxPixels, image);
    (void)file.Close();
    return err;
}

} // namespace

OSIErr OSINewPictureImage(int64_t width, int64_t height, int64_t maxPixels,
                          std::unique_ptr<OSIImage>* image) {
    image->reset();
    if (width < 1 || height < 1) return kOSIErrOpen;
    // The sides are tested before the products, so width * height is computed just for sides
    // within kMaxSide, and the int32_t casts below lose nothing.
    if (width > OSIImage::kMaxSide || height > OSIImage::kMaxSide || width * height > maxPixels ||
        width * height > OSIImage::kMaxPixels)
        return kOSIErrMemory;
    image->reset(OSIImage::Create(int32_t(width), int32_t(height)));
    return *image ? kOSINoErr : kOSIErrMemory;
}

// The order matters: fixed signatures come first and the TGA test last, as it merely judges
// whether header fields are plausible and could claim another format's bytes.
OSIPictureFormat OSIPictureFormatOf(const uint8_t* data, size_t size) {
    if (Starts(data, size, "\x89PNG\r\n\x1a\n", 8)) return OSIPictureFormat::kPng;
    if (Starts(data, size, "\xFF\xD8\xFF", 3)) return OSIPictureFormat::kJpeg;
    // Both byte orders of classic TIFF (42, '*') and BigTIFF (43, '+'). The signatures contain a
    // zero byte, so their length is passed explicitly.
    if (Starts(data, size, "II*\0", 4) || Starts(data, size, "MM\0*", 4) ||
        Starts(data, size, "II+\0", 4) || Starts(data, size, "MM\0+", 4))
        return OSIPictureFormat::kTiff;
    if (Starts(data, size, "GIF87a", 6) || Starts(data, size, "GIF89a", 6))
        return OSIPictureFormat::kGif;
    if (Starts(data, size, "BM", 2)) return OSIPictureFormat::kBmp;
    if (OSILooksLikeQuickDrawPict({data, size})) return OSIPictureFormat::kQuickDrawPict;
    // Needs 26 bytes, 18 before the description and its 8; the size test must precede the
    // comparison.
    if (size >= kPictMapOffset + sizeof kPictMap &&
        std::memcmp(data + kPictMapOffset, kPictMap, sizeof kPictMap) == 0)
        return OSIPictureFormat::kPict;
    if (OSILooksLikeTga({data, size})) return OSIPictureFormat::kTga;
    return OSIPictureFormat::kUnknown;
}

OSIErr OSIReadPicture(const uint8_t* data, size_t size, std::unique_ptr<OSIImage>* image,
                      int64_t maxPixels) {
    image->reset();
    // ReadPict relies on this limit when it narrows the size to 32 bits.
    if (int64_t(size) > kMaxPictureFileBytes) return kOSIErrMemory;
    switch (OSIPictureFormatOf(data, size)) {
    case OSIPictureFormat::kPng:
        return ThroughHost(HostDecodePng, data, size, maxPixels, image);
    case OSIPictureFormat::kJpeg:
        return ReadJpeg(data, size, maxPixels, image);
    case OSIPictureFormat::kTiff:
        return ThroughHost(HostDecodeTiff, data, size, maxPixels, image);
    case OSIPictureFormat::kGif:
        return ReadGif(data, size, maxPixels, image);
    case OSIPictureFormat::kBmp:
        return OSIDecodeBmp({data, size}, maxPixels, image);
    case OSIPictureFormat::kTga:
        return OSIDecodeTga({data, size}, maxPixels, image);
    case OSIPictureFormat::kPict:
        return ReadPict(data, size, maxPixels, image);
    case OSIPictureFormat::kQuickDrawPict:
        return OSIDecodeQuickDrawPict({data, size}, maxPixels, image);
    case OSIPictureFormat::kUnknown:
        break;
    }
    return kOSIErrOpen;
}

OSIErr OSIReadPictureFile(const OSIString& path, std::unique_ptr<OSIImage>* image,
                          int64_t maxPixels) {
    image->reset();
    OSIFile file;
    if (file.SetPath(path) || file.Open(0)) return kOSIErrOpen;
    // Tested before the buffer is made, which also keeps the 32-bit length given to Read in range.
    if (file.Length() > kMaxPictureFileBytes) return kOSIErrMemory;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(file.Length()));
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    // An empty file skips the read, as data() of an empty vector may be null.
    if (!bytes.empty())
        if (OSIErr err = file.Read(bytes.data(), int32_t(bytes.size()))) return err;
    if (OSIErr err = file.Close()) return err;
    return OSIReadPicture(bytes.data(), bytes.size(), image, maxPixels);
}
