/*
 * Opens a movie file in a window centred on the screen and plays it in a loop. Construction keeps
 * a fixed order: the player, the controller that refers to it, the window's size and place taken
 * from the controller's bounds, then showing and playing. A failure to open therefore throws
 * before anything is shown.
 */
#include "ui/moviewin/OSIDisplayMovie.h"

#include "platform/events/OSIEvent.h"
#include "platform/movie/OSIMovieClock.h"
#include "platform/movie/OSIMovieController.h"
#include "platform/movie/OSIMovieOpen.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIFrameKinds.h"
#include "platform/windows/OSIScreen.h"

OSIDisplayMovie::OSIDisplayMovie(const OSIString& path) : OSIWindow(0, kFlags) {
    SetTitle(OSIString(""));
    OSIRect rect;
    if (OSIErr err = OpenMovie(path, rect)) throw err;
    OSICenterRectOnScreen(rect);
    OSIPoint size;
    size.Set(rect.right - rect.left, rect.bottom - rect.top);
    SetSize(size);
    OSIPoint origin;
    origin.Set(rect.left, rect.top);
    MoveTo(origin);
    Show(true);
    StartPlaying();
    OSIUpdateWindow(nullptr);
}

// The allocation is inside the try too, so a failed new is reported as kOSIErrMemory, while a
// status thrown by the constructor passes through unchanged.
OSIDisplayMovie* OSIDisplayMovie::Create(const OSIString& path, OSIErr* status) {
    if (status) *status = kOSINoErr;
    try {
        return new OSIDisplayMovie(path);
    } catch (OSIErr err) {
        if (status) *status = err;
    } catch (...) {
        if (status) *status = kOSIErrMemory;
    }
    return nullptr;
}

OSIDisplayMovie::~OSIDisplayMovie() {
    CloseMovie();
}

OSIErr OSIDisplayMovie::OpenMovie(const OSIString& path, OSIRect& rect) {
    std::unique_ptr<OSIMovieSource> source;
    if (OSIErr err = OSIOpenMovie(path.Std(), &source)) return err;
    try {
        movie_ = std::make_unique<OSIMoviePlayer>(std::move(source), OSIGetMovieClock());
    } catch (OSIErr err) {
        return err;
    } catch (...) {
        return kOSIErrMemory;
    }
    controller_.reset(new (std::nothrow) OSIMovieController(*movie_, *this));
    if (!controller_) {
        CloseMovie();
        return kOSIErrMemory;
    }
    // Fitting comes before the bounds are read, so the window gets the scaled size. Bounds from
    // (10, 20) to (330, 276) give the rectangle (0, 0, 320, 256).
    controller_->FitWithin(LargestContent());
    const OSIRect bounds = controller_->GetBoundsRect();
    rect.Set(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    return kOSINoErr;
}

// The whole window stays on the screen: its frame around the content, and the content no
// higher than MoveTo lets it go.
OSIPoint OSIDisplayMovie::LargestContent() const {
    const OSIFrameKind& kind = OSIGetFrameKind(Kind());
    const OSIPoint screen = OSIGetScreenSize();
    OSIPoint room;
    // With a border of 4 and a moveTitle of 20, a 640 x 480 screen leaves 632 x 453.
    room.Set(screen.h - 2 * kind.border, screen.v - (kind.moveTitle + 3) - kind.border);
    return room;
}

void OSIDisplayMovie::CloseMovie() {
    // The controller goes first: it stops the window's timer and refers to the movie.
    controller_.reset();
    movie_.reset();
}

void OSIDisplayMovie::StartPlaying() {
    // After CloseMovie there is no controller, and there is nothing to play.
    if (!controller_) return;
    controller_->SetLooping(true);
    controller_->Play();
}

void* OSIDisplayMovie::GetMessageSink() {
    return controller_.get();
}

void OSIDisplayMovie::Draw(OSIEvent&) {
    if (controller_) controller_->Draw();
}
