/*
 * Builds the camera workspace's tool drawers and answers the base class's calls with camera-view
 * records. The constructor fills each drawer before AppendTools lists it. Opening a window settles
 * which camera it shows: the record's own, then its numbered view's, then the first one in the
 * scene. Deleting and select-all change the scene, then invalidate this workspace's windows, which
 * ends in WindowsUpdated and so reaches the time line palette too.
 */
#include <initializer_list>

#include "app/tools/Tool.h"
#include "app/workspace/WorkSpaceKinds.h"
#include "app/workspace/WorkSpacePalettes.h"
#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/windows/OSIWindow.h"
#include "scene/camera/Camera.h"

namespace {
constexpr uint32_t kComposerPalettes = 0x80000040;

struct DrawerEntry {
    OSIType id;
    // Added to the drawer before it is listed; none for a plain tool.
    std::initializer_list<OSIType> members;
};

bool IsCameraType(OSIType t) {
    return t == "CAM "_4cc || t == "CAMF"_4cc || t == "CAMI"_4cc || t == "CAMR"_4cc ||
           t == "CAMT"_4cc;
}

// What select-all takes: the modelled objects and the lights, not Tin, cameras or smoke.
bool IsSelectAllType(OSIType t) {
    return t == "BSPH"_4cc || t == "LIGP"_4cc || t == "LIGR"_4cc || t == "LIGS"_4cc ||
           t == "MESH"_4cc || t == "WAX "_4cc;
}
} // namespace

ComposerWorkSpace::ComposerWorkSpace() {
    const DrawerEntry entries[] = {
        {"ctSE"_4cc, {}},
        {"ctcx"_4cc, {"ctCO"_4cc, "ctCP"_4cc, "ctCD"_4cc, "ctCT"_4cc, "ctCZ"_4cc, "ctCB"_4cc}},
        {"ctox"_4cc,
         {"ctOM"_4cc, "ctOX"_4cc, "ctOY"_4cc, "ctOZ"_4cc, "ctOR"_4cc, "ctOB"_4cc, "ctOx"_4cc,
          "ctOy"_4cc, "ctOz"_4cc, "ctOS"_4cc, "ctOD"_4cc}},
        {"ctnl"_4cc, {"ctLP"_4cc, "ctLR"_4cc, "ctLS"_4cc}},
        {"ctnm"_4cc,
         {"ctMS"_4cc, "ctMC"_4cc, "ctMB"_4cc, "ctMN"_4cc, "ctMT"_4cc, "ctMP"_4cc, "ctMF"_4cc,
          "ctMV"_4cc}},
        {"ctBS"_4cc, {}},
        {"ctnw"_4cc, {"ctWS"_4cc, "ctWC"_4cc, "ctWB"_4cc, "ctWN"_4cc, "ctWT"_4cc, "ctWV"_4cc}},
        {"ctVS"_4cc, {}},
        {"ctbo"_4cc, {"ctNA"_4cc, "ctNS"_4cc, "ctNI"_4cc}},
        {"ctmm"_4cc,
         {"ctHD"_4cc, "ctHQ"_4cc, "ctHW"_4cc, "ctHE"_4cc, "ctHI"_4cc, "ctHF"_4cc, "ctHM"_4cc}},
        {"cthi"_4cc, {"ctIL"_4cc, "ctIU"_4cc, "ctIF"_4cc}},
        {"ctLC"_4cc, {}},
    };
    // An id without a tool is passed over, so a drawer with one member found out of six is still
    // listed with that one. Entries that name no members are plain tools and go straight to the
    // list.
    for (const DrawerEntry& entry : entries) {
        Tool* drawer = Tool::FindTool(entry.id);
        if (!drawer) continue;
        bool anyMember = false;
        for (OSIType member : entry.members)
            if (Tool* t = Tool::FindTool(member)) {
                drawer->AddMember(t);
                anyMember = true;
            }
        // A drawer none of whose members was made would show an empty button.
        if (entry.members.size() != 0 && !anyMember) continue;
        AppendTools({entry.id});
    }
}

void ComposerWorkSpace::Activate() {
    ShowToolsAndPalettes(kComposerPalettes);
}

// The record must come from the camera-view list, because the cast below is unchecked. A window
// that failed to open ends the work early.
void ComposerWorkSpace::OpenWindow(WorkSpaceWindowParams* record) {
    record->OpenWindow();
    if (!record->window) return;
    auto* params = static_cast<CameraWindowParams*>(record);
    Object* camera = params->camera;
    // The record keeps its camera pointer unchecked, so the object may be gone. IsInScene has to
    // come before GetType, which would otherwise read through a stale pointer.
    if (!camera || !Object::IsInScene(camera) || !IsCameraType(camera->GetType()))
        camera = GetViewCamera(params->viewIndex);
    // Last resort: the first camera of a freshly built flat list. A scene without one leaves null,
    // and null is what the window is given.
    if (!camera) {
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o && !camera; o = o->GetNextFlat())
            if (IsCameraType(o->GetType())) camera = o;
    }
    record->window->SetObject(camera);
}

WorkSpaceWindowParams* ComposerWorkSpace::NewWindowParams() {
    return CameraWindowParams::Create();
}

WorkSpaceWindowParams* ComposerWorkSpace::GetFirstWindowParams() {
    return CameraWindowParams::First();
}

// Called by the base class after it has drawn or invalidated the windows. The palette is passed
// over when it is itself the skipped window.
void ComposerWorkSpace::WindowsUpdated(OSIWindow* skipped) {
    WorkSpacePalettes* p = GetWorkSpacePalettes();
    if (!p) return;
    OSIWindow* timeLine = p->TimeLinePalette();
    if (timeLine && timeLine != skipped) timeLine->InvalRect(nullptr);
}

void ComposerWorkSpace::DeleteKey() {
    (void)DeleteSelectedObjects(); // a refused deletion leaves the scene as it was
    InvalidateWindows(this, nullptr);
}

void ComposerWorkSpace::SelectAll() {
    // The old selection is emptied first, so a selected camera does not stay in the result. The
    // head is read again on each turn, and one that Deselect left in place is taken out directly,
    // otherwise the loop would not end.
    while (Object* head = Object::SelectionList()) {
        head->Deselect(nullptr);
        if (Object::SelectionList() == head) Object::RemoveFromSelection(head); // never stuck
    }
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (IsSelectAllType(o->GetType())) o->Select(nullptr);
    InvalidateWindows(this, nullptr);
}
