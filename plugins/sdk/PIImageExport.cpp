/*
 * Runs an image writer inside the common export frame and packs pixels for it. PIRunImageExporter
 * checks the block and passes a small job record through PIRunExporter to WriteImage, which calls
 * the writer with the open file. PISavePixels packs a run piece by piece with PIPackPixels and
 * sends the bytes to the buffered file.
 */
#include "plugins/sdk/PIImageExport.h"

#include <algorithm>
#include <cstring>

#include "plugins/sdk/PIEntry.h"

namespace {
struct ImageJob {
    const PIExport2DParams* image;
    PIImageWriter write;
};

int32_t WriteImage(PIFileRef* file, void* block) {
    const auto* job = static_cast<const ImageJob*>(block);
    return job->write(file, job->image);
}
} // namespace

int32_t PIRunImageExporter(const PIExport2DParams* block, uint32_t fileType, PIImageWriter write) {
    // Null pixels are accepted only for an image with no area.
    if (!block || !block->file || block->width < 0 || block->height < 0 ||
        block->stride < block->width || (!block->pixels && block->width && block->height))
        return 1;
    ImageJob job{block, write};
    return PIRunExporter(block->file, fileType, &job, WriteImage);
}

int32_t PIPackPixels(const uint32_t* pixels, int32_t count, PIPixelOrder order, uint8_t* out) {
    uint8_t* at = out;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // For 0x80FF4020, kRGBA gives FF 40 20 80, kBGR 20 40 FF and kBGRA 20 40 FF 80.
        switch (order) {
        case PIPixelOrder::kRGBA:
            at[0] = uint8_t(p >> 16), at[1] = uint8_t(p >> 8), at[2] = uint8_t(p);
            at[3] = uint8_t(p >> 24);
            at += 4;
            break;
        case PIPixelOrder::kBGR:
            at[0] = uint8_t(p), at[1] = uint8_t(p >> 8), at[2] = uint8_t(p >> 16);
            at += 3;
            break;
        case PIPixelOrder::kBGRA:
            at[0] = uint8_t(p), at[1] = uint8_t(p >> 8), at[2] = uint8_t(p >> 16);
            at[3] = uint8_t(p >> 24);
            at += 4;
            break;
        }
    }
    return int32_t(at - out);
}

int32_t PISavePixels(PIFileRef* file, const uint32_t* pixels, int32_t count, PIPixelOrder order) {
    // Pieces of a small buffer: no allocation, one buffered write per piece.
    constexpr int32_t kPiece = 1024;
    // Sized for the four-byte orders; a full kBGR piece fills 3072 of the 4096 bytes.
    uint8_t bytes[kPiece * 4];
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min(kPiece, count - done);
        const int32_t length = PIPackPixels(pixels + done, n, order, bytes);
        if (int32_t err = PISaveBytes(file, bytes, length)) return err;
        done += n;
    }
    return 0;
}
