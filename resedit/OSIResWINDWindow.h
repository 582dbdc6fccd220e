// The window-layout editor: one window template shown at full scale on an 8-pixel grid, its
// controls previewed, framed and tagged with their ids, selected, moved, resized, nudged,
// duplicated, deleted, added from the pop-up menu and opened in their property dialogs. Every
// change goes straight into the template's records.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "resedit/OSIResDependentWindow.h"

class OSIResControl;
class OSIResWIND;
class OSIResWINDData;

class OSIResWINDWindow : public OSIResDependentWindow {
public:
    enum DragMode : int32_t { kNone = -1, kMoving = 0, kBand = 1, kResizing = 2 };
    // A click this soon after the previous mouse-down is a double click.
    static constexpr float kDoubleClick = 0.25f;

    // Null when the window cannot be made. Closes when the resource goes away.
    static OSIResWINDWindow* Create(OSIResWIND* resource);
    explicit OSIResWINDWindow(OSIResWIND* resource);
    ~OSIResWINDWindow() override;

    void MouseEvent(OSIEvent& event) override;
    bool EnterKey(OSIEvent& event) override;
    void KeyDown(OSIEvent& event) override;
    void Resized(OSIEvent* event) override;
    void Draw(OSIEvent& event) override;

    // The smallest control under the point (the earlier of equal ones); never one of
    // 1,000,000 square pixels or more. Null when none.
    OSIResControl* FindControlAt(OSIPoint point) const;
    // The control's id tag, where the tag lies inside the control.
    bool InResizeLabel(OSIResControl* control, OSIPoint point);
    // The id tag's box (it may stick out of the control).
    OSIRect ResizeLabel(const OSIResControl& control);
    void ToggleSelection(OSIResControl* control);
    void DeselectAll();
    void BeginMove(OSIEvent& event);
    void TrackMove(OSIEvent& event);
    void EndMove(OSIEvent&) {}
    void BeginResize(OSIEvent& event);
    void TrackResize(OSIEvent& event);
    void EndResize(OSIEvent&) {}
    void BeginRubberBand(OSIEvent& event);
    void TrackRubberBand(OSIEvent& event);
    void EndRubberBand(OSIEvent& event);
    void EditSelection();
    void NudgeSelection(int32_t dh, int32_t dv);
    void DeleteSelection();
    void DuplicateSelection();
    void RunPopUpMenu(OSIEvent& event);
    // One more than the largest id of the template; 0 without controls or ids of 0 and above.
    int32_t NextControlID() const;

    OSIResWIND* Resource() const { return resource_; }
    // The template, or null once the resource has gone.
    OSIResWINDData* Template() const;
    DragMode GetDragMode() const { return dragMode_; }
    const OSIRect& Band() const { return band_; }

protected:
    void Forget() override;

private:
    // The drag-start rectangle of every control := its rectangle; the anchor := where.
    void StartDrag(OSIEvent& event);

    OSIResWIND* resource_;
    DragMode dragMode_ = kNone;
    float lastClick_;
    OSIPoint anchor_;
    OSIRect band_;
};
