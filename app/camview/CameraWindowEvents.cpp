// The camera view's events: gestures and hover moves handed to the current tool (shift swaps
// in the select tool, the right button opens the object menu instead) with the pick ray and
// the reference-plane point, the tool result words, and the four menu controls.
#include <memory>

#include "app/camview/CameraProjection.h"
#include "app/camview/CameraViewServices.h"
#include "app/camview/CameraWindow.h"
#include "app/prefs/Preferences.h"
#include "app/tools/Tool.h"
#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIStringList.h"
#include "scene/camera/Camera.h"
#include "scene/object/ScenePickTree.h"
#include "ui/controls/OSIControl.h"

namespace {
// Not owned here, and null until a registration; PopUpObjectMenu tests it before use.
CameraViewServices* gServices = nullptr;

// The record of every camera view's hover moves, made at the first one.
ToolContext& HoverContext() {
    // One record serves the hover moves of all camera views, kept apart from each window's
    // toolContext so that a hover cannot overwrite the state of a gesture. Nothing in it may be
    // relied on from one move to the next, as another window may have refilled it.
    static ToolContext hover;
    return hover;
}

// Pixels the object menu opens right of and above the click.
constexpr int16_t kMenuShiftRight = 2;
constexpr int16_t kMenuShiftUpHit = 96;
constexpr int16_t kMenuShiftUpNone = 56;
} // namespace

void SetCameraViewServices(CameraViewServices* services) {
    gServices = services;
}

CameraViewServices* GetCameraViewServices() {
    return gServices;
}

void CameraWindow::ComputePickRay(const OSIVector2& point, OSIRay& ray) {
    Camera* camera = ShownCamera();
    if (!camera) {
        ray = OSIRay{};
        return;
    }
    const OSIVector2 size = GetViewSize();
    ray = CameraPickRay(*camera, point, size.x, size.y);
}

// The camera must not be null. The order matters: the ray is computed from the point and view size
// held in the record after SetEvent, and the plane point from that ray.
void CameraWindow::FillToolContext(ToolContext& c, OSIEvent& event, Camera* camera) {
    c.SetEvent(ToViewPoint(event.where), GetViewSize(), event.when, event.pen,
               (event.modifiers & kOSIShiftKey) != 0, this);
    c.camera = camera;
    c.pickRay = CameraPickRay(*camera, c.currentPoint, c.viewSize.x, c.viewSize.y);
    c.planePoint = CameraPlanePoint(*camera, c.pickRay);
}

// The press chooses strokeTool, and the held, dragged and release events go to that same tool even
// if the current tool changes meanwhile. The record is refilled before the switch, so each handler
// sees the ray of its own event.
void CameraWindow::MouseEvent(OSIEvent& event) {
    if (!GetView()) return;
    Camera* camera = ShownCamera();
    if (!camera) return;
    ToolContext* c = &toolContext;
    FillToolContext(*c, event, camera);
    int32_t word = 0;
    switch (event.what) {
    case kOSIMouseDown:
        // Anything may have been edited since the last press: the picks check every face.
        ScenePickTree::Shared().RecheckScene();
        strokeTool = CurrentTool();
        if (event.modifiers & kOSIRightButton) {
            // The menu needs a screen point. The conversion comes after FillToolContext, which
            // needs the window point for the pick ray.
            LocalToGlobal(event.where);
            PopUpObjectMenu(c->pickRay, event.where);
            // With no stroke tool, the drags and the release that follow a right click reach no
            // tool and cause no redraw.
            strokeTool = nullptr;
        } else if (event.modifiers & kOSIShiftKey) {
            // Tested after the right button, so shift with a right click still opens the menu. If
            // no such tool is found, the whole gesture is ignored.
            strokeTool = Tool::FindTool("ctSE"_4cc);
        }
        if (strokeTool) {
            c->StartGesture();
            word = strokeTool->MouseDown(c);
            // The tool gets a drag at the press point straight away; the two words are combined so
            // that a redraw asked for by either call is made.
            word |= strokeTool->MouseDrag(c);
        }
        break;
    case kOSIMouseHeld:
        if (strokeTool) word = strokeTool->MouseStill(c);
        break;
    case kOSIMouseDragged:
        if (strokeTool) word = strokeTool->MouseDrag(c);
        break;
    case kOSIMouseUp:
        if (strokeTool) word = strokeTool->MouseUp(c);
        break;
    default:
        break;
    }
    if (!strokeTool) return;
    ApplyToolResult(word);
    c->EndEvent();
}

