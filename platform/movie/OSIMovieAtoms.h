// The QuickTime container's movie atom read from memory: the first video track's time scale,
// frame size, codec, and its sample table resolved into each frame's duration, file offset and
// byte count. Every count is checked against the bytes that hold it before anything is sized
// from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"

struct OSIMovSample {
    int64_t offset = 0;
    uint32_t size = 0;
};

struct OSIMovTrack {
    int32_t timeScale = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t codec = 0; // 'jpeg', 'raw ', ...
    int32_t depth = 0;  // bits per pixel of the sample description
    std::vector<int64_t> durations;
    std::vector<OSIMovSample> samples;
};

// The video sample description entry as the reader finds it and the writer lays it out: its
// byte size, then at these offsets from the entry's start the codec, the frame width and height
// (16 bits each) and the bits per pixel (16 bits).
constexpr size_t kOSIMovVideoEntrySize = 86;
constexpr size_t kOSIMovEntryCodec = 4;
constexpr size_t kOSIMovEntryWidth = 32;
constexpr size_t kOSIMovEntryHeight = 34;
constexpr size_t kOSIMovEntryDepth = 82;

// One atom: its type and where its payload lies in the buffer it was found in.
struct OSIMovAtom {
    uint32_t type = 0;
    size_t payload = 0;
    size_t length = 0;
};

// The atom at `at` of data[0, size), which must end inside it; `at` moves past it. False at the
// end or on a damaged header (then `at` is set to size).
bool OSINextMovAtom(const uint8_t* data, size_t size, size_t& at, OSIMovAtom* atom);

// Parses the payload of a 'moov' atom. Samples must lie within fileLength bytes. 0; 1 when the
// movie is damaged or has no video track in a codec we play; 257 past the size limits (frames
// of at most maxPixels pixels).
[[nodiscard]] OSIErr OSIParseMovieAtom(const uint8_t* moov, size_t size, int64_t fileLength,
                                       int64_t maxPixels, OSIMovTrack* track);
