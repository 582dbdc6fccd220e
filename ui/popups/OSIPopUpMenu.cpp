// The plain pop-up menu: layout, drawing, hit testing, highlight by inversion, auto-scroll.
#include "ui/popups/OSIPopUpMenu.h"

#include <algorithm>
#include <new>

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/host/Host.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"

namespace {

enum { kSeparator = 0, kMarked = 2 };

constexpr float kScrollSeconds = 0.1f;
constexpr int32_t kBlinkTicks = 4;

void SetGrey(OSIWindow* w, int32_t grey) {
    OSIColor c;
    c.SetNamed(grey);
    w->SetForeColor(c);
}

OSIRect R(int l, int t, int r, int b) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

} // namespace

int32_t OSIPopUpMenu::Run(OSIPoint& point, const OSIStringList* list, int32_t minimumWidth) {
    OSIPopUpMenu* menu = nullptr;
    try {
        menu = new OSIPopUpMenu(point, list, minimumWidth);
    } catch (...) {
        return -1;
    }
    const int32_t choice = menu->Track();
    delete menu;
    return choice;
}

OSIPopUpMenu::OSIPopUpMenu(OSIPoint& point, const OSIStringList* list, int32_t minimumWidth)
    : list_(list) {
    if (!list_) throw 0;
    itemCount_ = list_->Count();
    if (itemCount_ < 1) throw 0;
    Layout(point, minimumWidth);
    Show(true);
    OSIUpdateWindow(this);
}

OSIPopUpMenu::~OSIPopUpMenu() = default;

void OSIPopUpMenu::Layout(OSIPoint& point, int32_t minimumWidth) {
    BeginDraw();
    markWidth_ = labelWidth_ = suffixWidth_ = totalHeight_ = 0;
    for (int32_t i = 0; i < itemCount_; ++i) {
        OSIString label, suffix;
        int state = 0;
        list_->GetMenuItem(i, &label, &suffix, &state);
        if (state == kSeparator) {
            totalHeight_ += kSeparatorHeight;
            continue;
        }
        totalHeight_ += kItemHeight;
        if (state == kMarked) markWidth_ = 16;
        labelWidth_ = std::max(labelWidth_, StringWidth(label, 0));
        suffixWidth_ = std::max(suffixWidth_, StringWidth(suffix, 0));
    }
    if (markWidth_ < 16) markWidth_ = 12;
    labelWidth_ += 12;
    if (suffixWidth_ > 0) suffixWidth_ += 12;
    EndDraw();

    visibleHeight_ = std::min(totalHeight_, kMaxVisibleHeight);
    OSIPoint size;
    size.Set(std::max(markWidth_ + labelWidth_ + suffixWidth_, minimumWidth), visibleHeight_ + 4);
    SetSize(size);
    const OSIPoint screen = OSIGetScreenSize();
    if (point.v + size.v > screen.v - 24) point.v = int16_t(screen.v - 24 - size.v);
    MoveTo(point);
}

OSIRect OSIPopUpMenu::ItemArea() {
    const OSIPoint size = GetSize();
    return R(2, 2, size.h - 2, size.v - 2);
}

void OSIPopUpMenu::Draw(OSIEvent&) {
    const OSIPoint size = GetSize();
    const int w = size.h, h = size.v;
    SetGrey(this, 2);
    PaintRect(R(1, 1, w - 1, h - 1));
    SetGrey(this, 5);
    DrawLine(0, 0, int16_t(w - 1), 0);
    DrawLine(0, 0, 0, int16_t(h - 1));
    SetGrey(this, 1);
    DrawLine(0, int16_t(h - 1), int16_t(w - 1), int16_t(h - 1));
    DrawLine(int16_t(w - 1), 0, int16_t(w - 1), int16_t(h - 1));
    const OSIRect area = ItemArea();
    ClipRect(&area);

    int32_t t = 2 - scrollOffset_;
    for (int32_t i = 0; i < itemCount_; ++i) {
        OSIString label, suffix;
        int state = 0;
        list_->GetMenuItem(i, &label, &suffix, &state);
        if (state == kSeparator) {
            SetGrey(this, 3);
            DrawLine(5, int16_t(t + 4), int16_t(w - 5), int16_t(t + 4));
            SetGrey(this, 0);
            DrawLine(4, int16_t(t + 3), int16_t(w - 6), int16_t(t + 3));
            t += kSeparatorHeight;
            continue;
        }
        // Engraved: a light copy 1 pixel right and down, then black.
        for (int pass = 0; pass < 2; ++pass) {
            const int d = pass == 0 ? 1 : 0;
            SetGrey(this, pass == 0 ? 3 : 0);
            if (state == kMarked) PaintOval(R(6 + d, t + 4 + d, 11 + d, t + 9 + d));
            DrawString(int16_t(1 + markWidth_ + d), int16_t(t + 1 + d), label, 0);
            DrawString(int16_t(1 + markWidth_ + labelWidth_ + d), int16_t(t + 1 + d), suffix, 0);
        }
        t += kItemHeight;
    }
    InvertItem(choice_);
}

