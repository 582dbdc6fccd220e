/*
 * Turns a model view's rotation in small steps, by itself or by dragging. Each event handler runs
 * one step for each turntable mode and joins their result words; a step tests the mode first, so
 * at most one of them acts on an event. The steps change only the rotation in the tool context,
 * and the caller has to copy it back to the view's record. In drag mode DragStart must come before
 * DragTurn, because it sets the point from which the first movement is measured.
 */
#include "app/views/PottersWheel.h"

#include "app/tools/ToolRegistry.h"
#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "scene/document/Project.h"

namespace {
constexpr float kTrackballScale = 10.0f;
constexpr double kVerticalDrag = 40.0; // pixels of trackball drag per unit of speed
constexpr double kAllAxesStep = 0.2;   // radians per unit of speed

// The turntable mode of the context's model view, or -1 when it has none.
int32_t ModeOf(const ToolContext* context) {
    // The answer -1 equals none of the three modes, so a step that passes its mode test can use
    // ModelParamsOf without a null check.
    const ModelWindowParams* p = ModelParamsOf(context);
    return p ? p->TurntableMode() : -1;
}

// viewRotation := r x viewRotation, rows brought back to unit length.
void TurnView(ToolContext* context, const OSIMatrix& r) {
    r.Multiply(context->viewRotation, context->viewRotation);
    // Rounding errors would add up over thousands of spin steps and slowly scale the view.
    context->viewRotation.NormalizeRows();
}
} // namespace

ModelWindowParams* ModelParamsOf(const ToolContext* context) {
    // Both casts accept null, so a context without a window ends in null as well.
    auto* w = dynamic_cast<WorkSpaceWindow*>(context->window);
    return w ? dynamic_cast<ModelWindowParams*>(w->GetParams()) : nullptr;
}

PottersWheel::PottersWheel() {
    InitOrThrow("pwPW"_4cc, 0, 0, 0);
}

int32_t PottersWheel::SpinVertical(ToolContext* context) {
    if (ModeOf(context) != kTurntableVertical) return 0;
    const float s = ModelParamsOf(context)->verticalSpeed;
    OSIMatrix r;
    r.SetIdentity();
    // A speed of 0.5 acts like a horizontal trackball drag of 40 * 0.5 = 20 pixels in each step; a
    // negative speed turns the other way.
    r.RotateTrackball(float(kVerticalDrag * double(s)), 0.0f, kTrackballScale);
    TurnView(context, r);
    // The rotation is saved with the window's record, so turning the view changes the document.
    SetDocumentModified();
    return kToolRedrawQuick;
}

int32_t PottersWheel::SpinAllAxes(ToolContext* context) {
    if (ModeOf(context) != kTurntableAllAxes) return 0;
    const float* s = ModelParamsOf(context)->allAxesSpeeds;
    OSIMatrix r;
    // A speed of 0.5 gives 0.2 * 0.5 = 0.1 radians, about 5.7 degrees, per step and axis.
    r.SetEulerRotation(float(kAllAxesStep * double(s[0])), float(kAllAxesStep * double(s[1])),
                       float(kAllAxesStep * double(s[2])));
    TurnView(context, r);
    SetDocumentModified();
    return kToolRedrawQuick;
}

int32_t PottersWheel::DragStart(ToolContext* context) {
    if (ModeOf(context) != kTurntableDrag) return 0;
    lastPoint = context->currentPoint;
    return 0;
}

int32_t PottersWheel::DragTurn(ToolContext* context) {
    if (ModeOf(context) != kTurntableDrag) return 0;
    OSIVector2 d;
    lastPoint.Subtract(d, context->currentPoint);
    // Must be stored before PinPointer puts currentPoint back to the start, or the next movement
    // would be measured from the wrong place.
    lastPoint = context->currentPoint;
    OSIMatrix r;
    r.SetIdentity();
    r.RotateTrackball(d.x, d.y, kTrackballScale);
    TurnView(context, r);
    (void)PinPointer(context);
    SetDocumentModified();
    return kToolRedrawQuick;
}

int32_t PottersWheel::PinPointer(ToolContext* context) {
    if (ModeOf(context) != kTurntableDrag) return 0;
    // The other tool of the gesture sees the pointer held where the button went down.
    context->currentPoint = context->previousPoint = context->startPoint;
    context->currentPlanePoint = context->previousPlanePoint = context->startPlanePoint;
    return kToolRedrawQuick;
}

int32_t PottersWheel::DragEnd(ToolContext* context) {
    return ModeOf(context) == kTurntableDrag ? kToolRedrawFull : 0;
}

int32_t PottersWheel::MouseDown(ToolContext* context) {
    // The bitwise operator runs all three steps; a logical one would stop at the first that acted.
    return SpinVertical(context) | SpinAllAxes(context) | DragStart(context);
}

int32_t PottersWheel::MouseStill(ToolContext* context) {
    return SpinVertical(context) | SpinAllAxes(context) | PinPointer(context);
}

int32_t PottersWheel::MouseDrag(ToolContext* context) {
    return SpinVertical(context) | SpinAllAxes(context) | DragTurn(context);
}

int32_t PottersWheel::MouseUp(ToolContext* context) {
    return (SpinVertical(context) | SpinAllAxes(context) | DragEnd(context)) != 0 ? 1 : 0;
}

int32_t PottersWheel::Idle(ToolContext* context) {
    return SpinVertical(context) | SpinAllAxes(context);
}

void RegisterTurntableTool() {
    // Static because the registry is given its address, which has to outlive this call.
    static ToolMakerOf<PottersWheel> maker;
    (void)RegisterToolMaker("pwPW"_4cc, &maker); // the tool set's own id
}
