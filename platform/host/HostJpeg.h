// JPEG through libjpeg-turbo: the size of a picture held in memory, its decoding into 32-bit
// pixels 0x00RRGGBB (the caller allocates once the size is known and accepted), and encoding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum class HostJpegStatus {
    kOk,
    kNotJpeg,  // no JPEG start marker
    kDamaged,  // a broken or truncated stream, or a size other than the caller expects
    kTooLarge, // a side or the pixel count beyond the caller's limit
};

struct HostJpegInfo {
    int width = 0;
    int height = 0;
    int components = 0; // 1 grey, 3 colour, 4 CMYK
};

// JPEG sides run to 65500; a stream with more scans than this is refused as damaged, so that
// a tiny progressive file cannot make decoding run for minutes.
constexpr int kHostJpegMaxScans = 500;

// True when the bytes start with a JPEG start-of-image marker.
bool HostIsJpeg(const uint8_t* data, size_t size);

// Reads the header only. kTooLarge when width x height (a 64-bit product) passes maxPixels
// or a side passes maxSide; nothing is allocated for the pixels.
[[nodiscard]] HostJpegStatus HostJpegReadInfo(const uint8_t* data, size_t size, int64_t maxPixels,
                                              int maxSide, HostJpegInfo* info);

// Decodes into the caller's width x height pixels (stride in pixels, at least width), which
// must be the size the header gives; any other size is kDamaged and nothing is written. The
// top byte of every pixel is 0. A stream cut short is kDamaged; the pixels are then undefined.
[[nodiscard]] HostJpegStatus HostJpegDecode(const uint8_t* data, size_t size, uint32_t* pixels,
                                            int width, int height, int stride);

// Encodes width x height pixels 0x??RRGGBB (stride in pixels) at quality 1..100 as a baseline
// JFIF stream with 4:2:0 chroma. False on a bad size or when the library fails.
[[nodiscard]] bool HostJpegEncode(const uint32_t* pixels, int width, int height, int stride,
                                  int quality, std::vector<uint8_t>* out);
