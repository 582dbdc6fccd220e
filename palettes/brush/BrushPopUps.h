// The brush palette's two option pop-ups, drawn from its picture sheet: SymmetryEdit picks one
// of twelve symmetry pictures (3 x 4 grid); TiltEdit picks the tilt mode and, on its dial, the
// fixed tilt direction. Each runs modally inside one call and writes the caller's settings at
// the release.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "ui/popups/OSIPopUpWindow.h"

class OSIEvent;
class OSIImage;

// The sheet's rows the pop-ups read: the dial (0-95), the symmetry pictures (96-223) and their
// highlighted form (224-351), in the leftmost 96 columns.
constexpr int32_t kBrushSheetPopUpWidth = 96;
constexpr int32_t kBrushSheetPopUpHeight = 352;
bool BrushSheetFitsPopUps(const OSIImage* sheet);

class SymmetryEdit : public OSIPopUpWindow {
public:
    // Throws when the sheet does not fit or the setting is null.
    SymmetryEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* value);
    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    int32_t GetChoice() override { return highlighted_ == *value_ ? -1 : highlighted_; }

private:
    const OSIImage* sheet_;
    int32_t* value_;
    int32_t highlighted_;
};

class TiltEdit : public OSIPopUpWindow {
public:
    TiltEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* mode, float* horizontal,
             float* vertical);
    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    int32_t GetChoice() override;

private:
    void DrawDial();
    void InvertBand(int32_t mode);

    const OSIImage* sheet_;
    int32_t* mode_;
    float* horizontal_;
    float* vertical_;
    int32_t currentMode_;
    float currentH_;
    float currentV_;
};

// Open, track and delete a pop-up; nothing happens (the settings stay) when it cannot be made.
void NewSymmetryEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* symmetry);
void NewTiltEdit(const OSIPoint& where, const OSIImage* sheet, int32_t* mode, float* horizontal,
                 float* vertical);
