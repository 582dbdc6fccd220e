// The fourteen workspaces' registry, the undo judge of the current workspace and the palettes'
// registrations.
#include <memory>

#include "app/workspace/WorkSpaceKinds.h"
#include "app/workspace/WorkSpacePalettes.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "scene/document/UndoServices.h"

namespace {
// Indexed by the value of WorkSpaceKind. The table owns its workspaces; entries are null before
// CreateAll and after DeleteAll.
WorkSpace* gWorkSpaces[kWorkSpaceKindCount] = {};
WorkSpaceToolPalette* gToolPalette = nullptr;
WorkSpacePalettes* gPalettes = nullptr;

// Undo levels replay only where the current workspace accepts every record of them; with no
// workspace current, every level may.
class CurrentWorkSpaceJudge : public UndoWorkspaceJudge {
public:
    bool Accepts(int32_t idOrValue, OSIType event) const override {
        WorkSpace* current = WorkSpace::GetCurrent();
        return !current || current->AcceptsUndoRecord(idOrValue, event);
    }
};
const CurrentWorkSpaceJudge gUndoJudge;

// The order of the cases does not matter, but a new kind needs one here, or its entry stays null.
// Running out of memory throws, which CreateAll turns into its error code.
WorkSpace* MakeKind(int32_t kind) {
    switch (WorkSpaceKind(kind)) {
    case WorkSpaceKind::kTasks:
        return new TasksWorkSpace();
    case WorkSpaceKind::kMask:
        return new MaskWorkSpace();
    case WorkSpaceKind::kTools:
        return new ToolsWorkSpace();
    case WorkSpaceKind::kFX:
        return new FXWorkSpace();
    case WorkSpaceKind::kReliefworks:
        return new ReliefworksWorkSpace();
    case WorkSpaceKind::kMorph:
        return new MorphWorkSpace();
    case WorkSpaceKind::kPaint:
        return new PaintWorkSpace();
    case WorkSpaceKind::kMapper:
        return new MapperWorkSpace();
    case WorkSpaceKind::kShaders:
        return new ShadersWorkSpace();
    case WorkSpaceKind::kBioSphere:
        return new BioSphereWorkSpace();
    case WorkSpaceKind::kWax:
        return new WaxWorkSpace();
    case WorkSpaceKind::kTin:
        return new TinWorkSpace();
    case WorkSpaceKind::kComposer:
        return new ComposerWorkSpace();
    case WorkSpaceKind::kEmpty:
        return new EmptyWorkSpace();
    }
    return nullptr;
}
} // namespace

OSIErr WorkSpace::CreateAll() {
    // Entries are cleared, not deleted, so call this only while the registry is empty. If making
    // kind 5 throws, entries 0 to 4 hold workspaces and the rest are null, which is what DeleteAll
    // needs to clean up.
    for (WorkSpace*& w : gWorkSpaces)
        w = nullptr;
    try {
        for (int32_t kind = 0; kind < kWorkSpaceKindCount; ++kind)
            gWorkSpaces[kind] = MakeKind(kind);
    } catch (...) {
        DeleteAll();
        return kOSIErrMemory;
    }
    // Reached only when all the workspaces exist. DeleteAll withdraws both registrations, and also
    // runs on the failure path, where neither was made.
    RegisterUndoWorkspaceJudge(&gUndoJudge);
    ModelWorkSpace::WatchDeletions(true);
    return kOSINoErr;
}

void WorkSpace::DeleteAll() {
    // The judge and the deletion watch are withdrawn first, so neither is still registered while
    // the workspaces are being destroyed.
    RegisterUndoWorkspaceJudge(nullptr);
    ModelWorkSpace::WatchDeletions(false);
    ForgetCurrent(); // never left pointing at a deleted workspace
    for (WorkSpace*& w : gWorkSpaces) {
        delete w;
        w = nullptr;
    }
    // The records hang on global lists and not on a workspace, so deleting the workspaces does not
    // delete them.
    DeleteAllWindowParams();
}

WorkSpace* WorkSpace::Get(WorkSpaceKind kind) {
    const auto i = int32_t(kind);
    // Values outside the table give null: 14, for example, fails the upper test.
    return i >= 0 && i < kWorkSpaceKindCount ? gWorkSpaces[i] : nullptr;
}

void SetWorkSpaceToolPalette(WorkSpaceToolPalette* palette) {
    gToolPalette = palette;
}

WorkSpaceToolPalette* GetWorkSpaceToolPalette() {
    return gToolPalette;
}

void SetWorkSpacePalettes(WorkSpacePalettes* palettes) {
    gPalettes = palettes;
}

WorkSpacePalettes* GetWorkSpacePalettes() {
    return gPalettes;
}
