// The host drawing context: the 2D primitives windows draw with, into a 32-bit surface, with
// the classic desktop pixel rules (rectangles exclude right and bottom, a line excludes its
// last pixel, inversion is its own undo) and one clip rectangle.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/draw/HostSurface.h"
#include "platform/types/OSIPoint.h"

class HostFont;
struct HostDC;

class HostCanvas {
public:
    // Draws into surface; DC coordinates (x, y) land at surface (x + originX, y + originY);
    // nothing is drawn outside bounds (surface coordinates).
    HostCanvas(const HostSurface& surface, int originX, int originY, const OSIRect& bounds);
    explicit HostCanvas(const HostSurface& surface); // whole surface, no offset
    // A window's drawing context: its back buffer, origin and clip. Marks the DC touched.
    explicit HostCanvas(HostDC* dc);

    // Clip rectangle in DC coordinates, intersected with the bounds; null removes it.
    void SetClip(const OSIRect* clip);
    const HostSurface& Surface() const { return surface_; }
    int OriginX() const { return ox_; }
    int OriginY() const { return oy_; }

    // Colours are 0x00RRGGBB.
    void SetPixel(int x, int y, uint32_t rgb);
    uint32_t GetPixel(int x, int y) const; // 0 outside the surface
    void FillRect(const OSIRect& r, uint32_t rgb);
    void FrameRect(const OSIRect& r, uint32_t rgb); // one-pixel outline on the inner edge
    void InvertRect(const OSIRect& r);
    void InvertFrameRect(const OSIRect& r);
    void FillOval(const OSIRect& r, uint32_t rgb); // ellipse inscribed in r, outline included
    void FrameOval(const OSIRect& r, uint32_t rgb);
    void InvertOval(const OSIRect& r);
    void InvertOvalFrame(const OSIRect& r);
    // From (x0, y0) towards (x1, y1), the last pixel excluded.
    void Line(int x0, int y0, int x1, int y1, uint32_t rgb);
    // Transparent text; (x, y) is the top-left of the text cell.
    void Text(int x, int y, const uint8_t* text, int length, const HostFont& font, uint32_t rgb);
    // Nearest-pixel stretched copy of src's rectangle into dst.
    void StretchBlit(const OSIRect& dst, const HostSurface& src, const OSIRect& srcRect);
    // Moves the pixels of r by (dx, dy) inside r; returns the uncovered parts (DC coordinates).
    std::vector<OSIRect> Scroll(const OSIRect& r, int dx, int dy);

private:
    struct Box {
        int l, t, r, b;
    };
    Box ToSurface(const OSIRect& r) const;
    Box Clipped(Box b) const;
    bool Inside(int sx, int sy) const;
    // Calls span(y, x0, x1) for each row of the ellipse inscribed in r (surface coordinates,
    // unclipped), x1 exclusive.
    template <typename F> void OvalSpans(const OSIRect& r, F span) const;
    template <typename F> void OvalOutline(const OSIRect& r, F pixel) const;

    HostSurface surface_;
    int ox_ = 0, oy_ = 0;
    Box bounds_;
    Box clip_;
};
