// OSIColorPicker: the small floating window a colour control opens from its picker spot, with
// the colour as RGB and HSL fields in percent and two areas painted in it. Each field edit
// changes the control's colour at once and is reported to the control's window.
#pragma once
#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIPoint.h"
#include "platform/windows/OSIWindow.h"

class OSIControlColor;

class OSIColorPicker : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 8000;

    // Null when the window cannot be built (its template missing, say).
    static OSIColorPicker* Create(OSIPoint& at, OSIWindow* owner, OSIControlColor* control);
    // Built from its template, its content at the screen point, shown and filled in.
    OSIColorPicker(OSIPoint& at, OSIWindow* owner, OSIControlColor* control);
    ~OSIColorPicker() override;

    // Refreshes the fields and the areas from the control's colour.
    void Update();

    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    const OSIFloatColor& WorkingHSL() const { return hsl_; }
    OSIControlColor* GetColorControl() const { return control_; }
    OSIWindow* GetOwnerWindow() const { return owner_; }

private:
    void SetField(int32_t id, float fraction);
    void PaintAreas();

    OSIFloatColor hsl_{0, 0, 0};
    OSIWindow* owner_ = nullptr;
    OSIControlColor* control_ = nullptr;
};
