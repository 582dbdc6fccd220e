/*
 * Shows the scene as a scrolling outline and lets the user mark objects for export by clicking
 * their names. Counting, hit testing and drawing share one depth-first walk, so a row number means
 * the same object in each. The marks live on the objects themselves, not in the window, and a
 * click changes them at once. OK stores the chosen format and size and writes 1 through the
 * caller's result pointer, Cancel writes 0, and both then post the close, so that pointer must
 * stay valid while the window is open.
 */
#include "io/export/ExportDialog.h"

#include <stdexcept>

#include "io/export/ExportList.h"
#include "io/plugins/TextureExport.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIControlLayerValues.h"
#include "scene/object/Object.h"
#include "ui/controls/OSIControl.h"

namespace {
OSIColor Grey(uint8_t v) {
    OSIColor c;
    c.Set(v, v, v);
    return c;
}

// Visits the shown objects depth first in scene order with their depth and row number; an
// object without an icon is skipped with its descendants. Stops when the visitor says so.
template <class Visit> bool WalkShown(Object* first, int32_t depth, int32_t* row, Visit& visit) {
    for (Object* o = first; o; o = o->GetNextSibling()) {
        if (ExportDialog::IconOffset(o->GetType()) < 0) continue;
        // The row number is taken before going down and the counter is shared by the recursion: a
        // root with two children gets 0, the children 1 and 2, the next root 3.
        if (visit(o, depth, (*row)++)) return true;
        if (WalkShown(o->GetFirstChild(), depth + 1, row, visit)) return true;
    }
    return false;
}

} // namespace

// Each type's cell is 20 pixels wide, and the camera types share the one at 40. Adding a type here
// also makes its objects, and their shown children, appear as rows.
int32_t ExportDialog::IconOffset(uint32_t type) {
    switch (type) {
    case "WRLD"_4cc:
        return 20;
    case "CAMF"_4cc:
    case "CAMR"_4cc:
    case "CAMT"_4cc:
    case "CAMI"_4cc:
    case "CAM "_4cc:
        return 40;
    case "LIGP"_4cc:
        return 60;
    case "LIGR"_4cc:
        return 80;
    case "LIGS"_4cc:
        return 100;
    case "MESH"_4cc:
        return 120;
    case "BSPH"_4cc:
        return 140;
    case "WAX "_4cc:
        return 160;
    case "VSMO"_4cc:
        return 180;
    case "PROJ"_4cc:
        return 200;
    default:
        return -1;
    }
}

ExportDialog* ExportDialog::Create(int32_t* result) {
    return OSICreate<ExportDialog>(result);
}

ExportDialog::ExportDialog(int32_t* result) : OSIWindow(kTemplate, kCloseBox), result_(result) {
    icons_.reset(OSILoadPicture(kIconPicture));
    // Thrown before BeginDraw, so no drawing bracket is left open.
    if (!icons_) throw std::runtime_error("no icon picture");
    BeginDraw();
    if (OSIControl* format = GetControl(kFormat)) {
        for (PlugInRecord* r = PlugInsOfKind(kPlugInImageExport); r; r = r->queryNext) {
            OSIString item("0^0#");
            item.ReplaceParam(0, r->name);
            OSIGetControlLayer().SetValue(format, kOSIValueTitle, kOSIFormatString, &item);
        }
    }
    OSISetControlIntValue(this, kFormat, 0);
    OSISetControlIntValue(this, kSize, 3);
    EndDraw();
    Show(true);
    Select();
}

OSIRect ExportDialog::OutlineRect() const {
    OSIControl* c = GetControl(kOutline);
    return c ? OSIGetControlLayer().Rect(c) : OSIRect();
}

int32_t ExportDialog::CountShown() const {
    int32_t rows = 0;
    // Never stops the walk, so the counter ends one past the last row number, which is the row
    // count.
    auto count = [](Object*, int32_t, int32_t) { return false; };
    (void)WalkShown(Object::RootList(), 0, &rows, count);
    return rows;
}

int32_t ExportDialog::NameRight(Object* object, int32_t depth) {
    // The text starts at 43 + 8 * depth, so the span has four pixels on either side. At depth 2 a
    // name 50 wide is drawn from 59 to 109 and its span is [55, 113).
    return 47 + 8 * depth + StringWidth(object->name, 0);
}

Object* ExportDialog::RowAt(OSIPoint point, int32_t* depth, int32_t* top) {
    const OSIRect area = OutlineRect();
    // Rows scrolled partly or wholly out of the outline still have a position, so the area is
    // tested first.
    if (!point.InRect(area)) return nullptr;
    Object* hit = nullptr;
    auto find = [&](Object* o, int32_t d, int32_t row) {
        // Must match the row position in DrawOutline. With the area at 40, a scroll of 20 and row
        // 3, the top is 40 - 20 + 42 = 62.
        const int32_t rowTop = area.top - scroll_ + row * kRowHeight;
        if (point.v < rowTop || point.v >= rowTop + kRowHeight) return false;
        hit = o;
        *depth = d;
        *top = rowTop;
        return true;
    };
    int32_t rows = 0;
    (void)WalkShown(Object::RootList(), 0, &rows, find);
    return hit;
}

