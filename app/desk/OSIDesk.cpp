/*
 * Paints the desk's backdrop and the shadows that other windows cast on it. Setting a background
 * or gradient stores the choice, refreshes the 128 x 128 pattern image where needed and
 * invalidates the window; painting happens later in Draw. Draw walks the tiles touching the dirty
 * area and composes each one in a single shared tile image: backdrop first, then the subclass's
 * foreground, then shadows, then the copy to the window. The steps for one tile must finish before
 * the next begins, since they reuse that image.
 */
#include "app/desk/OSIDesk.h"

#include <algorithm>

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSITablet.h"
#include "platform/io/OSIFile.h"
#include "platform/windows/OSIScreen.h"

// Shared by the whole program and 0 until a desk has loaded its shadow picture.
int OSIDesk::shadowMargin_ = 0;

OSIDesk::OSIDesk() : OSIWindow(0, kDeskFlags) {
    OSIPoint none;
    SetSizeLimits(none, none);
    SetSize(OSIGetScreenSize());
    pattern_.reset(OSIImage::Create(kTile, kTile));
    shadow_.reset(OSILoadPicture(kShadowPict));
    tile_.reset(OSIImage::Create(kTile, kTile));
    // A throwing constructor never reaches ~OSIDesk, so the clean-up is called by hand.
    if (!pattern_ || !shadow_ || !tile_) {
        Release();
        throw 0;
    }
    // Both calls get past their no-change tests because the fields start at -1 and 0xFFFFFFFF.
    SetGradient(0);
    SetBackground(0x888888FF);
    shadowMargin_ = shadow_->Height();
    OSIWindow::SetDeskShadowMargin(shadowMargin_);
    Show(true);
    OSIOpenTablet();
    if (!OSICommandLine().empty()) {
        OSIFileSpec path;
        // Posted as given, quotes and all; a line too long to name a file is not posted.
        if (path.SetPath(OSICommandLine()) == kOSINoErr) OSIPostOpenDocument(path);
        // Cleared whether or not the path was accepted, so the command line is used only once.
        OSIClearCommandLine();
    }
}

OSIDesk::~OSIDesk() {
    Release();
}

// Hides the window before dropping the images, because drawing uses them without a null check.
void OSIDesk::Release() {
    OSICloseTablet();
    if (IsVisible()) Show(false);
    pattern_.reset();
    shadow_.reset();
    tile_.reset();
}

void OSIDesk::Activated(OSIEvent& event) {
    if (event.message != 0)
        OSIOnAppResume();
    else
        OSIOnAppSuspend();
}

void OSIDesk::SetBackground(uint32_t word) {
    if (word == background_) return;
    // Low bytes above 4 count as solid: 0x888888FF is stored as 0x88888804.
    const uint32_t mode = std::min<uint32_t>(word & 0xFF, 4);
    background_ = (word & 0xFFFFFF00) | mode;
    if (mode < 4) {
        OSIFile file;
        if (file.SetToResource("PICT"_4cc, int(kFirstPatternPict + mode)) == kOSINoErr &&
            file.Open(0) == kOSINoErr) {
            OSIPoint size;
            // The pattern is read as 128 rows of 128 pixels whatever the frame says; a short
            // picture shows the rows it has.
            if (OSIImage::ReadHeader(file, &size) == kOSINoErr) (void)pattern_->ReadPixels(file);
        }
    } else {
        OSIColor c;
        c.InitRGB(uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8));
        pattern_->SetColor(c);
        pattern_->Fill();
    }
    InvalRect(nullptr);
}

// Any non-zero flag is stored as 1, the value RenderTile tests for.
void OSIDesk::SetGradient(int32_t flag) {
    const int32_t f = flag != 0 ? 1 : 0;
    if (f == gradient_) return;
    gradient_ = f;
    InvalRect(nullptr);
}

void OSIDesk::Draw(OSIEvent&) {
    OSIRect r = GetDrawBounds();
    const OSIPoint size = GetSize();
    r.left = std::max<int16_t>(r.left, 0);
    r.top = std::max<int16_t>(r.top, 0);
    r.right = std::min<int16_t>(r.right, size.h);
    r.bottom = std::min<int16_t>(r.bottom, size.v);
    // Shifting by 7 divides by 128, rounding the start down and the end up: top 100 and bottom 300
    // give rows 0 to 2. Touched tiles are redrawn whole.
    for (int row = r.top >> 7; row < (r.bottom + 127) >> 7; ++row) {
        for (int column = r.left >> 7; column < (r.right + 127) >> 7; ++column) {
            if (!IsTileVisible(column, row)) continue;
            RenderTile(column, row);
            DrawForeground(int16_t(column * kTile), int16_t(row * kTile));
            DrawShadows(column, row);
            OSIRect source, dest;
            source.Set(0, 0, kTile, kTile);
            dest.Set(column * kTile, row * kTile, column * kTile + kTile, row * kTile + kTile);
            DrawImage(tile_.get(), source, dest);
        }
    }
}

