// The workspace window's frame: building it over its record, following moves and resizes into
// the record, the close box, and the view-coordinate conversions its subclasses use.
#include "app/views/WorkSpaceWindow.h"

#include <algorithm>

#include "app/prefs/Preferences.h"
#include "app/tools/ToolContext.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "platform/draw/OSIContext.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr int32_t kBackspace = 8;
constexpr int16_t kViewCursor = 2;
} // namespace

// Places, sizes and shows the frame before it makes the view, because the view takes its global
// position and its visibility from the frame.
WorkSpaceWindow::WorkSpaceWindow(uint16_t templateId, WorkSpaceWindowParams* record)
    : OSIWindow(templateId, kCloseBox), params_(record) {
    OSIPoint origin;
    origin.Set(record->rect.left, record->rect.top);
    MoveTo(origin);
    SetSize(record->rect.GetSize());
    Show(true);
    // Without the item view_ stays null, which is why the methods below test it.
    if (!GetControl(kViewAreaItem)) return;
    view_ = WorkSpaceContextWindow::Create(this, ViewArea());
    if (!view_) throw 0; // the base's destructor undoes the window
}

WorkSpaceWindow::~WorkSpaceWindow() {
    // The view keeps a pointer to this window and is in no window list, so it has to be deleted
    // here, while its owner still exists.
    delete view_;
    view_ = nullptr;
    // The window goes before its record: a record the close box took out of its list lived on
    // for the window's remaining events.
    if (ownsParams_) delete params_;
    params_ = nullptr;
}

OSIContext* WorkSpaceWindow::GetContext() const {
    return view_ ? view_->GetContext() : nullptr;
}

OSIRect WorkSpaceWindow::ViewArea() const {
    OSIRect r;
    if (OSIControl* area = GetControl(kViewAreaItem)) area->GetRect(&r);
    return r;
}

void WorkSpaceWindow::Select() {
    // Fetched before the order changes, because UpdateActivation needs the window that was in
    // front until now.
    OSIWindow* front = GetFront(true);
    if (!view_) {
        BringToFront();
    } else {
        // The view is raised first and the frame put right behind it, so the view is not covered
        // by its own frame.
        view_->BringToFront();
        PlaceBehind(view_);
    }
    UpdateActivation(front);
}

void WorkSpaceWindow::KeyDown(OSIEvent& event) {
    if (event.message != kBackspace) return;
    if (WorkSpace* current = WorkSpace::GetCurrent()) current->DeleteKey();
}

void WorkSpaceWindow::CloseRequest(OSIEvent&) {
    // The record leaves the document's layout now, but stays alive with the window until its
    // deferred deletion: events already queued for the window still find their record.
    if (params_ && !ownsParams_) {
        // The guard lets this run once: a second close request before the deletion finds
        // ownsParams_ set and does not unlink the record again.
        params_->window = nullptr;
        params_->Unlink();
        ownsParams_ = true;
    }
    OSIPostCloseWindow(this);
}

void WorkSpaceWindow::Moved(OSIEvent*) {
    if (view_) {
        // The view is a separate window and does not move along by itself, so its corner is worked
        // out again in global coordinates.
        OSIRect area = ViewArea();
        OSIPoint corner;
        corner.Set(area.left, area.top);
        LocalToGlobal(corner);
        view_->MoveTo(corner);
    }
    if (!params_) return;
    const OSIPoint origin = GetContentOrigin();
    // The size comes from the record, since a move changes the position only. With the origin at
    // 100, 50 and a recorded size of 400 by 300, the new right is 500 and the bottom 350.
    const OSIPoint size = params_->rect.GetSize();
    OSIRect r;
    r.Set(origin.h, origin.v, origin.h + size.h, origin.v + size.v);
    // An event that brings the same rectangle must not mark the document as modified.
    if (r != params_->rect) {
        params_->rect = r;
        SetDocumentModified();
    }
}

void WorkSpaceWindow::Resized(OSIEvent*) {
    if (view_) view_->SetSize(ViewArea().GetSize());
    if (!params_) return;
    const OSIPoint size = GetSize();
    // Starts from the recorded rectangle, so left and top stay and only the far sides follow the
    // new size.
    OSIRect r = params_->rect;
    r.right = int16_t(r.left + size.h);
    r.bottom = int16_t(r.top + size.v);
    if (r != params_->rect) {
        params_->rect = r;
        SetDocumentModified();
    }
}

