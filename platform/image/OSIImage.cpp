// OSIImage construction, fills, rectangle copy and the two blends.
#include "platform/image/OSIImage.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/host/draw/HostCanvas.h"
#include "platform/types/OSICreate.h"

namespace {
// Red and blue share one multiplication, each in its own 16-bit lane; green goes alone.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t wb) {
    // The two weights add up to 256, so a lane reaches at most 255 x 256 = 0xFF00 and cannot carry
    // into its neighbour. A wb above 256 would wrap this subtraction. The masks drop both top
    // bytes, so the result's top byte is 0.
    const uint32_t wa = 256 - wb;
    const uint32_t rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> 8) & 0xFF00FFu;
    const uint32_t g = (((a & 0x00FF00u) * wa + (b & 0x00FF00u) * wb) >> 8) & 0x00FF00u;
    return rb | g;
}

// A destination rectangle cut to the image: [x0, x1) x [y0, y1), empty when x0 >= x1 or y0 >= y1.
struct Span2 {
    int32_t x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Span2 Cut(const OSIRect& r, int32_t width, int32_t height) {
    // A rectangle wholly outside comes out with crossed edges: left 12 and right 20 in an image 10
    // wide give [12, 10), which Empty() catches.
    return {std::max<int32_t>(r.left, 0), std::max<int32_t>(r.top, 0),
            std::min<int32_t>(r.right, width), std::min<int32_t>(r.bottom, height)};
}

// Offsets (from the rectangles' corners) of the part of a same-sized copy that lies inside
// both the destination and the source image.
Span2 CopyWindow(const OSIRect& src, const OSIRect& dst, int32_t srcW, int32_t srcH,
                 int32_t dstW, int32_t dstH) {
    // The size comes from the destination alone. With dst.left = -3 and src.left = 0 the window
    // starts at offset 3, so source column 3 lands in destination column 0.
    const int32_t w = dst.right - dst.left, h = dst.bottom - dst.top;
    return {std::max({0, -int32_t(dst.left), -int32_t(src.left)}),
            std::max({0, -int32_t(dst.top), -int32_t(src.top)}),
            std::min({w, dstW - dst.left, srcW - src.left}),
            std::min({h, dstH - dst.top, srcH - src.top})};
}
}  // namespace

OSIImage* OSIImage::Create(int32_t width, int32_t height) {
    return OSICreate<OSIImage>(width, height);
}

OSIImage::OSIImage(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        int64_t(width) * height > kMaxPixels)
        throw std::length_error("image size refused");
    // Zeroed like a fresh bitmap section.
    pixels_.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]());
    if (!pixels_) throw std::bad_alloc();
    width_ = width;
    height_ = height;
    stride_ = width;
    // The canvas and the pixel map both hold the raw buffer address, so the buffer must not be
    // replaced while the image lives.
    dc_ = std::make_unique<HostCanvas>(HostSurface{pixels_.get(), width, height, width});
    world_ = std::make_unique<OSIGWorld>();
    OSIPixMap& map = world_->pixMap;
    map.baseAddr = pixels_.get();
    map.rowPixels = width;
    // The narrowing loses nothing, since sides above 32767 were refused at the top.
    map.right = int16_t(width);
    map.bottom = int16_t(height);
}

// Defined here because the header only declares HostCanvas, and unique_ptr needs the complete type
// to delete it. Members are destroyed in reverse order, so the canvas and the world go before the
// pixels they point at.
OSIImage::~OSIImage() = default;

OSIPoint OSIImage::GetSize() const {
    OSIPoint p;
    p.Set(width_, height_);
    return p;
}

void OSIImage::Fill() {
    std::fill_n(pixels_.get(), size_t(stride_) * size_t(height_), color_ & 0xFFFFFFu);
}

void OSIImage::FillRect(const OSIRect& r) {
    const Span2 c = Cut(r, width_, height_);
    // Crossed edges must not reach std::fill, whose first pointer may not lie past its last.
    if (c.Empty()) return;
    for (int32_t y = c.y0; y < c.y1; ++y)
        std::fill(Row(y) + c.x0, Row(y) + c.x1, color_ & 0xFFFFFFu);
}

void OSIImage::BlendColorRect(const OSIRect& r, int32_t a) {
    const Span2 c = Cut(r, width_, height_);
    if (c.Empty()) return;
    // Mix needs a weight of at most 256; 256 gives the plain colour and 0 leaves the channels as
    // they are.
    const uint32_t w = uint32_t(std::clamp(a, 0, 256));
    for (int32_t y = c.y0; y < c.y1; ++y) {
        uint32_t* p = Row(y);
        for (int32_t x = c.x0; x < c.x1; ++x) p[x] = (p[x] & 0xFF000000u) | Mix(p[x], color_, w);
    }
}

void OSIImage::CopyRect(const OSIImage& source, const OSIRect& sourceRect,
                        const OSIRect& destRect) {
    const Span2 o =
        CopyWindow(sourceRect, destRect, source.width_, source.height_, width_, height_);
    if (o.Empty()) return;
    for (int32_t dy = o.y0; dy < o.y1; ++dy) {
        const uint32_t* s = source.Row(sourceRect.top + dy) + sourceRect.left;
        uint32_t* d = Row(destRect.top + dy) + destRect.left;
        // Whole words are copied, so the source's top byte comes along, unlike in BlendRect.
        std::copy(s + o.x0, s + o.x1, d + o.x0);
    }
}

void OSIImage::BlendRect(const OSIImage& source, const OSIRect& sourceRect,
                         const OSIRect& destRect) {
    const Span2 o =
        CopyWindow(sourceRect, destRect, source.width_, source.height_, width_, height_);
    if (o.Empty()) return;
    for (int32_t dy = o.y0; dy < o.y1; ++dy) {
        const uint32_t* s = source.Row(sourceRect.top + dy) + sourceRect.left;
        uint32_t* d = Row(destRect.top + dy) + destRect.left;
        // The weight runs from 0 to 255, so even a top byte of 255 keeps 1/256 of the destination:
        // white over black gives 255 x 255 >> 8 = 254.
        for (int32_t x = o.x0; x < o.x1; ++x) d[x] = Mix(d[x], s[x], s[x] >> 24);
    }
}

[[nodiscard]] OSIErr OSIInitImages() {
    return kOSINoErr;
}

void OSIShutdownImages() {}
