// A 32-bit pixel surface (0x00RRGGBB, rows top-down, stride in pixels) that the host drawing
// context draws into: a window's back buffer or an off-screen image.
#pragma once
#include <cstdint>

struct HostPixels; // HostTypes.h

struct HostSurface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels

    uint32_t* Row(int y) const { return pixels + long(y) * stride; }
    bool Valid() const { return pixels && width > 0 && height > 0 && stride >= width; }
    static HostSurface Of(HostPixels& buffer);
};
