// The time-line palette: construction and place, the time-to-x rule, the track tree (which
// objects have rows, counting, hit-testing, scrolling), the cursor, the mouse dispatch to the
// zones and the scene's re-evaluation after a time change.
#include "timeline/palette/TimeLinePalette.h"

#include <algorithm>
#include <cmath>

#include "app/prefs/Preferences.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "scene/document/Project.h"
#include "scene/object/Object.h"
#include "ui/controls/OSIControl.h"

namespace {

constexpr int32_t kBackspace = 8;

// Each Make call builds a fresh palette, and the constructor points TimeLinePalette::instance at
// it, so the newest one made is the one found there.
class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new TimeLinePalette(); }
};

bool IsCamera(OSIType t) {
    return t == "CAM "_4cc || t == "CAMF"_4cc || t == "CAMR"_4cc || t == "CAMT"_4cc ||
           t == "CAMI"_4cc;
}

} // namespace

void RegisterTimeLinePalette() {
    // The registry is handed a pointer, so the maker has to outlive this call; a function-local
    // static does.
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kTimeLine, &maker);
}

TimeLinePalette::TimeLinePalette() : BasePalette(kTemplate, 0) {
    type = kType;
    instance = this;
    Layout();
    strings = OSIStringList::Create(kStrings);
    icons = OSILoadPicture(kPicture);
    // A constructor that throws never reaches its own destructor, so the string list and the
    // instance pointer set above are undone here by hand. The thrown value is a plain int, which a
    // handler for std::exception would not catch.
    if (!icons) {
        delete strings;
        strings = nullptr;
        instance = nullptr;
        throw 0;
    }
    trackScroll = 0;
    labelWidth = 140;
}

TimeLinePalette::~TimeLinePalette() {
    delete strings;
    strings = nullptr;
    delete icons;
    icons = nullptr;
    // Cleared only if it still points here, so destroying an older palette leaves a newer one
    // registered.
    if (instance == this) instance = nullptr;
}

void TimeLinePalette::Layout() {
    const OSIPoint screen = OSIGetScreenSize();
    OSIPoint size;
    // On a 1024 by 768 screen this gives 956 by 100 at (64, 644), leaving 4 pixels free on the
    // right and 24 below. The max keeps the width from going negative on a very narrow screen.
    size.Set(std::max(0, screen.h - 68), 100);
    SizeByProgram(size);
    OSIPoint at;
    at.Set(64, screen.v - 124);
    MoveByProgram(at);
}

void TimeLinePalette::Resized(OSIEvent* event) {
    UpdateScrollBar();
    BasePalette::Resized(event);
}

OSIRect TimeLinePalette::ControlRect(int32_t id) const {
    return ItemRect(id);
}

OSIRect TimeLinePalette::TimeArea() const {
    const OSIRect tracks = ControlRect(kTrackArea);
    OSIRect r;
    // The area starts right of the 4-pixel divider strip that GetCursor also tests, and its top is
    // 0 rather than the tracks' top, so the band above the tracks belongs to it.
    r.Set(labelWidth + 4, 0, tracks.right, tracks.bottom);
    return r;
}

// ---- Time and x ----

float TimeLinePalette::ClampZoom(float zoom) {
    if (zoom > kMaxZoom) return kMaxZoom;
    if (!(zoom >= kMinZoom)) return kMinZoom; // also NaN
    return zoom;
}

float TimeLinePalette::Zoom() {
    const Project* p = Project::Instance();
    return ClampZoom(p ? p->timeLineZoom : 20.0f);
}

int64_t TimeLinePalette::TimeToXWide(float t) const {
    const Project* p = Project::Instance();
    const int64_t scroll = p ? p->timeLineScroll : 0;
    // The product is the float one the rule names; only its conversion is made safe.
    double product = std::trunc(double(t * Zoom()));
    // Converting a double outside the integer's range is undefined in C++, so the product is
    // limited first; 1e12 leaves ample room for the offsets added below.
    constexpr double kFar = 1e12;
    // The negated test is also true for NaN, which then becomes 0, while minus infinity and other
    // far negatives become -kFar.
    if (!(product >= -kFar)) product = std::isnan(product) ? 0.0 : -kFar;
    if (product > kFar) product = kFar;
    // With zoom 20, label width 140 and scroll 0, time 2.5 gives 50 + 146 = 196.
    return int64_t(product) + labelWidth + 6 + scroll;
}

