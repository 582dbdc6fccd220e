// WorkSpaceWindow: the base of the workspaces' document windows (the model view and the camera
// view). Its window template's item 1000 marks the view area, over which lies a frameless view
// window that owns the drawing context. The frame keeps its parameter record told of its place
// and size, keeps the view on top of itself and turns pointer positions into view coordinates.
#pragma once
#include <cstdint>

#include "platform/types/OSIVector.h"
#include "platform/windows/OSIWindow.h"

class Object;
class OSIContext;
class WorkSpaceContextWindow;
class WorkSpaceWindowParams;

// Item id of the view area in the windows' templates.
constexpr int32_t kViewAreaItem = 1000;

class WorkSpaceWindow : public OSIWindow {
public:
    // The window from its template at the record's rectangle, shown, with its view over item
    // 1000 (a template without that item makes a window without a view). Throws when the
    // window, its view or the view's context cannot be made.
    WorkSpaceWindow(uint16_t templateId, WorkSpaceWindowParams* record);
    // Deletes the view; when the window closed by its close box, the record it kept goes too.
    ~WorkSpaceWindow() override;

    void Select() override;
    // Backspace runs the current workspace's delete key.
    void KeyDown(OSIEvent& event) override;
    // The close box takes the record out of the document's layout and deletes the window later.
    void CloseRequest(OSIEvent& event) override;
    void Moved(OSIEvent* event) override;
    void Resized(OSIEvent* event) override;
    // Shows the view with the window and hides it with it.
    void Activated(OSIEvent& event) override;
    // The view area's cursor over the view, the arrow elsewhere.
    int16_t GetCursor(OSIEvent& event) override;

    // The object the workspace shows in the window; the base ignores it.
    virtual void SetObject(Object*) {}
    // Draws the scene into the context with the redraw flags (1 full, 2 quick).
    virtual void Draw(OSIContext*, int32_t) {}
    using OSIWindow::Draw;

    WorkSpaceContextWindow* GetView() const { return view_; }
    OSIContext* GetContext() const;
    // The view and its context, for tools that draw their own feedback into the view (both
    // null without a view).
    void GetDrawingContext(WorkSpaceContextWindow** view, OSIContext** context) const {
        *view = view_;
        *context = GetContext();
    }
    WorkSpaceWindowParams* GetParams() const { return params_; }
    // Draws at once inside the view's drawing bracket; nothing without a view.
    virtual void DrawNow(int32_t flags);
    using OSIWindow::DrawNow;
    // Marks the whole view for the next update; nothing without a view.
    virtual void Invalidate();
    // An exclusive-or circle of the radius in view-plane units around the view's centre.
    virtual void InvertBrushCircle(float radius);

    // False without a view, when another window covers the point, or outside item 1000.
    bool IsInView(OSIPoint point);
    // Width and height of item 1000.
    OSIVector2 GetViewSize() const;
    // A point of the window's content as pixels of the view area.
    OSIVector2 ToViewPoint(OSIPoint point) const;
    // View pixels as unit coordinates (0..1, y up), clamped to the view.
    OSIVector2 NormalizeViewPoint(OSIVector2 point) const;
    // Item 1000's rectangle in content coordinates.
    OSIRect ViewArea() const;

private:
    WorkSpaceContextWindow* view_ = nullptr;
    WorkSpaceWindowParams* params_ = nullptr;
    // Set when the close box took the record out of its list: the window deletes it last.
    bool ownsParams_ = false;
};

// The frameless window over a workspace window's view area, owning its drawing context. It is
// no window of the program's list: clicks and keys over it go to its owner.
class WorkSpaceContextWindow : public OSIWindow {
public:
    // The view over `area` (owner content coordinates), or null when it cannot be made.
    static WorkSpaceContextWindow* Create(WorkSpaceWindow* owner, const OSIRect& area);
    // Throws for a null owner or when no drawing context can be made.
    WorkSpaceContextWindow(WorkSpaceWindow* owner, const OSIRect& area);
    ~WorkSpaceContextWindow() override;

    OSIContext* GetContext() const { return context_; }
    WorkSpaceWindow* GetOwner() const { return owner_; }

    void Moved(OSIEvent* event) override;
    void Resized(OSIEvent* event) override;
    void Activated(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    OSIWindow* GetKeyTarget() override { return owner_->GetKeyTarget(); }

private:
    WorkSpaceWindow* owner_;
    OSIContext* context_ = nullptr;
};
