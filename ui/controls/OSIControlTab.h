// Tab control (TABB): a group of tabs, one per template record of one id, each with a page of
// controls built from a template of its own. The first tab stands in the window's chain for
// the whole control; only the current page is drawn, hit and focused, but every page's
// controls are found by id.
#pragma once
#include <memory>

#include "ui/controls/OSIControl.h"

class OSIControlTab : public OSIControl {
public:
    OSIControlTab(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                  int32_t third, int32_t first, int32_t second);
    ~OSIControlTab() override;
    // Takes the page's chain and moves it to the page origin (L+2, T+18).
    void AttachControls(OSIControl* chain) override;
    // Appends a further tab; anything that is not a tab is refused and deleted.
    void AddToGroup(OSIControl* control) override;
    OSIControl* FindById(const int32_t* id) override;
    OSIControl* NextFocusable(OSIControl* current, int16_t* passed) override;
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void MoveTo(const OSIPoint* topLeft) override;
    void WindowResized(const OSIPoint* delta) override;
    OSIControl* FindAt(const OSIPoint* point) override;
    void Activate(bool on) override;
    void Show(bool shown) override;
    void GetValue(int16_t tag, int16_t format, void* out) override;
    void SetValue(int16_t tag, int16_t format, const void* in) override;

private:
    void ShowPages();

    std::unique_ptr<OSIControl> pages_;
    OSIControlTab* current_ = this;
    std::unique_ptr<OSIControlTab> nextTab_;
};
