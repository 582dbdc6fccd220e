// The movie readers (QuickTime with jpeg and raw samples, animated GIF, SWF) and the player
// stepping, seeking and playing through what they read, on a clock of its own.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieClock.h"
#include "platform/movie/OSIMovieOpen.h"
#include "platform/movie/OSIMoviePlayer.h"

namespace {
class StepClock final : public OSIMovieClock {
public:
    double Now() override { return now; }
    double now = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzWriteFile("movie", data, size);
    // Frames past 65536 pixels take the same paths as small ones, only slower: the limit
    // is the caller's to choose.
    std::unique_ptr<OSIMovieSource> source;
    if (OSIOpenMovie(path, &source, int64_t(1) << 16)) return 0;
    const OSIPoint frame = source->GetFrameSize();
    if (source->FrameCount() < 1) __builtin_trap();
    for (int32_t i = 0; i < source->FrameCount(); ++i)
        if (source->FrameStart(i) > source->FrameStart(i + 1)) __builtin_trap();
    if (int64_t(frame.h) * frame.v > (int64_t(1) << 16)) __builtin_trap();
    StepClock clock;
    std::unique_ptr<OSIMoviePlayer> player;
    try {
        player = std::make_unique<OSIMoviePlayer>(std::move(source), clock);
    } catch (...) {
        return 0;
    }
    player->SetLooping(true);
    player->Start();
    for (int i = 0; i < 12; ++i) {
        clock.now += 0.07;
        (void)player->Task();
        if (player->CurrentFrame() < 0 || player->CurrentFrame() >= player->Source().FrameCount())
            __builtin_trap();
    }
    (void)player->Step(-3);
    (void)player->GoToTime(player->Source().Duration() / 2);
    (void)player->Step(2);
    return 0;
}
