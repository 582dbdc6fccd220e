// Window frames drawn by the program: kinds 0 and 1 a titled bar over a black border, kind 2
// the border only, kind 5 white, the others nothing.
#include "platform/windows/OSIWindowFrame.h"

#include "platform/events/OSIThread.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIFrameKinds.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIWindow.h"

namespace {
// Paints a window's frame in one pass: OSIDrawWindowFrame takes the global mutex, opens a frame
// bracket, prepares a painter on the stack with Init and runs Draw, which picks the pieces by
// window kind. Coordinates start at the frame's top left corner, and the title bar is laid out in
// inner x, which begins one pixel inside the border. The bar and the title both take their offset
// from TitlePos, so the text lands on its own background. Init must run before the drawing
// methods.
constexpr int kTitleStyle = 3; // large, bold

OSIColor Grey(uint8_t level) {
    OSIColor c;
    c.Set(level, level, level);
    return c;
}
} // namespace

void OSIWindowFrame::Init(OSIWindow* w) {
    window = w;
    rect = GetLocalRect();
    const OSIFrameKind& k = OSIGetFrameKind(w->Kind());
    cellWidth = k.cellWidth;
    titleHeight = k.barHeight;
    // A kind without title cells gets no picture, and DrawCell then draws nothing.
    picture = k.cellWidth ? OSIGetTitleStrip(w->Kind()) : nullptr;
}

OSIRect OSIWindowFrame::GetLocalRect() const {
    OSIRect r = window->GetFrameRect();
    r.Offset(-r.left, -r.top);
    return r;
}

void OSIWindowFrame::Draw() {
    if (!window->IsVisible()) return;
    switch (window->Kind()) {
    case 0:
    case 1:
        DrawOutline();
        DrawCloseBox();
        DrawTitleBar();
        // The title goes last, since the bar's cells would cover it.
        DrawTitle();
        break;
    case 2:
        DrawOutline();
        break;
    case 5:
        PaintWhite();
        break;
    default:
        break;
    }
}

void OSIWindowFrame::DrawOutline() {
    window->SetForeColor(Grey(0));
    window->FrameRect(rect);
}

void OSIWindowFrame::PaintWhite() {
    window->SetForeColor(Grey(255));
    window->PaintRect(rect);
}

void OSIWindowFrame::DrawCloseBox() {
    const uint32_t flags = window->GetFlags();
    int cell = kLeftEnd;
    if (flags & OSIWindow::kCloseBox)
        cell = (flags & OSIWindow::kClosePressed) ? kClosePressed : kCloseBox;
    DrawCell(cell, 0, cellWidth);
}

int32_t OSIWindowFrame::TitlePos(int32_t innerWidth, int32_t titleWidth, int32_t cw) {
    // For inner width 300, title width 100 and cells 16 wide: 150 - 50 - 6 - 16 = 78. The title
    // area then runs from 94 to 206, the text plus 6 pixels on each side. With inner width 100 the
    // sum is -22 and the result 0.
    int32_t pos = innerWidth / 2 - titleWidth / 2 - 6 - cw;
    pos &= ~int32_t(1);
    return pos < 0 ? 0 : pos;
}

int32_t OSIWindowFrame::TitleWidth() {
    return window->StringWidth(window->GetTitle(), kTitleStyle);
}

void OSIWindowFrame::DrawTitleBar() {
    const int32_t w = InnerWidth();
    const int32_t pos = TitlePos(w, TitleWidth(), cellWidth);
    // The first cell is left to DrawCloseBox. When pos is 0 both bar runs are empty and the title
    // background fills the middle.
    DrawCell(kBar, cellWidth, cellWidth + pos);
    DrawCell(kTitleBack, cellWidth + pos, w - cellWidth - pos);
    DrawCell(kBar, w - cellWidth - pos, w - cellWidth);
    DrawCell(kRightEnd, w - cellWidth, w);
}

void OSIWindowFrame::DrawTitle() {
    const int32_t w = InnerWidth();
    const OSIString title = window->GetTitle();
    const int32_t tw = window->StringWidth(title, kTitleStyle);
    const int32_t pos = TitlePos(w, tw, cellWidth);
    OSIRect clip;
    clip.Set(rect.left + 1 + cellWidth + pos + 4, rect.top + 1,
             rect.left + 1 + w - cellWidth - pos - 4, rect.top + 1 + titleHeight);
    // In a narrow window nothing is left for text: with inner width 40, cells of 16 and pos 0,
    // both edges come to 21.
    if (clip.left >= clip.right) return;
    window->ClipRect(&clip);
    window->SetForeColor(Grey(255));
    // Centred over the whole inner width, whatever the clip leaves of it.
    window->DrawString(int16_t(rect.left + 1 + (w - tw) / 2),
                       int16_t(rect.top + titleHeight / 2 - 6), title, kTitleStyle);
    // A clip stays in force until changed, so it is lifted for later drawing in this bracket.
    window->ClipRect(nullptr);
}

void OSIWindowFrame::DrawCell(int cell, int32_t from, int32_t to) {
    if (!picture || cellWidth <= 0) return;
    from += rect.left + 1;
    to += rect.left + 1;
    const int32_t top = rect.top + 1;
    while (from < to) {
        // The last tile is cut to fit, and its source shrinks equally so it is not stretched: 40
        // pixels with cells of 16 give 16, 16 and 8.
        const int32_t end = from + cellWidth < to ? from + cellWidth : to;
        OSIRect source, dest;
        source.Set(cell * cellWidth, 0, cell * cellWidth + (end - from), titleHeight);
        dest.Set(from, top, end, top + titleHeight);
        window->DrawImage(picture, source, dest);
        from = end;
    }
}

void OSIDrawWindowFrame(OSIWindow* window, int region) {
    // The mutex is held for the whole pass, so another thread cannot swap the window's DC between
    // two pieces. BeginFrameDraw ignores the region, so the frame is drawn in full.
    OSILockGlobalMutex();
    window->BeginFrameDraw(region);
    OSIWindowFrame frame;
    frame.Init(window);
    frame.Draw();
    window->EndFrameDraw();
    OSIUnlockGlobalMutex();
}
