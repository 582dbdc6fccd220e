// The one word per sample of the band buffer: 0 empty, the nearest face not yet coloured (its
// index in the frame's face table, low two bits 00), or a packed colour 0xRRGGBBFF (surface) or
// 0xRRGGBB7F (background); bit 0x80 marks coverage.
#pragma once
#include <cstdint>

#include "scene/display/PackedColour.h"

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

// A float colour (each channel x 255, truncated, limited to 0..255) as a slot word with the
// given low byte.
inline SampleSlot PackColour(const float rgb[3], SampleSlot low) {
    return PackFloatColour(rgb[0], rgb[1], rgb[2]) << 8 | low;
}
