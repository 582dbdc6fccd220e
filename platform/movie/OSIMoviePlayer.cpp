/*
 * Turns clock readings into a movie time and the movie time into a decoded frame. While playing,
 * the time is the anchor time plus the clock time passed since the anchor was set; stopped, it is
 * the anchor itself, so starting, stopping and moving set the anchor anew. Task is meant to be
 * called repeatedly: it ends playback at the duration, finds the frame due and hands it to Show,
 * the one place that decodes.
 */
#include "platform/movie/OSIMoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/image/OSIImage.h"

OSIMoviePlayer::OSIMoviePlayer(std::unique_ptr<OSIMovieSource> source, OSIMovieClock& clock)
    : source_(std::move(source)), clock_(clock) {
    if (!source_ || source_->FrameCount() < 1) throw kOSIErrOpen;
    const OSIPoint size = source_->GetFrameSize();
    picture_.reset(OSIImage::Create(size.h, size.v));
    if (!picture_) throw kOSIErrMemory;
    if (!source_->KeepsImageOnFailure()) {
        spare_.reset(OSIImage::Create(size.h, size.v));
        if (!spare_) throw kOSIErrMemory;
    }
    if (OSIErr err = Show(0)) throw err;
}

OSIMoviePlayer::~OSIMoviePlayer() = default;

int64_t OSIMoviePlayer::ClockTime() const {
    // Whole units reached; the small bias keeps a clock that lands on a frame's start (0.1 s at
    // 600 units) from falling a unit short through rounding.
    const double elapsed = std::max(0.0, clock_.Now() - anchorClock_) * source_->TimeScale();
    // The cap keeps the cast to int64_t defined after a very long run.
    const double capped = std::min(elapsed + 1e-6, 4.0e18);
    return anchorTime_ + int64_t(std::floor(capped));
}

int64_t OSIMoviePlayer::CurrentTime() {
    const int64_t duration = source_->Duration();
    if (!playing_ || duration <= 0) return std::clamp<int64_t>(anchorTime_, 0, duration);
    const int64_t t = ClockTime();
    if (t < duration) return t;
    // With a duration of 600, a looping movie at 1500 is at 300.
    return looping_ ? t % duration : duration;
}

void OSIMoviePlayer::SetRefreshRate(double hz) {
    refresh_ = 1.0 / (hz >= 1 ? hz : kDefaultRefreshRate);
}

void OSIMoviePlayer::SetLooping(bool on) {
    if (playing_) {
        // Keep the time on show when looping is switched while the clock runs.
        anchorTime_ = CurrentTime();
        anchorClock_ = clock_.Now();
    }
    looping_ = on;
}

void OSIMoviePlayer::Start() {
    if (playing_ || source_->Duration() <= 0) return; // a movie of no duration stands still
    if (anchorTime_ >= source_->Duration()) anchorTime_ = 0;
    anchorClock_ = clock_.Now();
    playing_ = true;
    error_ = kOSINoErr;
    shownAt_ = -1e300; // the frame it starts from shows at once
}

void OSIMoviePlayer::Stop() {
    if (!playing_) return;
    // This must come before playing_ is cleared, since CurrentTime gives the old anchor once
    // playback is off.
    anchorTime_ = CurrentTime();
    playing_ = false;
}

OSIErr OSIMoviePlayer::Step(int32_t frames) {
    Stop();
    const int64_t target =
        std::clamp<int64_t>(int64_t(frame_) + frames, 0, source_->FrameCount() - 1);
    anchorTime_ = source_->FrameStart(int32_t(target));
    return Show(int32_t(target));
}

OSIErr OSIMoviePlayer::GoToTime(int64_t time) {
    anchorTime_ = std::clamp<int64_t>(time, 0, source_->Duration());
    anchorClock_ = clock_.Now();
    return Show(source_->FrameAt(anchorTime_));
}

bool OSIMoviePlayer::Task() {
    const int64_t t = CurrentTime();
    if (playing_ && !looping_ && t >= source_->Duration()) {
        playing_ = false;
        anchorTime_ = t;
    }
    const int32_t wanted = source_->FrameAt(t);
    if (wanted == frame_) return false;
    // The frame stays due, so a later call shows it or whichever frame is due by then.
    if (playing_ && clock_.Now() - shownAt_ < refresh_) return false;
    if (OSIErr err = Show(wanted)) {
        Stop();
        error_ = err;
        return false;
    }
    return true;
}

double OSIMoviePlayer::SecondsToNextFrame() {
    if (!playing_) return -1;
    const int64_t t = CurrentTime();
    const int32_t at = source_->FrameAt(t);
    const double refreshed = refresh_ - (clock_.Now() - shownAt_);
    double wait = 0;
    if (at == frame_) {
        // The last frame runs to the duration. At 600 units a second, a next start 60 units away
        // gives 0.1 s.
        const int64_t next =
            at + 1 < source_->FrameCount() ? source_->FrameStart(at + 1) : source_->Duration();
        wait = double(next - t) / source_->TimeScale();
    }
    return std::max({0.0, wait, refreshed});
}

OSIErr OSIMoviePlayer::Show(int32_t frame) {
    if (frame == frame_) return kOSINoErr;
    // A failed decode can spoil only the spare. The swap comes after success, and frame_ and
    // shownAt_ change last, so Picture and CurrentFrame stay in step.
    if (spare_) {
        if (OSIErr err = source_->DecodeFrame(frame, *spare_)) return err;
        std::swap(picture_, spare_);
    } else if (OSIErr err = source_->DecodeFrame(frame, *picture_)) {
        return err;
    }
    frame_ = frame;
    shownAt_ = clock_.Now();
    return kOSINoErr;
}
