// The application object and desk window: the backdrop of OSIDesk with the bar of labels
// along the top and bottom edges, the message line, the clock, the minimise button and the
// document's name; a low-priority fade thread lights labels under the mouse, fades them back
// and keeps the clock and the main loop ticking. Between steps the thread sleeps until the next
// one is due: a fade's 30 ms while a label is lit or fading, else the clock's 250 ms while
// someone is at the program, else the turn of the clock's minute.
#pragma once
#include <atomic>
#include <memory>
#include <thread>

#include "app/desk/OSIDesk.h"
#include "platform/events/OSIThread.h"
#include "platform/types/OSIStringList.h"

struct DeskBarItem {
    int32_t level = 0;
    int32_t restLevel = 0;
    int32_t hoverLevel = 0;
    float hoverTime = 0;
    OSIString label;
    OSIRect rect;
};

class AppDeskWindow : public OSIDesk {
public:
    static constexpr int kMaxItems = 20;
    static constexpr int16_t kButtonPict = 104;

    // The desk, or null when it cannot be built.
    static AppDeskWindow* Create();
    AppDeskWindow();
    ~AppDeskWindow() override;

    void MouseEvent(OSIEvent& event) override;
    void Notify(OSIEvent& event) override;
    void Activated(OSIEvent& event) override;
    void DrawForeground(int16_t h, int16_t v) override;

    void SetBarMode(int32_t mode);
    int32_t BarMode() const { return barMode_.load(); }
    void SetSelectedItem(int32_t index);
    int32_t SelectedItem() const { return selectedItem_; }
    // Makes the workspace of tab 0-11 current and selects its item (tab + 1).
    void SelectWorkSpaceTab(int32_t tab);
    // A click on bar item i at mouse down: a menu, a tab or a workspace operation by mode.
    void ClickItem(int32_t i);
    // The desk menus, with their top-left corner near the item's bottom-left corner (h, v);
    // a choice leaves its command in `pendingCommand`. Neither opens while one waits.
    void ShowMainMenu(int16_t h, int16_t v);
    void ShowSecondMenu(int16_t h, int16_t v);
    // Labels a bar list may hold; a list with more is refused when the desk loads it.
    static bool FitsTheBar(const OSIStringList& labels);
    void SetMessage(const OSIString& text);
    OSIString GetMessage();
    // Whether the text, set as the message, shows whole: narrower than the desk and clear of
    // the bottom row's labels and the document's name beside it.
    bool MessageFits(const OSIString& text);
    void UpdateClock();
    // The clock and the main loop's heartbeat, while someone is at the program: the pointer
    // moved or input came in the last kActiveLinger seconds (a tool tip may be due).
    static constexpr float kClockStep = 0.25f;
    static constexpr float kActiveLinger = 1.0f;
    // Otherwise the clock alone, without a heartbeat (nothing waits for a pass then), when its
    // minute turns. While rendering the thread has nothing to do until the bar's mode changes.
    static constexpr float kRenderCheck = 60.0f;
    static constexpr float kFadeStep = 0.03f;
    // One pass of the fade thread's work at time now, for the thread and for tests; the
    // seconds until the next step is due.
    float FadeStep(float now);
    // The document's name shown at the bottom right; empty with no document.
    void SetDocumentName(const OSIString& name);
    OSIString DocumentName();

    int32_t ItemCount() const { return itemCount_; }
    const DeskBarItem& Item(int i) const { return items_[i]; }
    OSIRect MinimiseButtonRect() const;

    int32_t pendingCommand = -1;

private:
    static uint32_t FadeThread(void* desk);
    // Repaint requests from any thread: a worker's are gathered and applied by the
    // user-interface thread when the desk's notification arrives.
    void InvalFromAnyThread(const OSIRect& r);
    void LayoutBar();
    void DrawButton(bool pressed);
    void ReleaseAll();
    // Pops up the string list with the chosen item's command at base + index.
    void RunMenu(int16_t listId, int32_t base, int16_t h, int16_t v);

    std::unique_ptr<OSIImage> button_;
    OSIStringList* labels_ = nullptr;
    int32_t selectedItem_ = -1;
    int32_t itemCount_ = 0;
    DeskBarItem items_[kMaxItems];
    std::atomic<int32_t> barMode_{0};
    std::unique_ptr<OSIStringList> noDocumentLabels_;
    std::unique_ptr<OSIStringList> documentLabels_;
    std::unique_ptr<OSIStringList> renderLabels_;
    OSIString message_;
    OSIString clock_;
    OSIString documentName_;
    float clockTime_ = 0;
    float clockTurn_ = 0; // when the clock's text is next due to change
    float fadeTime_ = 0;
    OSIPoint lastMouse_;  // where the fade thread last saw the pointer
    float moveTime_ = -1; // and when it saw it move
    std::unique_ptr<OSIThread> fadeThread_;
    std::thread::id uiThread_;
    OSIPoint size_; // the desk covers the screen; its size never changes while it lives
    OSIRect pendingInval_;
    bool hasPendingInval_ = false;
    enum class Button { kIdle, kInside, kOutside } button_state_ = Button::kIdle;
};

// The one desk of the program; null before start-up has made it.
extern AppDeskWindow* gAppDesk;
