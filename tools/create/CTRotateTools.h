// The object transform tools that turn and resize about the selection's centre at the press:
// the trackball in view space, turns about world x, y and z, bank about the line of sight, and
// scale (uniform or along one of the object's own axes, chosen in its options window).
#pragma once
#include "platform/windows/OSIWindow.h"
#include "tools/create/CTObjectXForm.h"

class CTRotateObject : public CTObjectXForm {
public:
    CTRotateObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
};

class CTBankObject : public CTObjectXForm {
public:
    CTBankObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
};

// A turn about one world axis by 0.01 radian per pixel of horizontal movement.
class CTRotateAxisObject : public CTObjectXForm {
public:
    CTRotateAxisObject(OSIType toolId, int32_t picture, int32_t nameIndex, OSIVector3 axis);
    void ApplyToObject(ToolContext* context, Object* object) override;

private:
    OSIVector3 axis_;
};

class CTRotateXObject : public CTRotateAxisObject {
public:
    CTRotateXObject();
};

class CTRotateYObject : public CTRotateAxisObject {
public:
    CTRotateYObject();
};

class CTRotateZObject : public CTRotateAxisObject {
public:
    CTRotateZObject();
};

class CTScaleObject : public CTObjectXForm {
public:
    CTScaleObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
    // Opens a further options window each call.
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }

    // 0 uniform, 1 along the object's own x axis, 2 its y axis, 3 its z axis; any other value
    // scales nothing.
    int32_t scaleMode = 0;
};

// The scale tool's options: the mode in control 100, confirmed by 0 and discarded by 1.
class CTScaleObjectOptions : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 6001;
    enum : int32_t { kConfirm = 0, kCancel = 1, kMode = 100 };

    explicit CTScaleObjectOptions(CTScaleObject* tool); // throws when it cannot be built
    void ControlChanged(OSIEvent& event) override;

private:
    CTScaleObject* tool_; // not owned; the tools live as long as the program
    bool closing_ = false;
};
