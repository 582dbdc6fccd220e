// The QuickTime movie reader: the first video track of a .mov file with `jpeg` (through the
// host's JPEG codec) or `raw ` samples of 16, 24 or 32 bits, frames read from the file on
// request.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/OSIFile.h"
#include "platform/movie/OSIMovieAtoms.h"
#include "platform/movie/OSIMovieSource.h"

class OSIMovieMov final : public OSIMovieSource {
public:
    // A movie atom of at most this many bytes is read; a larger one is refused (257).
    static constexpr int64_t kMaxMovieAtom = int64_t(16) << 20;

    OSIMovieMov() = default;
    // True when the first bytes of a file begin with a QuickTime top-level atom.
    static bool LooksLikeMov(const uint8_t* head, size_t size);
    // Opens the file and reads its movie atom: 0; 1 when it is not a movie we play or is
    // damaged, also when the first sample is not a picture of the frame size the sample
    // description gives; 257 past the size limits (frames of at most maxPixels); 259 when the
    // file cannot be read. No frame is sized before the first sample has been checked.
    [[nodiscard]] OSIErr Load(const std::string& path, int64_t maxPixels = kMaxPixels);

    [[nodiscard]] OSIErr DecodeFrame(int32_t index, OSIImage& into) override;
    // Raw samples are checked whole before a pixel is written; a JPEG stream may fail halfway.
    bool KeepsImageOnFailure() const override;

private:
    [[nodiscard]] OSIErr FindMovieAtom(std::vector<uint8_t>* moov);
    [[nodiscard]] OSIErr ReadSample(int32_t index);
    [[nodiscard]] OSIErr CheckFirstSample();
    // Bytes per row of a raw sample of that many bytes; 0 when it cannot hold the frame.
    int64_t RawRowBytes(int64_t sampleBytes) const;
    [[nodiscard]] OSIErr DecodeRaw(OSIImage& into) const;

    OSIFile file_;
    OSIMovTrack track_;
    std::vector<uint8_t> sample_;
    int32_t sampleIndex_ = -1; // the sample that sample_ holds
};
