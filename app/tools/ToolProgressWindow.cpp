/*
 * Keeps at most one status bar on screen through gProgress. Show creates the bar or passes the new
 * text to the existing one, Hide deletes it, and the destructor clears the pointer whichever way
 * the bar goes. The text lives outside the window in gShownText, which Draw reads, so it has to be
 * set before any drawing.
 */
#include "app/tools/ToolProgressWindow.h"

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIScreen.h"

namespace {
constexpr uint32_t kFlags = 3; // no frame, title or close box
// Measured from the screen's bottom to the bar's top edge: with a height of 15, 5 pixels stay free
// below it.
constexpr int kAboveBottom = 20;
constexpr int kTextTop = 2;

ToolProgressWindow* gProgress = nullptr;
OSIString gShownText;
} // namespace

void ToolProgressWindow::Show(const OSIString& text) {
    if (gProgress) {
        // An empty text blanks a bar that is already up but does not close it.
        gProgress->SetText(text);
        return;
    }
    if (text.IsEmpty()) return;
    gProgress = OSICreate<ToolProgressWindow>(text);
}

void ToolProgressWindow::Hide() {
    if (!gProgress) return;
    delete gProgress; // clears gProgress
    OSIUpdateWindow(nullptr);
}

ToolProgressWindow* ToolProgressWindow::Current() {
    return gProgress;
}

const OSIString& ToolProgressWindow::ShownText() {
    return gShownText;
}

ToolProgressWindow::ToolProgressWindow(const OSIString& text) : OSIWindow(0, kFlags) {
    gShownText = text;
    const OSIPoint screen = OSIGetScreenSize();
    OSIPoint origin;
    origin.Set((screen.h - kWidth) / 2, screen.v - kAboveBottom);
    MoveTo(origin);
    OSIPoint size;
    size.Set(kWidth, kHeight);
    SetSize(size);
    OSIWindow::Show(true);
    OSIUpdateWindow(this);
}

ToolProgressWindow::~ToolProgressWindow() {
    // Windows left at shutdown are deleted by the window list; the pointer goes with the bar.
    if (gProgress == this) gProgress = nullptr;
}

void ToolProgressWindow::SetText(const OSIString& text) {
    if (text == gShownText) return;
    BeginDraw();
    gShownText = text;
    OSIEvent event;
    Draw(event);
    EndDraw();
}

void ToolProgressWindow::Draw(OSIEvent&) {
    const OSIPoint size = GetSize();
    OSIRect r;
    r.Set(0, 0, size.h, size.v);
    OSIColor c;
    SetForeColor(c.InitRGB(255, 255, 0));
    PaintRect(r);
    SetForeColor(c.InitRGB(0, 0, 0));
    // A text 100 pixels wide starts at (128 - 100) / 2 = 14; one wider than the bar gets a
    // negative x and loses both ends.
    const int32_t x = (kWidth - StringWidth(gShownText, 0)) / 2;
    DrawString(int16_t(x), kTextTop, gShownText, 0);
}
