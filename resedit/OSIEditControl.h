// The control-properties dialog of the layout editor: one control record's id, text in the
// current language, rectangle, visibility, three values and resize behaviour, written back
// when its OK reports a change.
#pragma once
#include <cstdint>

#include "resedit/OSIResDependentWindow.h"

class OSIResControl;

// WIND 9003: labels 98, 94, 93, 92; 1 id, 2 text, 3-4 left and top, 5-6 width and height,
// 7 visible, 8-10 the third, first and second value, 11-12 the horizontal and vertical resize
// choice; 0 OK.
class OSIEditControl : public OSIResDependentWindow {
public:
    static constexpr uint16_t kTemplate = 9003;
    // Null when the window cannot be made. Closes with the editor or the control.
    static OSIEditControl* Create(OSIWindow* editor, OSIResControl* control);
    OSIEditControl(OSIWindow* editor, OSIResControl* control);

    void FillFields();
    void ApplyFields();
    void ControlChanged(OSIEvent& event) override;
    OSIResControl* Control() const { return control_; }

    // The resize choice a control's flags show (0 fixed, 1 the far edge follows, 2 moves), and
    // the flags a choice writes; vertical uses the bits two places up.
    static int32_t ChoiceFromBits(int32_t bits);
    static int32_t BitsFromChoice(int32_t choice);

protected:
    void Forget() override;

private:
    OSIWindow* editor_;
    OSIResControl* control_;
};
