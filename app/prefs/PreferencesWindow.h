// PreferencesWindow: the dialog over a working copy of the preferences. The desk previews the
// copy's backdrop while it is open; OK writes the copy back and rebuilds what the changes need,
// Cancel (or closing the window any other way) puts the desk back as the preferences have it.
#pragma once
#include "app/prefs/Preferences.h"
#include "platform/windows/OSIWindow.h"

class PreferencesWindow : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 7600;
    enum Item : int32_t { kOK = 0, kCancel = 1, kDefaults = 2, kLayOutPalettes = 306 };

    // The window, shown; null when it cannot be built.
    static PreferencesWindow* Create();
    // Throws when the template cannot be read.
    PreferencesWindow();
    ~PreferencesWindow() override;

    void ControlChanged(OSIEvent& event) override;

    // The working copy to the controls (one drawing bracket), then the content invalidated.
    void LoadControls();
    // The controls to the working copy.
    void StoreControls();
    // Item 504: one item per renderer the views can use, in index order.
    void FillRendererMenu();

    const Preferences& WorkingCopy() const { return copy_; }

private:
    void Accept();
    void Close();

    Preferences copy_;
    bool settled_ = false; // OK or Cancel has run
};