OSIRect OSIDesk::DeskFrameOf(OSIWindow* w) {
    OSIRect f = w->GetFrameRect();
    OSIPoint tl, br;
    tl.Set(f.left, f.top);
    br.Set(f.right, f.bottom);
    GlobalToLocal(tl);
    GlobalToLocal(br);
    f.Set(tl.h, tl.v, br.h, br.v);
    return f;
}

// A tile is skipped only when one window covers all of it; two windows covering half each leave it
// visible. The tile is not cut to the screen, so one overhanging the edge is hidden only by a
// window reaching equally far.
bool OSIDesk::IsTileVisible(int column, int row) {
    OSIRect tile;
    tile.Set(column * kTile, row * kTile, column * kTile + kTile, row * kTile + kTile);
    for (OSIWindow* w = GetFront(true); w; w = w->GetNextBehind(true)) {
        if (w == this || !w->IsVisible()) continue;
        OSIRect f = DeskFrameOf(w);
        f.ClipTo(tile);
        if (f == tile) return false;
    }
    return true;
}

void OSIDesk::RenderTile(int, int row) {
    const int screenHeight = OSIGetScreenSize().v;
    // The gradient offset runs like a line from 32 to 128 over the screen's height, stepped
    // with an error term; advance it to the tile's first row.
    int g = 32;
    // Each step adds 96 to the term and takes off the screen height whenever g rises, which makes
    // 96 rises over the full height. At 960 rows, g becomes 33 at row 9, 34 at row 19, and so on.
    int term = 192 - screenHeight;
    auto step = [&] {
        if (term >= 0) {
            ++g;
            term += 96 - screenHeight;
        } else {
            term += 96;
        }
    };
    const bool gradient = gradient_ == 1;
    // Counting from the top of the screen each time lets any tile be drawn alone and still meet
    // its neighbours without a seam.
    if (gradient)
        for (int i = 0; i < row * kTile; ++i)
            step();
    const bool solid = (background_ & 0xFF) == 4;
    const uint32_t c = pattern_->GetPixels()[0];
    for (int y = 0; y < kTile; ++y) {
        uint32_t* out = tile_->Row(y);
        const uint32_t* in = pattern_->Row(y);
        if (solid) {
            uint32_t px = c;
            if (gradient) {
                // Each channel brightened by g, saturating at 255; the top byte is 0.
                const uint32_t r = std::min<uint32_t>(((c >> 16) & 0xFF) + uint32_t(g), 255);
                const uint32_t gg = std::min<uint32_t>(((c >> 8) & 0xFF) + uint32_t(g), 255);
                const uint32_t b = std::min<uint32_t>((c & 0xFF) + uint32_t(g), 255);
                px = (r << 16) | (gg << 8) | b;
            }
            std::fill(out, out + kTile, px);
        } else {
            // Pattern channels stay low enough that the added offset never carries.
            const uint32_t add = gradient ? uint32_t(g) * 0x010101u : 0x505050u;
            for (int x = 0; x < kTile; ++x)
                out[x] = in[x] + add;
        }
        if (gradient) step();
    }
}

void OSIDesk::DrawShadows(int column, int row) {
    for (OSIWindow* w = GetFront(true); w; w = w->GetNextBehind(true)) {
        if (w == this || !w->IsVisible() || (w->GetFlags() & kNoShadow)) continue;
        DrawFrameShadow(column, row, DeskFrameOf(w));
    }
}

// The shadow falls to the right and below only. The picture holds three S x S corners side by
// side, and the edges stretch one row or column of them. With S = 16 and a frame of (100, 50, 300,
// 200), the right edge in tile (0, 0) terms is (300, 66) to (316, 200), filled from source row 15.
void OSIDesk::DrawFrameShadow(int column, int row, const OSIRect& frame) {
    const int S = shadowMargin_;
    const int x = column * kTile, y = row * kTile;
    const int l = frame.left - x, t = frame.top - y, r = frame.right - x, b = frame.bottom - y;
    // Destinations are clipped to the tile by MultiplyBy.
    struct Piece {
        int dl, dt, dr, db; // destination
        int sl, st, sr, sb; // source in the shadow picture
    } pieces[] = {
        {r, t, r + S, t + S, 0, 0, S, S},             // top-right corner
        {r, t + S, r + S, b, 0, S - 1, S, S},         // right edge: one row repeated
        {l, b, l + S, b + S, S, 0, 2 * S, S},         // bottom-left corner
        {r, b, r + S, b + S, 2 * S, 0, 3 * S, S},     // bottom-right corner
        {l + S, b, r, b + S, 2 * S - 1, 0, 2 * S, S}, // bottom edge: one column repeated
    };
    for (const Piece& p : pieces) {
        // A frame no larger than S in one direction has no room for that edge piece.
        if (p.dr <= p.dl || p.db <= p.dt) continue;
        OSIRect source, dest;
        source.Set(p.sl, p.st, p.sr, p.sb);
        dest.Set(p.dl, p.dt, p.dr, p.db);
        tile_->MultiplyBy(*shadow_, source, dest);
    }
}
