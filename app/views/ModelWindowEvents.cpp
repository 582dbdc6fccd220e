// The model view's event routing: a gesture in the view runs the current tool, or the tool a
// modifier key swaps in (alt the snap tool, control rotate, control and space zoom, space
// move), chosen at the mouse-down and kept to the mouse-up, with the snap filter and the
// turntable beside it. Hover moves and spin ticks run the hover updates; the four menus set
// the presets.
#include "app/tools/SnapFilter.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolProgressWindow.h"
#include "app/views/ModelViewServices.h"
#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControl.h"

namespace {
// Carries pointer events to the tools and menu choices to the preset setters. A mouse event fills
// the shared toolContext from the window's record, the tools work on that copy, and the four
// matrices are copied back before the redraw. The tools' result words are combined with OR into
// one word for Refresh. The mouse-down picks strokeTool and snapsTool, which the later events of
// the gesture reuse.
ModelViewServices* gServices = nullptr;

constexpr int32_t kZoomMenu = 0;
constexpr int32_t kViewMenu = 1;
constexpr int32_t kLightMenu = 2;
constexpr int32_t kTurntableMenu = 3;
} // namespace

void SetModelViewServices(ModelViewServices* services) {
    gServices = services;
}

ModelViewServices* GetModelViewServices() {
    return gServices;
}

void ModelWindow::FillToolContext(OSIEvent& event) {
    ToolContext& c = toolContext;
    c.SetEvent(ToViewPoint(event.where), GetViewSize(), event.when, event.pen,
               (event.modifiers & kOSIShiftKey) != 0, this);
    c.SetCurrentPlanePoint();
    const ModelWindowParams* p = Params();
    c.viewRotation = p->viewRotation;
    c.viewPan = p->viewPan;
    c.viewZoom = p->viewZoom;
    c.lightRotation = p->lightRotation;
    // This product is derived from the record's matrices and the object, so MouseEvent does not
    // copy it back.
    GetViewMatrix(c.viewMatrix);
    c.object = CurrentEditedObject();
}

Tool* ModelWindow::ToolIfKeyFrameReady(Tool* tool) {
    Object* object = CurrentEditedObject();
    if (!tool || !object) return nullptr;
    if (!tool->NeedsKeyFrame()) return tool;
    const Project* project = Project::Instance();
    if (project && object->FindKeyFrameAt(project->GetTime())) return tool;
    // The press that opens the offer runs no tool, even if a key frame is added; the next press
    // checks again.
    if (gServices) gServices->OfferKeyFrame(object);
    return nullptr;
}

Tool* ModelWindow::ToolIfAccepted(Tool* tool) {
    return tool && tool->AcceptsObject(CurrentEditedObject()) ? tool : nullptr;
}