int32_t OSIPopUpMenu::FindItem(OSIPoint point) {
    const OSIPoint size = GetSize();
    if (!point.InRect(R(0, 2, size.h, size.v - 2))) return -1;
    int32_t t = 2 - scrollOffset_;
    int32_t n = 0;
    for (int32_t i = 0; i < itemCount_; ++i) {
        OSIString label, suffix;
        int state = 0;
        list_->GetMenuItem(i, &label, &suffix, &state);
        if (state == kSeparator) {
            t += kSeparatorHeight;
            continue;
        }
        if (point.InRect(R(1, t, size.h - 1, t + kItemHeight))) return n;
        t += kItemHeight;
        ++n;
    }
    return -1;
}

void OSIPopUpMenu::InvertItem(int32_t choice) {
    if (choice < 0) return;
    const OSIRect area = ItemArea();
    ClipRect(&area);
    int32_t t = 2 - scrollOffset_;
    int32_t n = 0;
    for (int32_t i = 0; i < itemCount_; ++i) {
        OSIString label, suffix;
        int state = 0;
        list_->GetMenuItem(i, &label, &suffix, &state);
        if (state == kSeparator) {
            t += kSeparatorHeight;
            continue;
        }
        if (n == choice) {
            InvertRect(R(2, t, area.right, t + kItemHeight));
            return;
        }
        t += kItemHeight;
        ++n;
    }
}

void OSIPopUpMenu::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown: {
        lastScrollTime_ = event.when;
        const int32_t n = FindItem(event.where);
        InvertItem(n);
        choice_ = n;
        break;
    }
    case kOSIMouseHeld:
    case kOSIMouseDragged: {
        const int32_t n = FindItem(event.where);
        if (n != choice_) {
            InvertItem(choice_);
            choice_ = n;
            InvertItem(choice_);
        }
        AutoScroll(event);
        break;
    }
    case kOSIMouseUp:
        if (choice_ >= 0)
            for (int i = 0; i < 4; ++i) {
                InvertItem(choice_);
                // Each step of the blink has to reach the screen before the pause.
                EndDraw();
                HostScreen();
                OSIDelay(kBlinkTicks);
                BeginDraw();
            }
        break;
    default:
        break;
    }
}

void OSIPopUpMenu::AutoScroll(OSIEvent& event) {
    if (event.when - lastScrollTime_ < kScrollSeconds) return;
    const int32_t v = event.where.v;
    const int32_t s = scrollOffset_;
    int32_t n = s;
    if (s > 0) {
        if (v < -6)
            n = s - 20;
        else if (v < 2)
            n = s - 8;
    }
    const int32_t m = totalHeight_ - visibleHeight_;
    if (n < m) {
        if (v > visibleHeight_ + 10)
            n += 20;
        else if (v > visibleHeight_ + 2)
            n += 8;
    }
    n = std::clamp(n, int32_t(0), m);
    if (n != s) {
        const OSIRect area = ItemArea();
        ClipRect(&area);
        scrollOffset_ = n;
        ScrollRect(area, 0, s - n);
        EndDraw();
        OSIUpdateWindow(this);
        BeginDraw();
    }
    lastScrollTime_ = event.when;
}
