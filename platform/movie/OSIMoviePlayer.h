// OSIMoviePlayer: plays a movie source against a clock: start and stop, looping, stepping by
// frames and moving to a time; the frame on show is decoded when the clock reaches it. Playing,
// it shows no more frames a second than the display refreshes: the frames whose time passes
// meanwhile are skipped without being decoded.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/movie/OSIMovieClock.h"
#include "platform/movie/OSIMovieSource.h"

class OSIImage;

class OSIMoviePlayer {
public:
    // The refresh assumed until SetRefreshRate says otherwise, in frames a second.
    static constexpr double kDefaultRefreshRate = 60;

    // Decodes frame 0; throws its status when it cannot (the image cannot be had: 257). A
    // source that keeps its image on a failed decode gets one picture, any other two.
    OSIMoviePlayer(std::unique_ptr<OSIMovieSource> source, OSIMovieClock& clock);
    ~OSIMoviePlayer();
    OSIMoviePlayer(const OSIMoviePlayer&) = delete;
    OSIMoviePlayer& operator=(const OSIMoviePlayer&) = delete;

    const OSIMovieSource& Source() const { return *source_; }
    const OSIImage& Picture() const { return *picture_; }
    int32_t CurrentFrame() const { return frame_; }
    // The movie time in time-scale units, within 0 .. duration.
    int64_t CurrentTime();

    // The display's refresh in frames a second (anything below 1 counts as the default).
    void SetRefreshRate(double hz);

    bool IsPlaying() const { return playing_; }
    bool IsLooping() const { return looping_; }
    void SetLooping(bool on);
    // Plays from the current time; at the end without looping it starts over from the start.
    void Start();
    void Stop();
    // Stops and moves by frames (negative: back), clamped to the movie.
    [[nodiscard]] OSIErr Step(int32_t frames);
    // Moves to a time (clamped), playing on when it was playing.
    [[nodiscard]] OSIErr GoToTime(int64_t time);

    // Brings the picture up to the clock: true when another frame was decoded. While playing,
    // no frame is decoded sooner than a refresh after the last one. A frame that cannot be
    // decoded stops playback, keeps the last good picture and sets LastError.
    bool Task();
    OSIErr LastError() const { return error_; }
    // While playing, seconds until the picture changes next (0 when due), never before a
    // refresh has passed since the last frame shown; -1 when stopped.
    double SecondsToNextFrame();

private:
    int64_t ClockTime() const;
    [[nodiscard]] OSIErr Show(int32_t frame);

    std::unique_ptr<OSIMovieSource> source_;
    OSIMovieClock& clock_;
    std::unique_ptr<OSIImage> picture_;
    std::unique_ptr<OSIImage> spare_; // decoded into, for sources that may spoil the image
    int32_t frame_ = -1;
    double refresh_ = 1.0 / kDefaultRefreshRate; // seconds
    double shownAt_ = -1e300;                    // clock time of the last frame decoded
    bool playing_ = false;
    bool looping_ = false;
    // While playing: the movie time at anchorClock_ seconds. Stopped: the time held.
    int64_t anchorTime_ = 0;
    double anchorClock_ = 0;
    OSIErr error_ = kOSINoErr;
};