void ModelWindow::MouseEvent(OSIEvent& event) {
    if (!GetView()) return;
    Object* object = CurrentEditedObject();
    Tool* turntable = Tool::FindTool("pwPW"_4cc);
    // The turntable is looked up and tested at every event, unlike the two tools kept from the
    // mouse-down.
    if (turntable && !turntable->AcceptsObject(object)) turntable = nullptr;
    FillToolContext(event);
    ToolContext* c = &toolContext;
    int32_t update = 0;

    if (event.what == kOSIMouseDown) {
        strokeTool = CurrentTool();
        const int16_t m = event.modifiers;
        // The first match wins: alt goes before the right button, and that before control. Control
        // with space gives "bmZO", control alone "bmRO", and alt with control still "snSN".
        if (m & kOSIAltKey) {
            strokeTool = Tool::FindTool("snSN"_4cc);
        } else if (m & kOSIRightButton) {
            // This changes the event's point in place, which is harmless to the context because it
            // was filled before.
            LocalToGlobal(event.where);
            if (gServices) gServices->ShowModelWindowMenu(event.where, this, object);
            strokeTool = nullptr;
        } else if (m & kOSIControlKey) {
            strokeTool = Tool::FindTool(m & kOSISpaceKey ? "bmZO"_4cc : "bmRO"_4cc);
        } else if (m & kOSISpaceKey) {
            strokeTool = Tool::FindTool("bmMO"_4cc);
        }
        // Null passes through both checks, as after the menu. Without an edited object the first
        // check already gives null, so acceptance is asked with a real object.
        strokeTool = ToolIfAccepted(ToolIfKeyFrameReady(strokeTool));
        snapsTool = Tool::FindTool("snSN"_4cc);
        // The snap filter is dropped when the stroke tool does not use snaps.
        if (snapsTool &&
            (!snapsTool->AcceptsObject(object) || (strokeTool && !strokeTool->UsesSnaps())))
            snapsTool = nullptr;
        // strokeTool stays null, so the drags and the mouse-up that follow return early too and
        // leave the record as it is.
        if (!strokeTool) return;
        c->StartGesture();
        // The snap filter, the turntable and the stroke tool share one context, so each sees what
        // the ones before it wrote there.
        if (SnapFilter* s = SnapFilterOf(snapsTool)) update |= s->SnapMouseDown(c);
        if (turntable) update |= turntable->MouseDown(c);
        update |= strokeTool->MouseDown(c);
    }
    if (!strokeTool) return;

    switch (event.what) {
    // A mouse-down also runs the drag step, so a click without movement still gives the tool one
    // MouseDrag.
    case kOSIMouseDown:
    case kOSIMouseDragged: {
        if (SnapFilter* s = SnapFilterOf(snapsTool)) update |= s->SnapMouseDrag(c);
        if (turntable) update |= turntable->MouseDrag(c);
        update |= strokeTool->MouseDrag(c);
        brushCircleShown = strokeTool->BrushCircle(c, brushCircleMatrix);
        OSIString text;
        strokeTool->StatusText(c, text);
        ToolProgressWindow::Show(text);
        break;
    }
    case kOSIMouseHeld:
        if (SnapFilter* s = SnapFilterOf(snapsTool)) update |= s->SnapMouseStillDown(c);
        if (turntable) update |= turntable->MouseStill(c);
        update |= strokeTool->MouseStill(c);
        brushCircleShown = strokeTool->BrushCircle(c, brushCircleMatrix);
        break;
    case kOSIMouseUp:
        if (SnapFilter* s = SnapFilterOf(snapsTool)) update |= s->SnapMouseUp(c);
        if (turntable) update |= turntable->MouseUp(c);
        update |= strokeTool->MouseUp(c);
        brushCircleShown = strokeTool->BrushCircle(c, brushCircleMatrix);
        ToolProgressWindow::Hide();
        break;
    default:
        break;
    }

    ModelWindowParams* p = Params();
    // The tools changed only the context's copies. They must be in the record before Refresh,
    // since drawing reads the record.
    p->viewRotation = c->viewRotation;
    p->viewPan = c->viewPan;
    p->viewZoom = c->viewZoom;
    p->lightRotation = c->lightRotation;
    c->EndEvent();
    Refresh(update);
}

void ModelWindow::Hover(OSIEvent& event, bool moved) {
    if (!GetView()) return;
    OSIVector2 point = ToViewPoint(event.where);
    // All three updates run whatever the others return, as the words are joined with OR and not
    // tested in between.
    int32_t update = UpdateSnapHighlight(event, &point);
    update |= TurntableIdle(event, &point);
    update |= UpdateBrushCircle(event, &point);
    // A shown circle follows the pointer at every move.
    if (moved) update |= brushCircleShown;
    // The circle's flag serves as a redraw word here: non-zero draws, and zero leaves the window
    // alone.
    Refresh(update);
}

void ModelWindow::MouseMoved(OSIEvent& event) {
    Hover(event, true);
}

void ModelWindow::MouseLeave(OSIEvent& event) {
    Hover(event, false);
}

void ModelWindow::Notify(OSIEvent& event) {
    // A spin tick does not count as a move, so a shown circle alone causes no redraw.
    Hover(event, false);
}

void ModelWindow::ControlPressed(OSIEvent& event) {
    // The message is both the menu's number and its control's index; after this check the default
    // case below can only be the turntable menu.
    if (!GetView() || event.message < kZoomMenu || event.message > kTurntableMenu) return;
    OSIControl* menu = GetControl(event.message);
    if (!menu) return;
    int32_t mark = -1;
    switch (event.message) {
    case kZoomMenu:
        mark = GetZoomPreset();
        break;
    case kViewMenu:
        mark = GetViewDirection();
        break;
    case kLightMenu:
        mark = GetRotationPreset();
        break;
    default:
        mark = GetTurntableMode();
        break;
    }
    // The marks are set afresh at each press, because tools can change the matrices without the
    // menu. A zoom of 2.0 marks item 6, and -1 leaves no mark.
    menu->SetAllMarks(false);
    if (mark >= 0) menu->SetItemMark(mark, true);
}

void ModelWindow::ControlChanged(OSIEvent& event) {
    if (!GetView() || event.message < kZoomMenu || event.message > kTurntableMenu) return;
    OSIControl* menu = GetControl(event.message);
    if (!menu) return;
    // If no value is written, -1 remains, which each of the four setters ignores.
    int32_t value = -1;
    menu->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    switch (event.message) {
    case kZoomMenu:
        SetZoomPreset(value);
        break;
    case kViewMenu:
        SetViewDirection(value);
        break;
    case kLightMenu:
        SetRotationPreset(value);
        break;
    default:
        SetTurntableMode(value);
        break;
    }
}
