// Tab control: drawing from the control bitmap's tab pieces, page selection, and the chain
// operations that reach the pages.
#include "ui/controls/OSIControlTab.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIWindow.h"

namespace {

// Copies w x h pixels of the control bitmap from (sx, sy) to (dx, dy), one to one.
void Piece(OSIWindow* w, int sx, int sy, int width, int height, int dx, int dy) {
    OSIRect source, dest;
    source.Set(sx, sy, sx + width, sy + height);
    dest.Set(dx, dy, dx + width, dy + height);
    w->DrawImage(OSIGetControlBitmap(), source, dest);
}

// A tile repeated sideways over [x0, x1) in pieces of at most its own width.
void RowOf(OSIWindow* w, int sx, int sy, int tile, int height, int x0, int x1, int y) {
    // The last piece is cut to what is left: 20 pixels with a tile of 8 give pieces of 8, 8 and 4.
    // An empty or reversed span draws nothing.
    for (int x = x0; x < x1; x += tile)
        Piece(w, sx, sy, std::min(tile, x1 - x), height, x, y);
}

} // namespace

// The three record words are not used. A new tab is its own current tab, so it already works as a
// group of one.
OSIControlTab::OSIControlTab(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                             int32_t flags, int32_t, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "TABB"_4cc;
}

OSIControlTab::~OSIControlTab() {
    pages_.reset();
    // Further tabs are unlinked one by one so a long group is not deleted recursively.
    std::unique_ptr<OSIControlTab> rest = std::move(nextTab_);
    while (rest) {
        // The follower is detached before its tab is destroyed, so each tab's destructor finds
        // nextTab_ empty and does not nest further.
        std::unique_ptr<OSIControlTab> after = std::move(rest->nextTab_);
        rest = std::move(after);
    }
}

// Positions in the page's template count from the page origin: in a tab at (100, 50), a control at
// (10, 5) goes to (112, 73). The tab owns the chain from here on, and a page attached earlier is
// deleted.
void OSIControlTab::AttachControls(OSIControl* chain) {
    pages_.reset(chain);
    for (OSIControl* c = chain; c; c = c->GetNext()) {
        OSIPoint p;
        p.Set(c->Rect().left + rect_.left + 2, c->Rect().top + rect_.top + 18);
        c->MoveTo(&p);
    }
}

// Ownership passes to the group in either case, so the caller must not use a refused control
// again. Tabs stand in the order they were added, which is also the order of the index that
// GetValue reports.
void OSIControlTab::AddToGroup(OSIControl* control) {
    auto* tab = dynamic_cast<OSIControlTab*>(control);
    if (!tab) {
        delete control;
        return;
    }
    OSIControlTab* last = this;
    while (last->nextTab_)
        last = last->nextTab_.get();
    last->nextTab_.reset(tab);
}

// Only the first tab's id is compared, since the group shares one id. The pages come next, hidden
// ones included, and then the rest of the window's chain.
OSIControl* OSIControlTab::FindById(const int32_t* id) {
    if (id_ == *id) return this;
    for (OSIControlTab* t = this; t; t = t->nextTab_.get())
        if (t->pages_)
            if (OSIControl* c = t->pages_->FindById(id)) return c;
    return next_ ? next_->FindById(id) : nullptr;
}

// The same passed goes to the current page and then on along the window's chain, so what the
// page's search leaves in it carries over. Controls on hidden pages are not offered the focus.
OSIControl* OSIControlTab::NextFocusable(OSIControl* current, int16_t* passed) {
    if (current_->pages_)
        if (OSIControl* c = current_->pages_->NextFocusable(current, passed)) return c;
    return next_ ? next_->NextFocusable(current, passed) : nullptr;
}