int32_t TimeLinePalette::Onscreen(int64_t x) const {
    const int64_t width = GetSize().h;
    return int32_t(std::clamp<int64_t>(x, -kOffside, width + kOffside));
}

int32_t TimeLinePalette::TimeToX(float t) const {
    return Onscreen(TimeToXWide(t));
}

float TimeLinePalette::XToTime(int32_t x) const {
    const Project* p = Project::Instance();
    const int64_t scroll = p ? p->timeLineScroll : 0;
    // Inverse of TimeToXWide up to its truncation: x 196 at zoom 20 gives 2.5, yet a time of 2.53
    // also lands on 196 and so comes back as 2.5. Positions left of time zero give negative times.
    return float(double(int64_t(x) - labelWidth - 6 - scroll)) / Zoom();
}

// ---- Tracks ----

int32_t TimeLinePalette::TrackIconOffset(const Object* object) {
    // Zero doubles as "no row": CountTrackRows and FindTrackInList skip such an object together
    // with its whole subtree.
    if (!object || !(object->flags & kObjectHasTrack)) return 0;
    const OSIType t = object->GetType();
    if (t == "WRLD"_4cc) return 20;
    if (IsCamera(t)) return 40;
    if (t == "LIGP"_4cc) return 60;
    if (t == "LIGR"_4cc) return 80;
    if (t == "LIGS"_4cc) return 100;
    if (t == "MESH"_4cc || t == "TIN "_4cc) return 120;
    if (t == "BSPH"_4cc) return 140;
    if (t == "WAX "_4cc) return 160;
    if (t == "VSMO"_4cc) return 180;
    // An object with the track flag but a type not listed above gets no row either, so a new type
    // needs an offset here to appear.
    return 0;
}

// Unlike TrackIconOffset, this test and the next one need a non-null object.
bool TimeLinePalette::CanToggleVisibility(const Object* object) {
    return object->GetType() != "WRLD"_4cc;
}

bool TimeLinePalette::CanToggleRendering(const Object* object) {
    const OSIType t = object->GetType();
    return t != "WRLD"_4cc && !IsCamera(t);
}

int32_t TimeLinePalette::CountTrackRows(Object* first) {
    int32_t n = 0;
    for (Object* o = first; o; o = o->GetNextSibling()) {
        if (TrackIconOffset(o) == 0) continue;
        ++n;
        // Children count only under an expanded parent: two root tracks, the first expanded over
        // three childless tracks, make 5 rows.
        if (o->flags & kObjectTrackExpanded) n += CountTrackRows(o->GetFirstChild());
    }
    return n;
}

void TimeLinePalette::UpdateScrollBar() {
    OSIControl* bar = GetControl(kScrollBar);
    if (!bar) return;
    const OSIRect area = ControlRect(kTrackArea);
    bar->SetScrollRange(area.bottom - area.top, CountTrackRows(Object::RootList()) * kRowHeight);
    // The value is read back after the range is set, so trackScroll follows what the control now
    // holds.
    int32_t value = 0;
    bar->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    trackScroll = value;
}

void TimeLinePalette::ControlChanged(OSIEvent& event) {
    if (event.message != kScrollBar) return;
    OSIControl* bar = GetControl(kScrollBar);
    if (!bar) return;
    int32_t value = 0;
    bar->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    // Old minus new: going from 28 to 42 gives -14, which moves the picture up one row.
    // trackScroll is updated before the window is, so the redraw uses the new offset.
    const int32_t delta = trackScroll - value;
    trackScroll = value;
    ScrollRect(ControlRect(kTrackArea), 0, delta);
    OSIUpdateWindow(this);
}

Object* TimeLinePalette::FindTrackAt(OSIPoint point, OSIRect* row, int32_t* indent) {
    *row = ControlRect(kTrackArea);
    *indent = 0;
    if (!point.InRect(*row)) return nullptr;
    // The walk keeps a wide row top: far down a long list it passes 16 bits.
    int64_t top = int64_t(row->top) - trackScroll;
    // With the area's top at 20 and a scroll of 28, the first row starts at -8; a point at v 40
    // then falls in the fourth row, 34 to 48. On a miss, row stays the whole track area and indent
    // is 0.
    Object* hit = FindTrackInList(point, Object::RootList(), &top, indent);
    if (hit) {
        row->top = int16_t(top);
        row->bottom = int16_t(top + kRowHeight);
    }
    return hit;
}

