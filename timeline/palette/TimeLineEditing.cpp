// The time-line palette's mouse editing: the ten zones a press may fall in (pan and zoom, the
// divider, the header corner, scrubbing on the ruler, the two range markers, keys, the row
// buttons, the expand box and the name), what their drags and releases do, and the undo step
// of each gesture.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/camview/CameraViewServices.h"
#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIStringList.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "scene/object/ObjectKF.h"
#include "timeline/palette/TimeLinePalette.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {

// PressZone, DragZone and ReleaseZone all switch on these values. The header, the buttons, the
// expand box and the name act on the press alone, and the divider has a drag but nothing to do at
// the release.
enum Zone : int32_t {
    kNone = 0,
    kPanZoom,
    kDivider,
    kHeader,
    kScrub,
    kStartMarker,
    kEndMarker,
    kKeys,
    kButtons,
    kExpand,
    kName,
};

bool AltOrRight(const OSIEvent& e) {
    return e.IsAltDown() || e.IsRightButton();
}

OSIRect Box(int32_t l, int32_t t, int32_t r, int32_t b) {
    OSIRect out;
    out.Set(l, t, r, b);
    return out;
}

// Records the project's settings, which the gestures here change through the scroll, the zoom, the
// range and the current time. It is called with the undo direction before a change and with the
// redo direction after it.
[[nodiscard]] OSIErr RecordProject(OSIType direction) {
    return UndoRecord(direction, Project::Get(), kUndoChange, nullptr, kProjectChunkSettings);
}

// Returns a reference, so assigning to the call sets the project's time itself.
float& CurrentTime() {
    return Project::Get()->currentTime;
}

} // namespace

// ---- Shared pieces ----

bool TimeLinePalette::BeginGestureStep(ObjectKF* key) {
    // Cleared first, so that after any failure the drag and release code finds no step and leaves
    // the document alone.
    gestureStep = false;
    if (UndoBegin()) return false;
    // The state before the gesture is recorded now, while nothing has changed. The step is then
    // flushed and suspended, and stays open across the drag events until EndGestureStep resumes
    // it.
    OSIErr err = RecordProject(kUndoDirection);
    if (!err && key) err = UndoRecord(kUndoDirection, hitObject, kUndoChangeKey, key, kKeyPartState);
    if (!err) err = UndoFlush();
    if (!err) err = UndoSuspend();
    if (err) {
        (void)UndoCancel(); // nothing has changed yet; the journal said why
        return false;
    }
    gestureStep = true;
    return true;
}

void TimeLinePalette::EndGestureStep(ObjectKF* key) {
    if (!gestureStep) return;
    // Cleared before the work, so a second call for the same gesture does nothing.
    gestureStep = false;
    // The step was suspended at the press and must be resumed before the final state can be
    // recorded in it.
    OSIErr err = UndoResume();
    if (!err) err = RecordProject(kRedoDirection);
    if (!err && key) err = UndoRecord(kRedoDirection, hitObject, kUndoChangeKey, key, kKeyPartState);
    // A step not kept puts the settings and the key back as they were at the press.
    if (err)
        (void)UndoCancel();
    else
        (void)UndoEnd();
}

int32_t TimeLinePalette::LabelHalfWidth() {
    OSIString text;
    text.SetFloat(CurrentTime(), 2);
    // Half the text plus three covers the box that DrawRuler paints. For a text 20 wide this is
    // 13, so a time at x 100 invalidates 87 to 113, and the box with its frame spans 88 to 113.
    return StringWidth(text, 0) / 2 + 3;
}

// Works from the current time as it stands, so callers that move the time call it twice: before
// the change for the old place and after it for the new one. It takes the full window height
// because the time line runs down through the tracks.
void TimeLinePalette::InvalidateTimeMarker() {
    const int32_t x = TimeToX(CurrentTime());
    const int32_t m = std::max(8, LabelHalfWidth());
    const OSIRect r = Box(x - m, 0, x + m, GetSize().v);
    InvalRect(&r);
}

void TimeLinePalette::InvalidateAll() {
    InvalRect(nullptr);
}

void TimeLinePalette::DrawWorkspace() {
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), this, 1);
}

// The refresh of the one-off edits: the scene at the current time, the palette now, then
// every view.
void TimeLinePalette::EvaluateAndShow() {
    EvaluateSceneAtCurrentTime();
    OSIUpdateWindow(this);
    DrawWorkspace();
}

