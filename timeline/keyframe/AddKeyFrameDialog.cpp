#include "timeline/keyframe/AddKeyFrameDialog.h"

#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "scene/object/ObjectKF.h"

namespace {
constexpr uint32_t kWindowFlags = OSIWindow::kCloseBox;

float CurrentTime() {
    const Project* project = Project::Instance();
    return project ? project->GetTime() : 0.0f;
}

// A new key frame at the time holding the object's present state; null, after reporting a
// failure, when none was made (also for a kind without key frames).
ObjectKF* NewKeyAt(Object* object, float time) {
    ObjectKF* key = nullptr;
    if (OSIErr err = object->NewKeyFrame(&key)) {
        ReportError(err);
        return nullptr;
    }
    if (!key) return nullptr;
    key->time = time;
    (void)object->StoreInKeyFrame(key, kKeyPartsAll);
    return key;
}
} // namespace

AddKeyFrameDialog* AddKeyFrameDialog::Create(Object* object) {
    return OSICreate<AddKeyFrameDialog>(object);
}

AddKeyFrameDialog::AddKeyFrameDialog(Object* object)
    : OSIWindow(kTemplate, kWindowFlags), objectId_(object ? object->GetId() : 0) {
    if (!IsVisible()) Show(true);
    OSIBeep();
}

void AddKeyFrameDialog::ControlChanged(OSIEvent& event) {
    if (closing_) return; // already on its way out
    if (event.message == kAdd) AddKeyFrames();
    closing_ = true;
    OSIPostCloseWindow(this);
}

void AddKeyFrameDialog::AddKeyFrames() {
    if (objectId_ == 0) {
        AddToSelection();
    } else if (Object* object = Object::FindById(objectId_)) {
        AddToObject(object);
    }
    if (WorkSpace* w = WorkSpace::GetCurrent()) WorkSpace::InvalidateWindows(w, nullptr);
}

void AddKeyFrameDialog::AddToObject(Object* object) {
    const float now = CurrentTime();
    // A second dialog for the same object, or an edit made meanwhile, already keyed it.
    if (object->FindKeyFrameAt(now)) return;
    WorkSpace* w = WorkSpace::GetCurrent();
    if (w) w->SetEditedObject(nullptr);
    // A key the step cannot keep is taken away again (the journal says why).
    UndoStep step;
    if (ObjectKF* key = NewKeyAt(object, now); key && !step.RecordMadeKey(object, key))
        (void)step.End();
    if (w) w->SetEditedObject(object);
}

void AddKeyFrameDialog::AddToSelection() {
    const float now = CurrentTime();
    // Keys the step cannot keep are all taken away again (the journal says why).
    UndoStep step;
    if (step.Begin()) return;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
        if (o->FindKeyFrameAt(now)) continue;
        ObjectKF* key = NewKeyAt(o, now);
        if (key && step.RecordMadeKey(o, key)) return;
    }
    (void)step.End();
}
