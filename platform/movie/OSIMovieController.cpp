/*
 * Turns window messages into player actions and keeps the movie running on a host timer. Timer
 * ticks, clicks and keys come in through IsPlayerEvent; an action changes the player, then
 * Schedule sets the timer to suit its new state and Redraw shows it. The layout is worked out
 * afresh from shown_ on each call, so hit tests and drawing agree. The player and window are held
 * by reference and must outlive the controller.
 */
#include "platform/movie/OSIMovieController.h"

#include <algorithm>
#include <cmath>

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIWindowProc.h"
#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "platform/windows/OSIWindow.h"

void OSIMovieController::OfferMessage(void* sink, const HostMsg& message) {
    static_cast<OSIMovieController*>(sink)->IsPlayerEvent(message);
}

OSIMovieController::OSIMovieController(OSIMoviePlayer& player, OSIWindow& window)
    : player_(player), window_(window), shown_(player.Picture().GetSize()) {
    OSIWindowProcHooks& hooks = OSIGetWindowProcHooks();
    // The hook is static and finds its controller through sink, so one installation serves them
    // all and a hook already there is left alone.
    if (!hooks.offerToSink) hooks.offerToSink = &OSIMovieController::OfferMessage;
    player_.SetRefreshRate(HostGetRefreshRate());
}

OSIMovieController::~OSIMovieController() {
    // Stops ticks for a controller that is gone; the window must still exist here.
    HostKillTimer(window_.GetHandle(), kTimerId);
}

void OSIMovieController::FitWithin(OSIPoint room) {
    const OSIPoint size = player_.Picture().GetSize();
    const int64_t w = size.h, h = size.v;
    const int64_t roomW = std::max<int64_t>(room.h, kMinWidth);
    const int64_t roomH = std::max<int64_t>(room.v - kBarHeight, 1);
    if (w <= roomW && h <= roomH) {
        shown_ = size;
        return;
    }
    // The smaller of the two scales, in whole pixels rounded down.
    int64_t fitW = roomW, fitH = h * roomW / w;
    // A 640 by 480 movie in a room of 320 by 200 has 184 rows above the bar. Fitting the width
    // gives 320 by 240, too tall, so the height becomes 184 and the width 640 * 184 / 480 = 245.
    if (fitH > roomH) {
        fitH = roomH;
        fitW = w * roomH / h;
    }
    // A very long, thin movie could round down to 0 on one side, hence the floor of 1.
    shown_.Set(int16_t(std::max<int64_t>(fitW, 1)), int16_t(std::max<int64_t>(fitH, 1)));
}

OSIRect OSIMovieController::GetMovieRect() const {
    OSIRect r;
    r.Set(0, 0, shown_.h, shown_.v);
    return r;
}

OSIRect OSIMovieController::GetBoundsRect() const {
    const OSIRect movie = GetMovieRect();
    OSIRect r;
    r.Set(0, 0, std::max<int>(movie.right, kMinWidth), movie.bottom + kBarHeight);
    return r;
}

OSIRect OSIMovieController::PartRect(Part part) const {
    const OSIRect b = GetBoundsRect();
    // At the least width of 120 the parts span 0 to 20, 24 to 72, 76 to 96 and 98 to 118.
    const int top = b.bottom - kBarHeight, w = b.right;
    OSIRect r;
    switch (part) {
    case kPlayPart:
        r.Set(0, top, 20, b.bottom);
        break;
    case kPositionPart:
        r.Set(24, top + 3, w - 48, b.bottom - 3);
        break;
    case kStepBackPart:
        r.Set(w - 44, top, w - 24, b.bottom);
        break;
    case kStepForwardPart:
        r.Set(w - 22, top, w - 2, b.bottom);
        break;
    default:
        break;
    }
    return r;
}

OSIMovieController::Part OSIMovieController::PartAt(OSIPoint p) const {
    for (Part part : {kPlayPart, kPositionPart, kStepBackPart, kStepForwardPart}) {
        OSIRect r = PartRect(part);
        // The groove is inset by 3 pixels, but clicks count over the bar's full height.
        if (part == kPositionPart) r.Set(r.left, r.top - 3, r.right, r.bottom + 3);
        if (p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom) return part;
    }
    return kNoPart;
}

void OSIMovieController::SetLooping(bool on) {
    player_.SetLooping(on);
}

void OSIMovieController::Play() {
    player_.Start();
    Schedule();
    Redraw();
}

