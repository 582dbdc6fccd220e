/*
 * Runs the desk's two rows of labels, message line, clock and document name, and fades the labels
 * from a second thread. SetBarMode picks a label list, LayoutBar turns it into rectangles and grey
 * levels, FadeStep moves the levels and DrawForeground paints them. The global mutex guards the
 * items and texts that both threads use. Redraw requests from the fade thread are merged into one
 * pending rectangle, which Notify passes to InvalRect.
 */
#include "app/desk/AppDeskWindow.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/desk/ErrorReport.h"
#include "app/prefs/Preferences.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSIToolTip.h"
#include "platform/types/OSICreate.h"

AppDeskWindow* gAppDesk = nullptr;

namespace {
constexpr int kBarHeight = 22;
constexpr int kStyle = 3; // large, bold

// Holds the global mutex for a scope.
struct GlobalLock {
    // Scopes nest: FadeStep holds the lock while UpdateClock and InvalFromAnyThread take it again,
    // so the mutex must let its owner lock it more than once.
    GlobalLock() { OSILockGlobalMutex(); }
    ~GlobalLock() { OSIUnlockGlobalMutex(); }
};
} // namespace

AppDeskWindow* AppDeskWindow::Create() {
    return OSICreate<AppDeskWindow>();
}

AppDeskWindow::AppDeskWindow() : uiThread_(std::this_thread::get_id()), size_(GetSize()) {
    button_.reset(OSILoadPicture(kButtonPict));
    renderLabels_.reset(OSIStringList::Create(98));
    noDocumentLabels_.reset(OSIStringList::Create(99));
    documentLabels_.reset(OSIStringList::Create(100));
    if (!button_ || !renderLabels_ || !noDocumentLabels_ || !documentLabels_) {
        // The destructor does not run for an object whose constructor throws, so the release is
        // done here first.
        ReleaseAll();
        throw 0;
    }
    // A list with more labels than the bar holds is refused, as a missing one: no items.
    for (auto* list : {&renderLabels_, &noDocumentLabels_, &documentLabels_})
        if (!FitsTheBar(**list)) (*list)->RemoveAll();
    SetBarMode(0);
    message_.Clear();
    clock_.Clear();
    clockTime_ = clockTurn_ = fadeTime_ = OSIGetSeconds();
    // Started last, once the labels, items and step times that the thread reads are set.
    fadeThread_.reset(OSIThread::Create(FadeThread, this, 0));
    if (!fadeThread_) {
        ReleaseAll();
        throw 0;
    }
}

AppDeskWindow::~AppDeskWindow() {
    ReleaseAll();
}

void AppDeskWindow::ReleaseAll() {
    {
        GlobalLock lock;
        fadeThread_.reset();
    }
    // labels_ points into one of the three lists below, so it is cleared before they are freed.
    labels_ = nullptr;
    noDocumentLabels_.reset();
    documentLabels_.reset();
    renderLabels_.reset();
    button_.reset();
}

// Rebuilds the items from the current list: labels run along the top until a separator moves them
// to the bottom row, and an empty label ends the list. A separator uses no item, so item indexes
// can fall behind list indexes. Levels are not touched here; the callers decide whether they jump
// or follow later.
void AppDeskWindow::LayoutBar() {
    itemCount_ = 0;
    if (!labels_) return;
    const int H = size_.v;
    int x = 8, y = 0;
    for (int k = 0; itemCount_ < kMaxItems; ++k) {
        OSIString label = labels_->GetItem(k);
        if (label.IsEmpty()) break;
        if (label.IsSeparator()) {
            y = H - kBarHeight;
            x = 8;
            continue;
        }
        DeskBarItem& item = items_[itemCount_];
        item.label = label;
        const int w = StringWidth(label, kStyle);
        // Each rectangle reaches 6 beyond its text on both sides. A label 40 wide at x = 8 covers
        // 2 to 54 and the next text starts at 60, so its rectangle begins at 54, with no gap or
        // overlap.
        item.rect.Set(x - 6, y, x + w + 6, y + kBarHeight);
        // Top labels brighten from 128 to 255 under the mouse, and the selected one rests at 255
        // already. Bottom labels darken from 80 to 0.
        if (y == 0) {
            item.restLevel = itemCount_ == selectedItem_ ? 255 : 128;
            item.hoverLevel = 255;
        } else {
            item.restLevel = 80;
            item.hoverLevel = 0;
        }
        x += w + 12;
        ++itemCount_;
    }
}

