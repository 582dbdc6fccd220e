// The editor of a recorded morph step: the mix and the amount in percent and the use of
// target A and target B. OK writes them back through the task step rewrite (a file changed
// under the window is refused and the failure reported, the window kept); Cancel writes
// nothing. A step that cannot be read opens no window, so no value it did not read is shown.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/windows/OSIWindow.h"

class MorphMorphOptions : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 1011;
    enum Item : int32_t {
        kOKItem = 0,
        kCancelItem = 1,
        kMixItem = 100,
        kAmountItem = 101,
        kTargetAItem = 200,
        kTargetBItem = 201,
    };

    // The editor, shown; null when it cannot be made or the step cannot be read (reported).
    static MorphMorphOptions* Create(const OSIFile* taskFile, int32_t stepOffset);
    MorphMorphOptions(const OSIFile* taskFile, int32_t stepOffset);
    // Redraws the task palette's step list.
    ~MorphMorphOptions() override;

    void ControlChanged(OSIEvent& event) override;
    // The controls' values into the step: 0, or the failure's status with the file as it was.
    [[nodiscard]] OSIErr WriteStep();

    OSIFileSpec taskFile;
    int32_t stepOffset = 0;
    OSIType stepId = 0;
    uint32_t enableBits = 0;
    float mix = 0.0f;    // percent
    float amount = 0.0f; // percent
};
