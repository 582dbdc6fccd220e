// The adaptive merge: a pixel whose corner sample agrees with the corner samples of its right,
// lower-right and lower neighbours takes that colour in all its samples, which then need no
// shading.
#include "render/core/LumicastRenderer.h"

bool SamplesSimilar(SampleSlot a, SampleSlot b) {
    if ((a ^ b) & kSlotCoverage) return false;
    auto differ = [](uint32_t x, uint32_t y, uint32_t limit) {
        return (x > y ? x - y : y - x) > limit;
    };
    if (differ((a >> 16) & 255, (b >> 16) & 255, 5)) return false;
    if (differ((a >> 8) & 255, (b >> 8) & 255, 5)) return false;
    return !differ(a, b, 0x5000000);
}

void LumicastRenderer::MergeBlocks() {
    const int32_t pixelRows = bandSampleRows / samplesPerSide;
    for (int32_t y = pixelRows - 2; y >= 0; --y)
        for (int32_t x = 1; x + 1 < width; ++x)
            MergeBlock(x, y);
}

void LumicastRenderer::MergeBlock(int32_t pixelX, int32_t bandPixelRow) {
    const int32_t s = samplesPerSide;
    const int32_t column = pixelX * s, row = bandPixelRow * s;
    const SampleSlot k = *SlotAt(column, row);
    if (!SamplesSimilar(k, *SlotAt(column + s, row)) ||
        !SamplesSimilar(k, *SlotAt(column + s, row + s)) ||
        !SamplesSimilar(k, *SlotAt(column, row + s)))
        return;
    for (int32_t j = 0; j < s; ++j) {
        SampleSlot* slot = SlotAt(column, row + j);
        for (int32_t i = j == 0 ? 1 : 0; i < s; ++i) {
            if (SlotHoldsFace(slot[i])) --frame.faces[size_t(SlotFace(slot[i]))].sampleCount;
            slot[i] = k;
        }
    }
}
