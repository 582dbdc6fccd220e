// ModelWindow: the 3D model view of the modelling workspaces. It shows the current workspace's
// edited object through the view matrices of its parameter record, hands the pointer events
// of its view area to the current tool (or to a navigation tool that a modifier key swaps in,
// with the snap filter and the turntable beside it), and redraws by the tools' result words.
// Its menus set the zoom, view direction, light and turntable presets.
#pragma once
#include <cstdint>
#include <memory>

#include "app/tools/ToolContext.h"
#include "app/views/WorkSpaceWindow.h"

class ModelWindowParams;
class SnapFilter;
class Tool;
class TurntableSpin;
struct ListNode;

// Template of a model view with its menus, and without.
constexpr uint16_t kModelViewTemplate = 3000;
constexpr uint16_t kModelViewPlainTemplate = 3002;

class ModelWindow : public WorkSpaceWindow {
public:
    // The window for the record, or null when it cannot be made (no window is left then).
    static ModelWindow* Create(ModelWindowParams* params);
    // Throws when the window, its view or its spin thread cannot be made.
    ModelWindow(uint16_t templateId, ModelWindowParams* params);
    // Ends the spin thread first, then the window and its view go.
    ~ModelWindow() override;

    ModelWindowParams* Params() const;

    // ---- Creation and title ----
    // The window always shows the current workspace's edited object: the argument is unused.
    void SetObject(Object* object) override;
    // "<edited object> ( <view direction> )".
    void Retitle();

    // ---- State and presets ----
    // 0 fits the object, 1-7 fixed scales; a negative value does nothing.
    void SetZoomPreset(int32_t preset);
    // 0-6 standard orientations, 7 resets the pan; other values do nothing.
    void SetViewDirection(int32_t direction);
    // 0-6 light orientations; other values do nothing.
    void SetRotationPreset(int32_t preset);
    // 0-3 turntable modes, 4 and 5 the two speed dialogs; other values do nothing.
    void SetTurntableMode(int32_t mode);
    int32_t GetZoomPreset() const;
    int32_t GetViewDirection() const;
    int32_t GetRotationPreset() const;
    int32_t GetTurntableMode() const;
    void GetViewMatrix(OSIMatrix& out) const;
    void GetLightDirection(OSIVector3& out) const;
    void ViewPointTo3D(OSIVector3& out, const OSIVector2& point) const;
    TurntableSpin* Spin() const { return spin_.get(); }

    // ---- Drawing ----
    void Draw(OSIContext* context, int32_t flags) override;
    using WorkSpaceWindow::Draw;
    void DrawSnapPoints(OSIContext* context, Object* object);
    void DrawBrushCircle(OSIContext* context);

    // ---- Refresh, hover updates and zoom to fit ----
    // Draws this window (and with bit 31 the workspace's others) for a non-zero word.
    void Refresh(int32_t flags);
    int32_t UpdateSnapHighlight(OSIEvent& event, OSIVector2* point);
    int32_t TurntableIdle(OSIEvent& event, OSIVector2* point);
    int32_t UpdateBrushCircle(OSIEvent& event, OSIVector2* point);
    ListNode* GetActiveSnap() const;
    void SetActiveSnap(ListNode* node);
    void ZoomToFit();

    // ---- Event routing ----
    void MouseEvent(OSIEvent& event) override;
    void MouseMoved(OSIEvent& event) override;
    void MouseLeave(OSIEvent& event) override;
    // The spin thread's tick.
    void Notify(OSIEvent& event) override;
    void ControlPressed(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;

    // The gesture's tools, chosen at its mouse-down.
    Tool* snapsTool = nullptr;
    Tool* strokeTool = nullptr;
    ToolContext toolContext;
    int32_t brushCircleShown = 0;
    OSIMatrix brushCircleMatrix;

private:
    // The three hover updates and the refresh of a pointer move, leave or tick.
    void Hover(OSIEvent& event, bool moved);
    // The ends of a preset change: document modified, drawn now, retitled.
    void PresetChanged();
    // Fills the record for a mouse event (every field but the gesture's start).
    void FillToolContext(OSIEvent& event);
    Tool* ToolIfKeyFrameReady(Tool* tool);
    Tool* ToolIfAccepted(Tool* tool);
    static SnapFilter* SnapFilterOf(Tool* tool);

    std::unique_ptr<TurntableSpin> spin_;
};

// The current workspace's edited object and current tool (null without a workspace).
Object* CurrentEditedObject();
Tool* CurrentTool();