// ---- Dispatch ----

bool TimeLinePalette::PressZone(int32_t zone, OSIEvent& e) {
    // The result tells whether the zone took the press. A press can be taken and still have no
    // effect, as when its undo step was refused.
    const OSIPoint p = e.where;
    const OSIRect tracks = ControlRect(kTrackArea);
    switch (zone) {
    case kPanZoom:
        return PressTimeArea(e);
    case kDivider:
        return p.InRect(Box(labelWidth, 0, labelWidth + 4, tracks.bottom));
    case kHeader: {
        OSIRect corner = ControlRect(kRuler);
        corner.right = int16_t(std::min<int32_t>(corner.right, labelWidth));
        if (!p.InRect(corner)) return false;
        if (Project* project = Project::Get()) project->OpenInfoWindow();
        return true;
    }
    case kScrub:
        return PressRuler(e);
    case kStartMarker:
        return PressMarker(e, false);
    case kEndMarker:
        return PressMarker(e, true);
    case kKeys:
        return PressKeys(e);
    case kButtons:
        return PressButtons(e);
    case kExpand:
        return PressExpand(e);
    case kName:
        return PressName(e);
    default:
        return false;
    }
}

void TimeLinePalette::DragZone(int32_t zone, OSIEvent& e) {
    switch (zone) {
    case kPanZoom:
        DragPan(e);
        return;
    case kDivider:
        DragDivider(e);
        return;
    case kScrub:
        if (!gestureStep) return; // refused at the press
        // The old marker position has to be invalidated before the time is overwritten, as it
        // cannot be found afterwards.
        InvalidateTimeMarker();
        CurrentTime() = XToTime(e.where.h);
        InvalidateTimeMarker();
        UpdateSceneQuick();
        return;
    case kStartMarker:
    case kEndMarker:
        if (gestureStep) DragMarker(e, zone == kEndMarker);
        return;
    case kKeys:
        // Either pointer is null when there is nothing to drag: after a menu, on a row pressed
        // beside its keys, or when the undo step was refused.
        if (!hitObject || !hitKey) return;
        InvalidateTimeMarker();
        hitKey->time = XToTime(e.where.h);
        // The current time follows the key exactly, which keeps the key drawn as the current one
        // throughout the drag.
        CurrentTime() = hitKey->time;
        InvalidateTimeMarker();
        UpdateSceneQuick();
        return;
    default:
        return;
    }
}

void TimeLinePalette::ReleaseZone(int32_t zone, OSIEvent&) {
    switch (zone) {
    case kPanZoom:
        // The mode is 1 only for a pan whose undo step was opened; a zoom, or a refused pan, ends
        // here.
        if (panState.v != 1) return;
        EndGestureStep();
        {
            const OSIRect area = TimeArea();
            InvalRect(&area);
        }
        OSIUpdateWindow(this);
        return;
    case kScrub:
    case kStartMarker:
    case kEndMarker:
        // The step ends before the scene is updated, because a step that could not be kept
        // restores the old times and the scene must show those.
        EndGestureStep();
        UpdateScene();
        return;
    case kKeys:
        if (!hitObject || !hitKey) return;
        // Invalidated while the time is still the dragged one, since ending the step may put the
        // earlier time back.
        InvalidateTimeMarker();
        EndGestureStep(hitKey);
        UpdateScene();
        return;
    default:
        return;
    }
}

// ---- Zone 1: pan and zoom ----

