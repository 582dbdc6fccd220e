// Channel arithmetic on packed 0x00RRGGBB words: red and blue share one integer multiply,
// green has its own, and each channel comes out exactly floor(c x f / 256).
#pragma once
#include <cstdint>

#include "platform/types/OSIColor.h"

// Each channel x f / 256, f in 0..256; the top byte comes out 0.
inline uint32_t ScaleChannels(uint32_t c, uint32_t f) {
    return (((c & 0xFF00FFu) * f >> 8) & 0xFF00FFu) | (((c & 0xFF00u) * f >> 8) & 0xFF00u);
}

// Each channel (a x fa + b x fb) / 256 with fa + fb <= 256; the top byte comes out 0.
inline uint32_t MixChannels(uint32_t a, uint32_t fa, uint32_t b, uint32_t fb) {
    return (((a & 0xFF00FFu) * fa + (b & 0xFF00FFu) * fb) >> 8 & 0xFF00FFu) |
           (((a & 0xFF00u) * fa + (b & 0xFF00u) * fb) >> 8 & 0xFF00u);
}

// Per channel: the byte + n, saturating at 255.
inline uint32_t AddSaturating(uint32_t c, uint32_t n) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t v = ((c >> shift) & 0xFFu) + n;
        out |= (v > 255u ? 255u : v) << shift;
    }
    return out;
}

// Float channels 0..1 to a packed word: each x 255, truncated, clamped.
inline uint32_t PackFloatColour(float r, float g, float b) {
    return uint32_t(OSIFloatToByte(r)) << 16 | uint32_t(OSIFloatToByte(g)) << 8 | OSIFloatToByte(b);
}
