// The one mapping from a compression quality on the 0..1024 scale (minimum 0, low 256, normal
// 512, high 768, maximum 1023, lossless 1024) to a JPEG coder's quality 1..100. The movie
// writer's `jpeg` samples and the JPEG image exporters both use it.
#pragma once
#include <cstdint>

// The six named qualities give 5, 25, 75, 90, 95 and 100; a value between two of them takes
// the lower one's JPEG quality, below 0 the minimum's, above 1024 the lossless one's.
constexpr int PIJpegQualityFromCodecQuality(int32_t codecQuality) {
    if (codecQuality >= 1024) return 100;
    if (codecQuality >= 1023) return 95;
    if (codecQuality >= 768) return 90;
    if (codecQuality >= 512) return 75;
    if (codecQuality >= 256) return 25;
    return 5;
}
