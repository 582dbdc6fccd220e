/*
 * Exports a host image as JPEG. PIQuickTime checks the block, copies the pixels into a packed
 * buffer of its own and passes that as a job to PIRunExporter, with WriteJpeg as the writer.
 * WriteJpeg runs the coder, which hands its output to SaveCoded in pieces, and a failed save stops
 * the coding.
 */
#include "plugins/sdk/PIQuickTime.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIJpegQuality.h"
#include "plugins/sdk/os/PIJpegEncoder.h"

namespace {
// The JPEG quality at which the chroma keeps its full resolution.
constexpr int32_t kFullChromaQuality = 100;

struct JpegJob {
    PIOffscreen world;
    int32_t quality; // 1..100
};

bool SaveCoded(void* file, const uint8_t* bytes, size_t count) {
    return PISaveBytes(static_cast<PIFileRef*>(file), bytes, int32_t(count)) == 0;
}

int32_t WriteJpeg(PIFileRef* file, void* block) {
    const auto* job = static_cast<const JpegJob*>(block);
    const pios::JpegPicture picture{job->world.pixels, job->world.width, job->world.height};
    // Only a codec quality of 1024 or above maps to 100 and so keeps full chroma; 1023 maps to 95
    // and does not.
    return pios::EncodeJpeg(picture, job->quality, job->quality >= kFullChromaQuality, SaveCoded,
                            file)
               ? 0
               : 1;
}
} // namespace

void PIMirror4n(void* data, int32_t count) {
    auto* b = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i < count; ++i, b += 4) {
        std::swap(b[0], b[3]);
        std::swap(b[1], b[2]);
    }
}

void PICopyToOffscreen(const PIExport2DParams* block, PIOffscreen* world) {
    const size_t rowBytes = size_t(world->width) * 4;
    for (int32_t r = 0; r < world->height; ++r) {
        uint8_t* to = world->pixels + size_t(r) * rowBytes;
        std::memcpy(to, block->pixels + int64_t(r) * block->stride, rowBytes);
        // A host word 0xAARRGGBB lies in memory as B, G, R, A; reversed, it reads A, R, G, B, the
        // order the coder is set to.
        PIMirror4n(to, world->width);
    }
}

int32_t PIQuickTime(int32_t, PIExport2DParams* block, int32_t subtype, int32_t quality) {
    if (!block || !block->file || !block->pixels || subtype != kPISubtypeJPEG ||
        block->width <= 0 || block->height <= 0 || block->stride < block->width)
        return 1;
    JpegJob job{{nullptr, block->width, block->height}, PIJpegQualityFromCodecQuality(quality)};
    const size_t bytes = size_t(block->width) * size_t(block->height) * 4;
    // The job only borrows this buffer, so it must live until PIRunExporter returns.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels) return 1;
    job.world.pixels = pixels.get();
    PICopyToOffscreen(block, &job.world);
    return PIRunExporter(block->file, 0, &job, WriteJpeg);
}
