// OSIControl: the base of every control kind. Controls form a singly linked chain owned by
// their window; the window drives the chain through the virtual interface below.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIEvent;
class OSIWindow;

class OSIControl {
public:
    // Flag bits.
    static constexpr int32_t kMoveH = 0x01;
    static constexpr int32_t kGrowH = 0x02;
    static constexpr int32_t kMoveV = 0x04;
    static constexpr int32_t kGrowV = 0x08;
    static constexpr int32_t kClickable = 0x10;
    static constexpr int32_t kFocusable = 0x20;

    // Value tags and formats of GetValue / SetValue.
    enum : int16_t {
        kTagMinimum = 0,
        kTagMaximum = 1,
        kTagValue = 2,
        kTagColor = 3,
        kTagTitle = 4
    };
    enum : int16_t { kFormatFloat = 0, kFormatInt = 1, kFormatString = 2 };

    OSIControl(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags);
    // Clears the owner's focus when it is this control, then deletes the rest of the chain.
    virtual ~OSIControl();
    OSIControl(const OSIControl&) = delete;
    OSIControl& operator=(const OSIControl&) = delete;

    // A control handed over here belongs to this one from then on; the base has no use for it
    // and deletes it at once.
    virtual void AttachControls(OSIControl* chain);
    virtual void AddToGroup(OSIControl* control);
    virtual OSIControl* FindById(const int32_t* id);
    virtual OSIControl* NextFocusable(OSIControl* current, int16_t* passed);
    virtual void Draw() = 0;
    virtual void Track(OSIEvent* event, bool* keepTracking, bool* changed);
    virtual void Key(OSIEvent* event, bool* changed);
    virtual void MoveTo(const OSIPoint* topLeft);
    virtual void WindowResized(const OSIPoint* delta);
    virtual OSIControl* FindAt(const OSIPoint* point);
    virtual void Activate(bool) {}
    virtual void Show(bool shown);
    virtual void Idle() {}
    virtual OSIRect* GetRect(OSIRect* out);
    virtual void SetScrollRange(int32_t, int32_t) {}
    virtual void SetItemMark(int32_t, bool) {}
    virtual void SetAllMarks(bool) {}
    virtual void GetValue(int16_t tag, int16_t format, void* out);
    virtual void SetValue(int16_t, int16_t, const void*) {}

    // The tracking of a kind that acts on the press alone: true for the press (what 2), after
    // which the caller does its work; both flags are cleared for what 2 to 5, and other codes
    // leave them as they were.
    static bool PressOnly(const OSIEvent* event, bool* keepTracking, bool* changed);
    // Engraved text: a grey 220 copy one pixel right and down, then black at (h, v).
    void DrawEngraved(int h, int v, const OSIString& text);

    // Shared bevels, drawn into the owner window (drawing must be open there).
    void DrawEtchedFrame(const OSIRect& r, int16_t gap);
    void DrawFieldFrame(const OSIRect& r);
    void DrawButtonFrame(const OSIRect& r);
    void DrawRaisedBox(const OSIRect& r);

    OSIType GetKind() const { return kind_; }
    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    int32_t GetFlags() const { return flags_; }
    const OSIString& GetTitle() const { return title_; }
    OSIControl* GetNext() const { return next_; }
    void SetNext(OSIControl* next) { next_ = next; }
    OSIWindow* GetOwner() const { return owner_; }
    const OSIRect& Rect() const { return rect_; }

protected:
    // Called by WindowResized once the new rectangle is stored, before it is marked for
    // repaint, whenever the rectangle changed.
    virtual void RectChanged() {}

    OSIType kind_ = 0;
    OSIRect rect_;
    OSIString title_;
    int32_t id_ = 0;
    int32_t flags_ = 0;
    OSIControl* next_ = nullptr;
    OSIWindow* owner_ = nullptr;
};
