// The swatch table, its default set and the swatch file.
#include "palettes/colour/ColorSwatches.h"

#include <algorithm>

#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/types/OSIColor.h"

namespace {
// All zero until the first ResetSwatches, which the palette's constructor calls.
uint32_t gSwatches[kSwatchCount];
} // namespace

// Hands out the live table, so a write through the pointer changes the swatches at once; valid
// indices are 0..143.
uint32_t* Swatches() {
    return gSwatches;
}

uint32_t PackedHSL(int32_t hue, int32_t saturation, int32_t lightness) {
    OSIColor c;
    c.SetHSL(int16_t(hue), int16_t(saturation), int16_t(lightness));
    return c.GetPacked();
}

void ResetSwatches() {
    // Row 5, column 3 is swatch 63, with hue 3 x 255 / 11 = 69 and lightness 6 x 255 / 11 = 139.
    for (int32_t r = 0; r < kSwatchRows; ++r)
        for (int32_t c = 0; c < kSwatchColumns; ++c)
            gSwatches[r * kSwatchColumns + c] = PackedHSL(c * 255 / 11, 255, (11 - r) * 255 / 11);
}

OSIErr ReadSwatchFile(const OSIFileSpec& spec) {
    OSIFile file;
    if (OSIErr err = file.SetPath(spec.GetPath())) return err;
    if (OSIErr err = file.Open(0)) return err;
    int32_t length = 0;
    // From here an error is kept rather than returned, so that the file is closed on every path.
    OSIErr err = file.GetLength(&length);
    // Whole words only, never more than the table holds.
    const int32_t words = std::min(std::max(length, 0) / 4, kSwatchCount);
    // The words go through this buffer, so a read that fails midway cannot leave the table half
    // changed. A 10-byte file fills two words, and just those two are copied.
    uint32_t read[kSwatchCount];
    if (!err) err = file.ReadLongs(read, words);
    (void)file.Close();
    if (err) return err;
    std::copy(read, read + words, gSwatches);
    return kOSINoErr;
}

OSIErr WriteSwatchFile(const OSIFileSpec& spec) {
    OSIReplaceFile file;
    if (OSIErr err = file.Begin(spec)) return err;
    if (OSIErr err = file.Stream().WriteLongs(gSwatches, kSwatchCount)) {
        file.Abandon();
        return err;
    }
    // The commit's own error is the result, so a failure at this last step reaches the caller too.
    return file.Commit();
}
