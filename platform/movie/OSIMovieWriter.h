// The QuickTime movie writer: a file type atom, one media data atom to which the samples of one
// video track are appended as they come, and at the end the movie atom that describes them
// (each sample its own chunk). The sample description follows the layout the reader takes
// (OSIMovieAtoms.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"

class OSIFile;

struct OSIMovieFormat {
    int32_t width = 0;  // 1..65535
    int32_t height = 0; // 1..65535
    uint32_t codec = 0; // 'jpeg', 'raw ', ...
    int16_t depth = 24; // bits per pixel the description gives
    int32_t quality = 0;
    const char* compressorName = ""; // up to 31 characters
    int32_t timeScale = 600;
};

class OSIMovieWriter {
public:
    // Writes the file type atom and the media data atom's header at the stream's position.
    // 0; 1 for a frame size out of range or a time scale below 1; the stream's status.
    [[nodiscard]] OSIErr Begin(OSIFile& out, const OSIMovieFormat& format);
    // Appends one sample of that many bytes lasting `duration` units of the time scale. 0; 1
    // for a duration below 1; the stream's status (259 past 2 GiB).
    [[nodiscard]] OSIErr AddSample(OSIFile& out, const uint8_t* data, size_t size,
                                   int32_t duration);
    // Sets the media data's size and writes the movie atom after it; the stream ends there.
    [[nodiscard]] OSIErr End(OSIFile& out);

    int32_t SampleCount() const { return int32_t(sizes_.size()); }

    // The movie atom for these samples (offsets from the file's start).
    static void BuildMovieAtom(const OSIMovieFormat& format, const std::vector<uint32_t>& sizes,
                               const std::vector<uint32_t>& offsets,
                               const std::vector<uint32_t>& durations, std::vector<uint8_t>* out);

private:
    OSIMovieFormat format_;
    int32_t mediaStart_ = 0; // where the media data atom begins
    std::vector<uint32_t> sizes_;
    std::vector<uint32_t> offsets_;
    std::vector<uint32_t> durations_;
};
