// The fourteen workspaces: twelve modelling kinds, the Composer (the whole scene through camera
// views, with the creation and command tools in drawers) and the empty workspace (no tools, no
// windows; current while no document is open and while a render runs).
#pragma once
#include "app/workspace/ModelWorkSpace.h"

class TasksWorkSpace final : public ModelWorkSpace {
public:
    TasksWorkSpace();
};

class MaskWorkSpace final : public ModelWorkSpace {
public:
    MaskWorkSpace();
};

class ToolsWorkSpace final : public ModelWorkSpace {
public:
    ToolsWorkSpace();
};

class FXWorkSpace final : public ModelWorkSpace {
public:
    FXWorkSpace();
};

class ReliefworksWorkSpace final : public ModelWorkSpace {
public:
    ReliefworksWorkSpace();
};

class MorphWorkSpace final : public ModelWorkSpace {
public:
    MorphWorkSpace();
};

class PaintWorkSpace final : public ModelWorkSpace {
public:
    PaintWorkSpace();
};

class MapperWorkSpace final : public ModelWorkSpace {
public:
    MapperWorkSpace();
};

// The shader palette follows the edited object.
class ShadersWorkSpace final : public ModelWorkSpace {
public:
    ShadersWorkSpace();
    void Enter(Object*) override;
    void Leave(Object*) override;
    void WindowsUpdated(OSIWindow* skipped) override;
};

// Edits BioSpheres in their editing state; the delete key removes the selected blobs.
class BioSphereWorkSpace final : public ModelWorkSpace {
public:
    BioSphereWorkSpace();
    void Enter(Object* object) override;
    void Leave(Object* object) override;
    void DeleteKey() override;
};

// Edits Wax volumes in their editing state.
class WaxWorkSpace final : public ModelWorkSpace {
public:
    WaxWorkSpace();
    void Enter(Object* object) override;
    void Leave(Object* object) override;
};

class TinWorkSpace final : public ModelWorkSpace {
public:
    TinWorkSpace();
};

class ComposerWorkSpace final : public WorkSpace {
public:
    ComposerWorkSpace();
    bool AcceptsUndoRecord(int32_t, OSIType) override { return true; }
    void Activate() override;
    void OpenWindow(WorkSpaceWindowParams* record) override;
    WorkSpaceWindowParams* NewWindowParams() override;
    WorkSpaceWindowParams* GetFirstWindowParams() override;
    void WindowsUpdated(OSIWindow* skipped) override;
    void DeleteKey() override;
    void SelectAll() override;
};

class EmptyWorkSpace final : public WorkSpace {
public:
    void Activate() override;
};
