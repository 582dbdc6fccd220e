// The program's 144 colour swatches (12 rows of 12, row 0 at the top), their default set and
// their swatch file: 144 big-endian colour words, 576 bytes, no header.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class OSIFileSpec;

constexpr int32_t kSwatchColumns = 12;
constexpr int32_t kSwatchRows = 12;
constexpr int32_t kSwatchCount = kSwatchColumns * kSwatchRows;
constexpr int32_t kSwatchFileSize = kSwatchCount * 4;

// The table itself; words are held exactly as stored (0x00RRGGBB in the low 24 bits).
uint32_t* Swatches();
// Swatch r x 12 + c: hue c x 255 / 11, full saturation, lightness (11 - r) x 255 / 11.
void ResetSwatches();
// Packed colour of hue, saturation and lightness (each 0..255), top byte 0.
uint32_t PackedHSL(int32_t hue, int32_t saturation, int32_t lightness);

// Reads the swatches from the file: the first 576 bytes of a longer file; of a shorter one
// every whole word it holds, the others left as they were. 1 when the file cannot be opened.
[[nodiscard]] OSIErr ReadSwatchFile(const OSIFileSpec& spec);
// Writes the 144 words to a temporary file beside the target and renames it over the target,
// so a failed save leaves any old file whole.
[[nodiscard]] OSIErr WriteSwatchFile(const OSIFileSpec& spec);
