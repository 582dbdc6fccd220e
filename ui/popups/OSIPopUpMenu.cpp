// The plain pop-up menu: layout, drawing, hit testing, highlight by inversion, auto-scroll.
#include "ui/popups/OSIPopUpMenu.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "ui/popups/OSIMenuRows.h"

namespace {

// The shortest time between two scroll steps, so the speed does not follow the rate of the drag
// events.
constexpr float kScrollSeconds = 0.1f;
constexpr int32_t kBlinkTicks = 4;

OSIRect R(int l, int t, int r, int b) {
    OSIRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

} // namespace

// The point comes back as Layout adjusted it. A menu that cannot be built gives -1, the value that
// also stands for no item.
int32_t OSIPopUpMenu::Run(OSIPoint& point, const OSIStringList* list, int32_t minimumWidth) {
    std::unique_ptr<OSIPopUpMenu> menu(OSICreate<OSIPopUpMenu>(point, list, minimumWidth));
    if (!menu) return -1;
    return menu->Track();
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
    const OSIMenuColumns c = OSIMeasureMenu(*this, *list_, itemCount_);
    markWidth_ = c.mark;
    labelWidth_ = c.label;
    suffixWidth_ = c.suffix;
    totalHeight_ = c.height;
    EndDraw();

    // Only the window's height is limited; totalHeight_ keeps the full height, and the difference
    // between the two is how far the menu can scroll.
    visibleHeight_ = std::min(totalHeight_, kMaxVisibleHeight);
    OSIPoint size;
    size.Set(std::max(markWidth_ + labelWidth_ + suffixWidth_, minimumWidth), visibleHeight_ + 4);
    SetSize(size);
    const OSIPoint screen = OSIGetScreenSize();
    if (point.v + size.v > screen.v - 24) point.v = int16_t(screen.v - 24 - size.v);
    MoveTo(point);
}

// The content less the 2-pixel frame, used as the clip so that half-scrolled rows do not paint
// over the frame.
OSIRect OSIPopUpMenu::ItemArea() {
    const OSIPoint size = GetSize();
    return R(2, 2, size.h - 2, size.v - 2);
}

void OSIPopUpMenu::Draw(OSIEvent&) {
    const OSIPoint size = GetSize();
    const int w = size.h, h = size.v;
    OSIDrawMenuFrame(*this, w, h);
    const OSIRect area = ItemArea();
    ClipRect(&area);

    const OSIMenuColumns columns{markWidth_, labelWidth_, suffixWidth_, totalHeight_};
    // Scrolling moves the first row above the window: an offset of 20 puts its top at -18.
    // FindItem and InvertItem work from the same top.
    OSIWalkMenuRows(*list_, itemCount_, 2 - scrollOffset_, [&](const OSIMenuRow& row) {
        OSIDrawMenuRow(*this, row, columns, w);
        return false;
    });
    InvertItem(choice_);
}

int32_t OSIPopUpMenu::FindItem(OSIPoint point) {
    const OSIPoint size = GetSize();
    // Rows scrolled out of view still have positions, so points beyond the visible area must be
    // turned away before the row test.
    if (!point.InRect(R(0, 2, size.h, size.v - 2))) return -1;
    return OSIMenuChoiceAt(*list_, itemCount_, 2 - scrollOffset_, point, size.h);
}

void OSIPopUpMenu::InvertItem(int32_t choice) {
    OSIMenuRow row;
    if (!OSIFindMenuChoice(*list_, itemCount_, 2 - scrollOffset_, choice, &row)) return;
    const OSIRect area = ItemArea();
    ClipRect(&area);
    InvertRect(R(2, row.top, area.right, row.top + kItemHeight));
}

void OSIPopUpMenu::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown: {
        // Starts the scroll clock, so the first step comes no sooner than kScrollSeconds after the
        // press.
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
            // The old row must be inverted back before choice_ changes; -1 on either side inverts
            // nothing.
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
                OSIShowScreen();
                OSIDelay(kBlinkTicks);
                BeginDraw();
            }
        break;
    default:
        break;
    }
}

// Scrolls faster the further the pointer is outside. From offset 30, a pointer at -10 goes to 10
// and one at 0 goes to 22. A menu that fits has m = 0 and stays at 0.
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
    // With 150 pixels of rows in 100, m is 50: from offset 40 a step of 20 stops at 50, and the
    // picture moves by 40 - 50 = -10.
    n = std::clamp(n, int32_t(0), m);
    if (n != s) {
        const OSIRect area = ItemArea();
        ClipRect(&area);
        // Set before the update below, because Draw places the rows by it.
        scrollOffset_ = n;
        ScrollRect(area, 0, s - n);
        EndDraw();
        OSIUpdateWindow(this);
        BeginDraw();
    }
    // Restarts the interval even when the offset did not change.
    lastScrollTime_ = event.when;
}
