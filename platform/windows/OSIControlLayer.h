// What the window layer asks of the controls layer above it: window templates and the control
// chain. The controls layer installs its implementation at start-up; until then the window
// layer uses OSINoControlLayer, which builds windows without templates and without controls.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIControl;
class OSIEvent;
class OSIWindow;

// Value tags and formats of a control's values, for code below the controls layer.
constexpr int16_t kOSIValueMinimum = 0;
constexpr int16_t kOSIValueMaximum = 1;
constexpr int16_t kOSIValue = 2;
constexpr int16_t kOSIValueColor = 3; // three floats
constexpr int16_t kOSIValueTitle = 4; // an OSIString
constexpr int16_t kOSIFormatFloat = 0;
constexpr int16_t kOSIFormatInt = 1;
constexpr int16_t kOSIFormatString = 2;

// The header of a window template as the window constructor uses it.
struct OSIWindowHeader {
    OSIPoint size;
    OSIPoint minSize;
    OSIPoint maxSize;
    OSIPoint position;
    OSIString title;
    uint32_t flags = 0;
};

class OSIControlLayer {
public:
    virtual ~OSIControlLayer() = default;

    // Window templates.
    // Reads the header of window template id: 0, or 1 when it cannot be read.
    [[nodiscard]] virtual OSIErr LoadHeader(uint16_t id, OSIWindowHeader& header) = 0;
    // Builds the control chain of template id for the window (null when it has none); false
    // when the template is damaged, and then nothing is built.
    [[nodiscard]] virtual bool BuildControls(OSIWindow* window, uint16_t id, OSIControl** head) = 0;

    // Chains, from their head.
    virtual void DeleteChain(OSIControl* head) = 0;
    virtual OSIControl* FindAt(OSIControl* head, OSIPoint point) = 0;
    virtual OSIControl* FindById(OSIControl* head, int32_t id) = 0;
    // The first focusable control after `after` (the first of all when after is null).
    virtual OSIControl* NextFocusable(OSIControl* head, OSIControl* after) = 0;
    virtual void Show(OSIControl* head, bool shown) = 0;
    // The window's size changed by delta (new minus old); drawing is opened here.
    virtual void WindowResized(OSIWindow* window, OSIPoint delta) = 0;

    // One control.
    virtual OSIControl* Next(OSIControl* control) = 0;
    virtual int32_t Id(OSIControl* control) = 0;
    virtual OSIType Kind(OSIControl* control) = 0;
    virtual OSIRect Rect(OSIControl* control) = 0;
    virtual void Draw(OSIControl* control) = 0;
    virtual void Track(OSIControl* control, OSIEvent& event, bool* keepTracking, bool* changed) = 0;
    // True when the key changed the control's value.
    virtual bool Key(OSIControl* control, OSIEvent& event) = 0;
    virtual void Activate(OSIControl* control, bool on) = 0;
    virtual void Idle(OSIControl* control) = 0;
    // The text of the control's edit field changed: the control takes it as a key and the
    // window is told when its value changed.
    virtual void EditChanged(OSIWindow* window, OSIControl* control, OSIEvent& event) = 0;
    // A value of the control by tag and format (kOSIValue..., kOSIFormat...).
    virtual void GetValue(OSIControl* control, int16_t tag, int16_t format, void* out) = 0;
    virtual void SetValue(OSIControl* control, int16_t tag, int16_t format, const void* in) = 0;
};

// No controls layer: templates cannot be read and there are never any controls to reach.
class OSINoControlLayer : public OSIControlLayer {
public:
    [[nodiscard]] OSIErr LoadHeader(uint16_t, OSIWindowHeader&) override { return 1; }
    bool BuildControls(OSIWindow*, uint16_t, OSIControl** head) override {
        *head = nullptr;
        return false;
    }
    void DeleteChain(OSIControl*) override {}
    OSIControl* FindAt(OSIControl*, OSIPoint) override { return nullptr; }
    OSIControl* FindById(OSIControl*, int32_t) override { return nullptr; }
    OSIControl* NextFocusable(OSIControl*, OSIControl*) override { return nullptr; }
    void Show(OSIControl*, bool) override {}
    void WindowResized(OSIWindow*, OSIPoint) override {}
    OSIControl* Next(OSIControl*) override { return nullptr; }
    int32_t Id(OSIControl*) override { return 0; }
    OSIType Kind(OSIControl*) override { return 0; }
    OSIRect Rect(OSIControl*) override { return {}; }
    void Draw(OSIControl*) override {}
    void Track(OSIControl*, OSIEvent&, bool* keepTracking, bool* changed) override {
        *keepTracking = false;
        *changed = false;
    }
    bool Key(OSIControl*, OSIEvent&) override { return false; }
    void Activate(OSIControl*, bool) override {}
    void Idle(OSIControl*) override {}
    void EditChanged(OSIWindow*, OSIControl*, OSIEvent&) override {}
    void GetValue(OSIControl*, int16_t, int16_t, void*) override {}
    void SetValue(OSIControl*, int16_t, int16_t, const void*) override {}
};

// The installed layer (OSINoControlLayer until one is installed).
OSIControlLayer& OSIGetControlLayer();
// Installs a layer that lives as long as the program; null puts back OSINoControlLayer.
void OSISetControlLayer(OSIControlLayer* layer);