bool TimeLinePalette::PressTimeArea(OSIEvent& e) {
    const OSIRect area = TimeArea();
    if (!e.where.InRect(area)) return false;
    // Here v is a mode and not a coordinate: 1 while panning, 0 otherwise. h holds the pointer's x
    // at the last event.
    panState.v = 0;
    panState.h = e.where.h;
    if (e.IsSpaceDown()) {
        // When the step is refused the mode stays 0, so the press is taken but the drag moves
        // nothing.
        if (BeginGestureStep()) panState.v = 1;
        return true;
    }
    // A press with neither space nor Control is reported as not taken.
    if (!e.IsControlDown()) return false;
    Project* project = Project::Get();
    UndoStep step;
    if (step.Begin() || RecordProject(kUndoDirection) || step.Changing()) return true;
    // The time under the pointer has to be read before the zoom changes, since the same x means
    // another time afterwards.
    const float t0 = XToTime(e.where.h);
    project->timeLineZoom = ClampZoom(Zoom() * (e.IsShiftDown() ? 0.5f : 2.0f));
    // Moves the time that was pressed to the middle of the area. With an area from 124 to 524 and
    // the time now at x 500, the scroll changes by (124 + 524 - 1000) / 2 = -176, which brings it
    // to 324. The sum is made in 64 bits and then clamped, as a distant time at a high zoom may
    // exceed 32.
    const int64_t x0 = TimeToXWide(t0);
    const int64_t scroll =
        int64_t(project->timeLineScroll) + (int64_t(area.left) + area.right - 2 * x0) / 2;
    project->timeLineScroll = int32_t(std::clamp<int64_t>(scroll, INT32_MIN, INT32_MAX));
    // A step not kept puts the zoom back.
    if (RecordProject(kRedoDirection) || step.End()) return true;
    InvalRect(&area);
    OSIUpdateWindow(this);
    return true;
}

void TimeLinePalette::DragPan(OSIEvent& e) {
    if (panState.v != 1) return;
    const int32_t d = e.where.h - panState.h;
    // The start point moves along with the pointer, so d is the distance since the last event and
    // not since the press.
    panState.h = e.where.h;
    if (d == 0) return;
    Project* project = Project::Get();
    project->timeLineScroll =
        int32_t(std::clamp<int64_t>(int64_t(project->timeLineScroll) + d, INT32_MIN, INT32_MAX));
    // Shifts the pixels already drawn by the same distance as the scroll; the release then
    // invalidates the whole area.
    ScrollRect(TimeArea(), d, 0);
    OSIUpdateWindow(this);
}

// ---- Zone 2: the divider ----

void TimeLinePalette::DragDivider(OSIEvent& e) {
    // The divider stops at 20, so the icon column at the left of each row stays uncovered.
    const int32_t w = std::max<int32_t>(e.where.h, 20);
    const int32_t d = w - labelWidth;
    if (d == 0) return;
    OSIRect moved = ControlRect(kTrackArea);
    // The ruler moves along with the tracks, so the band starts at the window's top.
    moved.top = 0;
    // Starts at whichever divider position is further left, so that the divider itself moves in
    // both directions. Going from 120 to 100 shifts everything from 100 on by -20; going from 120
    // to 150 shifts everything from 120 on by 30.
    moved.left = int16_t(std::min(w, labelWidth));
    if (moved.right > moved.left && moved.bottom > moved.top) ScrollRect(moved, d, 0);
    // Stored after the scroll, because the distance and the band above both need the old width.
    labelWidth = w;
    OSIUpdateWindow(this);
}

// ---- Zones 4 to 6: the ruler ----

bool TimeLinePalette::PressRuler(OSIEvent& e) {
    const OSIPoint p = e.where;
    const int32_t xc = TimeToX(CurrentTime());
    const int32_t r = LabelHalfWidth();
    // The current-time box is tested first and wins even where it overlaps a range marker.
    // Elsewhere in the ruler's 14 pixels a press counts as scrubbing unless it falls on one of the
    // two markers.
    bool taken = p.InRect(Box(xc - r, 0, xc + r, 14));
    if (!taken && p.v < 14) {
        const Project* project = Project::Get();
        const int32_t xs = TimeToX(project->startTime), xe = TimeToX(project->endTime);
        taken = !p.InRect(Box(xs - 6, 0, xs, 14)) && !p.InRect(Box(xe, 0, xe + 6, 14));
    }
    if (!taken) return false;
    (void)BeginGestureStep(); // a refused step leaves the scrub without effect
    return true;
}

bool TimeLinePalette::PressMarker(OSIEvent& e, bool end) {
    Project* project = Project::Get();
    const OSIPoint p = e.where;
    const int32_t x = TimeToX(end ? project->endTime : project->startTime);
    if (!p.InRect(end ? Box(x, 0, x + 6, 14) : Box(x - 6, 0, x, 14))) return false;
    dragSlop = Box(p.h - 4, p.v - 30, p.h + 5, p.v + 31);
    if (!BeginGestureStep()) return true; // refused: the marker stays
    InvalidateTimeMarker();
    // The current time jumps to the marker, which DragMarker relies on to find the marker's old
    // position. This comes after the step has begun, so that undo returns to the time before the
    // press.
    CurrentTime() = end ? project->endTime : project->startTime;
    InvalidateTimeMarker();
    EvaluateAndShow();
    return true;
}

