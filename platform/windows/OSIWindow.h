// OSIWindow: the base class of every program window. Each owns one host window, a child of
// the desk; the class keeps the program's window lists, z-order and activation, frame
// geometry and part hit-testing, and the drawing brackets every call into a window uses.
#pragma once
#include <cstdint>

#include "platform/host/Host.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"

class OSIColor;
class OSIControl;
class OSIEvent;
class OSIImage;

class OSIWindow {
public:
    // Flag bits.
    static constexpr uint32_t kKindMask = 0x7;
    static constexpr uint32_t kCloseBox = 0x8;
    static constexpr uint32_t kGrowCorner = 0x10;
    static constexpr uint32_t kModal = 0x20;
    static constexpr uint32_t kDesk = 0x40;
    static constexpr uint32_t kShowWhenBuilt = 0x80;
    static constexpr uint32_t kContentClicks = 0x400;
    static constexpr uint32_t kClosePressed = 0x4000;
    static constexpr uint32_t kZOrderAllowed = 0x8000;
    static constexpr uint32_t kConstructed = 0x10000;
    static constexpr uint32_t kNoShadow = 0x20000;
    static constexpr uint32_t kRunTimeMark = 0x40000;

    // Window parts (FindPart).
    enum Part : int16_t { kPartNone = 0, kPartContent, kPartCloseBox, kPartGrowCorner, kPartFrame };

    static constexpr const char* kClassName = "QuelvarisProWindow";

    // Template id 0 builds a plain window from the flags; any other id builds the window and
    // its controls from that window template, whose flags replace the given ones. Throws 0
    // when the window cannot be built (a missing or damaged template included).
    OSIWindow(uint16_t templateId, uint32_t flags);
    virtual ~OSIWindow();
    OSIWindow(const OSIWindow&) = delete;
    OSIWindow& operator=(const OSIWindow&) = delete;

    // Virtual interface; the event is the global record unless a caller builds its own.
    virtual void Activate(bool active);
    virtual void Select();
    virtual void SendBehind(OSIWindow* other);
    virtual void* GetMessageSink() { return nullptr; }
    virtual void Notify(OSIEvent&) {}
    virtual void Idle(OSIEvent& event);
    virtual void MouseEvent(OSIEvent&) {}
    virtual void MouseMoved(OSIEvent&) {}
    virtual void MouseEnter(OSIEvent&) {}
    virtual void MouseLeave(OSIEvent&) {}
    virtual bool EnterKey(OSIEvent& event);
    virtual bool TabKey(OSIEvent& event);
    virtual bool ControlKey(OSIEvent& event);
    virtual void KeyDown(OSIEvent&) {}
    // A key a dialog takes before its focused field does (Escape, the arrows and page keys of a
    // list), offered while the window is in front; true when the window took it. Drawing is
    // open.
    virtual bool DialogKey(int32_t) { return false; }
    virtual void ControlChanged(OSIEvent&) {}
    virtual void ControlPressed(OSIEvent&) {}
    virtual void CloseRequest(OSIEvent& event);
    virtual void Moved(OSIEvent*) {}
    virtual void Resized(OSIEvent*) {}
    virtual void Activated(OSIEvent&) {}
    virtual void GetToolTip(OSIEvent& event, OSIString& text);
    virtual void Draw(OSIEvent& event);
    virtual int16_t GetCursor(OSIEvent&) { return 0; }
    virtual OSIWindow* GetKeyTarget() { return this; }

    // Family, title, visibility.
    void AddChild(OSIWindow* child);
    OSIWindow* GetParent() const { return parent_; }
    OSIWindow* GetFirstChild() const { return firstChild_; }
    OSIWindow* GetNextSibling() const { return nextSibling_; }
    OSIWindow* GetRoot();
    OSIString GetTitle() const;
    void SetTitle(const OSIString& title);
    void Show(bool show);
    bool IsVisible() const;
    void AdvanceFocus();

    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    int Kind() const { return int(flags_ & kKindMask); }
    HostWindow* GetHandle() const { return handle_; }
    OSIControl* GetControls() const { return controls_; }
    OSIControl* GetFocusedControl() const { return focusedControl_; }
    void SetFocusedControl(OSIControl* control) { focusedControl_ = control; }
    // Moves the focus to the control unless it has it already: the old focused control is
    // deactivated, then the new one activated. Drawing must be open.
    void FocusControl(OSIControl* control);
    OSIControl* GetControl(int32_t id) const;
    OSIControl* FindControlAt(OSIPoint point) const;
    // Draw of every control of the chain, in chain order; drawing must be open.
    void DrawControls();
    OSIPoint GetMinSize() const { return minSize_; }
    OSIPoint GetMaxSize() const { return maxSize_; }
    void SetSizeLimits(OSIPoint minSize, OSIPoint maxSize) {
        minSize_ = minSize;
        maxSize_ = maxSize;
    }
    const OSIRect& GetStoredFrame() const { return frame_; }
    void SetStoredFrame(const OSIRect& frame) { frame_ = frame; }

