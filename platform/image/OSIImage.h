// OSIImage: the program's one off-screen picture, a top-down buffer of 32-bit pixels
// 0xAARRGGBB, with the pixel operations the rest of the program shares and the PICT reader.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIColor.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIFile;
class HostCanvas;

// The image's pixels as an off-screen pixel map: what the picture recorder writes from and the
// picture importers draw into. Same buffer, no copy.
struct OSIPixMap {
    uint32_t* baseAddr = nullptr; // top row, 0xAARRGGBB
    int32_t rowPixels = 0;        // row stride in pixels
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t pixelSize = 32;
    int16_t cmpCount = 3; // components recorded: 3 (red, green, blue) or 4 (alpha first)
    int16_t cmpSize = 8;
};
struct OSIGWorld {
    OSIPixMap pixMap;
};

class OSIImage {
public:
    // Sizes run from 1 to kMaxSide on each side; the pixel count is limited to kMaxPixels.
    static constexpr int32_t kMaxSide = 32767;
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    // Null when the size is refused or the memory cannot be had.
    static OSIImage* Create(int32_t width, int32_t height);
    // Throws on a refused size or without memory; Create turns that into null.
    OSIImage(int32_t width, int32_t height);
    virtual ~OSIImage();
    OSIImage(const OSIImage&) = delete;
    OSIImage& operator=(const OSIImage&) = delete;

    uint32_t* GetPixels() const { return pixels_.get(); }
    OSIPoint GetSize() const;
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Stride() const { return stride_; }
    uint32_t* Row(int32_t y) const { return pixels_.get() + int64_t(y) * stride_; }

    // The drawing context over the pixels (made with the image); release does nothing.
    HostCanvas* GetDC() const { return dc_.get(); }
    void ReleaseDC() const {}
    // The off-screen world over the pixels (made with the image); release does nothing.
    OSIGWorld* GetGWorld() { return world_.get(); }
    void ReleaseGWorld() {}

    // The current colour, 0x00RRGGBB.
    void SetColor(const OSIColor& c) { color_ = c.GetPacked(); }
    uint32_t GetColor() const { return color_; }

    void Fill();
    void FillRect(const OSIRect& r);
    // Each channel = (pixel x (256 - a) + colour x a) >> 8, a in 0..256; the top byte stays.
    void BlendColorRect(const OSIRect& r, int32_t a);
    // The rectangles have the same size; only the source's top-left corner is used. Pixels
    // falling outside either image are skipped.
    void CopyRect(const OSIImage& source, const OSIRect& sourceRect, const OSIRect& destRect);
    // Blends by the source pixel's top byte; the result's top byte is 0.
    void BlendRect(const OSIImage& source, const OSIRect& sourceRect, const OSIRect& destRect);
    // Box-filter reduction of sourceRect into destRect (integer error-term boxes).
    void ShrinkFrom(const OSIImage& source, const OSIRect& sourceRect, const OSIRect& destRect);
    // Scales channels by weights 0..256 (whole pixel words of the weight image); see the .cpp.
    void MultiplyBy(const OSIImage& weights, const OSIRect& weightRect, const OSIRect& destRect);
    // Text in the current colour, transparent, its cell's top-left at (h, v); style bit 0 the
    // large UI font, bit 1 bold-style (drawn twice, one pixel apart). Needs the UI fonts.
    void DrawText(int16_t h, int16_t v, const OSIString& text, int style);
    // Red, green and blue in 0..1 at (u, v) in 0..1, bilinear with 256-step weights.
    void SampleBilinear(float u, float v, float rgb[3]) const;

    // PICT resource: the picture's size from its frame, then its run-length pixel rows.
    [[nodiscard]] static OSIErr ReadHeader(OSIFile& file, OSIPoint* size);
    [[nodiscard]] OSIErr ReadPixels(OSIFile& file);

private:
    std::unique_ptr<uint32_t[]> pixels_;
    std::unique_ptr<HostCanvas> dc_;
    std::unique_ptr<OSIGWorld> world_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    uint32_t color_ = 0;
};

// The PICT resource of that number as a new image; null when missing, damaged or too large.
OSIImage* OSILoadPicture(int16_t number);
// A PICT picture from the open file: 0; 1 damaged or truncated; 257 more than maxPixels pixels
// or no memory.
[[nodiscard]] OSIErr OSIReadPict(OSIFile& file, int64_t maxPixels,
                                 std::unique_ptr<OSIImage>* image);

// Start-up and shutdown steps of the image layer.
[[nodiscard]] OSIErr OSIInitImages();
void OSIShutdownImages();
