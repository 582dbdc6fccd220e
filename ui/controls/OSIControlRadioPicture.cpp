// Picture-radio control: the group, its drawing, hit testing, values and mouse tracking.
#include "ui/controls/OSIControlRadioPicture.h"

#include <new>

#include "platform/events/OSIEvent.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIScreen.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControlValues.h"
#include "ui/controls/OSIPopUpServices.h"

namespace {

// One press is tracked at a time, so one state serves every picture-radio control.
struct Tracking {
    // The member the press is on; null while no press is tracked.
    OSIControlRadioPicture* current = nullptr;
    // Owned through this raw pointer and deleted by CloseMenu.
    OSIWindow* menu = nullptr;
    // Screen rectangles: entry 0 the open strip's frame, then each member with a picture.
    std::vector<OSIRect> hot;
};
Tracking gTrack;

// Without a window the rectangle comes back in its original coordinates.
OSIRect ToScreen(OSIWindow* w, const OSIRect& r) {
    OSIPoint a, b;
    a.Set(r.left, r.top);
    b.Set(r.right, r.bottom);
    if (w) {
        w->LocalToGlobal(a);
        w->LocalToGlobal(b);
    }
    OSIRect out;
    out.Set(a.h, a.v, b.h, b.v);
    return out;
}

} // namespace

OSIControlRadioPicture::OSIControlRadioPicture(OSIWindow* owner, const OSIRect& rect,
                                               const OSIString& title, int32_t flags,
                                               int32_t pictureId, int32_t, int32_t)
    : OSIControl(owner, rect, title, flags) {
    kind_ = "PRAD"_4cc;
    if (pictureId != 0) {
        // Checked before the narrowing cast below, which would otherwise turn a number such as
        // 70000 into 4464 and load a different picture.
        if (pictureId < 0 || pictureId > 9999) throw std::bad_alloc();
        picture_.reset(OSILoadPicture(int16_t(pictureId)));
        if (!picture_) throw std::bad_alloc();
    }
}

OSIControlRadioPicture::~OSIControlRadioPicture() {
    // A press in progress on this group ends with it.
    for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get())
        if (gTrack.current == m) EndTracking();
    // Deleting the next member runs this same destructor on it, so the rest of the chain goes one
    // inside the other.
    nextMember_.reset();
    others_.clear();
    // The field is cleared before the window is deleted, so code that asks GetTornOff while the
    // window is going away finds null instead of a half-destroyed object.
    OSIWindow* tornOff = tornOff_;
    tornOff_ = nullptr;
    delete tornOff;
}

void OSIControlRadioPicture::AddToGroup(OSIControl* control) {
    // Owned from the first line, so the control is still deleted if growing others_ throws.
    std::unique_ptr<OSIControl> owned(control);
    auto* member = dynamic_cast<OSIControlRadioPicture*>(control);
    if (!member) {
        others_.push_back(std::move(owned));
        return;
    }
    OSIControlRadioPicture* last = this;
    while (last->nextMember_)
        last = last->nextMember_.get();
    owned.release();
    last->nextMember_.reset(member);
}

// Gives null for a negative index or one past the end. Callers rely on this because SetValue
// stores selected_ without a range check. Controls in others_ have no index.
OSIControlRadioPicture* OSIControlRadioPicture::Member(int32_t index) {
    OSIControlRadioPicture* m = this;
    for (int32_t i = 0; m && i < index; ++i)
        m = m->nextMember_.get();
    return index >= 0 ? m : nullptr;
}

// The division counts whole cells only: a strip 70 wide over a member 32 wide has 2. An empty
// rectangle returns early, which also keeps the divisor from being zero.
int32_t OSIControlRadioPicture::CellCount() const {
    const int w = rect_.right - rect_.left;
    if (!picture_ || w <= 0) return 0;
    return picture_->Width() / w;
}

void OSIControlRadioPicture::DrawMember(int32_t index) {
    OSIControlRadioPicture* m = Member(index);
    if (!m || !owner_) return;
    const OSIRect& r = m->rect_;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The cell and the chosen-look row are checked against the strip they come from: a cell
    // outside it shows cell 0, a strip without the second row shows its first.
    const OSIImage* picture = m->picture_.get();
    // A member that fails any of these tests, such as one made with picture number 0, is painted
    // as a red box instead.
    if (picture && w > 0 && h > 0 && picture->Height() >= h && m->CellCount() > 0) {
        const int32_t cell = m->cell_ >= 0 && m->cell_ < m->CellCount() ? m->cell_ : 0;
        const bool chosen = index == selected_ && picture->Height() >= 2 * h;
        OSIRect source;
        // For a member 20 wide and 16 high, cell 2 in the chosen look is taken from (40, 16) to
        // (60, 32), and in the plain look from (40, 0) to (60, 16).
        source.Set(cell * w, chosen ? h : 0, (cell + 1) * w, chosen ? 2 * h : h);
        owner_->DrawImage(picture, source, r);
        return;
    }
    OSIColor red;
    red.Set(255, 0, 0);
    owner_->SetForeColor(red);
    owner_->PaintRect(r);
}

