// OSIMovieSource: what every movie format hands the player: the frame size, the time scale and
// each frame's start time read from the file, and the picture of any frame on request.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSITypes.h"

class OSIImage;

class OSIMovieSource {
public:
    // Limits on what a file may ask for, checked before anything is allocated: a frame of at
    // most kMaxSide pixels a side and kMaxPixels pixels, at most kMaxFrames frames.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;
    static constexpr int32_t kMaxFrames = 1 << 20;

    virtual ~OSIMovieSource() = default;
    OSIMovieSource(const OSIMovieSource&) = delete;
    OSIMovieSource& operator=(const OSIMovieSource&) = delete;

    OSIPoint GetFrameSize() const { return size_; }
    int32_t FrameCount() const { return int32_t(starts_.size()) - 1; }
    // Units of time per second.
    int32_t TimeScale() const { return timeScale_; }
    // Start of frame i in time-scale units; FrameStart(FrameCount()) is the duration.
    int64_t FrameStart(int32_t i) const { return starts_[size_t(i)]; }
    int64_t Duration() const { return starts_.back(); }
    // The frame shown at that time: the last one starting at or before it, clamped to the movie.
    int32_t FrameAt(int64_t time) const;

    // Puts frame i (0 <= i < FrameCount()) into an image of the frame size. Frames may be asked
    // for in any order. 0, 1 for a damaged frame, 257 without memory, 259 on a read failure.
    [[nodiscard]] virtual OSIErr DecodeFrame(int32_t index, OSIImage& into) = 0;
    // True when a failing DecodeFrame leaves the image as it was: the player then needs no
    // second picture to keep the last good frame on show.
    virtual bool KeepsImageOnFailure() const { return false; }

    // True when a size from a file is within the limits (64-bit product), the pixel count
    // within maxPixels.
    static bool SizeAccepted(int64_t width, int64_t height, int64_t maxPixels = kMaxPixels);

protected:
    OSIMovieSource() = default;
    // A whole file into memory: 0; 1 when it cannot be opened, 257 when it is longer than
    // maxBytes (nothing read) or memory runs out, 259 when it cannot be read.
    [[nodiscard]] static OSIErr ReadWholeFile(const std::string& path, int64_t maxBytes,
                                              std::vector<uint8_t>* bytes);
    // Frame durations in time-scale units; false (nothing kept) past the limits or when the
    // total does not fit.
    [[nodiscard]] bool SetTiming(int32_t timeScale, const std::vector<int64_t>& durations);

    // True when i is a frame of the movie and the image has the frame size.
    bool FrameFits(int32_t index, const OSIImage& into) const;

    OSIPoint size_;

private:
    int32_t timeScale_ = 600;
    std::vector<int64_t> starts_{0};
};
