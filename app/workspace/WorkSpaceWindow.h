// WorkSpaceWindow: the base of the workspaces' document windows (model and camera views). It
// knows the record that shows it and answers the workspaces' redraw requests; without a view
// to draw into, those requests do nothing.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class Object;
class WorkSpaceWindowParams;

class WorkSpaceWindow : public OSIWindow {
public:
    // The window from its template, with a close box; throws when it cannot be built.
    WorkSpaceWindow(uint16_t templateId, WorkSpaceWindowParams* params);
    ~WorkSpaceWindow() override = default;

    // The object the window shows, given by the workspaces.
    virtual void SetObject(Object*) {}
    using OSIWindow::DrawNow;
    // Draws the view at once with the redraw flags (1 full, 2 quick).
    virtual void DrawNow(int32_t flags);
    // Marks the whole view for repaint.
    virtual void Invalidate();
    // An exclusive-or circle of the radius (view-plane units) centred in the view.
    virtual void InvertBrushCircle(float radius);

    WorkSpaceWindowParams* params = nullptr; // not owned: the record owns the window
};
