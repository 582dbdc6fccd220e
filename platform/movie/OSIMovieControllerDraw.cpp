// Drawing of the movie controller: the picture, then the bar with its glyphs and thumb.
#include <algorithm>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieController.h"
#include "platform/movie/OSIMoviePlayer.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"

namespace {
constexpr uint32_t kBar = 0x3C3C3C;
constexpr uint32_t kEdge = 0x5A5A5A;
constexpr uint32_t kGlyph = 0xDCDCDC;
constexpr uint32_t kGroove = 0x1E1E1E;
constexpr uint32_t kThumb = 0xB4B4B4;
constexpr uint32_t kOutside = 0x000000;

// rgb is 0xRRGGBB, with red in the high byte.
void Colour(OSIWindow& w, uint32_t rgb) {
    OSIColor c;
    c.Set(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    w.SetForeColor(c);
}

void Fill(OSIWindow& w, int l, int t, int r, int b, uint32_t rgb) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    Colour(w, rgb);
    w.PaintRect(rect);
}

// A solid triangle 5 columns wide and 9 rows high pointing right (or left) from column x.
void Triangle(OSIWindow& w, int x, int cy, bool right) {
    Colour(w, kGlyph);
    // Column i runs from cy - 4 + i to cy + 4 - i: nine rows at the base, one at the tip. Pointing
    // left, the base lies at x + 4 and the tip at x.
    for (int i = 0; i < 5; ++i) {
        const int col = right ? x + i : x + 4 - i;
        w.DrawLine(int16_t(col), int16_t(cy - 4 + i), int16_t(col), int16_t(cy + 4 - i));
    }
}
} // namespace

// The counterpart of TimeAtX, but it places the thumb by the start of the current frame, so the
// thumb moves in frame steps. With span 240 and duration 600, a frame starting at 150 puts it 60
// pixels into the groove.
int OSIMovieController::ThumbLeft() const {
    const OSIRect r = PartRect(kPositionPart);
    const int span = std::max(0, r.right - r.left - kThumbWidth);
    const int64_t duration = player_.Source().Duration();
    const int64_t t =
        std::clamp<int64_t>(player_.Source().FrameStart(player_.CurrentFrame()), 0, duration);
    // A movie without duration keeps the thumb at the left end and avoids dividing by zero. The
    // product is 64-bit because t is.
    return r.left + (duration > 0 ? int(t * span / duration) : 0);
}

void OSIMovieController::Draw() {
    const OSIRect movie = GetMovieRect();
    const OSIRect bounds = GetBoundsRect();
    const OSIPoint size = player_.Picture().GetSize();
    OSIRect whole;
    whole.Set(0, 0, size.h, size.v);
    window_.DrawImage(&player_.Picture(), whole, movie);
    // A movie narrower than kMinWidth leaves a strip beside it: 80 pixels wide, it needs 80 to 120
    // painted.
    if (bounds.right > movie.right)
        Fill(window_, movie.right, 0, bounds.right, movie.bottom, kOutside);
    DrawBar();
}

void OSIMovieController::DrawBar() {
    const OSIRect b = GetBoundsRect();
    const int top = b.bottom - kBarHeight, cy = top + kBarHeight / 2;
    Fill(window_, 0, top, b.right, b.bottom, kBar);
    // Painted after the bar, whose top row it replaces.
    Fill(window_, 0, top, b.right, top + 1, kEdge);

    const OSIRect play = PartRect(kPlayPart);
    if (player_.IsPlaying()) {
        // From cy - 4 to cy + 5 is nine rows, the height of the triangle that takes this place
        // when stopped.
        Fill(window_, play.left + 6, cy - 4, play.left + 9, cy + 5, kGlyph);
        Fill(window_, play.left + 11, cy - 4, play.left + 14, cy + 5, kGlyph);
    } else {
        Triangle(window_, play.left + 8, cy, true);
    }

    const OSIRect pos = PartRect(kPositionPart);
    Fill(window_, pos.left, pos.top, pos.right, pos.bottom, kGroove);
    const int thumb = ThumbLeft();
    // Drawn over the groove and 2 pixels beyond it above and below. The groove's inset of 3 keeps
    // the thumb inside the bar and clear of its edge line.
    Fill(window_, thumb, pos.top - 2, thumb + kThumbWidth, pos.bottom + 2, kThumb);

    const OSIRect back = PartRect(kStepBackPart);
    // The bar stands one column clear of the triangle; the forward glyph below mirrors this.
    Fill(window_, back.left + 6, cy - 4, back.left + 8, cy + 5, kGlyph);
    Triangle(window_, back.left + 9, cy, false);
    const OSIRect forward = PartRect(kStepForwardPart);
    Triangle(window_, forward.left + 6, cy, true);
    Fill(window_, forward.left + 12, cy - 4, forward.left + 14, cy + 5, kGlyph);
}
