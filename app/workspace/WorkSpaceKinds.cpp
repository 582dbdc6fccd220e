/*
 * Sets up the modelling workspaces by handing ModelWorkSpace a palette mask and a list of tool
 * ids, and adds behaviour only where a kind needs it. The BioSphere and Wax kinds begin editing
 * the object on Enter and end it on Leave, while the shader kind reloads the shader palette at
 * both. The BioSphere delete key wraps its removals in an undo step, recording the state before
 * and after them. The palettes may not be registered, so each use tests for null.
 */
#include "app/workspace/WorkSpaceKinds.h"

#include "app/workspace/WorkSpacePalettes.h"
#include "geometry/blob/BioSphere.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
constexpr OSIType kNavigation = "bmMO"_4cc;

// Brackets the editing state of an object of the type; an object gone from the scene is not
// touched.
void BeginEditingOf(Object* object, OSIType type) {
    // The scene test has to come before GetType: the pointer may belong to an object that is gone,
    // and the short circuit keeps it from being dereferenced.
    if (object && Object::IsInScene(object) && object->GetType() == type)
        (void)object->BeginEditing(); // an object that cannot edit stays as it is
}

void EndEditingOf(Object* object, OSIType type) {
    if (object && Object::IsInScene(object) && object->GetType() == type)
        (void)object->EndEditing();
}

// Searches from the head on each call, so DeleteKey holds no pointer into a list it has just
// changed. Null means that no blob is selected.
OvalElement* FirstSelectedBlob(BioSphere* blob) {
    for (OvalElement* e = blob->elements; e; e = e->next)
        if (e->selected) return e;
    return nullptr;
}
} // namespace

TasksWorkSpace::TasksWorkSpace() : ModelWorkSpace(0, 0x80000001, {kNavigation}) {}

MaskWorkSpace::MaskWorkSpace()
    : ModelWorkSpace(3, 0x80000080,
                     {"maMB"_4cc, "maUB"_4cc, "maSB"_4cc, "maUR"_4cc, "maMR"_4cc, "maUO"_4cc,
                      "maMO"_4cc, "maUA"_4cc, "maMA"_4cc, "maIN"_4cc, "maSM"_4cc, kNavigation}) {}

ToolsWorkSpace::ToolsWorkSpace()
    : ModelWorkSpace(0, 0x80000080,
                     {"toBR"_4cc, "toSM"_4cc, "toSG"_4cc, "toPI"_4cc, "toCY"_4cc, "toSP"_4cc,
                      "toNO"_4cc, kNavigation}) {}

FXWorkSpace::FXWorkSpace() : ModelWorkSpace(0, 0x80000002, {"fxFX"_4cc, kNavigation}) {}

// The mask 0x80000084 is kPaletteTools, kPaletteBrush (0x80) and kPaletteReliefworksImage (0x4)
// together.
ReliefworksWorkSpace::ReliefworksWorkSpace()
    : ModelWorkSpace(0, 0x80000084, {"rwFS"_4cc, "rwPL"_4cc, "rwCY"_4cc, "rwSP"_4cc, kNavigation}) {
}

MorphWorkSpace::MorphWorkSpace()
    : ModelWorkSpace(0, 0x80000088, {"moFS"_4cc, "moMO"_4cc, kNavigation}) {}

PaintWorkSpace::PaintWorkSpace()
    : ModelWorkSpace(2, 0x80000180,
                     {"paPA"_4cc, "paER"_4cc, "paSM"_4cc, "paFI"_4cc, "paEY"_4cc, kNavigation}) {}

MapperWorkSpace::MapperWorkSpace()
    : ModelWorkSpace(
          5, 0x80000080,
          {"mpLQ"_4cc, "mpDR"_4cc, "mpSC"_4cc, "mpPL"_4cc, "mpCY"_4cc, "mpSP"_4cc, kNavigation}) {}

ShadersWorkSpace::ShadersWorkSpace() : ModelWorkSpace(5, 0x80000010, {kNavigation}) {}

void ShadersWorkSpace::Enter(Object*) {
    if (WorkSpacePalettes* p = GetWorkSpacePalettes()) p->LoadShaderChannels();
}