void WorkSpaceWindow::Activated(OSIEvent& event) {
    if (view_) view_->Show(event.message == 1);
}

int16_t WorkSpaceWindow::GetCursor(OSIEvent& event) {
    return event.where.InRect(ViewArea()) ? kViewCursor : 0;
}

void WorkSpaceWindow::DrawNow(int32_t flags) {
    if (!view_) return;
    view_->BeginDraw();
    Draw(view_->GetContext(), flags);
    view_->EndDraw();
}

void WorkSpaceWindow::Invalidate() {
    if (view_) view_->InvalRect(nullptr);
}

// The radius is scaled to the smaller half of the view, so 200 units reach the nearer edge. In a
// view of 400 by 300, a radius of 100 gives 150 * 100 * 0.005 = 75 pixels. A second call with the
// same radius and view size takes the circle off again.
void WorkSpaceWindow::InvertBrushCircle(float radius) {
    if (!view_) return;
    const OSIPoint size = ViewArea().GetSize();
    const auto halfH = int16_t(size.h / 2), halfV = int16_t(size.v / 2);
    const int16_t m = std::min(halfH, halfV);
    const auto pixels = int16_t(float(m) * radius * 0.005f);
    view_->BeginDraw();
    view_->InvertCircle(halfH, halfV, pixels);
    view_->EndDraw();
}

bool WorkSpaceWindow::IsInView(OSIPoint point) {
    if (!view_) return false;
    // LocalToGlobal changes its argument, and the last test still needs the point in content
    // coordinates.
    OSIPoint global = point;
    LocalToGlobal(global);
    if (FindAt(global) != this) return false;
    return point.InRect(ViewArea());
}

OSIVector2 WorkSpaceWindow::GetViewSize() const {
    const OSIPoint size = ViewArea().GetSize();
    return {float(size.h), float(size.v)};
}

OSIVector2 WorkSpaceWindow::ToViewPoint(OSIPoint point) const {
    const OSIRect area = ViewArea();
    // With the view area's corner at 10, 40 the content point 30, 70 becomes 20, 30. Points
    // outside the area are not clamped here and can come out negative.
    return {float(point.h - area.left), float(point.v - area.top)};
}

OSIVector2 WorkSpaceWindow::NormalizeViewPoint(OSIVector2 point) const {
    return ToolUnitPoint(point, GetViewSize());
}

// ---- The view ----

WorkSpaceContextWindow* WorkSpaceContextWindow::Create(WorkSpaceWindow* owner,
                                                       const OSIRect& area) {
    return OSICreate<WorkSpaceContextWindow>(owner, area);
}

WorkSpaceContextWindow::WorkSpaceContextWindow(WorkSpaceWindow* owner, const OSIRect& area)
    : OSIWindow(0, 3), owner_(owner) {
    if (!owner) throw 0;
    OSIPoint topLeft, bottomRight;
    topLeft.Set(area.left, area.top);
    bottomRight.Set(area.right, area.bottom);
    owner->LocalToGlobal(topLeft);
    owner->LocalToGlobal(bottomRight);
    MoveTo(topLeft);
    // Both corners were made global, so their difference is the size of the area.
    SetSize(bottomRight - topLeft);
    // Out of the list, the view does not turn up as a window of its own, and its owner alone has
    // to delete it.
    UnlinkFromList();
    Show(owner->IsVisible());
    // Made last, when the window has its place and size. Until then context_ is null, so the event
    // handlers below test it.
    context_ = OSIContext::Create(this, gPreferences.EN3D);
    if (!context_) throw 0;
}

WorkSpaceContextWindow::~WorkSpaceContextWindow() {
    delete context_;
}

void WorkSpaceContextWindow::Moved(OSIEvent*) {
    if (context_) context_->PrepareBuffers();
}

// A new size needs a full repaint as well as new buffers, while a move only prepares the buffers.
void WorkSpaceContextWindow::Resized(OSIEvent*) {
    if (!context_) return;
    context_->PrepareBuffers();
    InvalRect(nullptr);
}

void WorkSpaceContextWindow::Activated(OSIEvent&) {
    if (context_) context_->PrepareBuffers();
}

void WorkSpaceContextWindow::Draw(OSIEvent&) {
    if (!context_) return;
    context_->PrepareBuffers();
    // An update asks for the full picture, flag 1, drawn by the owner because the view knows
    // nothing of the scene.
    owner_->Draw(context_, 1);
}
