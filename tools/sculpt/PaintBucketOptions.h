// The editor of a recorded paint-bucket step: the step's colour as red, green and blue
// percentages with a swatch; OK writes the colour back through the task step rewrite (a file
// changed under the window is refused and the failure reported, the window kept), Cancel
// writes nothing. A step that cannot be read opens no window.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIFloatColor.h"
#include "platform/windows/OSIWindow.h"

class PaintBucketOptions : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 1012;
    enum Item : int32_t {
        kOKItem = 0,
        kCancelItem = 1,
        kSwatchItem = 200,
        kRedItem = 201,
        kGreenItem = 202,
        kBlueItem = 203,
        kPickItem = 204,
    };

    // The editor, shown; null when it cannot be made or the step cannot be read (reported).
    static PaintBucketOptions* Create(const OSIFile* taskFile, int32_t stepOffset);
    PaintBucketOptions(const OSIFile* taskFile, int32_t stepOffset);
    // Redraws the task palette's step list.
    ~PaintBucketOptions() override;

    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    // 0x00RRGGBB of the colour, each channel trunc(c x 255) held to 0..255.
    uint32_t Packed() const;
    // The step with the colour: 0, or the failure's status with the file as it was.
    [[nodiscard]] OSIErr WriteStep();

    OSIFileSpec taskFile;
    int32_t stepOffset = 0;
    OSIFloatColor color{0.0f, 0.0f, 0.0f};

private:
    void ShowValues();
    void PaintSwatch();
};
