/*
 * Builds, shows and draws the about box, and filters its key presses into a short history of typed
 * characters.
 */
#include "app/commands/AboutWindow.h"

#include <cstring>

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"

AboutWindow* AboutWindow::Create() {
    AboutWindow* w = OSICreate<AboutWindow>();
    if (!w) OSIBeep();
    return w;
}

AboutWindow::AboutWindow() : OSIWindow(kTemplate, kCloseBox) {
    Show(true);
    Select();
}

void AboutWindow::ControlChanged(OSIEvent& event) {
    if (event.message == 0) OSIPostCloseWindow(this);
}

void AboutWindow::KeyDown(OSIEvent& event) {
    auto c = char(event.message & 0xFF);
    // Capitals are folded first, so 'Q' is kept as 'q' and the test below needs only the
    // lower-case range.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if ((c < 'a' || c > 'z') && c != ' ') return;
    Typed(c);
}

void AboutWindow::Typed(char c) {
    // Moves 31 of the 32 characters up one place, dropping the oldest; the ranges overlap, hence
    // memmove.
    std::memmove(keyBuffer_ + 1, keyBuffer_, kKeyBufferSize - 1);
    keyBuffer_[0] = c;
    ++keyState_;
}

void AboutWindow::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
}
