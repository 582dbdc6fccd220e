/*
 * Reads animated GIFs through the host's decoder, which keeps one composed screen and steps
 * forward from it. Parse opens the bytes, applies the limits and passes the delays to SetTiming;
 * DecodeFrame brings the decoder to the wanted frame and copies its screen out. Playing in order
 * costs one step a frame, while going back replays from the start.
 */
#include "platform/movie/OSIMovieGif.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/HostGif.h"
#include "platform/image/OSIImage.h"

OSIMovieGif::OSIMovieGif() : OSIMovieWholeFile(kMaxFileBytes, LooksLikeGif) {}
OSIMovieGif::~OSIMovieGif() = default;

bool OSIMovieGif::LooksLikeGif(const uint8_t* head, size_t size) {
    return size >= 6 &&
           (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

OSIErr OSIMovieGif::Parse(std::vector<uint8_t>&& bytes, int64_t maxPixels) {
    std::unique_ptr<HostGif> gif;
    switch (HostGif::Open(bytes.data(), bytes.size(), std::min(maxPixels, kMaxPixels), &gif)) {
    case HostDecodeStatus::kOk:
        break;
    case HostDecodeStatus::kRefused:
        return kOSIErrMemory;
    default:
        return kOSIErrOpen;
    }
    if (!SizeAccepted(gif->Width(), gif->Height(), maxPixels)) return kOSIErrMemory;
    if (gif->FrameCount() > kMaxFrames) return kOSIErrMemory;
    std::vector<int64_t> durations;
    durations.reserve(size_t(gif->FrameCount()));
    for (int i = 0; i < gif->FrameCount(); ++i) {
        const int delay = gif->Frame(i).delay;
        durations.push_back(delay > 0 ? delay : kZeroDelay);
    }
    // Delays are in hundredths, so the time scale is 100 and a delay of 10 lasts 0.1 seconds.
    if (!SetTiming(100, durations)) return kOSIErrOpen;
    size_.Set(gif->Width(), gif->Height());
    // Stored last, so a failed Parse does not replace gif_.
    gif_ = std::move(gif);
    return kOSINoErr;
}

OSIErr OSIMovieGif::DecodeFrame(int32_t index, OSIImage& into) {
    if (!gif_ || !FrameFits(index, into)) return kOSIErrOpen;
    if (gif_->Current() > index) gif_->Rewind();
    while (gif_->Current() < index)
        if (gif_->NextFrame() != HostDecodeStatus::kOk) {
            // Leaves the decoder at the start, so the next request does not build on a failed
            // step.
            gif_->Rewind();
            return kOSIErrOpen;
        }
    // Transparent parts show black: each pixel is its colour weighted by its alpha.
    const uint32_t* src = gif_->Screen();
    // src runs on from row to row without a stride, so the image must be as wide as the screen.
    for (int32_t y = 0; y < into.Height(); ++y) {
        uint32_t* dst = into.Row(y);
        for (int32_t x = 0; x < into.Width(); ++x) {
            const uint32_t p = *src++, a = p >> 24;
            if (a == 255) {
                dst[x] = p & 0xFFFFFF;
                continue;
            }
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
            dst[x] = scale(p >> 16 & 0xFF) << 16 | scale(p >> 8 & 0xFF) << 8 | scale(p & 0xFF);
        }
    }
    return kOSINoErr;
}
