// Window templates (WIND resources): the header that gives a window its frame, title, size
// limits and flags, and the control factory that builds the window's control chain from the
// template's control records.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIControl;
class OSIWindow;

class OSIWindowTemplate {
public:
    OSIWindowTemplate();

    // Reads the header of WIND id: 0, or 1 (and valid cleared) when it cannot be read.
    [[nodiscard]] static OSIErr Load(uint16_t id, OSIWindowTemplate& tmpl);
    // Reads the template again and builds its controls: the head of the chain, or null both
    // for a template without controls (valid stays set) and on failure (valid cleared, nothing
    // built).
    static OSIControl* CreateControls(OSIWindow* window, uint16_t id, OSIWindowTemplate& tmpl);

    OSIPoint size;
    OSIPoint minSize;
    OSIPoint maxSize;
    OSIPoint position;
    OSIString title;
    uint32_t flags = 0;
    bool valid = true;
};

// Sets a control's value (tag 2) and its second value (tag 0), both as integers, redraws it
// and tells its window of the change.
void OSIControlSetValueAndNotify(OSIControl* control, int32_t value, int32_t second);
// The integer value (tag 2) of the window's control with that id; 0, or nothing set, without one.
int32_t OSIGetControlInt(const OSIWindow* window, int32_t id);
void OSISetControlInt(OSIWindow* window, int32_t id, int32_t value);

// Limits of what a template may hold; larger ones are refused as damaged.
constexpr int32_t kOSITemplateMaxBytes = 256 * 1024;
constexpr int kOSITemplateMaxControls = 4096;
constexpr int kOSITemplateMaxPageDepth = 4;