void OSIMovieController::Stop() {
    player_.Stop();
    Schedule();
    Redraw();
}

bool OSIMovieController::IsPlayerEvent(const HostMsg& m) {
    if (m.window != window_.GetHandle()) return false;
    switch (m.message) {
    case WM_TIMER:
        // Other timers of the same window are left to their owners.
        if (m.wParam != kTimerId) return false;
        Idle();
        return true;
    case WM_LBUTTONDOWN: {
        OSIPoint p;
        p.Set(HostPointX(m.lParam), HostPointY(m.lParam));
        // Clicks on the picture or between the parts are passed on as not handled.
        if (PartAt(p) == kNoPart) return false;
        Click(p);
        return true;
    }
    case WM_KEYDOWN:
        if (m.wParam == uintptr_t(VK_SPACE)) {
            player_.IsPlaying() ? Stop() : Play();
            return true;
        }
        if (m.wParam == uintptr_t(VK_LEFT) || m.wParam == uintptr_t(VK_RIGHT)) {
            (void)player_.Step(m.wParam == uintptr_t(VK_LEFT) ? -1 : 1);
            Schedule();
            Redraw();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void OSIMovieController::Idle() {
    const bool wasPlaying = player_.IsPlaying();
    // Playing can change without a new picture, and the play glyph depends on it. Task must run
    // before the second IsPlaying for the comparison to see the change.
    if (player_.Task() || player_.IsPlaying() != wasPlaying) Redraw();
    Schedule();
}

void OSIMovieController::Schedule() {
    HostWindow* handle = window_.GetHandle();
    const double wait = player_.SecondsToNextFrame();
    // A negative wait means that no frame is due, so the timer stops until an action calls
    // Schedule again.
    if (wait < 0) {
        HostKillTimer(handle, kTimerId);
        return;
    }
    // Rounded up so that the timer is not set short of the frame: 33.4 ms becomes 34. Capping
    // before the cast keeps a long wait within int.
    const int ms = int(std::ceil(std::min(wait * 1000.0, double(kMaxTaskWaitMs))));
    (void)HostSetTimer(handle, kTimerId, std::max(ms, 1));
}

void OSIMovieController::Redraw() {
    // Draw needs open drawing, so this is the way to repaint outside the window's own drawing.
    if (!window_.IsVisible()) return;
    window_.BeginDraw();
    Draw();
    window_.EndDraw();
}

void OSIMovieController::Click(OSIPoint p) {
    switch (PartAt(p)) {
    case kPlayPart:
        player_.IsPlaying() ? Stop() : Play();
        break;
    case kStepBackPart:
    case kStepForwardPart:
        (void)player_.Step(PartAt(p) == kStepBackPart ? -1 : 1);
        Schedule();
        Redraw();
        break;
    case kPositionPart:
        TrackPosition();
        break;
    default:
        break;
    }
}

int64_t OSIMovieController::TimeAtX(int x) const {
    const OSIRect r = PartRect(kPositionPart);
    // The thumb's left edge can travel the groove's width less its own, and half a thumb is taken
    // off x so that the pointer holds its centre. In a 320-pixel bar the groove runs from 24 to
    // 272 and span is 240, so x = 148 gives 120 / 240, half the duration.
    const int span = std::max(1, r.right - r.left - kThumbWidth);
    const double f = std::clamp(double(x - r.left - kThumbWidth / 2) / span, 0.0, 1.0);
    return int64_t(std::llround(f * double(player_.Source().Duration())));
}

// The thumb follows the pointer while the button is held, the movie paused under it; playback
// goes on from there when it was playing.
void OSIMovieController::TrackPosition() {
    const bool wasPlaying = player_.IsPlaying();
    player_.Stop();
    int lastX = -1;
    for (;;) {
        HostPoint p = HostGetCursorPos();
        HostScreenToClient(window_.GetHandle(), &p);
        // Only sideways movement seeks, which spares decoding and drawing while the pointer rests.
        if (p.x != lastX) {
            lastX = p.x;
            (void)player_.GoToTime(TimeAtX(p.x));
            Redraw();
        }
        // Tested after the seek, so the position at release still counts. The high bit says that
        // the button is down now.
        if (!(HostGetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
        OSIPollWait();
    }
    // Restart before Schedule, which reads the player's state to set the timer.
    if (wasPlaying) player_.Start();
    Schedule();
    Redraw();
}