void AppDeskWindow::SetBarMode(int32_t mode) {
    GlobalLock lock;
    BeginDraw();
    // A mode other than 0, 1 or 2 is stored but leaves the previous label list in use.
    barMode_ = mode;
    if (mode == 0)
        labels_ = noDocumentLabels_.get();
    else if (mode == 1)
        labels_ = documentLabels_.get();
    else if (mode == 2)
        labels_ = renderLabels_.get();
    LayoutBar();
    const float now = OSIGetSeconds();
    for (int i = 0; i < itemCount_; ++i) {
        // The new labels start at rest, so nothing fades on from the levels of the bar before.
        items_[i].level = items_[i].restLevel;
        items_[i].hoverTime = now;
    }
    InvalRect(nullptr);
    EndDraw();
    OSIWakeSleepingThreads(); // the fade thread takes up or stops its work at once
    RefitMessageLine();
}

void AppDeskWindow::SetSelectedItem(int32_t index) {
    selectedItem_ = index;
    GlobalLock lock;
    BeginDraw();
    // Only the rest levels change here. Each item keeps its current level, and the next fade step
    // finds the difference, moves the level and asks for the redraw.
    LayoutBar();
    EndDraw();
    OSIWakeSleepingThreads(); // the fade thread shows the new levels at its next step
}

void AppDeskWindow::SetMessage(const OSIString& text) {
    {
        GlobalLock lock;
        if (text == message_) return;
        message_ = text;
    }
    OSIRect strip;
    strip.Set(0, size_.v - 20, size_.h, size_.v);
    InvalFromAnyThread(strip);
}

OSIString AppDeskWindow::GetMessage() {
    GlobalLock lock;
    return message_;
}

bool AppDeskWindow::MessageFits(const OSIString& text) {
    GlobalLock lock;
    const int32_t W = size_.h;
    // How far in from either edge the centred line keeps: clear of the bottom row's labels at
    // the left and of the document's name at the right. Beside a row or a name too wide for
    // that it keeps to the desk.
    constexpr int32_t kGap = 12;
    int32_t edge = documentName_.IsEmpty() ? 0 : StringWidth(documentName_, kStyle) + 16 + kGap;
    for (int i = 0; i < itemCount_; ++i)
        if (items_[i].rect.top > 0) edge = std::max(edge, items_[i].rect.right + kGap);
    // The line is centred, so the wider side's need counts twice. With W = 1000 and a name 200
    // wide, edge is 228 and room 544; a name 250 wide would leave 444, under half the desk, so
    // room becomes 976.
    int32_t room = W - 2 * edge;
    if (room < W / 2) room = W - 2 * kGap;
    return StringWidth(text, kStyle) <= room;
}

OSIString AppDeskWindow::DocumentName() {
    GlobalLock lock;
    return documentName_;
}

void AppDeskWindow::SetDocumentName(const OSIString& name) {
    {
        GlobalLock lock;
        if (name == documentName_) return;
        documentName_ = name;
    }
    OSIRect strip;
    strip.Set(0, size_.v - 20, size_.h, size_.v);
    InvalFromAnyThread(strip);
    // MessageFits reserves the name's width, so a new name can change what the message line has
    // room for.
    RefitMessageLine();
}

void AppDeskWindow::UpdateClock() {
    // With TIME off the text is empty, so switching the clock off passes through the same
    // comparison and redraw as a new time.
    const OSIString now = gPreferences.TIME != 0 ? OSIGetTimeString() : OSIString();
    {
        GlobalLock lock;
        if (now == clock_) return;
        clock_ = now;
    }
    OSIRect strip;
    strip.Set(0, 0, size_.h, 20);
    InvalFromAnyThread(strip);
}

void AppDeskWindow::InvalFromAnyThread(const OSIRect& r) {
    if (std::this_thread::get_id() == uiThread_) {
        InvalRect(&r);
        return;
    }
    {
        GlobalLock lock;
        // Requests that come before Notify runs are joined into their bounding rectangle: 2 to 54
        // and 100 to 150 become 2 to 150.
        if (!hasPendingInval_) {
            pendingInval_ = r;
            hasPendingInval_ = true;
        } else {
            pendingInval_.left = std::min(pendingInval_.left, r.left);
            pendingInval_.top = std::min(pendingInval_.top, r.top);
            pendingInval_.right = std::max(pendingInval_.right, r.right);
            pendingInval_.bottom = std::max(pendingInval_.bottom, r.bottom);
        }
    }
    OSIPostNotification(this, 0);
}