void TimeLinePalette::DragMarker(OSIEvent& e, bool end) {
    Project* project = Project::Get();
    InvalidateTimeMarker();
    // The current time has been kept equal to the dragged marker, so this is where the marker was
    // last drawn.
    const int32_t xOld = TimeToX(CurrentTime());
    const float t = XToTime(e.where.h);
    float moved;
    if (end) {
        // The two markers stay at least 0.01 apart and cannot cross. With the start at 2, dragging
        // the end to 1.5 leaves it at 2.01; with the end at 10, the start goes no further than
        // 9.99.
        const double low = double(project->startTime) + 0.01;
        moved = project->endTime = t < low ? float(low) : t;
    } else {
        const double high = double(project->endTime) - 0.01;
        moved = project->startTime = t > high ? float(high) : t;
    }
    CurrentTime() = moved;
    const int32_t xNew = TimeToX(moved);
    InvalidateTimeMarker();
    // The strip between the old and the new position changes between range and non-range shading,
    // so it is redrawn as well, as far as it lies within the time area.
    OSIRect band = TimeArea();
    band.left = int16_t(std::max<int32_t>(band.left, std::min(xOld, xNew)));
    band.right = int16_t(std::min<int32_t>(band.right, std::max(xOld, xNew)));
    if (band.right > band.left) InvalRect(&band);
    UpdateSceneQuick();
}

// ---- Zones 7 to 10: the tracks ----

bool TimeLinePalette::PressKeys(OSIEvent& e) {
    const OSIPoint p = e.where;
    if (p.h < labelWidth + 4) return false;
    OSIRect row;
    int32_t indent = 0;
    hitObject = FindTrackAt(p, &row, &indent);
    if (!hitObject) return false;
    hitKey = nullptr;
    // Tests the five pixels that DrawKeys paints, over the full row height, and stops at the first
    // key in list order that contains the point.
    for (ObjectKF* k = hitObject->KeyFrames(); k && !hitKey; k = k->next) {
        const int32_t x = TimeToX(k->time);
        if (p.InRect(Box(x - 2, row.top, x + 3, row.bottom))) hitKey = k;
    }
    if (AltOrRight(e)) {
        // Kept in a member because AskAddKey needs the time that was pressed after its menu has
        // run.
        clickTime = XToTime(p.h);
        OSIPoint global = p;
        LocalToGlobal(global);
        if (hitKey) {
            // The menu is not offered for an object's last remaining key.
            if (hitObject->CountKeyFrames() > 1) AskDeleteKey(global);
        } else if (!hitObject->FindKeyFrameAt(clickTime)) {
            AskAddKey(global);
        }
        // Forgotten once the menu is done, so the drag and release that belong to this press do
        // nothing.
        hitObject = nullptr;
        return true;
    }
    // A plain press beside the keys is still taken, but with no key hit there is nothing to drag.
    if (!hitKey) return true;
    dragSlop = Box(p.h - 4, p.v - 30, p.h + 5, p.v + 31);
    if (!BeginGestureStep(hitKey)) {
        hitKey = nullptr; // refused: the key stays where it is
        return true;
    }
    InvalidateTimeMarker();
    // Set after the step has recorded the settings, so undoing the drag also brings back the time
    // shown before the press.
    CurrentTime() = hitKey->time;
    InvalidateTimeMarker();
    OSIUpdateWindow(this);
    return true;
}

void TimeLinePalette::AskDeleteKey(OSIPoint global) {
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(kDeleteKeyStrings));
    const int32_t choice = OSIPopUpMenu::Run(global, list.get(), 0);
    list.reset();
    // A negative choice means that nothing was picked from the menu.
    if (choice < 0 || !hitObject || !hitKey) return;
    UndoStep step;
    // Both directions are recorded before the deletion, since the key's contents can no longer be
    // read after it: undo makes the key again, redo deletes it again.
    if (step.Begin() ||
        step.Record(kUndoDirection, hitObject, kUndoNewKey, hitKey, 0xFFFFFFFFu) ||
        step.Record(kRedoDirection, hitObject, kUndoDeleteKey, hitKey, 0xFFFFFFFFu) ||
        step.Changing())
        return; // the key stays; the journal said why
    hitObject->DeleteKeyFrame(hitKey);
    // The pointer would otherwise still name the deleted key when the release comes.
    hitKey = nullptr;
    (void)step.End(); // a step not kept brings the key back
    InvalidateAll();
    EvaluateAndShow();
}