void CameraWindow::MouseMoved(OSIEvent& event) {
    ToolContext& c = HoverContext();
    if (!GetView()) return;
    Camera* camera = ShownCamera();
    Tool* tool = CurrentTool();
    if (!camera || !tool) return;
    FillToolContext(c, event, camera);
    // Each hover move starts a gesture of its own, and goes to the current tool rather than to
    // strokeTool.
    c.StartGesture();
    ApplyToolResult(tool->Idle(&c));
}

void CameraWindow::ApplyToolResult(int32_t word) {
    WorkSpace* ws = WorkSpace::GetCurrent();
    if (!ws || word == 0) return;
    // This compares the whole word, so a quick redraw combined with other bits passes unchanged.
    if (gPreferences.IDCC == 0 && word == kToolRedrawQuick) word = kToolRedrawFull;
    DrawNow(word);
    // This window has been drawn by now. The first bit brings in the others unconditionally, the
    // second only while UOCW is 0.
    if ((word & kToolRedrawOthers) ||
        ((word & kToolRedrawOthersInCameraViews) && gPreferences.UOCW == 0))
        WorkSpace::DrawWindows(ws, this, word);
}

void CameraWindow::PopUpObjectMenu(const OSIRay& ray, OSIPoint point) {
    Object* shown = Params()->camera;
    Object* hit = nullptr;
    float best = 1.0e20f;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (o == shown || !(o->flags & kObjectInCameraViews)) continue;
        float distance = 0.0f;
        // Hits at or behind the ray's origin are dropped, and of two objects at the same distance
        // the earlier in the flat list wins.
        if (o->PickDistance(ray, &distance) && distance > 0.0f && distance < best) {
            best = distance;
            hit = o;
        }
    }
    // A click at (100, 300) opens the menu at (102, 204) over an object and at (102, 244) over
    // empty space.
    OSIPoint where;
    where.Set(int16_t(point.h + kMenuShiftRight),
              int16_t(point.v - (hit ? kMenuShiftUpHit : kMenuShiftUpNone)));
    if (gServices) gServices->ShowObjectMenu(&where, this, hit);
}

void CameraWindow::ControlPressed(OSIEvent& event) {
    if (!GetView()) return;
    OSIControl* control = GetControl(event.message);
    if (!control) return;
    if (event.message == kCameraListMenu) {
        control->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
        std::unique_ptr<OSIStringList> list(BuildCameraMenu());
        if (!list) return;
        // The items go in list order, cameras first, because LookThroughCamera finds a camera by
        // counting through the same flat list.
        for (int32_t i = 0; i < list->Count(); ++i) {
            const OSIString item = list->GetItem(i);
            control->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
        }
    } else if (event.message == kCameraDisplayMenu) {
        // Clearing first leaves at most one mark; without a shown camera the mode is -1 and no
        // item is marked.
        control->SetAllMarks(false);
        const int32_t mode = GetDisplayMode();
        if (mode >= 0) control->SetItemMark(mode, true);
    }
}

void CameraWindow::ControlChanged(OSIEvent& event) {
    if (!GetView() || event.message < kCameraFrameMenu || event.message > kCameraSelectMenu) return;
    OSIControl* control = GetControl(event.message);
    if (!control) return;
    // Stays -1 if the control writes no value, and all four commands below ignore a negative
    // number.
    int32_t value = -1;
    control->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    switch (event.message) {
    case kCameraFrameMenu:
        FrameObjects(value);
        break;
    case kCameraListMenu:
        // With two cameras in the scene, 0 and 1 look through them, and any value from 2 up asks
        // for a new view.
        LookThroughCamera(value);
        break;
    case kCameraDisplayMenu:
        SetDisplayMode(value);
        break;
    // The range check at the top leaves only the select menu for this branch.
    default:
        SelectByType(value);
        break;
    }
}
