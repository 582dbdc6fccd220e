/*
 * Holds the timing shared by the readers and the checks they make on sizes, images and file
 * length. SetTiming turns durations into running start times with the total at the end, and
 * FrameAt searches those starts to find the frame for a time.
 */
#include "platform/movie/OSIMovieSource.h"

#include <algorithm>

#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"

int32_t OSIMovieSource::FrameAt(int64_t time) const {
    if (FrameCount() <= 0) return 0;
    // The last start <= time; frames of no duration are passed over like a player would.
    const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, time);
    // With starts 0, 10, 10 and the total 30, time 10 gives index 3 and so frame 2. A time before
    // 0 gives -1, which the clamp makes 0.
    const int32_t i = int32_t(after - starts_.begin()) - 1;
    return std::clamp(i, 0, FrameCount() - 1);
}

bool OSIMovieSource::SizeAccepted(int64_t width, int64_t height, int64_t maxPixels) {
    // The side limits are tested first, so the product is at most 2^28.
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= std::min(maxPixels, kMaxPixels);
}

bool OSIMovieSource::FrameFits(int32_t index, const OSIImage& into) const {
    return index >= 0 && index < FrameCount() && into.Width() == size_.h &&
           into.Height() == size_.v;
}

bool OSIMovieSource::SetTiming(int32_t timeScale, const std::vector<int64_t>& durations) {
    if (timeScale <= 0 || durations.empty() || durations.size() > size_t(kMaxFrames)) return false;
    // Durations of at most 2^32 each over at most 2^20 frames cannot overflow 63 bits.
    std::vector<int64_t> starts;
    starts.reserve(durations.size() + 1);
    starts.push_back(0);
    for (int64_t d : durations) {
        if (d < 0 || d > int64_t(UINT32_MAX)) return false;
        starts.push_back(starts.back() + d);
    }
    timeScale_ = timeScale;
    // Set only once each duration has passed, so a refusal leaves the old timing.
    starts_ = std::move(starts);
    return true;
}

OSIErr OSIMovieSource::ReadWholeFile(const std::string& path, int64_t maxBytes,
                                     std::vector<uint8_t>* bytes) {
    OSIFile file;
    if (file.SetPath(path) || file.Open(0)) return kOSIErrOpen;
    if (file.Length() > maxBytes) return kOSIErrMemory;
    try {
        bytes->resize(size_t(file.Length()));
    } catch (...) {
        return kOSIErrMemory;
    }
    return file.Read(bytes->data(), int32_t(bytes->size())) ? kOSIErrIO : kOSINoErr;
}