void OSIControlRadioPicture::Draw() {
    int32_t i = 0;
    for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get())
        DrawMember(i++);
}

// Answers with the head and leaves the selection alone; Track finds the member itself. Members
// without a picture cannot be hit, though they still take up an index.
OSIControl* OSIControlRadioPicture::FindAt(const OSIPoint* p) {
    if (flags_ & kClickable)
        for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get())
            if (m->picture_ && p->InRect(m->rect_)) return this;
    return next_ ? next_->FindAt(p) : nullptr;
}

// The index is written only on a hit, so the caller's value stands when null is returned.
OSIControlRadioPicture* OSIControlRadioPicture::MemberAt(const OSIPoint& p, int32_t* index) {
    int32_t i = 0;
    for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get(), ++i)
        if (m->picture_ && p.InRect(m->rect_)) {
            if (index) *index = i;
            return m;
        }
    return nullptr;
}

void OSIControlRadioPicture::MoveTo(const OSIPoint* p) {
    // Taken before the loop, which moves the head's rectangle first.
    const int dh = p->h - rect_.left, dv = p->v - rect_.top;
    for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get())
        m->rect_.Offset(int16_t(dh), int16_t(dv));
}

void OSIControlRadioPicture::WindowResized(const OSIPoint* d) {
    for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get()) {
        OSIRect r = m->rect_;
        bool changed = false;
        // Each member follows its own flags, and on either axis moving takes precedence over
        // growing. With a delta of 10, a member from 5 to 25 ends at 15 to 35 when moved and at 5
        // to 35 when grown.
        if (m->flags_ & kMoveH) {
            r.left = int16_t(r.left + d->h);
            r.right = int16_t(r.right + d->h);
            changed = true;
        } else if (m->flags_ & kGrowH) {
            r.right = int16_t(r.right + d->h);
            changed = true;
        }
        if (m->flags_ & kMoveV) {
            r.top = int16_t(r.top + d->v);
            r.bottom = int16_t(r.bottom + d->v);
            changed = true;
        } else if (m->flags_ & kGrowV) {
            r.bottom = int16_t(r.bottom + d->v);
            changed = true;
        }
        if (!changed) continue;
        // The old rectangle is marked here and the new one after the change, so the place the
        // member leaves is repainted as well.
        if (owner_) owner_->InvalRect(&m->rect_);
        m->rect_ = r;
        if (owner_) owner_->InvalRect(&m->rect_);
    }
    // Only the head's next_ is followed, once all members are adjusted, so the rest of the
    // window's chain hears of the change once.
    if (next_) next_->WindowResized(d);
}

void OSIControlRadioPicture::GetValue(int16_t tag, int16_t format, void* out) {
    switch (tag) {
    case kTagMinimum: {
        const OSIControlRadioPicture* m = Member(selected_);
        OSIWriteValue(format, float(m ? m->cell_ : 0), out);
        break;
    }
    case kTagMaximum: {
        int32_t n = 0;
        for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get())
            ++n;
        OSIWriteValue(format, float(n), out);
        break;
    }
    case kTagValue:
        OSIWriteValue(format, float(selected_), out);
        break;
    default:
        break;
    }
}

void OSIControlRadioPicture::SetValue(int16_t tag, int16_t format, const void* in) {
    if (tag == kTagMinimum) {
        OSIControlRadioPicture* m = Member(selected_);
        if (!m) return;
        // Stored as given. DrawMember shows cell 0 for a number outside the strip, but GetValue
        // still reports the stored one.
        m->cell_ = OSIReadInt(format, in);
        if (owner_) owner_->InvalRect(&m->rect_);
    } else if (tag == kTagValue) {
        // The old member has to be marked before selected_ changes, as it can no longer be looked
        // up afterwards. Either lookup may be null when the index names no member.
        if (OSIControlRadioPicture* old = Member(selected_); old && owner_)
            owner_->InvalRect(&old->rect_);
        selected_ = OSIReadInt(format, in);
        if (OSIControlRadioPicture* now = Member(selected_); now && owner_)
            owner_->InvalRect(&now->rect_);
    } else {
        return;
    }
    if (owner_) OSIUpdateWindow(owner_);
}

void OSIControlRadioPicture::OpenMenu() {
    OSIControlRadioPicture* m = gTrack.current;
    // A picture exactly as wide as its button holds a single cell, so there is nothing to choose
    // and no strip is opened.
    if (!m || !m->picture_ || m->picture_->Width() == m->rect_.right - m->rect_.left) return;
    gTrack.menu = OSIGetPopUpServices().CreatePictureMenu(m);
}

void OSIControlRadioPicture::CloseMenu() {
    OSIWindow* menu = gTrack.menu;
    // Cleared first, so gTrack does not point at the strip while it is being deleted.
    gTrack.menu = nullptr;
    delete menu;
}

