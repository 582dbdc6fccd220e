// LumicastOptions: the render settings window (template 200). It shows the Project's render
// settings, keeps the size preset, the frame count and the notes on corrected values in step
// while the user edits, and on OK stores everything as one undo step and starts the render the
// output kind asks for.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class Object;

class LumicastOptions : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 200;

    // Control ids of template 200.
    enum : int32_t {
        kOK = 0,
        kCancel = 1,
        kWorld = 10,
        kWidth = 100,
        kHeight = 101,
        kCamera = 102,
        kOutputKind = 103,
        kCodec = 106,
        kQuality = 107,
        kSizePreset = 108,
        kOversampling = 200,
        kShadingLevel = 201,
        kSmoothing = 202,
        kNoAdaptive = 203,
        kGlow = 300,
        kShadows = 400,
        kOutlineMode = 500,
        kOutlineColour = 501,
        kShadowTint = 502,
        kBackgroundColour = 503,
        kFillMode = 504,
        kSmoothness = 505,
        kHighlights = 506,
        kOutlineWidth = 507,
        kGridDetail = 508,
        kStartTime = 600,
        kCurrentTime = 601,
        kEndTime = 602,
        kFrameRate = 603,
        kFrameCount = 604,
        kPingPong = 605,
        kEndNote = 650,
        kRateNote = 651,
        kCountNote = 652,
    };

    static constexpr int32_t kPresetCount = 10;
    static constexpr int32_t kNoPreset = 10;
    struct Size {
        int32_t width, height;
    };
    static constexpr Size kSizePresets[kPresetCount] = {
        {128, 128}, {160, 120}, {320, 240}, {400, 300},  {550, 400},
        {640, 284}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

    // The window for the camera the render tool was pressed with (may be null or no camera),
    // shown; null when it cannot be made (nothing is reported).
    static LumicastOptions* Create(Object* camera);
    explicit LumicastOptions(Object* camera); // throws when the window cannot be built
    ~LumicastOptions() override = default;

    void ControlChanged(OSIEvent& event) override { HandleControl(event); }
    void HandleControl(OSIEvent& event);

    // Item 108 from the width and height fields: the first preset of that size, else 10.
    void SelectSizePreset();
    // The width and height fields from preset `index` (below 0 counts as 0; above 9 nothing).
    void ApplySizePreset(int32_t index);
    // The frame count field from the start, end and rate fields.
    void UpdateFrameCount();
    // The rate field from the start and end fields and the frame count.
    void UpdateFrameRate();
    // The notes 650-652 on the corrected end time, frame rate and frame count.
    void ShowTimingHints();

    // The frames that trunc((end - start) x rate) gives with the end raised to start + 0.01
    // and the rate limited to 1..600, limited to 1..30000.
    static int32_t FramesOfRange(float start, float end, float rate);

private:
    // OK: every setting into the Project as one undo step, then the render of the output kind.
    void Confirm();
    // Reads the controls into the Project (the confirm step's reads, in order).
    void StoreSettings();
    void StartRender();
    void FillCameraMenu(Object* camera);
    void FillCodecMenu();
};

// Registers the window's maker with the render tool; the program calls it at start-up.
void RegisterLumicastOptionsMaker();
