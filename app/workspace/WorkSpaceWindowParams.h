// Window-parameter records: each describes one document window of the workspaces (a model view
// or a camera view), outlives it, owns it while it is open and keeps its place. Model views'
// records form one global list shared by the modelling workspaces, camera views' another used
// by the Composer; both run newest first.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSITypes.h"

class OSIFile;
class Object;
class WorkSpaceWindow;

class WorkSpaceWindowParams {
public:
    // Marks the document modified when one exists.
    WorkSpaceWindowParams();
    // Closes the window and marks the document modified when one exists.
    virtual ~WorkSpaceWindowParams();
    WorkSpaceWindowParams(const WorkSpaceWindowParams&) = delete;
    WorkSpaceWindowParams& operator=(const WorkSpaceWindowParams&) = delete;

    // Opens the record's window when it has none; the base opens nothing.
    virtual void OpenWindow() {}
    // Deletes the window, when there is one, and forgets it.
    virtual void CloseWindow();
    virtual void SetLayout(int32_t) {}
    // The document's sub-chunk of the record: with a size accumulator only its size is added.
    [[nodiscard]] virtual OSIErr Write(OSIFile*, int32_t*) { return kOSINoErr; }
    [[nodiscard]] virtual OSIErr Read(OSIFile*, int32_t) { return kOSINoErr; }

    WorkSpaceWindow* window = nullptr;
    OSIRect rect; // the window's content rectangle, global coordinates
    WorkSpaceWindowParams* next = nullptr;
};

// A model view's record, linked at the head of the model list while it lives.
class ModelWindowParams : public WorkSpaceWindowParams {
public:
    // A new record at the head of the list, or null when it cannot be made.
    static ModelWindowParams* Create();
    static WorkSpaceWindowParams* First();
    ModelWindowParams();
    ~ModelWindowParams() override;
};

// A camera view's record, linked at the head of the camera list while it lives.
class CameraWindowParams : public WorkSpaceWindowParams {
public:
    static CameraWindowParams* Create();
    static WorkSpaceWindowParams* First();
    CameraWindowParams();
    ~CameraWindowParams() override;

    int32_t reserved = 0;
    Object* camera = nullptr; // not validated here: users check it is still a scene camera
    int32_t viewIndex = 5;    // the fallback camera, numbered as GetViewCamera numbers them
};

// Deletes every record of both lists, head first (their windows close).
void DeleteAllWindowParams();
