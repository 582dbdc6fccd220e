// The editor of a recorded height-map projection step: its projection (which rewrites the
// step's id), its amount in percent, its four channel boxes and its brightness and contrast in
// percent. OK writes the step back through the task step rewrite (a file changed under the
// window is refused and the failure reported, the window kept); Cancel writes nothing. A step
// that cannot be read opens no window.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/windows/OSIWindow.h"
#include "tools/relief/ReliefworksMap.h"

class ReliefworksMapOptions : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 1010;
    enum Item : int32_t {
        kOKItem = 0,
        kCancelItem = 1,
        kAmountItem = 100,
        kProjectionItem = 200,
        kAlphaItem = 300, // 300 to 303: alpha, red, green, blue
        kBrightnessItem = 400,
        kContrastItem = 401,
    };

    // The editor, shown; null when it cannot be made or the step cannot be read (reported).
    static ReliefworksMapOptions* Create(const OSIFile* taskFile, int32_t stepOffset);
    ReliefworksMapOptions(const OSIFile* taskFile, int32_t stepOffset);
    // Redraws the task palette's step list.
    ~ReliefworksMapOptions() override;

    void ControlChanged(OSIEvent& event) override;

    // The projection index of a step id (0 for any other id) and back.
    static int32_t ProjectionOf(OSIType id);
    static OSIType IdOf(int32_t projection);
    // The values of the window's controls into the fields, then the step rewritten: 0, or the
    // failure's status with the file as it was.
    [[nodiscard]] OSIErr WriteStep();

    OSIFileSpec taskFile;
    int32_t stepOffset = 0;
    OSIType stepId = 0;
    int32_t projection = 0;
    float amount = 0.0f;     // percent
    uint32_t channelMask = 0;
    float brightness = 0.0f; // percent
    float contrast = 0.0f;   // percent
    OSIMatrix matrix{};      // as read; never changed
};
