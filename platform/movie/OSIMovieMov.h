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
    // damaged; 257 past the size limits (frames of at most maxPixels); 259 when the file cannot
    // be read.
    [[nodiscard]] OSIErr Load(const std::string& path, int64_t maxPixels = kMaxPixels);

    [[nodiscard]] OSIErr DecodeFrame(int32_t index, OSIImage& into) override;

private:
    [[nodiscard]] OSIErr FindMovieAtom(std::vector<uint8_t>* moov);
    [[nodiscard]] OSIErr DecodeRaw(OSIImage& into) const;

    OSIFile file_;
    OSIMovTrack track_;
    std::vector<uint8_t> sample_;
};
