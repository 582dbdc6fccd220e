// PICT picture resources: the frame at byte 10 and run-length coded rows from byte 41.
#include <algorithm>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"

namespace {
constexpr int32_t kFrameOffset = 10;
constexpr int32_t kPixelOffset = 41;
}  // namespace

OSIErr OSIImage::ReadHeader(OSIFile& file, OSIPoint* size) {
    OSIRect frame;
    OSIErr err = file.Seek(0, kFrameOffset);
    if (!err) err = file.ReadRect(&frame);
    if (err) return err;
    // Widths are taken in 32 bits: right - left of two 16-bit values may not fit in 16.
    const int32_t width = int32_t(frame.right) - frame.left;
    const int32_t height = int32_t(frame.bottom) - frame.top;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return kOSIErrOpen;
    size->Set(width, height);
    return kOSINoErr;
}

OSIErr OSIImage::ReadPixels(OSIFile& file) {
    if (OSIErr err = file.Seek(0, kPixelOffset)) return err;
    for (int32_t y = 0; y < height_; ++y) {
        uint32_t* row = Row(y);
        int32_t x = 0;
        while (x < width_) {
            uint8_t c;
            if (OSIErr err = file.ReadByte(&c)) return err;
            if (c < 0x80) {
                int32_t n = c + 1;
                uint32_t p;
                if (OSIErr err = file.ReadLong(&p)) return err;
                // A run that would pass the row end is cut there.
                for (n = std::min(n, width_ - x); n > 0; --n) row[x++] = p;
            } else {
                const int32_t n = c - 127;
                for (int32_t i = 0; i < n; ++i) {
                    uint32_t p;
                    if (OSIErr err = file.ReadLong(&p)) return err;
                    if (x < width_) row[x++] = p;
                }
            }
        }
    }
    return kOSINoErr;
}

OSIErr OSIReadPict(OSIFile& file, int64_t maxPixels, std::unique_ptr<OSIImage>* image) {
    image->reset();
    OSIPoint size;
    if (OSIImage::ReadHeader(file, &size)) return kOSIErrOpen;
    // Every row needs at least one control byte and one pixel per 128 pixels: a frame that the
    // file cannot possibly fill is refused before anything is allocated.
    const int64_t minRowBytes = int64_t((size.h + 127) / 128) * 5;
    if (int64_t(file.Length()) - kPixelOffset < minRowBytes * size.v) return kOSIErrOpen;
    if (int64_t(size.h) * size.v > maxPixels) return kOSIErrMemory;
    std::unique_ptr<OSIImage> read(OSIImage::Create(size.h, size.v));
    if (!read) return kOSIErrMemory;
    if (read->ReadPixels(file)) return kOSIErrOpen;
    *image = std::move(read);
    return kOSINoErr;
}

OSIImage* OSILoadPicture(int16_t number) {
    OSIFile file;
    if (file.SetToResource("PICT"_4cc, number) || file.Open(0)) return nullptr;
    std::unique_ptr<OSIImage> image;
    if (OSIReadPict(file, OSIImage::kMaxPixels, &image) || file.Close()) return nullptr;
    return image.release();
}