// May be called with no press in progress: deleting a null menu and clearing an empty list do
// nothing. Callers that still need the current member or the strip's cell must fetch them
// beforehand.
void OSIControlRadioPicture::EndTracking() {
    CloseMenu();
    gTrack.current = nullptr;
    gTrack.hot.clear();
    gTrack.hot.shrink_to_fit();
}

void OSIControlRadioPicture::ForwardToMenu(OSIEvent* e) {
    OSIWindow* menu = gTrack.menu;
    if (!menu) return;
    // The event's own point is rewritten, first to screen and then to strip coordinates. After
    // this call e->where no longer fits the owner window, so Track makes its hit tests first.
    if (owner_) owner_->LocalToGlobal(e->where);
    menu->GlobalToLocal(e->where);
    menu->BeginDraw();
    menu->MouseEvent(*e);
    menu->EndDraw();
}

void OSIControlRadioPicture::Track(OSIEvent* e, bool* keep, bool* changed) {
    switch (e->what) {
    case kOSIMouseDown: {
        *keep = *changed = false;
        // The state is shared by all groups, so whatever an earlier press left behind is cleared
        // before this one begins.
        EndTracking();
        int32_t index = -1, i = 0;
        // The loop does not stop at a hit, so where members overlap the last one wins. With no hit
        // the former selection stays and is tracked.
        for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get(), ++i)
            if (m->picture_ && e->where.InRect(m->rect_)) index = i;
        if (index >= 0) selected_ = index;
        Draw();
        try {
            // Entry 0 is only a placeholder until the strip's frame is known; the tear-off step
            // below fills it in.
            gTrack.hot.assign(1, OSIRect());
            for (OSIControlRadioPicture* m = this; m; m = m->nextMember_.get())
                if (m->picture_) gTrack.hot.push_back(ToScreen(owner_, m->rect_));
        } catch (const std::bad_alloc&) {
            // Out of memory, the press is dropped with keep still false, though the new selection
            // has already been stored and drawn.
            EndTracking();
            return;
        }
        gTrack.current = Member(selected_);
        // SetValue may have left selected_ naming no member, and a press that hits none does not
        // correct it.
        if (!gTrack.current) {
            EndTracking();
            return;
        }
        OpenMenu();
        *keep = true;
        break;
    }
    case kOSIMouseHeld:
        *keep = true;
        *changed = false;
        break;
    case kOSIMouseDragged: {
        *keep = true;
        *changed = false;
        // A copy is converted, because MemberAt below needs e->where still in window coordinates.
        OSIPoint global = e->where;
        if (owner_) owner_->LocalToGlobal(global);
        if (gTrack.menu && global.InRect(gTrack.menu->GetFrameRect())) {
            ForwardToMenu(e);
            break;
        }
        int32_t index = 0;
        OSIControlRadioPicture* under = MemberAt(e->where, &index);
        if (under && under != gTrack.current) {
            // The pointer has slid onto another button. The current member is switched before
            // OpenMenu, which reads it to decide whose strip to show.
            gTrack.current = under;
            selected_ = index;
            CloseMenu();
            Draw();
            OpenMenu();
            break;
        }
        if (under) {
            ForwardToMenu(e);
            break;
        }
        // No strip is open, so there is nothing to tear off and the drag simply goes on.
        if (!gTrack.menu) break;
        // Off the buttons and off the strip: the strip is being torn off.
        ForwardToMenu(e);
        const OSIRect frame = gTrack.menu->GetFrameRect();
        gTrack.hot[0] = frame;
        OSIRect outline;
        outline.Set(0, 0, frame.right - frame.left, frame.bottom - frame.top);
        const OSIPoint at =
            OSIDragOutlineRect(outline, int32_t(gTrack.hot.size()), gTrack.hot.data());
        // This pair of coordinates means no tear-off: the strip stays open and tracking continues.
        if (at.h == -32000 && at.v == -32000) break;
        CloseMenu();
        OSIControlRadioPicture* member = gTrack.current;
        // A member has at most one torn-off window, so an existing one is moved to the new place
        // and selected instead of a second being made.
        if (member->tornOff_) {
            OSIPoint to = at;
            member->tornOff_->MoveTo(to);
            member->tornOff_->Select();
        } else {
            member->tornOff_ =
                OSIGetPopUpServices().CreatePictureWindow(at, this, member, selected_);
            if (member->tornOff_ && owner_) owner_->AddChild(member->tornOff_);
        }
        EndTracking();
        Draw();
        *keep = false;
        *changed = true;
        break;
    }
    case kOSIMouseUp: {
        *keep = false;
        *changed = true;
        // The cell must be read while the strip still exists, as EndTracking deletes it. With no
        // strip open the member goes to cell 0.
        const int32_t cell = gTrack.menu ? OSIGetPopUpServices().PictureMenuCell(gTrack.menu) : 0;
        OSIControlRadioPicture* member = gTrack.current;
        if (member) member->cell_ = cell;
        EndTracking();
        Draw();
        // The torn-off window is redrawn at once, after the member's cell has changed.
        if (member && member->tornOff_) member->tornOff_->DrawNow();
        break;
    }
    default:
        break;
    }
}
