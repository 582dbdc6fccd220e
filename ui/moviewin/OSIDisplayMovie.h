// OSIDisplayMovie: a window that opens a movie file and plays it in a loop under the standard
// movie controller. The window draws nothing but the controller, and every raw message it gets
// is offered to the controller first.
#pragma once
#include <memory>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"
#include "platform/windows/OSIWindow.h"

class OSIMovieController;
class OSIMoviePlayer;

class OSIDisplayMovie : public OSIWindow {
public:
    // Kind 0 with a close box, content clicks handed to the window, and 0x1000.
    static constexpr uint32_t kFlags = 0x1408;

    // Throws the opener's status (as a failing window constructor does) when the movie cannot
    // be opened.
    explicit OSIDisplayMovie(const OSIString& path);
    // The window, or null (nothing left on screen) when the constructor threw; then *status,
    // when given, is why (OpenMovie's status, 257 when memory ran out).
    static OSIDisplayMovie* Create(const OSIString& path, OSIErr* status = nullptr);
    ~OSIDisplayMovie() override;

    // Opens the movie and its controller; the content rectangle (movie and bar) from (0, 0),
    // the movie scaled down when the window would not fit on the screen at its size. 0; the
    // opener's status (1 not a movie or damaged, 257 too large, 259 unreadable); 257 when the
    // controller cannot be made.
    [[nodiscard]] OSIErr OpenMovie(const OSIString& path, OSIRect& rect);
    void CloseMovie();
    void StartPlaying();

    void* GetMessageSink() override;
    void MouseEvent(OSIEvent&) override {}
    void Draw(OSIEvent& event) override;

    OSIMoviePlayer* GetMovie() const { return movie_.get(); }
    OSIMovieController* GetController() const { return controller_.get(); }

private:
    OSIPoint LargestContent() const;

    std::unique_ptr<OSIMoviePlayer> movie_;
    std::unique_ptr<OSIMovieController> controller_;
};
