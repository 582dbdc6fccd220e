// CameraWindow: the Composer's camera view. It shows every object shown in views through the
// camera its parameter record holds, over a ground grid, hands the gestures of its view area to
// the current tool with a pick ray and the point where that ray meets the camera's reference
// plane, and redraws by the tools' result words. Its four menus frame objects, look through
// other or new cameras, set the camera's display mode and select objects by kind.
#pragma once
#include <cstdint>

#include "app/tools/ToolContext.h"
#include "app/views/WorkSpaceWindow.h"
#include "platform/types/OSITypes.h"

class Camera;
class CameraWindowParams;
class OSIStringList;
class Tool;

// Template of a camera view with its menus, and without.
constexpr uint16_t kCameraViewTemplate = 3001;
constexpr uint16_t kCameraViewPlainTemplate = 3003;

// Ids of the four menu controls.
enum : int32_t {
    kCameraFrameMenu = 0,
    kCameraListMenu = 1,
    kCameraDisplayMenu = 2,
    kCameraSelectMenu = 3,
};

class CameraWindow : public WorkSpaceWindow {
public:
    // The window for the record, or null when it cannot be made.
    static CameraWindow* Create(CameraWindowParams* params);
    // Throws when the window or its view cannot be made.
    CameraWindow(uint16_t templateId, CameraWindowParams* params);
    ~CameraWindow() override;

    CameraWindowParams* Params() const;

    // ---- The shown camera and the title ----
    // Looks through the camera (null: none) and retitles "<name>   ( <projection> )".
    void SetObject(Object* camera) override;
    // Forgets the shown camera once it has left the scene; the camera of a new camera view
    // gives way to the one the view showed before it, when that is still in the scene.
    void CheckCamera();
    // The shown camera after CheckCamera; null without one or for an object of another kind.
    Camera* ShownCamera();

    // ---- Events ----
    void MouseEvent(OSIEvent& event) override;
    void MouseMoved(OSIEvent& event) override;
    void ControlPressed(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    // Draws this window (and by bits 31 and 30 the workspace's others) for a tool word.
    void ApplyToolResult(int32_t word);
    // The world ray through a view-area point (pixels) of the shown camera.
    void ComputePickRay(const OSIVector2& point, OSIRay& ray);
    // The object menu of a right click: the nearest object under the ray, at the screen point.
    void PopUpObjectMenu(const OSIRay& ray, OSIPoint point);

    // ---- Drawing ----
    void Draw(OSIContext* context, int32_t flags) override;
    using WorkSpaceWindow::Draw;
    // Draws the chain of siblings from `first` and all their descendants, parents first.
    void DrawObjectTree(OSIContext* context, Object* first, uint32_t mode);

    // ---- Commands ----
    // 0 every object, 1 the selected ones; a negative mode does nothing.
    void FrameObjects(int32_t mode);
    void FrameOrthographic();
    void FramePerspective();
    // The select menu's choices 0-7; a negative choice does nothing.
    void SelectByType(int32_t choice);
    // The index-th camera of the flat list, or past the cameras a new camera view.
    void LookThroughCamera(int32_t index);
    void NewCameraView();
    // 0-15 (taken modulo 16) into the shown camera's flag word; a negative mode does nothing.
    void SetDisplayMode(int32_t mode);
    // The shown camera's display mode, or -1 without a camera.
    int32_t GetDisplayMode();
    // The camera list of the cameras menu, owned by the caller; null without memory.
    OSIStringList* BuildCameraMenu();

    // The tool that receives the rest of the gesture begun at the last mouse-down.
    Tool* strokeTool = nullptr;
    ToolContext toolContext;

private:
    // Fills the record for an event at a window point with the shown camera.
    void FillToolContext(ToolContext& c, OSIEvent& event, Camera* camera);
};

// The type codes the camera list and the look-through command count.
bool IsCameraType(OSIType type);
