// FXFX: the FX proxy tool, the one FX tool of the FX workspace's tool list. It passes the
// object test, the keyframe need, the options request, the mouse and the status text on to the
// current FX; its own icon and name are its button's.
#pragma once
#include "palettes/fx/FX.h"

class FXFX : public Tool {
public:
    // Throws when its picture cannot be read.
    FXFX();

    // Without a current FX every call answers 0 and leaves the text empty.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override;
    int32_t OpenOptions() override;
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void StatusText(ToolContext* context, OSIString& text) override;
};

// Registers the FX tools' makers with the tool set (before it is made at start-up).
void RegisterFXTools();
