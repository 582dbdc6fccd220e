/*
 * Converts a float colour between RGB and HSL in place, so the same three fields change meaning
 * with each call. RGBToHSL ranks the channels to find one of six hue sectors. HSLToRGB rebuilds
 * the largest and smallest channel and lets OSIHueSectorToRGB place them.
 */
#include "platform/types/OSIFloatColor.h"

#include <cmath>

#include "platform/types/OSIHueSector.h"

namespace {
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

void OSIFloatColor::RGBToHSL() {
    // Two differences against red are enough to rank the channels. (0.2, 0.8, 0.4) gives -0.6 and
    // -0.2, hence sector 2, and ends near hue 0.389, saturation 0.6, lightness 0.5.
    const float d1 = r - g;
    const float d2 = r - b;
    int sector;
    float max, mid, min;
    if (d1 >= 0.0f && d2 >= 0.0f) {
        max = r;
        if (d1 <= d2) {
            sector = 0, mid = g, min = b;
        } else {
            sector = 5, mid = b, min = g;
        }
    } else if (d1 >= 0.0f) {
        sector = 4, max = b, mid = r, min = g;
    } else if (d2 >= 0.0f) {
        sector = 1, max = g, mid = r, min = b;
    } else if (d1 <= d2) {
        sector = 2, max = g, mid = b, min = r;
    } else {
        sector = 3, max = b, mid = g, min = r;
    }

    // Greys have no spread to divide by and keep hue 0.
    float h = 0.0f;
    if (max > min) {
        // Even sectors rise towards the next primary, odd ones fall away from the last.
        const float frac = (sector & 1) ? (max - mid) / (max - min) : (mid - min) / (max - min);
        h = (float(sector) + frac) * (1.0f / 6.0f);
    }
    const float sum = max + min;
    const float l = sum * 0.5f;
    // Black (sum 0) and white (sum 2) would divide by zero, so they get saturation 0.
    float s;
    if (l < 0.5f)
        s = sum > 0.0f ? (max - min) / sum : 0.0f;
    else
        s = sum < 2.0f ? (max - min) / (2.0f - sum) : 0.0f;
    r = h;
    g = s;
    b = l;
}

void OSIFloatColor::HSLToRGB() {
    const float h = r, s = g, l = b;
    const float max = l > 0.5f ? l + s - l * s : l * (s + 1.0f);
    if (max == 0.0f) {
        r = g = b = 0.0f;
        return;
    }
    const float min = 2.0f * l - max;
    const float ratio = (max - min) / max;
    const float x = h * 6.0f;
    const float whole = std::trunc(x);
    // Hue 1 gives whole 6 and frac 0, hence the same colour as hue 0.
    const float frac = Clamp01(x - whole);
    // Sector 6 (h = 1), negative sectors and non-finite hues all take sector 0's order.
    const int sector = (whole >= 1.0f && whole <= 5.0f) ? int(whole) : 0;
    const float t = max * ratio * frac;
    const float up = min + t;
    const float down = max - t;
    float rgb[3];
    OSIHueSectorToRGB(sector, max, min, up, down, rgb);
    r = Clamp01(rgb[0]);
    g = Clamp01(rgb[1]);
    b = Clamp01(rgb[2]);
}
