/*
 * Keeps one edited object, shared by the modelling workspaces, and passes a change of it through
 * Leave, Enter and the open model views. Choosing, stepping and defaulting walk the scene's flat
 * list, which must be current, so they rebuild it first, directly or through IsInScene. The
 * pointer is not owned: a deletion clears it only while WatchDeletions is on, and
 * ForgetEditedObject clears it without calling Leave.
 */
#include "app/workspace/ModelWorkSpace.h"

#include <memory>

#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "scene/document/Undo.h"
#include "scene/object/Object.h"
#include "scene/object/ObjectWatcher.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {
// One pointer for all instances, so switching from one modelling workspace to another can keep the
// same object.
Object* gEditedObject = nullptr;

// Lets go of the edited object when it is deleted, so that no later object made at the same
// address passes for it. It is not left: its editing state went with it.
class EditedObjectWatcher final : public ObjectWatcher {
public:
    void ObjectDeleted(const Object* object) override {
        if (object == gEditedObject) gEditedObject = nullptr;
    }
};
EditedObjectWatcher gWatcher;

constexpr int16_t kDisplayModeMenu = 125;

int32_t RunPopUpAt(int16_t h, const OSIStringList* list) {
    OSIPoint at;
    at.Set(h, OSIGetScreenSize().v);
    return OSIPopUpMenu::Run(at, list, 0);
}
} // namespace

ModelWorkSpace::ModelWorkSpace(int32_t mode, uint32_t mask, std::initializer_list<OSIType> tools)
    : paletteMask(mask) {
    displayMode = mode;
    AppendTools(tools);
}

bool ModelWorkSpace::IsEditable(const Object* object) {
    if (!object) return false;
    const OSIType t = object->GetType();
    return t == "MESH"_4cc || t == "BSPH"_4cc || t == "WAX "_4cc || t == "TIN "_4cc;
}

// Walks the list once and wraps round. With editable A, B, C, the object after B is C, returned as
// soon as it is met; after C the walk ends and A, kept in first, is returned. A lone editable
// object gives itself back, so callers compare the result with what they passed.
Object* ModelWorkSpace::NextEditableObject(Object* object) {
    if (!object) return nullptr;
    Object* first = nullptr;
    bool passed = false;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (o == object) {
            passed = true;
            continue;
        }
        if (!IsEditable(o)) continue;
        if (passed) return o;
        if (!first) first = o;
    }
    if (!passed) return nullptr; // not in the scene: never looked at
    return first ? first : (IsEditable(object) ? object : nullptr);
}

Object* ModelWorkSpace::EditedObject() {
    return gEditedObject;
}

void ModelWorkSpace::ForgetEditedObject() {
    gEditedObject = nullptr;
}

void ModelWorkSpace::WatchDeletions(bool on) {
    SetObjectWatcher(on ? &gWatcher : nullptr);
}

Object* ModelWorkSpace::GetEditedObject() {
    return gEditedObject;
}

// Leave runs while the pointer still names the old object, and Enter runs once it names the new
// one. Either object may be null. Setting the object already edited does nothing, so neither call
// is made then.
void ModelWorkSpace::SetEditedObject(Object* object) {
    if (object == gEditedObject) return;
    Leave(gEditedObject);
    gEditedObject = object;
    Enter(object);
    for (WorkSpaceWindowParams* r = ModelWindowParams::First(); r; r = r->next)
        if (r->window) r->window->SetObject(object);
}

bool ModelWorkSpace::AcceptsUndoRecord(int32_t id, OSIType event) {
    // Being in the scene is checked before GetId reads the object. The new and delete events are
    // refused even when the id matches.
    if (!gEditedObject || !Object::IsInScene(gEditedObject)) return false;
    if (gEditedObject->GetId() != id) return false;
    return event != kUndoNew && event != kUndoDelete && event != kUndoNewKey &&
           event != kUndoDeleteKey;
}

void ModelWorkSpace::Activate() {
    ShowToolsAndPalettes(paletteMask);
}

void ModelWorkSpace::OpenWindow(WorkSpaceWindowParams* record) {
    record->OpenWindow();
    if (record->window) record->window->SetObject(gEditedObject);
}

WorkSpaceWindowParams* ModelWorkSpace::NewWindowParams() {
    return ModelWindowParams::Create();
}

WorkSpaceWindowParams* ModelWorkSpace::GetFirstWindowParams() {
    return ModelWindowParams::First();
}

void ModelWorkSpace::ChooseDisplayMode() {
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(kDisplayModeMenu));
    if (!list) return;
    // The choice is stored as the mode and the mode picks the marked item, so the menu's order
    // must match the mode numbers. A negative choice keeps the old mode.
    list->SetChoiceMark(displayMode, true);
    const int32_t choice = RunPopUpAt(60, list.get());
    list.reset();
    if (choice < 0) return;
    displayMode = choice;
    InvalidateWindows(this, nullptr);
}

void ModelWorkSpace::AppendObjectItems(OSIStringList& list) {
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (!IsEditable(o)) continue;
        OSIString item(o == gEditedObject ? "1^0#" : "0^0#");
        item.ReplaceParam(0, o->name);
        list.Append(item);
    }
}

Object* ModelWorkSpace::ChooseObject() {
    // Built once, before the menu, because the items and the later walk must see the same objects
    // in the same order.
    Object::BuildFlatList();
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(0));
    if (!list) return nullptr;
    AppendObjectItems(*list);
    const int32_t choice = RunPopUpAt(112, list.get());
    list.reset();
    if (choice < 0) return nullptr;
    // Only editable objects are counted, just as the items were made. For a mesh, a camera and a
    // Wax volume, choice 1 passes the mesh as 0, skips the camera and returns the Wax volume.
    int32_t index = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (!IsEditable(o)) continue;
        if (index++ == choice) return o;
    }
    return nullptr;
}

// The edited object is kept when it is still in the scene and editable; otherwise the first
// editable object is the answer, or null when there is none.
Object* ModelWorkSpace::GetDefaultObject() {
    Object::BuildFlatList();
    Object* first = nullptr;
    for (Object* o = Object::FlatList(); o && !first; o = o->GetNextFlat())
        if (IsEditable(o)) first = o;
    if (!gEditedObject) return first;
    if (!Object::IsInScene(gEditedObject)) {
        // Clearing it here means a following SetEditedObject hands null to Leave, not the stale
        // pointer.
        gEditedObject = nullptr; // gone with its scene: not left
        return first;
    }
    return IsEditable(gEditedObject) ? gEditedObject : first;
}

void ModelWorkSpace::NextObject() {
    if (!gEditedObject || !Object::IsInScene(gEditedObject)) return; // rebuilds the flat list
    Object* next = NextEditableObject(gEditedObject);
    if (next && next != gEditedObject) SetEditedObject(next);
}

void ModelWorkSpace::PreviousObject() {
    if (!gEditedObject || !Object::IsInScene(gEditedObject)) return; // rebuilds the flat list
    // The last editable object before the edited one in the cyclic order of the flat list.
    Object* before = nullptr;
    Object* last = nullptr;
    bool passed = false;
    // With editable A, B, C and C edited, before ends as B. With A edited nothing precedes it, so
    // last, which is C, is used and the step wraps round. When no other object is editable both
    // stay null and nothing changes.
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (o == gEditedObject) passed = true;
        if (o == gEditedObject || !IsEditable(o)) continue;
        if (!passed) before = o;
        last = o;
    }
    Object* previous = before ? before : last;
    if (previous && previous != gEditedObject) SetEditedObject(previous);
}
