// The tool progress window: a small yellow bar centred near the bottom of the screen showing
// the status text of the tool being dragged. It appears with the first non-empty text of a
// gesture and goes at the mouse-up.
#pragma once
#include "platform/windows/OSIWindow.h"

class ToolProgressWindow : public OSIWindow {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 15;

    // Updates the bar when it is shown; otherwise shows it for a non-empty text. A bar that
    // cannot be made is left out without a word.
    static void Show(const OSIString& text);
    static void Hide();
    // The bar while it is shown, else null.
    static ToolProgressWindow* Current();
    // The text shown, kept from one bar to the next.
    static const OSIString& ShownText();

    // Shows the bar with the text at once; Show is the way in.
    explicit ToolProgressWindow(const OSIString& text);
    ~ToolProgressWindow() override;

    // Redraws only when the text differs from the one shown.
    void SetText(const OSIString& text);
    void Draw(OSIEvent& event) override;
    // Keys go to the window behind the bar.
    OSIWindow* GetKeyTarget() override { return GetNextBehind(true); }
};
