// The snap-point tool and the view's snap filters.
#include "tools/sculpt/SnapsTool.h"

#include <algorithm>

#include "app/tools/ToolContext.h"
#include "app/desk/ErrorReport.h"
#include "app/prefs/Preferences.h"
#include "geometry/mesh/Mesh.h"
#include "scene/document/UndoStep.h"
#include "scene/object/MeshRecords.h"

namespace {
// Turns mesh vertices into snap points and back, and pins brush strokes to the active one. The
// mesh's snapPoints list is the shared state: a node's item is the vertex and its value holds the
// active and disabled flags. MouseDown toggles a point through SnapStep, which wraps the list
// change in undo records. The SnapMouse filters do not touch the list; they overwrite the stroke
// points in the tool context with the active point's position.
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

// The type code is tested before the cast, so callers can pass null or another kind of object and
// need only check for null.
Mesh* MeshOf(Object* object) {
    return object && object->GetType() == "MESH"_4cc ? static_cast<Mesh*>(object) : nullptr;
}

// Valid only for nodes of a snapPoints list, since the cast trusts that the item is a vertex.
MeshVertex* VertexOf(const ListNode* n) {
    return static_cast<MeshVertex*>(n->item);
}

// The first node with the active flag wins. An object that is no mesh gives an empty walk and so
// null.
ListNode* ActiveSnap(Object* object) {
    Mesh* mesh = MeshOf(object);
    for (ListNode* n = mesh ? mesh->snapPoints : nullptr; n; n = n->next)
        if (n->value & kSnapActive) return n;
    return nullptr;
}

// One undo level around a change of the mesh's snap list.
// A step the journal cannot keep (it says why) leaves the snap list as it was; false when the
// change was never made.
template <class Change> bool SnapStep(Mesh* mesh, Change&& change) {
    // False comes only from the calls before change() runs. MouseDown relies on this: on false it
    // still owns its new node and frees it.
    UndoStep step;
    if (step.Begin() || step.Record(kUndoDirection, mesh, kUndoChange, nullptr, kMeshChunkSnaps) ||
        step.Changing())
        return false;
    change();
    if (!step.Record(kRedoDirection, mesh, kUndoChange, nullptr, kMeshChunkSnaps)) (void)step.End();
    return true;
}

// The stroke's points held on the active snap point's vertex.
void HoldAtStart(ToolContext* c) {
    // With the current and previous points equal, the stroke's step from one event to the next is
    // zero.
    c->currentPoint = c->previousPoint = c->startPoint;
    c->currentPlanePoint = c->previousPlanePoint = c->startPlanePoint;
}
} // namespace

SnapsTool::SnapsTool() {
    InitOrThrow("snSN"_4cc, 0, 0, 0);
}

int32_t SnapsTool::AcceptsObject(Object* object) {
    return MeshOf(object) ? 1 : 0;
}

