// ModelWorkSpace: the modelling workspaces. They share one edited object (a mesh, Wax volume,
// BioSphere or Tin surface, picked from the scene's flat list) and the list of model views,
// and each shows its own tools, palettes and vertex display mode.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "app/workspace/WorkSpace.h"

class OSIStringList;

class ModelWorkSpace : public WorkSpace {
public:
    // The kind's display mode, palette mask and tools (ids without a tool are skipped; the
    // navigation tools hang from the last one).
    ModelWorkSpace(int32_t mode, uint32_t paletteMask, std::initializer_list<OSIType> tools);

    void ChooseDisplayMode() override;
    void SetEditedObject(Object* object) override;
    bool AcceptsUndoRecord(int32_t id, OSIType event) override;
    Object* GetEditedObject() override;
    void Activate() override;
    void OpenWindow(WorkSpaceWindowParams* record) override;
    WorkSpaceWindowParams* NewWindowParams() override;
    WorkSpaceWindowParams* GetFirstWindowParams() override;
    Object* ChooseObject() override;
    Object* GetDefaultObject() override;
    void PreviousObject() override;
    void NextObject() override;

    // Meshes, Wax volumes, BioSpheres and Tin surfaces.
    static bool IsEditable(const Object* object);
    // The first editable object after the given one in the flat list, else the first of the
    // list; null when the object is null or not in the list, or none is editable. The flat
    // list must be current.
    static Object* NextEditableObject(Object* object);
    // The shared edited object, without dispatch; null when none.
    static Object* EditedObject();
    // One item per editable object of the flat list, in order, the edited one marked.
    static void AppendObjectItems(OSIStringList& list);
    // Forgets the edited object without leaving it (the scene that held it is gone).
    static void ForgetEditedObject();
    // Starts (or stops) forgetting the edited object whenever it is deleted.
    static void WatchDeletions(bool on);

    uint32_t paletteMask;
};