void OSIControlTab::Draw() {
    OSIWindow* w = owner_;
    const int L = rect_.left, T = rect_.top, R = rect_.right, B = rect_.bottom;
    int x = L;
    Piece(w, 0, 40, 8, 20, x, T);
    x += 8;
    for (OSIControlTab* t = this; t; t = t->nextTab_.get()) {
        OSIString label;
        t->GetValue(kTagTitle, kFormatString, &label);
        const int middle = w->StringWidth(label, 0) + 10;
        const int h = x + 11;
        // The bitmap holds two sets of left, middle and right pieces, each eight pixels wide: the
        // current tab takes columns 32, 40 and 48, the others 8, 16 and 24.
        const int base = t == current_ ? 32 : 8;
        Piece(w, base, 40, 8, 20, x, T);
        x += 8;
        RowOf(w, base + 8, 40, 8, 20, x, x + middle, T);
        x += middle;
        Piece(w, base + 16, 40, 8, 20, x, T);
        x += 8;
        OSIColor c;
        c.SetNamed(t == current_ ? 5 : 3);
        w->SetForeColor(c);
        // The label is drawn twice, first one pixel to the right and down, then in colour 0 on
        // top, which gives it a relief.
        w->DrawString(int16_t(h + 1), int16_t(T + 4), label, 0);
        c.SetNamed(0);
        w->SetForeColor(c);
        w->DrawString(int16_t(h), int16_t(T + 3), label, 0);
    }
    // The band is filled up to the right end piece. When the tabs already reach that far, the
    // filler is left out and the end piece follows the last tab.
    if (x < R - 8) {
        RowOf(w, 56, 40, 8, 20, x, R - 8, T);
        x = R - 8;
    }
    Piece(w, 64, 40, 8, 20, x, T);
    for (int y = T + 20; y < B - 8; y += 12) {
        // The last side piece is cut to meet the bottom corners: with T at 0 and B at 70, the
        // sides run from 20 to 62 in pieces of 12, 12, 12 and 6.
        const int height = std::min(12, B - 8 - y);
        Piece(w, 0, 60, 2, height, L, y);
        Piece(w, 64, 60, 8, height, R - 8, y);
    }
    Piece(w, 0, 72, 8, 8, L, B - 8);
    RowOf(w, 8, 72, 56, 8, L + 8, R - 8, B - 8);
    Piece(w, 64, 72, 8, 8, R - 8, B - 8);
    OSIColor grey;
    grey.SetNamed(2);
    w->SetForeColor(grey);
    OSIRect page;
    page.Set(L + 2, T + 20, R - 8, B - 8);
    // The page is painted before its controls, which would otherwise be covered.
    w->PaintRect(page);
    for (OSIControl* c = current_->pages_.get(); c; c = c->GetNext())
        c->Draw();
}

// The call goes to the head of each page's chain only, so it has to be passed along the chain, as
// Show does here with next_. It must be called on the first tab, whose current_ counts for the
// group.
void OSIControlTab::ShowPages() {
    for (OSIControlTab* t = this; t; t = t->nextTab_.get())
        if (t->pages_) t->pages_->Show(t == current_);
}

void OSIControlTab::Track(OSIEvent* e, bool* keep, bool* changed) {
    switch (e->what) {
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        *changed = false;
        const OSIPoint p = e->where;
        // The clickable band is 16 pixels high, the same height that FindAt uses; change both
        // together.
        const bool inBand = p.v >= rect_.top && p.v < rect_.top + 16;
        int start = rect_.left + 8;
        for (OSIControlTab* t = this; t && inBand; t = t->nextTab_.get()) {
            OSIString label;
            t->GetValue(kTagTitle, kFormatString, &label);
            const int width = owner_->StringWidth(label, 0) + 24;
            if (p.h >= start && p.h < start + width) {
                if (t != current_) {
                    // The old control is deactivated and the window's focus cleared before the
                    // page changes, so the focus cannot stay on a hidden control.
                    if (OSIControl* focused = owner_->GetFocusedControl()) {
                        focused->Activate(false);
                        owner_->SetFocusedControl(nullptr);
                    }
                    // ShowPages and Draw both compare against current_, so it has to change first.
                    current_ = t;
                    ShowPages();
                    Draw();
                    if (t->pages_) {
                        int16_t passed = 0;
                        // The search starts without a current control to find the new page's first
                        // candidate. If there is none, the window is left without a focus.
                        if (OSIControl* f = t->pages_->NextFocusable(nullptr, &passed)) {
                            owner_->SetFocusedControl(f);
                            f->Activate(true);
                        }
                    }
                    *changed = true;
                }
                break;
            }
            start += width;
        }
        *keep = true;
        break;
    }
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseUp:
        *keep = false;
        *changed = false;
        break;
    default:
        break;
    }
}

