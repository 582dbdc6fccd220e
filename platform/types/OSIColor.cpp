/*
 * Packs and unpacks byte colours, builds them from integer HSL or a table of fixed greys, and
 * converts single components between float and byte. The colour setters store through Set, which
 * leaves the spare byte alone. The HSL path uses 8-bit fixed point and leaves the channel order to
 * OSIHueSectorToRGB.
 */
#include "platform/types/OSIColor.h"

#include <algorithm>

#include "platform/types/OSIHueSector.h"

OSIColor& OSIColor::InitRGB(uint8_t red, uint8_t green, uint8_t blue) {
    Set(red, green, blue);
    return *this;
}

OSIColor& OSIColor::InitPacked(uint32_t packed) {
    SetPacked(packed);
    return *this;
}

void OSIColor::Set(uint8_t red, uint8_t green, uint8_t blue) {
    r = red;
    g = green;
    b = blue;
}

void OSIColor::SetPacked(uint32_t packed) {
    Set(uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed));
}

uint32_t OSIColor::GetPacked() const {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

void OSIColor::SetHSL(int16_t h16, int16_t s16, int16_t l16) {
    // The palette only passes 0..255; clamping keeps anything else from overflowing the
    // 32-bit products below and leaves every in-range result as it is.
    const int32_t h = std::clamp<int32_t>(h16, 0, 255);
    const int32_t s = std::clamp<int32_t>(s16, 0, 255);
    const int32_t l = std::clamp<int32_t>(l16, 0, 255);

    // Shifts drop the fraction at each step. For (100, 255, 128), max is 255, min 1, f 254, sector
    // 2, frac 83 and x 82, giving (1, 255, 83).
    const int32_t max = l <= 128 ? (l * (s + 256)) >> 8 : l + s - ((l * s) >> 8);
    // Only zero lightness gets here; max is a divisor below.
    if (max == 0) {
        Set(0, 0, 0);
        return;
    }
    const int32_t min = 2 * l - max;
    const int32_t f = ((max - min) << 8) / max;
    const int32_t sector = h / 43;
    const int32_t frac = std::clamp(((h - 43 * sector) << 8) / 43, 0, 256);
    const int32_t x = (max * f * frac) >> 16;
    const int32_t up = min + x;
    const int32_t down = max - x;

    int32_t rgb[3];
    OSIHueSectorToRGB(sector, max, min, up, down, rgb);
    // Rounding can lift max to 256, as for s 255 with l 200, and the cast alone would wrap that to
    // 0.
    Set(uint8_t(std::clamp(rgb[0], 0, 255)), uint8_t(std::clamp(rgb[1], 0, 255)),
        uint8_t(std::clamp(rgb[2], 0, 255)));
}

void OSIColor::SetNamed(int32_t grey) {
    static constexpr uint8_t kGreys[] = {0, 100, 160, 220, 130, 255, 204};
    spare = 0;
    if (grey >= 0 && grey < int32_t(sizeof kGreys)) Set(kGreys[grey], kGreys[grey], kGreys[grey]);
}

uint8_t OSIFloatToByte(float c) {
    const float v = c * 255.0f;
    if (!(v > 0.0f)) return 0; // negative, zero or NaN
    if (v >= 255.0f) return 255;
    return uint8_t(v); // truncates towards zero
}

float OSIByteToFloat(uint8_t byte) {
    return float(byte) * (1.0f / 255.0f);
}
