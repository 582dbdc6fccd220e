// The step editors of the one-amount FX: a small window showing the amount of one recorded
// step as a percentage; OK writes the step back with the new amount (through the task step
// rewrite, so a file changed under the window is refused and a failure keeps the window),
// Cancel writes nothing. FXParamEdit shows the centred percentage, FXParam0Edit the plain one.
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "tools/fx/FXOptionsWindow.h"

class FXStepEdit : public FXOptionsWindow {
public:
    enum : int32_t { kAmountItem = 100 };
    // The amount's conversions between the step and the field.
    struct Scale {
        float (*shown)(float amount);
        float (*stored)(float shown);
    };

    // Throws when the template cannot be made or the step cannot be read (that is reported).
    FXStepEdit(uint16_t templateId, Scale scale, const OSIFile* file, int32_t offset,
               const OSIString& title);

    OSIMatrix matrix{};
    float amount = 0.0f; // as the field shows it while the window is open

protected:
    // The step with the field's amount.
    [[nodiscard]] OSIErr WriteStep() override;
    void Changed(int32_t id) override;

private:
    Scale scale_;
};
class FXParamEdit : public FXStepEdit {
public:
    static constexpr uint16_t kTemplate = 1007;
    // The editor, shown; null when it cannot be made or the step cannot be read.
    static FXParamEdit* Create(const OSIFile* taskFile, int32_t stepOffset,
                               const OSIString& title);
    FXParamEdit(const OSIFile* taskFile, int32_t stepOffset, const OSIString& title);
    // The amount of a centred percentage: p x 0.005 + 0.5.
    static float Stored(float percent);
};

class FXParam0Edit : public FXStepEdit {
public:
    static constexpr uint16_t kTemplate = 1006;
    static FXParam0Edit* Create(const OSIFile* taskFile, int32_t stepOffset,
                                const OSIString& title);
    FXParam0Edit(const OSIFile* taskFile, int32_t stepOffset, const OSIString& title);
    // The amount of a plain percentage: p / 100.
    static float Stored(float percent);
};