Object* TimeLinePalette::FindTrackInList(OSIPoint point, Object* first, int64_t* top,
                                         int32_t* indent) {
    // Visits rows in the order CountTrackRows counts them. The recursion shares top, so after a
    // subtree it stands below the last expanded child; indent keeps the hit's depth, 8 per level,
    // and is taken back when a subtree has no hit.
    for (Object* o = first; o; o = o->GetNextSibling()) {
        if (TrackIconOffset(o) == 0) continue;
        if (point.v >= *top && point.v < *top + kRowHeight) return o;
        if (*top > point.v) return nullptr; // every later row lies lower still
        *top += kRowHeight;
        if (o->flags & kObjectTrackExpanded) {
            *indent += 8;
            if (Object* hit = FindTrackInList(point, o->GetFirstChild(), top, indent)) return hit;
            *indent -= 8;
        }
    }
    return nullptr;
}

// ---- Keys, cursor, dispatch ----

void TimeLinePalette::KeyDown(OSIEvent& event) {
    if (event.message != kBackspace) return;
    (void)DeleteSelectedObjects(); // journals its own step and reports its failures
    // Runs whether or not the deletion succeeded, since its result is dropped.
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
}

int16_t TimeLinePalette::GetCursor(OSIEvent& event) {
    const OSIPoint p = event.where; // content coordinates, with the modifiers of now
    const OSIRect area = ControlRect(kTrackArea);
    if (p.v < 0 || p.v >= area.bottom) return 0;
    // The divider strip is tested before the modifiers, so they don't change its cursor. To its
    // right, Space wins over Control, and Shift matters only together with Control.
    if (p.h >= labelWidth && p.h < labelWidth + 4) return 4;
    if (p.h >= labelWidth + 4 && p.h < area.right) {
        if (event.IsSpaceDown()) return 5;
        if (event.IsControlDown()) return event.IsShiftDown() ? 7 : 6;
    }
    return 0;
}

void TimeLinePalette::MouseEvent(OSIEvent& event) {
    switch (event.what) {
    case kOSIMouseDown:
        dragSlop = OSIRect();
        activeZone = 0;
        // The first zone that accepts the press owns the gesture, so the numbering decides where
        // zones overlap. If none accepts, drags and the release go out with zone 0.
        for (int32_t zone = 1; zone <= 10; ++zone) {
            if (PressZone(zone, event)) {
                activeZone = zone;
                break;
            }
        }
        return;
    case kOSIMouseDragged:
        if (event.where.InRect(dragSlop)) return;
        // Once the pointer has left the slop rectangle it is cleared, so returning near the press
        // point does not stall the drag.
        dragSlop = OSIRect();
        DragZone(activeZone, event);
        return;
    case kOSIMouseUp:
        ReleaseZone(activeZone, event);
        return;
    default:
        return;
    }
}

// ---- Refresh after a time change ----

void TimeLinePalette::EvaluateSceneAtCurrentTime() {
    const Project* p = Project::Instance();
    const float now = p ? p->currentTime : 0.0f;
    // A render thread evaluates the same objects under this mutex.
    OSIGlobalLock lock;
    // The flat list is rebuilt and walked under the same lock, which is released on return, before
    // the callers draw anything.
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        (void)o->SetTime(now, kKeyPartsAll); // an object that fails keeps its last state
}

void TimeLinePalette::UpdateSceneQuick() {
    EvaluateSceneAtCurrentTime();
    OSIUpdateWindow(this);
    WorkSpace* current = WorkSpace::GetCurrent();
    // A non-zero preference limits this quick refresh to the front window; UpdateScene has no such
    // shortcut and draws with mode 1 instead of 2.
    if (gPreferences.UOCW != 0)
        WorkSpace::DrawFrontWindow(current, this, 2);
    else
        WorkSpace::DrawWindows(current, this, 2);
}

void TimeLinePalette::UpdateScene() {
    // Evaluation comes first so that the palette and the windows draw objects already at the new
    // time.
    EvaluateSceneAtCurrentTime();
    OSIUpdateWindow(this);
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), this, 1);
}
