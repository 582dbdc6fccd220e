// The model view between its events and its drawing: the refresh by a tool result word, the
// three hover updates (snap highlight, turntable step, brush circle) and zoom to fit.
#include "app/tools/SnapFilter.h"
#include "app/tools/Tool.h"
#include "app/views/ModelViewState.h"
#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "platform/events/OSIEvent.h"

namespace {
// Null covers both cases, nothing edited and an edited object of another type, so the snap methods
// below need a single test.
Mesh* EditedMesh() {
    Object* o = CurrentEditedObject();
    return o && o->GetType() == "MESH"_4cc ? static_cast<Mesh*>(o) : nullptr;
}
} // namespace

// A null tool gives null too, so the result of a failed FindTool can be passed straight in.
SnapFilter* ModelWindow::SnapFilterOf(Tool* tool) {
    return dynamic_cast<SnapFilter*>(tool);
}

// Zero means nothing changed and costs no drawing. Otherwise this window is drawn first, and the
// other windows follow only when the word carries kToolRedrawOthers.
void ModelWindow::Refresh(int32_t flags) {
    if (flags == 0) return;
    DrawNow(flags);
    Retitle();
    if (flags & kToolRedrawOthers) WorkSpace::DrawWindows(WorkSpace::GetCurrent(), this, flags);
}

// Compares the snap marked now with the one found under the pointer and asks for a redraw only
// when they differ. If any condition fails, found stays null, so a pointer that leaves the view
// also clears the old highlight.
int32_t ModelWindow::UpdateSnapHighlight(OSIEvent& event, OSIVector2* point) {
    Tool* tool = CurrentTool();
    Tool* snapsTool = Tool::FindTool("snSN"_4cc);
    SnapFilter* snaps = SnapFilterOf(snapsTool);
    Object* object = CurrentEditedObject();
    ListNode* before = GetActiveSnap();
    ListNode* found = nullptr;
    // A non-null snaps implies a non-null snapsTool, which is why the last test can call through
    // it without a check of its own.
    if (GetView() && IsInView(event.where) && tool && tool->UsesSnaps() && snaps &&
        snapsTool->AcceptsObject(object)) {
        ToolContext record;
        record.currentPoint = *point;
        record.viewSize = GetViewSize();
        GetViewMatrix(record.viewMatrix);
        record.object = object;
        found = snaps->FindNearestSnap(&record);
        *point = record.currentPoint;
    }
    if (found == before) return 0;
    SetActiveSnap(found);
    return kToolRedrawFull;
}

// Runs one turntable step on a copy of the view rotation and stores the copy back; the result word
// tells the caller whether to redraw.
int32_t ModelWindow::TurntableIdle(OSIEvent&, OSIVector2*) {
    Tool* turntable = Tool::FindTool("pwPW"_4cc);
    if (!GetView() || !turntable || !turntable->AcceptsObject(CurrentEditedObject())) return 0;
    ToolContext record;
    // The turntable reads its mode and speeds through this window's record, so the window must be
    // set before Idle.
    record.window = this;
    record.viewRotation = Params()->viewRotation;
    const int32_t result = turntable->Idle(&record);
    Params()->viewRotation = record.viewRotation;
    return result;
}

int32_t ModelWindow::UpdateBrushCircle(OSIEvent& event, OSIVector2* point) {
    Tool* tool = CurrentTool();
    Object* object = CurrentEditedObject();
    const int32_t old = brushCircleShown;
    // Cleared before the tests, so a pointer outside the view or a tool that refuses the object
    // hides the circle, and the change from the old value asks for a redraw.
    brushCircleShown = 0;
    brushCircleMatrix.SetIdentity();
    if (GetView() && IsInView(event.where) && tool && tool->AcceptsObject(object)) {
        ToolContext record;
        record.currentPoint = *point;
        ViewPointTo3D(record.currentPlanePoint, *point);
        GetViewMatrix(record.viewMatrix);
        record.object = object;
        brushCircleShown = tool->BrushCircle(&record, brushCircleMatrix);
        *point = record.currentPoint;
    }
    return brushCircleShown != old ? kToolRedrawFull : 0;
}

ListNode* ModelWindow::GetActiveSnap() const {
    Mesh* mesh = EditedMesh();
    if (!mesh) return nullptr;
    for (ListNode* n = mesh->snapPoints; n; n = n->next)
        if (n->value & kSnapActive) return n;
    return nullptr;
}

// Leaves at most one node marked and keeps the other bits of each value. A null node, or one that
// is not in the list, clears every mark.
void ModelWindow::SetActiveSnap(ListNode* node) {
    Mesh* mesh = EditedMesh();
    if (!mesh) return;
    for (ListNode* n = mesh->snapPoints; n; n = n->next)
        n->value = n == node ? (n->value | kSnapActive) : (n->value & ~kSnapActive);
}

void ModelWindow::ZoomToFit() {
    Object* object = CurrentEditedObject();
    if (!object) return;
    ModelWindowParams* p = Params();
    OSIMatrix m;
    // The bounds are taken in the turned view's space, so the fit suits the object as it is seen
    // now, not as it lies in the world.
    p->viewRotation.Multiply(m, object->GetWorldMatrix());
    OSIBox3 box;
    box.Set({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    object->GetBounds(&m, &box);
    // A flat, empty or pointless object, or a view of no size, keeps the view as it was.
    (void)FitBoxInView(box, GetViewSize(), &p->viewPan, &p->viewZoom);
}