    // Window lists, z-order and activation.
    static OSIWindow* FindByFlags(uint32_t mask);
    static OSIWindow* IsInList(OSIWindow* window);
    static OSIWindow* FromHWND(HostWindow* handle);
    static OSIWindow* GetFront(bool keyTarget);
    static void UpdateActivation(OSIWindow* previous);
    static OSIWindow* FindAt(OSIPoint global);
    // The desk's host window for posting from any thread; null without a desk.
    static HostWindow* DeskHandleForPosting();
    void UnlinkFromList();
    OSIWindow* GetNextBehind(bool keyTarget);
    void BringToFront();
    void PlaceBehind(OSIWindow* other);

    // Geometry.
    OSIPoint GetSize() const;
    void SetSize(OSIPoint size);
    void MoveTo(OSIPoint& position);
    OSIPoint GetContentOrigin() const;
    OSIRect GetFrameRect() const;
    void FrameToContent(OSIRect& rect) const;
    void ContentToFrame(OSIRect& rect) const;
    void GlobalToLocal(OSIPoint& p) const;
    void LocalToGlobal(OSIPoint& p) const;
    int16_t FindPart(OSIPoint global) const;
    bool TrackCloseBox();

    // Drawing brackets and invalidation.
    void BeginDraw();
    void EndDraw();
    void BeginPaint();
    void EndPaint();
    void BeginFrameDraw(int region);
    void EndFrameDraw();
    OSIRect GetDrawBounds() const;
    HostDC* GetDC() const { return dc_; }
    int32_t GetDrawNesting() const { return nesting_; }
    void InvalRect(const OSIRect* rect);
    void InvalDeskBehind();
    void EraseContent();
    // Draws the window at once: its Draw inside a drawing bracket.
    void DrawNow();
    uint32_t GetForeColor() const { return foreColor_; } // 0x00BBGGRR

    // Clipping and scrolling of the open drawing context; the clip stays until changed.
    void ClipRect(const OSIRect* rect);
    void ScrollRect(const OSIRect& rect, int32_t dh, int32_t dv);

    // Colour and shapes. Rectangles exclude right and bottom; nothing is drawn outside a
    // drawing bracket. Style bits of the strings: 1 large font, 2 bold (drawn twice).
    void SetForeColor(const OSIColor& colour);
    void SetForeColorFloat(float r, float g, float b);
    void PaintRect(const OSIRect& r);
    void FrameRect(const OSIRect& r);
    void InvertRect(const OSIRect& r);
    void PaintOval(const OSIRect& r);
    void FrameOval(const OSIRect& r);
    void InvertOval(const OSIRect& r);
    void InvertOvalFrame(const OSIRect& r);
    void InvertCircle(int16_t h, int16_t v, int16_t radius);
    // Both end points included.
    void DrawLine(int16_t h0, int16_t v0, int16_t h1, int16_t v1);
    void DrawString(int16_t h, int16_t v, const OSIString& text, int style);
    int32_t StringWidth(const OSIString& text, int style);
    // Stretched copy of the image's source rectangle into the destination rectangle.
    void DrawImage(const OSIImage* image, const OSIRect& source, const OSIRect& dest);
    void BlitImage(const OSIImage* image, const OSIRect& source, const OSIRect& dest);
    // Panel background: the control bitmap's corner, grey 60 beside and below, and a bevel.
    void DrawPanel(const OSIRect& r, bool bevel);
    // Extra pixels right and below a window that the desk's drop shadow covers.
    static void SetDeskShadowMargin(int pixels);
    static int DeskShadowMargin();

    // Erase-once flag of the window procedure.
    bool BackgroundErased() const { return erased_; }
    void SetBackgroundErased(bool erased) { erased_ = erased; }

private:
    void Unbuild();
    void DeleteControls();
    void DrawInContentDC();
    void DrawCloseBoxNow();

    OSIWindow* nextAll_ = nullptr;
    OSIRect frame_;
    HostWindow* handle_ = nullptr;
    HostDC* dc_ = nullptr;
    HostPaint paint_;
    int32_t nesting_ = 0;
    uint32_t foreColor_ = 0; // 0x00BBGGRR
    bool erased_ = false;
    uint32_t flags_ = 0;
    OSIPoint minSize_;
    OSIPoint maxSize_;
    OSIWindow* firstChild_ = nullptr;
    OSIWindow* nextSibling_ = nullptr;
    OSIWindow* parent_ = nullptr;
    OSIWindow* nextInList_ = nullptr;
    OSIControl* controls_ = nullptr;
    OSIControl* focusedControl_ = nullptr;

    friend class OSIWindowLists;
};

// Registers the program's one window class with the host; 0, or 1 when it cannot.
int16_t OSIRegisterWindowClass();
// Deletes every window still in the window list, then releases the class.
void OSIUnregisterWindowClass();
