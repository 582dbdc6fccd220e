// WorkSpace: one editing mode of the application, with its tool list and current tool, its
// vertex display mode, the document windows it shows (through the window-parameter records)
// and what its delete key, previous/next object and select-all do. Fourteen workspaces live
// for the whole run; at most one is current. Every operation has a harmless default here.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/types/OSITypes.h"

class OSIWindow;
class Object;
class Tool;
class WorkSpaceWindow;
class WorkSpaceWindowParams;

// The fourteen kinds, in creation order.
enum class WorkSpaceKind : int32_t {
    kTasks,
    kMask,
    kTools,
    kFX,
    kReliefworks,
    kMorph,
    kPaint,
    kMapper,
    kShaders,
    kBioSphere,
    kWax,
    kTin,
    kComposer,
    kEmpty,
};
constexpr int32_t kWorkSpaceKindCount = 14;

class WorkSpace {
public:
    WorkSpace() = default;
    virtual ~WorkSpace() = default;
    WorkSpace(const WorkSpace&) = delete;
    WorkSpace& operator=(const WorkSpace&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual void Enter(Object*) {}
    virtual void Leave(Object*) {}
    virtual void ChooseDisplayMode();
    virtual void SetEditedObject(Object*) {}
    // Whether an undo level's record (object id or -1, event tag) may be replayed here.
    virtual bool AcceptsUndoRecord(int32_t, OSIType) { return false; }
    virtual Object* GetEditedObject() { return nullptr; }
    virtual void Activate() {}
    virtual void ShowWindows();
    virtual void HideWindows();
    virtual void OpenWindow(WorkSpaceWindowParams*) {}
    virtual WorkSpaceWindowParams* NewWindowParams() { return nullptr; }
    virtual void InvertBrushCircles(float radius);
    virtual WorkSpaceWindowParams* GetFirstWindowParams() { return nullptr; }
    // After a redraw request: the window that was skipped (may be null).
    virtual void WindowsUpdated(OSIWindow*) {}
    virtual Object* ChooseObject();
    virtual Object* GetDefaultObject() { return nullptr; }
    virtual void DeleteKey() {}
    virtual void PreviousObject() {}
    virtual void NextObject() {}
    virtual void SelectAll() {}

    // ---- Fields and window list ----
    Tool* GetToolList() const { return toolList; }
    Tool* GetCurrentTool() const { return currentTool; }
    int32_t GetDisplayMode() const { return displayMode; }
    static WorkSpaceWindowParams* GetNextWindowParams(WorkSpaceWindowParams* record);
    // Deletes the records of the window list, head first, until it is empty.
    void CloseAllWindows();
    // The window-layout pop-up at the bottom-left corner of the screen.
    void ChooseLayout();
    // The object pop-up; the chosen object becomes the edited one.
    void ChooseAndSetObject();

    // ---- The current workspace ----
    // Makes the workspace (or none) current: leave, hide, enter, activate, show, redraw.
    static void SetCurrent(WorkSpace* workspace);
    static WorkSpace* GetCurrent();

    // ---- Redraw requests, used across the program ----
    // Flags: 1 full redraw, 2 quick redraw; a null workspace does nothing.
    static void DrawWindows(WorkSpace* workspace, OSIWindow* skipped, int32_t flags);
    static void DrawFrontWindow(WorkSpace* workspace, OSIWindow* skipped, int32_t flags);
    static void InvalidateWindows(WorkSpace* workspace, OSIWindow* skipped);

    // ---- Registry ----
    // Makes the fourteen workspaces (the tools must exist). 0, or 257 when memory runs out
    // (what was made is deleted again).
    [[nodiscard]] static OSIErr CreateAll();
    // Deletes the fourteen workspaces and every window-parameter record.
    static void DeleteAll();
    // The workspace of a kind; null outside the registry's life.
    static WorkSpace* Get(WorkSpaceKind kind);

    // Tool ids whose tool exists, appended in order; an id without a tool is skipped, and so
    // is a tool the list already holds.
    void AppendTools(std::initializer_list<OSIType> ids);

    // Activation of a kind with tools: the tool palette shows this workspace, then the
    // palettes of the mask are shown.
    void ShowToolsAndPalettes(uint32_t paletteMask);

    Tool* toolList = nullptr;
    Tool* currentTool = nullptr;
    int32_t displayMode = 2;

private:
    // No workspace current any more (the registry is gone).
    static void ForgetCurrent();
};
