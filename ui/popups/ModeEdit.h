// ModeEdit: the modal mode chooser, three modes side by side as 32 x 32 pictures from the
// caller's picture sheet; the one picked is written into the caller's variable at the release.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"
#include "ui/popups/OSIPopUpWindow.h"

class OSIEvent;
class OSIImage;

class ModeEdit : public OSIPopUpWindow {
public:
    static constexpr int32_t kModes = 3;
    static constexpr int32_t kCell = 32;
    // Mode i's normal look at columns 32i..32i+31 of these rows; its chosen look 32 rows lower.
    static constexpr int32_t kSheetTop = 400;
    static constexpr int32_t kSheetWidth = kModes * kCell;
    static constexpr int32_t kSheetHeight = kSheetTop + 2 * kCell;

    // Whether a sheet holds every cell in both looks; a sheet that does not is refused.
    static bool SheetFits(const OSIImage* sheet);

    // Opens the chooser with its content's top-left corner at the screen point (which receives
    // the position used) and tracks it; the variable changes only when another mode is picked.
    // Nothing opens without a variable or with a sheet that does not fit.
    static void Run(OSIPoint* point, const OSIImage* sheet, int32_t* value);

    // Throws when the point or the variable is null or the sheet does not fit.
    ModeEdit(OSIPoint* point, const OSIImage* sheet, int32_t* value);
    ~ModeEdit() override;

    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    // -1 while the mode shown is the variable's, else the mode shown.
    int32_t GetChoice() override { return choice_ == *value_ ? -1 : choice_; }

private:
    const OSIImage* sheet_ = nullptr;
    int32_t* value_ = nullptr;
    int32_t choice_ = 0;
};