// The page's controls shift by the same distance as the tab: a move from (10, 20) to (15, 50)
// takes a control at (12, 38) to (17, 68). Further tabs get the target point itself, as each works
// out the distance from its own rectangle.
void OSIControlTab::MoveTo(const OSIPoint* p) {
    const int dh = p->h - rect_.left, dv = p->v - rect_.top;
    rect_.Offset(dh, dv);
    for (OSIControl* c = pages_.get(); c; c = c->GetNext()) {
        OSIPoint q;
        q.Set(c->Rect().left + dh, c->Rect().top + dv);
        c->MoveTo(&q);
    }
    if (nextTab_) nextTab_->MoveTo(p);
}

void OSIControlTab::WindowResized(const OSIPoint* d) {
    OSIRect r = rect_;
    OSIPoint growth;
    bool moved = false, changed = false;
    // On each axis moving wins over growing, and growth keeps only the part by which the tab
    // really grew. With a delta of (30, 10), a tab that moves sideways and grows downwards has a
    // growth of (0, 10).
    if (flags_ & kMoveH) {
        r.Offset(d->h, 0);
        moved = changed = true;
    } else if (flags_ & kGrowH) {
        r.right = int16_t(r.right + d->h);
        growth.h = d->h;
        changed = true;
    }
    if (flags_ & kMoveV) {
        r.Offset(0, d->v);
        moved = changed = true;
    } else if (flags_ & kGrowV) {
        r.bottom = int16_t(r.bottom + d->v);
        growth.v = d->v;
        changed = true;
    }
    if (changed && owner_) owner_->InvalRect(&rect_);
    // MoveTo measures the distance from the old rect_, so r must not be stored before it; the
    // distance would be zero and the page's controls would stay behind.
    if (moved) {
        OSIPoint topLeft;
        topLeft.Set(r.left, r.top);
        MoveTo(&topLeft);
    }
    rect_ = r;
    if (changed && owner_) owner_->InvalRect(&rect_);
    const bool grows = growth.h != 0 || growth.v != 0;
    // The pages and further tabs were already shifted by MoveTo, so they get only the growth; the
    // full delta would move them twice. The next control in the window still gets the full delta.
    if (grows && pages_) pages_->WindowResized(&growth);
    if (nextTab_) nextTab_->WindowResized(&growth);
    if (next_) next_->WindowResized(d);
}

// Without kClickable the page's controls cannot be hit either. A point on an empty part of the
// page goes on to the rest of the window's chain.
OSIControl* OSIControlTab::FindAt(const OSIPoint* p) {
    if (flags_ & kClickable) {
        if (p->h >= rect_.left && p->h < rect_.right && p->v >= rect_.top && p->v < rect_.top + 16)
            return this;
        if (current_->pages_)
            if (OSIControl* c = current_->pages_->FindAt(p)) return c;
    }
    return next_ ? next_->FindAt(p) : nullptr;
}

void OSIControlTab::Activate(bool on) {
    for (OSIControl* c = current_->pages_.get(); c; c = c->GetNext())
        c->Activate(on);
}

// Showing the control brings back only the current page, while hiding it hides them all.
void OSIControlTab::Show(bool shown) {
    for (OSIControlTab* t = this; t; t = t->nextTab_.get())
        if (t->pages_) t->pages_->Show(shown && t == current_);
    if (next_) next_->Show(shown);
}

void OSIControlTab::GetValue(int16_t tag, int16_t format, void* out) {
    if (tag == kTagValue) {
        int32_t index = 0;
        // The index counts from zero along the group, so it is 2 when the third tab is current. It
        // has to be asked of the first tab.
        for (OSIControlTab* t = this; t && t != current_; t = t->nextTab_.get())
            ++index;
        if (format == kFormatInt)
            *static_cast<int32_t*>(out) = index;
        else if (format == kFormatFloat)
            *static_cast<float*>(out) = float(index);
    } else if (tag == kTagTitle) {
        *static_cast<OSIString*>(out) = title_;
    }
}

// Only the title can be set, and it appears at the next draw; the current page cannot be chosen
// through a value.
void OSIControlTab::SetValue(int16_t tag, int16_t, const void* in) {
    if (tag == kTagTitle && in) title_ = *static_cast<const OSIString*>(in);
}
