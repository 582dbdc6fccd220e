// What the window layer asks of the controls layer above it: window templates and the control
// chain. The controls layer fills the table at start-up; with an empty table windows are built
// without templates and have no controls.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIControl;
class OSIEvent;
class OSIWindow;

// The header of a window template as the window constructor uses it.
struct OSIWindowHeader {
    OSIPoint size;
    OSIPoint minSize;
    OSIPoint maxSize;
    OSIPoint position;
    OSIString title;
    uint32_t flags = 0;
};

struct OSIControlLayer {
    // Reads the header of window template id: 0, or 1 when it cannot be read.
    OSIErr (*loadHeader)(uint16_t id, OSIWindowHeader& header) = nullptr;
    // Builds the control chain of template id for the window (null when it has none); false
    // when the template is damaged, and then nothing is built.
    bool (*buildControls)(OSIWindow* window, uint16_t id, OSIControl** head) = nullptr;
    // Deletes a chain from its head.
    void (*deleteChain)(OSIControl* head) = nullptr;
    OSIControl* (*next)(OSIControl* control) = nullptr;
    int32_t (*id)(OSIControl* control) = nullptr;
    OSIType (*kind)(OSIControl* control) = nullptr;
    OSIRect (*rect)(OSIControl* control) = nullptr;
    void (*draw)(OSIControl* control) = nullptr;
    // Chain walks from the head.
    OSIControl* (*findAt)(OSIControl* head, OSIPoint point) = nullptr;
    OSIControl* (*findById)(OSIControl* head, int32_t id) = nullptr;
    // The first focusable control after `after` (the first of all when after is null).
    OSIControl* (*nextFocusable)(OSIControl* head, OSIControl* after) = nullptr;
    void (*show)(OSIControl* head, bool shown) = nullptr;
    void (*windowResized)(OSIControl* head, OSIPoint delta) = nullptr;
    // One control.
    void (*track)(OSIControl* control, OSIEvent& event, bool* keepTracking,
                  bool* changed) = nullptr;
    bool (*key)(OSIControl* control, OSIEvent& event) = nullptr; // true: value changed
    void (*activate)(OSIControl* control, bool on) = nullptr;
    void (*idle)(OSIControl* control) = nullptr;
};
OSIControlLayer& OSIGetControlLayer();
