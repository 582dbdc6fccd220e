/*
 * Turns a pointer ray into changes of the scene's selection and answers questions about the
 * selected objects. A pick rebuilds the flat object list, asks the pick tree for the nearest hit,
 * and lets the hit bits decide between selecting and deselecting. The selection list belongs to
 * Object, so the functions here read it afresh instead of keeping a copy. A pick for one press
 * works as a pair: PickOnPress remembers the object and ReleasePick deselects it.
 */
#include "tools/create/CT.h"

#include "app/views/ModelViewServices.h"
#include "app/workspace/WorkSpace.h"
#include "platform/types/OSIBox.h"
#include "platform/types/OSIMatrix.h"
#include "scene/document/Project.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "scene/object/ScenePickTree.h"

namespace {
constexpr float kFarPick = 10000000.0f;

bool HasAllBits(const Object* object, int32_t bits) {
    return (object->flags & uint32_t(bits)) == uint32_t(bits);
}
} // namespace

Object* CT::FindObjectAt(const Object* excluded, const OSIRay& ray, int32_t* hitBits) {
    Object::BuildFlatList();
    // Every shown object but the excluded one is asked for its pick distance, objects that
    // pick by their faces through the trees; the nearest above 0 is taken, the first in the
    // list of equally near ones.
    return ScenePickTree::Shared().Nearest(
        ray, kFarPick,
        [excluded](const Object* o) { return o != excluded && (o->flags & kObjectInCameraViews); },
        hitBits);
}

Object* CT::ToggleSelectAt(const Object* excluded, const OSIRay& ray) {
    int32_t bits = 0;
    Object* object = FindObjectAt(excluded, ray, &bits);
    if (!object) {
        if (Object::SelectionList()) DeselectAll();
        return nullptr;
    }
    Object* selected = nullptr;
    // An object counts as selected only when its flags hold every hit bit. With hit bits 0x6 and
    // flags holding just 0x2 of them, the test fails and Select runs; with both held, the hit part
    // is deselected.
    if (HasAllBits(object, bits)) {
        object->Deselect(&ray);
    } else {
        object->Select(&ray);
        selected = object;
    }
    InvalidateViews();
    return selected;
}

void CT::DeselectAll() {
    if (ClearSelection()) InvalidateViews();
}

bool CT::ClearSelection() {
    bool any = false;
    // The head is read again on each round because Deselect may change the list under the loop.
    while (Object* head = Object::SelectionList()) {
        head->Deselect(nullptr);
        any = true;
        if (Object::SelectionList() == head) Object::RemoveFromSelection(head); // never stuck
    }
    return any;
}

bool CT::PickOnPress(const Object* excluded, const OSIRay& ray) {
    // Cleared before the selection test, so when the user already has a selection the later
    // ReleasePick finds nothing and leaves that selection alone.
    pickedObject = nullptr;
    if (Object::SelectionList()) return false;
    pickedObject = ToggleSelectAt(excluded, ray);
    return pickedObject != nullptr;
}

bool CT::ReleasePick() {
    if (!pickedObject) return false;
    // The object may have left the scene since the press, so its membership is checked before
    // anything is called through the pointer.
    if (Object::IsInScene(pickedObject)) pickedObject->Deselect(nullptr);
    pickedObject = nullptr;
    return true;
}

bool CT::AllSelectedKeyed(float time) {
    // An empty selection answers true, so a caller that needs an object must test for one itself.
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
        if (!o->FindKeyFrameAt(time)) return false;
    return true;
}

OSIVector3 CT::GetSelectionBounds() {
    OSIMatrix identity;
    identity.SetIdentity();
    OSIBox3 box{};
    bool first = true;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
        // With the identity as view matrix, the view positions are world coordinates.
        for (MeshVertex* v = o->TransformToView(identity); v; v = v->next) {
            // The first point sets both corners. Points at x 2 and 6 then give the centre 4;
            // extending the zeroed box instead would pull in the origin and give 3.
            if (first) {
                box.Set(v->viewPosition, v->viewPosition);
                first = false;
            } else {
                box.Extend(v->viewPosition);
            }
        }
    }
    return {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
            (box.min.z + box.max.z) * 0.5f};
}

void CT::InvalidateViews() {
    if (WorkSpace* w = WorkSpace::GetCurrent()) WorkSpace::DrawWindows(w, nullptr, 1);
}

void CT::OfferKeyFrame(Object* object) {
    if (ModelViewServices* services = GetModelViewServices()) services->OfferKeyFrame(object);
}

float CT::CurrentTime() {
    const Project* project = Project::Instance();
    return project ? project->GetTime() : 0.0f;
}
