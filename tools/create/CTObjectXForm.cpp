/*
 * Drives a drag that transforms the selected objects. The press decides whether the drag is
 * active, each move calls ApplyToObject per selected object, and the release stores the result in
 * the key frames.
 */
#include "tools/create/CTObjectXForm.h"

#include "scene/document/Undo.h"
#include "scene/object/Object.h"

int32_t CTObjectXForm::MouseDown(ToolContext* context) {
    // Cleared before the early returns, so that a refused press leaves the drag and the release
    // without effect.
    active = false;
    dragCount = 0;
    previousPoint = context->planePoint;
    PickOnPress(context->camera, context->pickRay);
    if (!Object::SelectionList()) return 0;
    centre = GetSelectionBounds();
    active = AllSelectedKeyed(CurrentTime());
    if (active) return kCTRedrawQuickViews;
    // The picked object alone, or every selected object that lacks its key frame.
    OfferKeyFrame(pickedObject);
    ReleasePick();
    return kCTRedrawAll;
}

int32_t CTObjectXForm::MouseDrag(ToolContext* context) {
    if (!active) return 0;
    currentPoint = context->planePoint;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
        ApplyToObject(context, o);
    ++dragCount;
    // Moved on only after the loop, so that every selected object sees the same step from
    // previousPoint to currentPoint.
    previousPoint = currentPoint;
    return kCTRedrawQuickViews;
}

int32_t CTObjectXForm::MouseUp(ToolContext*) {
    if (!active) return 0;
    active = false;
    (void)StoreSelectionTransformsInKeyFrames(); // its failure is reported by the journal
    ReleasePick();
    return kCTRedrawAll;
}

void CTObjectXForm::ApplyToObject(ToolContext*, Object*) {}

// Moves c to the origin, applies inner, and moves back, so c stays put when inner keeps the
// origin. With c = (10, 0, 0) and a doubling scale, x = 12 becomes 2, then 4, then 14.
OSIMatrix MatrixAbout(const OSIVector3& c, const OSIMatrix& inner) {
    OSIMatrix t;
    t.SetIdentity();
    t.Translate(c.x, c.y, c.z);
    OSIMatrix m;
    t.Multiply(m, inner);
    m.Translate(-c.x, -c.y, -c.z);
    return m;
}

CTObjectXFormDrawer::CTObjectXFormDrawer() {
    InitOrThrow("ctox"_4cc, 0, 212, 46);
}
