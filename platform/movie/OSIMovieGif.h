// The animated-GIF reader: every frame composed as a viewer shows it (the host's GIF decoder
// applies each frame's disposal), timed by its stored delay in hundredths of a second.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/movie/OSIMovieWholeFile.h"

class HostGif;

class OSIMovieGif final : public OSIMovieWholeFile {
public:
    // A larger file is refused (257) before it is read.
    static constexpr int32_t kMaxFileBytes = int32_t(64) << 20;
    // A frame stored with no delay shows this long (hundredths), as viewers do; otherwise such
    // an animation would never move.
    static constexpr int kZeroDelay = 10;

    OSIMovieGif();
    ~OSIMovieGif() override;
    static bool LooksLikeGif(const uint8_t* head, size_t size);

    // Frames compose in order: going back starts again from the first. The image is written
    // only once the frame is composed.
    [[nodiscard]] OSIErr DecodeFrame(int32_t index, OSIImage& into) override;

private:
    // 1 when the GIF is damaged; 257 past the size limits (a screen or frame of more than
    // maxPixels).
    [[nodiscard]] OSIErr Parse(std::vector<uint8_t>&& bytes, int64_t maxPixels) override;

    std::unique_ptr<HostGif> gif_;
};
