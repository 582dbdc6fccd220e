// Pixel buffer and rectangle helpers of the host layer.
#include <algorithm>

#include "platform/host/HostTypes.h"

// Rectangle arithmetic and a resizable pixel buffer whose operations clip themselves. Right and
// bottom edges are exclusive, and Fill and Blit cut their rectangles to the buffers through
// Intersect, so callers may pass coordinates outside them.
HostRect HostRect::Intersect(const HostRect& o) const {
    HostRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

HostRect HostRect::Union(const HostRect& o) const {
    // An empty operand is ignored; otherwise a default rectangle would stretch the result to the
    // origin.
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

void HostPixels::Resize(int w, int h, uint32_t fill) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // At an unchanged size the contents stay and fill is not applied.
    if (w == width && h == height) return;
    std::vector<uint32_t> next(size_t(w) * size_t(h), fill);
    const int cw = std::min(w, width), ch = std::min(h, height);
    for (int y = 0; y < ch; ++y)
        std::copy_n(Row(y), cw, next.data() + size_t(y) * size_t(w));
    // Row is used above with the old dimensions, so the members change only after the copy.
    pixels.swap(next);
    width = w;
    height = h;
    stride = w;
}

void HostPixels::Fill(const HostRect& r, uint32_t rgb) {
    const HostRect c = r.Intersect(Bounds());
    for (int y = c.top; y < c.bottom; ++y)
        std::fill(Row(y) + c.left, Row(y) + c.right, rgb);
}

void HostPixels::Blit(const HostPixels& src, HostRect srcRect, int dx, int dy) {
    srcRect = srcRect.Intersect(src.Bounds());
    HostRect dst{dx, dy, dx + srcRect.Width(), dy + srcRect.Height()};
    const HostRect clipped = dst.Intersect(Bounds());
    if (clipped.IsEmpty()) return;
    // What was cut off at the left or top is skipped in the source too: with dx = -3, column 0
    // receives source column 3.
    const int sx = srcRect.left + (clipped.left - dst.left);
    const int sy = srcRect.top + (clipped.top - dst.top);
    for (int y = 0; y < clipped.Height(); ++y)
        std::copy_n(src.Row(sy + y) + sx, clipped.Width(), Row(clipped.top + y) + clipped.left);
}
