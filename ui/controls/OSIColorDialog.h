// OSIColorDialogWindow: the program's own modal colour dialog. A hue and saturation field and
// a lightness strip to drag in, RGB and HSL number boxes, the chosen colour, the session's 16
// custom colours, OK and Cancel. Built from window template 8004.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIColor.h"
#include "platform/types/OSIFloatColor.h"
#include "platform/windows/OSIColorDialog.h"
#include "platform/windows/OSIWindow.h"

class OSIImage;

class OSIColorDialogWindow : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 8004;
    enum : int32_t {
        kRed = 1,
        kGreen,
        kBlue,
        kHue,
        kSaturation,
        kLightness,
        kField = 10,
        kStrip,
        kSwatch,
        kCustom,
        kAddCustom = 20,
        kOK,
        kCancel
    };

    // Shown centred across and a third down the screen. The answer lands in *confirmed and
    // *chosen when OK closes it; Cancel and the close box leave both alone.
    OSIColorDialogWindow(const OSIColor& start, uint32_t (&custom)[16], bool* confirmed,
                         OSIColor* chosen);
    ~OSIColorDialogWindow() override;

    void ControlChanged(OSIEvent& event) override;
    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    const OSIColor& Current() const { return rgb_; }
    const OSIFloatColor& CurrentHSL() const { return hsl_; }

private:
    void FromRGB();
    void FromHSL();
    void WriteFields(bool rgb, bool hsl);
    void SetField(int32_t id, int32_t value);
    void PointAt(int32_t area, OSIPoint where);
    OSIRect Area(int32_t id);
    void DrawAreas();
    void MakeField();

    uint32_t* custom_;
    bool* confirmed_;
    OSIColor* chosen_;
    OSIColor rgb_;
    OSIFloatColor hsl_{0, 0, 0};
    std::unique_ptr<OSIImage> field_;
    int32_t dragging_ = 0;
    int32_t nextCustom_ = 0;
};

// The dialog OSIColor::PickWithSystemDialog runs: one modal OSIColorDialogWindow.
class OSIControlsColorDialog : public OSIColorDialogUI {
public:
    bool Run(OSIColor& colour, uint32_t (&custom)[16]) override;
};