void AppDeskWindow::Notify(OSIEvent&) {
    OSIRect r;
    {
        GlobalLock lock;
        // Several notifications may follow one merged rectangle, and FadeStep also posts one
        // without a rectangle; the first takes it and the others find nothing to do.
        if (!hasPendingInval_) return;
        r = pendingInval_;
        hasPendingInval_ = false;
    }
    InvalRect(&r);
}

OSIRect AppDeskWindow::MinimiseButtonRect() const {
    const int W = size_.h;
    OSIRect r;
    // DrawForeground works out the same square in tile coordinates; the two must stay equal, or
    // clicks would miss the drawn button.
    r.Set(W - 18, 2, W - 2, 18);
    return r;
}

void AppDeskWindow::DrawButton(bool pressed) {
    OSIRect source;
    // The picture holds two 16 by 16 states, the released one above the pressed one.
    source.Set(0, pressed ? 16 : 0, 16, pressed ? 32 : 16);
    const OSIRect dest = MinimiseButtonRect();
    BeginDraw();
    DrawImage(button_.get(), source, dest);
    EndDraw();
}

void AppDeskWindow::MouseEvent(OSIEvent& event) {
    const bool inButton = event.where.InRect(MinimiseButtonRect());
    switch (event.what) {
    case kOSIMouseDown:
        if (inButton) {
            DrawButton(true);
            button_state_ = Button::kInside;
        } else {
            // A press that starts off the button stays idle, so dragging onto the button later
            // neither presses it nor minimises.
            button_state_ = Button::kIdle;
            for (int32_t i = 0; i < itemCount_; ++i) {
                if (event.where.InRect(items_[i].rect)) {
                    ClickItem(i);
                    break;
                }
            }
        }
        break;
    case kOSIMouseDragged:
        if (button_state_ == Button::kInside && !inButton) {
            DrawButton(false);
            button_state_ = Button::kOutside;
        } else if (button_state_ == Button::kOutside && inButton) {
            DrawButton(true);
            button_state_ = Button::kInside;
        }
        break;
    case kOSIMouseUp:
        // Only a release over the button minimises; dragging off before letting go cancels the
        // press.
        if (button_state_ == Button::kInside) {
            DrawButton(false);
            OSIPostMinimize();
        }
        button_state_ = Button::kIdle;
        break;
    default:
        break;
    }
}

void AppDeskWindow::Activated(OSIEvent& event) {
    // Message 0 suspends the thread before the base class acts, and other values resume it only
    // after the base class is done.
    if (event.message == 0) {
        if (fadeThread_) fadeThread_->Suspend();
        OSIDesk::Activated(event);
    } else {
        OSIDesk::Activated(event);
        if (fadeThread_) fadeThread_->Resume();
    }
}

void AppDeskWindow::DrawForeground(int16_t h, int16_t v) {
    OSIImage* tile = Tile();
    const int W = size_.h, H = size_.v;
    OSIColor c;
    // Held for the whole drawing, because the fade thread changes the levels and the clock text.
    GlobalLock lock;
    for (int i = 0; i < itemCount_; ++i) {
        const DeskBarItem& item = items_[i];
        const auto g = uint8_t(item.level);
        tile->SetColor(c.InitRGB(g, g, g));
        // h and v are the tile's corner on the desk: text at desk x = 300 lands at 44 in a tile
        // with h = 256. The 6 undoes the padding LayoutBar added.
        tile->DrawText(int16_t(item.rect.left + 6 - h), int16_t(item.rect.top + 2 - v), item.label,
                       kStyle);
    }
    if (!message_.IsEmpty()) {
        tile->SetColor(c.InitRGB(0, 0, 0));
        const int w = StringWidth(message_, kStyle);
        tile->DrawText(int16_t((W - w) / 2 - h), int16_t(H - 16 - v), message_, kStyle);
    }
    if (!clock_.IsEmpty()) {
        tile->SetColor(c.InitRGB(255, 255, 255));
        const int w = StringWidth(clock_, kStyle);
        tile->DrawText(int16_t(W - 32 - w - h), int16_t(2 - v), clock_, kStyle);
    }
    OSIRect source, dest;
    source.Set(0, 0, 16, 16);
    dest.Set(W - 18 - h, 2 - v, W - 2 - h, 18 - v);
    tile->CopyRect(*button_, source, dest);
    if (!documentName_.IsEmpty()) {
        tile->SetColor(c.InitRGB(80, 80, 80));
        const int w = StringWidth(documentName_, kStyle);
        tile->DrawText(int16_t(W - 16 - w - h), int16_t(H - 20 - v), documentName_, kStyle);
    }
}

