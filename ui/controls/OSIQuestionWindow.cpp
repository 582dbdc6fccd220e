// The Yes/No question: the warning sign, the lines of the question, the answers.
#include "ui/controls/OSIQuestionWindow.h"

#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIFileDialog.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIFileDialog.h"

namespace {
// Asks a Yes/No question in a modal window and returns the answer. Ask holds the answer, which
// starts as false, and the window sets it through a pointer only when Yes is chosen; No, Escape
// and a window that could not be made therefore all give false. The template's sign and text
// controls serve as places, and Draw paints the sign and the question's lines into their
// rectangles.
constexpr int kLineHeight = 16;
}

OSIQuestionWindow::OSIQuestionWindow(const std::string& question, const std::string& title,
                                     bool* yes)
    : OSIWindow(kTemplate, 0), question_(question), yes_(yes) {
    OSIString t;
    t.SetBytes(title.data(), int(title.size()));
    SetTitle(t);
    OSICenterFileDialog(this);
    Show(true);
    Select();
}

void OSIQuestionWindow::ControlChanged(OSIEvent& e) {
    if (e.message != kYes && e.message != kNo) return;
    if (e.message == kYes && yes_) *yes_ = true;
    OSIPostCloseWindow(this);
}

bool OSIQuestionWindow::DialogKey(int32_t key) {
    if (key != kOSIKeyEscape) return false;
    OSIPostCloseWindow(this);
    return true;
}

void OSIQuestionWindow::DrawSign(const OSIRect& r) {
    // A yellow triangle with a dark edge and an exclamation mark.
    const int w = r.right - r.left, h = r.bottom - r.top;
    OSIColor c;
    for (int y = 0; y < h; ++y) {
        // Half the row's width grows from 0 at the top to w / 2 at the bottom: with w 32 and h 29,
        // row 14 gives 16 * 14 / 28 = 8. A height of 1 divides by 1, not by 0.
        const int half = (w / 2) * y / (h > 1 ? h - 1 : 1);
        OSIRect row;
        row.Set(r.left + w / 2 - half, r.top + y, r.left + w / 2 + half + 1, r.top + y + 1);
        c.Set(60, 50, 0);
        SetForeColor(c);
        PaintRect(row);
        row.Inset(2, 0);
        // Leaves the top two and bottom two rows dark, which closes the edge, and skips rows with
        // nothing left between their 2-pixel ends.
        if (y < 2 || y >= h - 2 || row.right <= row.left) continue;
        c.Set(250, 200, 20);
        SetForeColor(c);
        PaintRect(row);
    }
    c.SetNamed(0);
    SetForeColor(c);
    OSIRect bar, dot;
    bar.Set(r.left + w / 2 - 1, r.top + h / 3, r.left + w / 2 + 2, r.bottom - 10);
    dot.Set(r.left + w / 2 - 1, r.bottom - 7, r.left + w / 2 + 2, r.bottom - 4);
    PaintRect(bar);
    PaintRect(dot);
}

void OSIQuestionWindow::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    if (OSIControl* sign = GetControl(kSign)) DrawSign(sign->Rect());
    OSIControl* text = GetControl(kText);
    if (!text) return;
    const OSIRect r = text->Rect();
    OSIColor c;
    c.SetNamed(0);
    SetForeColor(c);
    int v = r.top;
    // With <= an empty question still makes one pass, and after the last line start is size + 1,
    // which ends the loop. Lines that would cross the bottom are left out: a height of 40 takes
    // two lines of 16, not three.
    for (size_t start = 0; start <= question_.size() && v + kLineHeight <= r.bottom;) {
        size_t end = question_.find('\n', start);
        if (end == std::string::npos) end = question_.size();
        const OSIString line =
            OSIShortenToWidth(this, question_.substr(start, end - start), r.right - r.left, 0);
        DrawString(int16_t(r.left), int16_t(v), line, 0);
        v += kLineHeight;
        start = end + 1;
    }
}

bool OSIQuestionWindow::Ask(const std::string& question, const std::string& title) {
    bool yes = false;
    OSIQuestionWindow* w = OSICreate<OSIQuestionWindow>(question, title, &yes);
    if (!w) return false;
    gOSIEvent.RunModal(w);
    // A window closed during the loop is no longer listed and must not be deleted twice. One still
    // listed goes now, as it points at the local yes.
    if (OSIWindow::IsInList(w)) delete w;
    return yes;
}