void ShadersWorkSpace::Leave(Object*) {
    if (WorkSpacePalettes* p = GetWorkSpacePalettes()) p->LoadShaderChannels();
}

void ShadersWorkSpace::WindowsUpdated(OSIWindow* skipped) {
    WorkSpacePalettes* p = GetWorkSpacePalettes();
    if (!p) return;
    // The palette is not reloaded when it is itself the skipped window. The null test comes first
    // because ShaderPalette() is null while the palette is closed, and two nulls would otherwise
    // count as a match.
    if (!skipped || skipped != p->ShaderPalette()) p->LoadShaderChannels();
}

BioSphereWorkSpace::BioSphereWorkSpace()
    : ModelWorkSpace(2, 0x80000000,
                     {"bsSE"_4cc, "bsAD"_4cc, "bsMO"_4cc, "bsRA"_4cc, "bsEN"_4cc, "bsOB"_4cc,
                      "bsDI"_4cc, "bsNU"_4cc, kNavigation}) {}

void BioSphereWorkSpace::Enter(Object* object) {
    BeginEditingOf(object, "BSPH"_4cc);
}

void BioSphereWorkSpace::Leave(Object* object) {
    EndEditingOf(object, "BSPH"_4cc);
}

void BioSphereWorkSpace::DeleteKey() {
    Object* edited = EditedObject();
    if (!edited || !Object::IsInScene(edited)) return;
    Project* project = Project::Instance();
    // Without a project the time is taken as 0. When the object has no key frame at that time,
    // nothing is deleted.
    ObjectKF* key = edited->FindKeyFrameAt(project ? project->GetTime() : 0.0f);
    if (!key) return;
    // A step the journal cannot keep (it says why) refuses the deletion.
    UndoStep step;
    if (step.Begin()) return;
    // The undo records must be taken while the blobs are still there; the matching redo records
    // follow after the removal.
    if (step.Record(kUndoDirection, edited, kUndoDeleteAllKeys, nullptr, 0xFFFFFFFFu) ||
        step.Record(kUndoDirection, edited, kUndoChange, nullptr, kChunkKeyFrame) ||
        step.Changing())
        return;
    bool removed = false;
    // Guards the static cast below. An object of another type falls through with nothing removed.
    if (edited->GetType() == "BSPH"_4cc) {
        auto* blob = static_cast<BioSphere*>(edited);
        // With blobs A, B and C, of which A and C are selected, the first pass removes A, the
        // second removes C and the third search returns null, leaving B.
        while (OvalElement* e = FirstSelectedBlob(blob)) {
            blob->RemoveElement(e);
            removed = true;
        }
        if (removed) {
            // A step not kept puts the blobs back (the journal says why).
            if (step.Record(kRedoDirection, edited, kUndoDeleteAllKeys, nullptr, 0xFFFFFFFFu) ||
                step.Record(kRedoDirection, edited, kUndoChange, nullptr, kChunkKeyFrame))
                step.Cancel();
            else
                (void)step.End();
            // Needed whether the step was kept or cancelled, since the blob list has changed in
            // both cases.
            blob->Repolygonize();
            DrawWindows(GetCurrent(), nullptr, 1);
        }
    }
    step.Cancel(); // nothing removed: no step
    InvalidateWindows(this, nullptr);
}

WaxWorkSpace::WaxWorkSpace()
    : ModelWorkSpace(2, 0x80000020, {"wxME"_4cc, "wxAD"_4cc, "wxSM"_4cc, kNavigation}) {}

void WaxWorkSpace::Enter(Object* object) {
    // The type code has four characters, so the trailing space is part of it and must match in
    // Leave.
    BeginEditingOf(object, "WAX "_4cc);
}

void WaxWorkSpace::Leave(Object* object) {
    EndEditingOf(object, "WAX "_4cc);
}

TinWorkSpace::TinWorkSpace()
    : ModelWorkSpace(0, 0x80000000, {"tiMO"_4cc, "tiIV"_4cc, kNavigation}) {}

void EmptyWorkSpace::Activate() {
    // A mask of 0 names no palette, so every one is hidden.
    if (WorkSpacePalettes* p = GetWorkSpacePalettes()) p->ShowPalettes(0);
}