// Updates the clock and the label levels when their times have come, and returns the seconds until
// the next step is due.
float AppDeskWindow::FadeStep(float now) {
    // The desk covers the screen from its top-left corner: screen and desk points coincide.
    const OSIPoint mouse = OSIGetMouse();
    GlobalLock lock; // the step times and the items are shared with the drawing and tests
    // A negative moveTime_ counts as a move, so the first step starts the active period.
    if (mouse != lastMouse_ || moveTime_ < 0) {
        lastMouse_ = mouse;
        moveTime_ = now;
    }
    const bool active = now <= std::max(moveTime_, OSIToolTipLastInput()) + kActiveLinger;
    // An active desk checks the clock every kClockStep, an idle one only at the turn of the
    // minute, so the thread can sleep longer. It is worked out again at the end, after the two
    // times may have moved.
    const auto clockDue = [&] { return active ? clockTime_ + kClockStep : clockTurn_; };
    if (now > clockDue()) {
        clockTime_ = now;
        clockTurn_ = now + OSISecondsToNextMinute();
        if (active) OSIPostNotification(this, 0);
        UpdateClock();
    }
    if (now > fadeTime_ + kFadeStep) {
        fadeTime_ = now;
        for (int i = 0; i < itemCount_; ++i) {
            DeskBarItem& item = items_[i];
            if (mouse.InRect(item.rect)) {
                // Following the mouse like this makes the fade start from the moment the mouse
                // leaves.
                item.hoverTime = now;
                if (item.level == item.hoverLevel) continue;
                item.level = item.hoverLevel;
            } else if (item.level != item.restLevel) {
                // Goes from hover to rest level in half a second. A quarter second after the mouse
                // leaves, a top label is at 255 - 127 * 0.5, cut to 191, and a bottom one at 40.
                int level = int(float(item.hoverLevel) - float(item.hoverLevel - item.restLevel) *
                                                             (now - item.hoverTime) * 2.0f);
                // A late step would overshoot: after 0.6 seconds the top label comes to 102 and is
                // held at 128. The two tests cover fading down and fading up.
                if (item.level > item.restLevel && level < item.restLevel) level = item.restLevel;
                if (item.level < item.restLevel && level > item.restLevel) level = item.restLevel;
                item.level = level;
            } else {
                continue;
            }
            InvalFromAnyThread(item.rect);
        }
    }
    // Fade steps are due while a label is off its rest level or under the mouse (its hover
    // time follows the mouse); otherwise only the clock's.
    bool fading = false;
    for (int i = 0; i < itemCount_ && !fading; ++i)
        fading = items_[i].level != items_[i].restLevel || mouse.InRect(items_[i].rect);
    float next = clockDue();
    if (fading) next = std::min(next, fadeTime_ + kFadeStep);
    // A due time already past gives no wait, not a negative one.
    return std::max(next - now, 0.0f);
}

uint32_t AppDeskWindow::FadeThread(void* parameter) {
    auto* desk = static_cast<AppDeskWindow*>(parameter);
    for (;;) {
        OSIThreadYield(); // the thread pauses or ends here
        // A mouse move, input or a change of the bar wakes the sleep early
        // (OSIWakeSleepingThreads), even one that came while the step looked.
        const uint64_t wakes = OSIWakeCount();
        float wait = kRenderCheck;
        // In mode 2 no step is taken, so this thread moves neither labels nor clock; it looks
        // again after kRenderCheck, or sooner when SetBarMode wakes it.
        if (desk->barMode_ != 2) wait = desk->FadeStep(OSIGetSeconds());
        OSIThreadSleepSince(wait + 0.001, wakes); // steps are due strictly after their time
    }
    return 0;
}
