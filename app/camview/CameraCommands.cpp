// The camera view's commands besides framing: select by kind, look through a camera of the
// scene or a new one, the display mode in the camera's flag word, and the camera list.
#include "app/camview/CameraLabels.h"
#include "app/camview/CameraWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/types/OSIStringList.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
constexpr int32_t kDisplayModeShift = 16;
constexpr uint32_t kAllKinds = 0xF;

// The kind bit of an object for selecting by type; 0 for kinds never selected so.
uint32_t KindBit(OSIType t) {
    if (t == "MESH"_4cc) return 1;
    if (t == "BSPH"_4cc) return 2;
    if (t == "WAX "_4cc) return 4;
    if (t == "LIGR"_4cc || t == "LIGS"_4cc || t == "LIGP"_4cc) return 8;
    return 0;
}

// The kinds a choice of the select menu selects (choices 0-5; every other choice none).
uint32_t KindMask(int32_t choice) {
    switch (choice) {
    case 0:
        return kAllKinds;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 0;
    }
}

void DeselectAll() {
    while (Object* head = Object::SelectionList()) {
        head->Deselect(nullptr);
        if (Object::SelectionList() == head) Object::RemoveFromSelection(head); // never stuck
    }
}

void RedrawAll() {
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
}

float CurrentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}
} // namespace

void CameraWindow::SelectByType(int32_t choice) {
    if (choice < 0) return;
    if (choice == 6 || choice == 7) {
        // A refused or failed command reports itself and leaves the scene as it was.
        (void)(choice == 6 ? DuplicateSelectedObjects() : DeleteSelectedObjects());
        RedrawAll();
        return;
    }
    DeselectAll();
    const uint32_t mask = KindMask(choice);
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (KindBit(o->GetType()) & mask) o->Select(nullptr);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void CameraWindow::LookThroughCamera(int32_t index) {
    if (index < 0) return;
    Object::BuildFlatList();
    Object* found = nullptr;
    int32_t n = 0;
    for (Object* o = Object::FlatList(); o && !found; o = o->GetNextFlat())
        if (IsCameraType(o->GetType()) && n++ == index) found = o;
    if (found) {
        SetObject(found);
        SetDocumentModified();
    } else {
        NewCameraView();
    }
    RedrawAll();
}

void CameraWindow::NewCameraView() {
    // The menus offer a new view only while one camera is shown to copy from.
    Camera* shown = ShownCamera();
    if (!shown) return;
    Camera* c = Camera::Create();
    if (!c) {
        ReportError(kOSIErrMemory);
        return;
    }
    c->flags = kCameraFlags;
    c->name = shown->name;
    c->orientationLocked = 0;
    c->perspective = shown->perspective;
    c->workPlanePoint = {0.0f, 0.0f, 0.0f};
    c->workPlaneNormal = {0.0f, 1.0f, 0.0f};
    c->orthoScale = shown->orthoScale;
    c->fieldOfView = shown->fieldOfView;
    shown->GetWorldEye(c->eye);
    shown->GetWorldTarget(c->target);
    c->bank = shown->bank;
    c->UpdateUpVector();
    if (OSIErr err = c->SetKeyFrameAt(CurrentTime(), kKeyPartsAll)) {
        ReportError(err);
        delete c;
        return;
    }
    // A step the journal cannot keep (it says why) takes the new camera away again.
    UndoStep step;
    if (step.RecordMade(c) || step.End()) return;
    const int32_t before = shown->GetId();
    SetObject(c);
    Params()->cameraBeforeNewView = before;
}

void CameraWindow::SetDisplayMode(int32_t mode) {
    if (mode < 0) return;
    if (Camera* camera = ShownCamera())
        camera->flags =
            (camera->flags & ~kObjectDisplayModeMask) | (uint32_t(mode & 15) << kDisplayModeShift);
    RedrawAll();
}

int32_t CameraWindow::GetDisplayMode() {
    Camera* camera = ShownCamera();
    if (!camera) return -1;
    return int32_t((camera->flags & kObjectDisplayModeMask) >> kDisplayModeShift);
}

OSIStringList* CameraWindow::BuildCameraMenu() {
    CheckCamera();
    OSIStringList* list = OSIStringList::Create(0);
    if (!list) return nullptr;
    const CameraLabels labels;
    Object* shown = Params()->camera;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (IsCameraType(o->GetType())) list->Append(labels.MenuItem(*o, o == shown));
    if (shown) {
        list->Append("---");
        list->Append("0New Camera View#");
    }
    return list;
}
