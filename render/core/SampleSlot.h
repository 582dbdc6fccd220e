// The one word per sample of the band buffer: 0 empty, the nearest face not yet coloured (its
// index in the frame's face table, low two bits 00), or a packed colour 0xRRGGBBFF (surface) or
// 0xRRGGBB7F (background); bit 0x80 marks coverage.
#pragma once
#include <cstdint>

using SampleSlot = uint32_t;

constexpr SampleSlot kSlotEmpty = 0;
constexpr SampleSlot kSlotCoverage = 0x80;
constexpr SampleSlot kSlotSurface = 0xFF;    // low byte of a shaded surface colour
constexpr SampleSlot kSlotBackground = 0x7F; // low byte of a background colour
// Face indexes are held as (index + 1) << 2 in 32 bits.
constexpr int32_t kMaxFrameFaces = (1 << 30) - 2;

inline SampleSlot FaceSlot(int32_t index) {
    return SampleSlot(index + 1) << 2;
}
// The face index of a slot that holds a face.
inline int32_t SlotFace(SampleSlot s) {
    return int32_t(s >> 2) - 1;
}
inline bool SlotHoldsFace(SampleSlot s) {
    return s != 0 && (s & 3) == 0;
}
// Empty or a face: no colour yet.
inline bool SlotUncoloured(SampleSlot s) {
    return (s & 3) == 0;
}

// The merge test: same coverage bit, green and blue bytes within 5, whole words within
// 0x5000000.
bool SamplesSimilar(SampleSlot a, SampleSlot b);

// truncate(c x 255) limited to 0..255; NaN gives 0.
inline uint32_t PackChannel(float c) {
    const float v = c * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint32_t(v);
}

// A float colour as a slot word with the given low byte.
inline SampleSlot PackColour(const float rgb[3], SampleSlot low) {
    return PackChannel(rgb[0]) << 24 | PackChannel(rgb[1]) << 16 | PackChannel(rgb[2]) << 8 | low;
}
