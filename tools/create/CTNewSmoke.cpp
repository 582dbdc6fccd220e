/*
 * Turns a press, drag and release into a smoke volume. The handlers only keep two points, centre
 * and edgePoint, and both the preview and BuildSmoke derive the radius from them.
 */
#include "tools/create/CTNewSmoke.h"

#include "app/desk/ErrorReport.h"
#include "platform/types/OSIMatrix.h"
#include "scene/volume/VolSmoke.h"
#include "tools/create/CTNewWax.h"

CTNewSmoke::CTNewSmoke() {
    InitOrThrow("ctVS"_4cc, 4240, 212, 34);
}

int32_t CTNewSmoke::MouseDown(ToolContext* context) {
    dragging = 1;
    centre = edgePoint = context->planePoint;
    return kCTRedrawQuickAll;
}

int32_t CTNewSmoke::MouseDrag(ToolContext* context) {
    edgePoint = context->planePoint;
    return kCTRedrawQuickAll;
}

int32_t CTNewSmoke::MouseUp(ToolContext*) {
    dragging = 0;
    BuildSmoke();
    return kCTRedrawAll;
}

void CTNewSmoke::DrawFeedback(OSIContext* context, ToolContext*) {
    if (dragging) CTDrawThreeCircles(context, centre, CTDistance(centre, edgePoint));
}

void CTNewSmoke::BuildSmoke() {
    const float r = CTDistance(centre, edgePoint);
    VolSmoke* smoke = VolSmoke::Create();
    if (!smoke) {
        ReportError(kOSIErrMemory);
        return;
    }
    // Scaled first, moved second: a scale about the origin applied after the move would multiply
    // the centre's coordinates by r as well.
    OSIMatrix m;
    m.SetIdentity();
    m.Scale(r, r, r);
    smoke->Transform(m, 0);
    m.SetIdentity();
    m.Translate(centre.x, centre.y, centre.z);
    smoke->Transform(m, 0);
    smoke->name = "Smoke";
    smoke->Update();
    // Comes last because the volume is deleted again when its key cannot be stored.
    CTKeyNewObject(smoke);
}
