// OSIMovieController: the standard movie controller of a movie window. The movie sits at the
// content's top-left with a bar below it: play/stop, a position bar with its thumb, and one
// frame back and forward. A movie too large for the room it is given is shown scaled down. It takes
// the window's raw messages (clicks, keys, its timer), keeps the player running on a host timer and
// draws movie and bar into the window.
#pragma once
#include <cstdint>

#include "platform/host/Host.h"
#include "platform/types/OSIPoint.h"

class OSIMoviePlayer;
class OSIWindow;

class OSIMovieController {
public:
    static constexpr int16_t kBarHeight = 16;
    // The bar is never narrower than this, so its buttons fit beside a narrow movie.
    static constexpr int16_t kMinWidth = 120;
    static constexpr uintptr_t kTimerId = 0x4D4F5649; // WM_TIMER id of the controller's tasks
    // The longest wait between tasks while playing, in milliseconds.
    static constexpr int kMaxTaskWaitMs = 100;
    static constexpr int kThumbWidth = 8;

    enum Part { kNoPart, kPlayPart, kPositionPart, kStepBackPart, kStepForwardPart };

    // Offers every raw message of windows whose message sink is a controller to it; installed
    // in the window procedure's hooks by the first controller.
    static void OfferMessage(void* sink, const HostMsg& message);

    OSIMovieController(OSIMoviePlayer& player, OSIWindow& window);
    ~OSIMovieController();
    OSIMovieController(const OSIMovieController&) = delete;
    OSIMovieController& operator=(const OSIMovieController&) = delete;

    // Keeps movie and bar within a content of `room` pixels: a larger movie is shown scaled
    // down to fit, its shape kept; a smaller one keeps its own size.
    void FitWithin(OSIPoint room);

    // The movie and the bar together, from (0, 0).
    OSIRect GetBoundsRect() const;
    // Where the movie is shown: its own size, or smaller after FitWithin.
    OSIRect GetMovieRect() const;
    OSIRect PartRect(Part part) const;
    Part PartAt(OSIPoint local) const;

    void SetLooping(bool on);
    void Play();
    void Stop();
    // A raw message of the window (client coordinates); true when the controller acted on it.
    bool IsPlayerEvent(const HostMsg& message);
    // Draws the picture and the bar; the window's drawing must be open.
    void Draw();

private:
    // Runs the player up to the clock, redraws when the picture changed and sets the timer.
    void Idle();
    void Schedule();
    void Redraw();
    void Click(OSIPoint local);
    void TrackPosition();
    int64_t TimeAtX(int x) const;
    int ThumbLeft() const;
    void DrawBar();

    OSIMoviePlayer& player_;
    OSIWindow& window_;
    OSIPoint shown_; // the movie's size on screen
};