// Measures from the surface point under the pointer, in view space and with depth, so a snap point
// on the far side of the mesh is not taken for a near one. Off the mesh there is no result. A find
// also moves currentPoint onto the snap point.
ListNode* SnapsTool::FindNearestSnap(ToolContext* c) {
    Mesh* mesh = MeshOf(c->object);
    if (!mesh) return nullptr;
    const float w = c->viewSize.x, h = c->viewSize.y;
    const OSIVector3 p = ToolViewPlanePoint(c->currentPoint, int32_t(w), int32_t(h));
    // Without an enabled snap point the face pick is skipped.
    bool anyEnabled = false;
    for (ListNode* n = mesh->snapPoints; n && !anyEnabled; n = n->next)
        anyEnabled = !(n->value & kSnapDisabled);
    if (!anyEnabled) return nullptr;
    float weights[2];
    OSIVector3 hit{};
    if (!PickFace(mesh, c->viewMatrix, p, true, weights, hit)) return nullptr;
    ListNode* best = nullptr;
    // Distances are compared squared. With SNAP at 8 the limit starts at 64, and a point exactly 8
    // away is not taken. The limit shrinks with each nearer find, so of equally near points the
    // first stays.
    float limit = gPreferences.SNAP * gPreferences.SNAP;
    OSIVector3 bestAt{};
    for (ListNode* n = mesh->snapPoints; n; n = n->next) {
        if (n->value & kSnapDisabled) continue;
        const OSIVector3 q = MatrixTransformPoint(c->viewMatrix, VertexOf(n)->position);
        const float d2 = (q.x - hit.x) * (q.x - hit.x) + (q.y - hit.y) * (q.y - hit.y) +
                         (q.z - hit.z) * (q.z - hit.z);
        if (d2 < limit) {
            best = n;
            limit = d2;
            bestAt = q;
        }
    }
    if (best) {
        const float m = std::min(w, h);
        // View units back to window pixels, with y turned to run down. In an 800 by 600 view m is
        // 600, so the view point (100, 100) becomes ((300 + 800) / 2, (600 - 300) / 2) = (550,
        // 150).
        c->currentPoint = {(m * bestAt.x * 0.005f + w) * 0.5f, (h - m * bestAt.y * 0.005f) * 0.5f};
    }
    return best;
}

int32_t SnapsTool::MouseDown(ToolContext* c) {
    Mesh* mesh = MeshOf(c->object);
    if (!mesh) return 0;
    if (ListNode* e = FindNearestSnap(c)) {
        MeshVertex* vertex = VertexOf(e);
        SnapStep(mesh, [&] {
            for (ListNode* n = mesh->snapPoints; n; n = n->next)
                if (VertexOf(n) == vertex) {
                    // The loop ends right after the removal, so n is not read again.
                    NodeListRemove(&mesh->snapPoints, n);
                    break;
                }
        });
        return kRedraw;
    }
    float weights[2];
    OSIVector3 hit{};
    const MeshFace* face = PickFace(mesh, c->viewMatrix, c->currentPlanePoint, true, weights, hit);
    if (!face) return 0;
    // The corner nearest the pointer in the view's x and y; a later one only when nearer.
    MeshVertex* nearest = nullptr;
    // This zero is never compared: the first corner is taken because nearest is still null.
    float best = 0.0f;
    for (const MeshCorner& k : face->corner) {
        const OSIVector3 q = MatrixTransformPoint(c->viewMatrix, k.vertex->position);
        const float dx = q.x - c->currentPlanePoint.x, dy = q.y - c->currentPlanePoint.y;
        const float d2 = dx * dx + dy * dy;
        if (!nearest || d2 < best) {
            nearest = k.vertex;
            best = d2;
        }
    }
    for (ListNode* n = mesh->snapPoints; n; n = n->next)
        if (VertexOf(n) == nearest) return 0; // a snap point already, enabled or not
    // Made before the undo step opens, so running out of memory leaves neither a step nor a
    // changed list.
    ListNode* added = NewListNode();
    if (!added) {
        ReportError(kOSIErrMemory);
        return 0;
    }
    added->item = nearest;
    // Neither active nor disabled: the new point can be found at once but does not pin strokes
    // yet.
    added->value = 0;
    if (!SnapStep(mesh, [&] { mesh->snapPoints = NodeListAppend(added, mesh->snapPoints); }))
        NodeListFree(&added); // refused before the list took it
    return kRedraw;
}

int32_t SnapsTool::SnapMouseDown(ToolContext* c) {
    ListNode* e = ActiveSnap(c->object);
    if (!e) return 0;
    // The start moves to the vertex first, because HoldAtStart copies it into the other points.
    c->startPlanePoint = MatrixTransformPoint(c->viewMatrix, VertexOf(e)->position);
    HoldAtStart(c);
    return 0;
}

int32_t SnapsTool::SnapMouseDrag(ToolContext* c) {
    if (ActiveSnap(c->object)) HoldAtStart(c);
    return 0;
}

int32_t SnapsTool::SnapMouseStillDown(ToolContext* c) {
    return SnapMouseDrag(c);
}