void TimeLinePalette::AskAddKey(OSIPoint global) {
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(kAddKeyStrings));
    const int32_t choice = OSIPopUpMenu::Run(global, list.get(), 0);
    list.reset();
    if (choice < 0 || !hitObject) return;
    UndoStep step;
    // The settings are part of this step because adding a key also moves the current time to it.
    if (step.Begin() || RecordProject(kUndoDirection) || step.Changing()) return;
    ObjectKF* key = nullptr;
    // A call that succeeds without giving a key is treated as a failure too, and the return
    // abandons the step begun above.
    if (const OSIErr err = hitObject->NewKeyFrame(&key); err || !key) {
        ReportError(err ? err : 257);
        return;
    }
    // The new key is to hold the object's state as it is shown now, so the scene is not evaluated
    // at this time until the key has been filled.
    CurrentTime() = clickTime;
    key->time = clickTime;
    (void)hitObject->StoreInKeyFrame(key, kKeyPartsAll);
    // A step not kept puts the time back and takes the key away (the journal says why).
    if (step.RecordMadeKey(hitObject, key) || RecordProject(kRedoDirection) || step.End()) return;
    InvalidateAll();
    EvaluateAndShow();
}

bool TimeLinePalette::PressButtons(OSIEvent& e) {
    OSIRect row;
    int32_t indent = 0;
    Object* o = FindTrackAt(e.where, &row, &indent);
    // The buttons end at x 48, where the expand box of an unindented row begins.
    if (!o || e.where.h >= 48) return false;
    hitObject = o;
    if (e.where.h < 20) {
        o->OpenInfoWindow();
    } else if (e.where.h < 34) {
        // An object that cannot be toggled keeps its flag, yet the press is still taken.
        if (CanToggleVisibility(o)) o->flags ^= kObjectInCameraViews;
    } else {
        if (CanToggleRendering(o)) o->flags ^= kObjectHidden;
    }
    InvalidateAll();
    EvaluateAndShow();
    return true;
}

bool TimeLinePalette::PressExpand(OSIEvent& e) {
    OSIRect row;
    int32_t indent = 0;
    Object* o = FindTrackAt(e.where, &row, &indent);
    // The box moves with the indent: for a child at indent 8 it runs from 56 up to, but not
    // including, 70.
    if (!o || e.where.h < indent + 48 || e.where.h >= indent + 62) return false;
    hitObject = o;
    o->flags ^= kObjectTrackExpanded;
    InvalidateAll();
    // Expanding changes which rows DrawTracks visits but nothing in the scene, so the palette
    // alone is updated.
    OSIUpdateWindow(this);
    return true;
}

bool TimeLinePalette::PressName(OSIEvent& e) {
    OSIRect row;
    int32_t indent = 0;
    Object* o = FindTrackAt(e.where, &row, &indent);
    // The same extent that is inverted for a selected object: at indent 8, a name 40 wide is hit
    // from 70 up to, but not including, 118.
    if (!o || e.where.h < indent + 62 || e.where.h >= indent + 70 + StringWidth(o->name, 0))
        return false;
    hitObject = o;
    if (AltOrRight(e)) {
        OSIPoint global = e.where;
        LocalToGlobal(global);
        global.Set(global.h + 2, global.v - 32);
        // With no services registered no menu appears, but the press still counts as taken and the
        // selection stays as it is.
        if (CameraViewServices* menus = GetCameraViewServices())
            menus->ShowObjectMenu(&global, nullptr, o);
        return true;
    }
    // A click toggles: an object with either flag is deselected, one with neither is selected.
    if (!(o->flags & (kObjectPickSecond | kObjectSelected)))
        (void)o->Select(nullptr);
    else
        (void)o->Deselect(nullptr);
    InvalidateAll();
    EvaluateAndShow();
    return true;
}
