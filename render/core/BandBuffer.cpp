// The band pipeline's buffer: the sample buffer's allocation (the band shrinking by thirds until
// it fits the budget and the allocator), the bands walked top to bottom, the box filter of a
// band's samples into image pixels and the final smoothing.
#include <cstring>

#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIMemory.h"
#include "render/core/LumicastRenderer.h"

// Owns the sample memory and carries it through the bands to the finished image.
// AllocateBandBuffer settles how many image lines a band may hold, NextBand then lays the band
// over the next lines and clears its slots, and DownsampleBand averages them into the image once
// the passes have filled them. NextBand does not move bandTop, so AdvanceBand must follow each
// band or the same lines come round again. SmoothImage reads neighbouring rows and therefore
// belongs after the last band.
static_assert(kBandBudgetBytes <= UINT32_MAX, "the allocator takes 32-bit sizes");

void SampleBufferFree::operator()(SampleSlot* p) const {
    OSIMemFree(p);
}

int32_t SearchBandLines(int32_t height, uint64_t lineBytes, uint64_t budget,
                        const std::function<void*(uint64_t bytes)>& allocate, void** block) {
    *block = nullptr;
    // Integer division ends the loop: 1000 lines go to 666, 444, 296 and so on, and 1 goes to 0.
    for (int32_t lines = height; lines >= 1; lines = lines * 2 / 3) {
        // lines x lineBytes stays below 2^64: lines < 2^15, lineBytes < 2^48.
        const uint64_t bytes = uint64_t(lines) * lineBytes;
        if (bytes > budget) continue;
        if (void* p = allocate(bytes)) {
            *block = p;
            return lines;
        }
    }
    return 0;
}

OSIErr LumicastRenderer::AllocateBandBuffer() {
    OSILockGlobalMutex();
    // The old buffer is released before the search, so its memory can serve the new one; on
    // failure samples stays null and NextBand returns false.
    samples.reset();
    const uint64_t lineBytes =
        uint64_t(sampleRowLength) * uint64_t(samplesPerSide) * sizeof(SampleSlot);
    void* block = nullptr;
    // Capping the budget at kBandBudgetBytes keeps every request within the 32-bit size cast
    // below, even if bandBudget is set higher.
    const int32_t lines = SearchBandLines(
        height, lineBytes, std::min<uint64_t>(bandBudget, kBandBudgetBytes),
        [](uint64_t bytes) { return OSIMemAlloc(uint32_t(bytes)); }, &block);
    if (lines > 0) {
        samples.reset(static_cast<SampleSlot*>(block));
        bandCapacity = samplesPerSide * lines;
    }
    OSIUnlockGlobalMutex();
    return samples ? kOSINoErr : kOSIErrMemory;
}

bool LumicastRenderer::NextBand() {
    if (bandTop >= height || !samples) return false;
    // The last band may be shorter: with room for 444 lines, a height of 1000 gives bands of 444,
    // 444 and 112.
    const int32_t lines = std::min(height - bandTop, bandCapacity / samplesPerSide);
    bandBottom = bandTop + lines;
    bandSampleTop = bandTop * samplesPerSide;
    bandSampleRows = lines * samplesPerSide;
    std::memset(samples.get(), 0,
                size_t(bandSampleRows) * size_t(sampleRowLength) * sizeof(SampleSlot));
    return true;
}

void LumicastRenderer::DownsampleBand() {
    const int32_t s = samplesPerSide;
    // A pixel has 2^(2n) samples, so the shift divides by their count. With n = 2, 12 covered
    // samples out of 16 give alpha 3060 >> 4 = 191.
    const int32_t shift = 2 * sampleShift;
    for (int32_t y = bandTop; y < bandBottom; ++y) {
        uint32_t* out = image->Row(y);
        const int32_t bandRow = (y - bandTop) * s;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t r = 0, g = 0, b = 0, a = 0;
            for (int32_t j = 0; j < s; ++j) {
                const SampleSlot* slot = SlotAt(x * s, bandRow + j);
                for (int32_t i = 0; i < s; ++i) {
                    const SampleSlot w = slot[i];
                    r += w >> 24;
                    g += (w >> 16) & 255;
                    b += (w >> 8) & 255;
                    a += (w & kSlotCoverage) ? 255 : 0;
                }
            }
            out[x] = (a >> shift) << 24 | (r >> shift) << 16 | (g >> shift) << 8 | (b >> shift);
        }
    }
}

void LumicastRenderer::SmoothImage() {
    if (!smoothing) return;
    constexpr uint32_t kLanes = 0x00FF00FF;
    // 3 x p + 2 x right + 2 x below + below-right, over 8, in two 16-bit lanes per word.
    auto filter = [](uint32_t p, uint32_t r, uint32_t b, uint32_t br) {
        // Each lane sums to at most 8 x 255 = 2040, so no carry reaches the neighbouring lane; the
        // mask drops bits shifted down from the upper one.
        return ((3 * p + 2 * r + 2 * b + br) >> 3) & kLanes;
    };
    for (int32_t y = 0; y + 1 < height; ++y) {
        uint32_t* row = image->Row(y);
        const uint32_t* below = image->Row(y + 1);
        for (int32_t x = 0; x + 1 < width; ++x) {
            const uint32_t p = row[x], r = row[x + 1], b = below[x], br = below[x + 1];
            const uint32_t rb = filter(p & kLanes, r & kLanes, b & kLanes, br & kLanes);
            const uint32_t ag =
                filter(p >> 8 & kLanes, r >> 8 & kLanes, b >> 8 & kLanes, br >> 8 & kLanes);
            // Writing in place works because only pixels to the right and below are read, and
            // those are still unfiltered. The last row and column keep their values.
            row[x] = rb | ag << 8;
        }
    }
}