void ExportDialog::MouseEvent(OSIEvent& event) {
    if (event.what != kOSIMouseDown) return;
    int32_t depth = 0, top = 0;
    Object* o = RowAt(event.where, &depth, &top);
    // A click on the icon, the indent or past the name changes nothing.
    if (!o || event.where.h < NameLeft(depth) || event.where.h >= NameRight(o, depth)) return;
    // Keeps a marked object from sitting under an unmarked one, since CollectMarkedObjects drops
    // the whole subtree of an unmarked object. Both helpers follow the export links, so
    // InitExportLinks must have run.
    if (o->exportMark == 0) {
        o->exportMark = 1;
        MarkAncestorsForExport(o, 1);
    } else {
        o->exportMark = 0;
        MarkDescendantsForExport(o, 0);
    }
    BeginDraw();
    DrawOutline();
    EndDraw();
}

void ExportDialog::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kScroll: {
        const int32_t old = scroll_;
        scroll_ = OSIControlIntValue(this, kScroll);
        BeginDraw();
        // Rows move against the scroll value: going from 14 to 42 shifts the pixels by -28.
        ScrollRect(OutlineRect(), 0, old - scroll_);
        DrawOutline();
        EndDraw();
        break;
    }
    case kOK:
        // The controls are read while the window still exists.
        SetTextureExportOptions(OSIControlIntValue(this, kFormat), OSIControlIntValue(this, kSize));
        *result_ = 1;
        OSIPostCloseWindow(this);
        break;
    case kCancel:
        *result_ = 0;
        OSIPostCloseWindow(this);
        break;
    default:
        break;
    }
}

void ExportDialog::UpdateScrollBar() {
    OSIControl* bar = GetControl(kScroll);
    if (!bar) return;
    const OSIRect area = OutlineRect();
    bar->SetScrollRange(area.bottom - area.top, CountShown() * kRowHeight);
    // Read back after the range is set, so the rows follow the control if the new range moved its
    // value.
    scroll_ = OSIControlIntValue(this, kScroll);
}

void ExportDialog::Resized(OSIEvent*) {
    BeginDraw();
    UpdateScrollBar();
    EndDraw();
}

void ExportDialog::Draw(OSIEvent&) {
    UpdateScrollBar();
    const OSIRect area = OutlineRect();
    const OSIPoint size = GetSize();
    SetForeColor(Grey(160));
    OSIRect r;
    // Four bands surround the outline without touching it; DrawOutline fills the area itself.
    r.Set(0, 0, size.h, area.top);
    PaintRect(r);
    r.Set(0, area.bottom, size.h, size.v);
    PaintRect(r);
    r.Set(0, area.top, area.left, area.bottom);
    PaintRect(r);
    r.Set(area.right, area.top, size.h, area.bottom);
    PaintRect(r);
    // Comes after the bands, which would otherwise paint over the controls.
    DrawControls();
    DrawOutline();
}

// Relies on the clip set by DrawOutline for rows cut by the area's edge, and on WalkShown for a
// type with an icon.
void ExportDialog::DrawRow(Object* o, int32_t depth, int32_t top, const OSIRect& area) {
    const int32_t offset = IconOffset(o->GetType());
    OSIRect source, icon, rest;
    source.Set(offset, 0, offset + 20, kRowHeight);
    icon.Set(area.left, top, area.left + 20, top + kRowHeight);
    BlitImage(icons_.get(), source, icon);
    SetForeColor(Grey(190));
    rest.Set(area.left + 20, top, area.right, top + kRowHeight);
    PaintRect(rest);
    SetForeColor(Grey(160));
    DrawLine(int16_t(area.left + 20), int16_t(top + kRowHeight - 1), int16_t(area.right),
             int16_t(top + kRowHeight - 1));
    SetForeColor(Grey(0));
    // Counted from the window's edge like NameLeft and NameRight, so the drawn name and the
    // clickable span agree.
    DrawString(int16_t(43 + 8 * depth), int16_t(top + 1), o->name, 0);
    if (o->exportMark) {
        OSIRect span;
        // Inverted after the text is drawn, and ends above the separator line in the row's last
        // pixel row.
        span.Set(NameLeft(depth), top + 1, NameRight(o, depth), top + kRowHeight - 2);
        InvertRect(span);
    }
}

void ExportDialog::DrawOutline() {
    const OSIRect area = OutlineRect();
    ClipRect(&area);
    // Starts where row 0 would begin, so an outline without rows is filled completely below.
    int32_t bottom = area.top - scroll_;
    auto draw = [&](Object* o, int32_t depth, int32_t row) {
        const int32_t top = area.top - scroll_ + row * kRowHeight;
        bottom = top + kRowHeight;
        // Rows outside the area are not drawn but still move bottom, which ends at the last row's
        // end.
        if (bottom > area.top && top < area.bottom) DrawRow(o, depth, top, area);
        return false;
    };
    int32_t rows = 0;
    (void)WalkShown(Object::RootList(), 0, &rows, draw);
    if (bottom < area.bottom) {
        OSIRect rest;
        rest.Set(area.left, bottom > area.top ? bottom : area.top, area.right, area.bottom);
        SetForeColor(Grey(160));
        PaintRect(rest);
    }
    ClipRect(nullptr);
}
