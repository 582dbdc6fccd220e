// BrushStroke: the stroke engine every mesh brush shares. It cuts a stroke's mouse path into
// evenly spaced dabs (with symmetry copies, back-surface passes, line strokes and a 0.02 s
// event gate) and gives a dab's weight at any point of its brush frame from the current brush's
// profile, outline, tilt, noise, depth falloff, strength and pen pressure. The brush palette
// holds its settings; view-space units throughout (the view's shorter side spans 400).
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"

class Brush;
struct ToolContext;

class BrushStroke {
public:
    // The ranges the settings are kept in; a replayed or stored value outside them is refused.
    static constexpr int32_t kSymmetryCount = 12;
    static constexpr int32_t kDepthModes = 3;
    static constexpr float kMaxSize = 200.0f;
    // Seconds between two accepted live events.
    static constexpr float kEventGate = 0.02f;

    BrushStroke();
    virtual ~BrushStroke();
    BrushStroke(const BrushStroke&) = delete;
    BrushStroke& operator=(const BrushStroke&) = delete;

    // True when the values are settings the engine can run (symmetry 0..11, depth mode 0..2,
    // spacing 0..1, size 0..200, none of them NaN).
    static bool ValidSymmetry(int32_t symmetry);
    static bool ValidDepthMode(int32_t mode);
    static bool ValidSpacing(float spacing);
    static bool ValidSize(float size);
    // Setters for values from outside (pop-ups, recorded steps): 1 and nothing changed when the
    // value is out of range.
    [[nodiscard]] OSIErr SetSymmetry(int32_t value);
    [[nodiscard]] OSIErr SetDepthMode(int32_t value);
    [[nodiscard]] OSIErr SetSpacing(float value);
    [[nodiscard]] OSIErr SetSize(float value);

    void SetCenter(float x, float y, float z);
    void SetAxisX(float x, float y, float z);
    void SetAxisY(float x, float y, float z);
    void SetAxisZ(float x, float y, float z);
    void SetCenter(const OSIVector3& p) { SetCenter(p.x, p.y, p.z); }
    void SetAxisX(const OSIVector3& p) { SetAxisX(p.x, p.y, p.z); }
    void SetAxisY(const OSIVector3& p) { SetAxisY(p.x, p.y, p.z); }
    void SetAxisZ(const OSIVector3& p) { SetAxisZ(p.x, p.y, p.z); }

    // The dab's weight at p, -1..1; 0 outside the square of half-width `size` (checked first).
    float StrengthAt(const OSIVector3& p);
    // Mouse down.
    void BeginStroke(ToolContext& ctx);
    // Each event while the button is held; false: ignore the event.
    bool PrepareStrokeStep(ToolContext& ctx);
    // Mouse up: the dabs of a line stroke (none for other strokes).
    void PrepareStrokeStepContinuous(ToolContext& ctx);
    // How many dabs the next event at `point` would lay with a brush of `size` (release: the
    // mouse-up step), before symmetry copies; a double, so that no count overflows.
    double DabsAhead(const OSIVector3& point, float size, bool release) const;
    // The next dab of the prepared event; false when none is left.
    bool NextDab(OSIVector3& dab, OSIVector3& previous, bool& frontSide);
    // The radius within which the current brush has a visible effect.
    float EffectiveRadius() const;
    // Symmetry copies per dab position for a symmetry setting (1 for an invalid one).
    static int32_t CopiesOf(int32_t symmetry);

    void SaveSettings();
    void RestoreSettings();
    void SetReplaying(bool on) { replaying = on; }

    // ---- Settings, stroke values and stroke state ----
    bool replaying = false;
    Brush* brush = nullptr;      // the current tip, not owned
    Brush* savedBrush = nullptr; // the kept profile (owned by the palette)
    int32_t depthMode = 0;
    int32_t savedDepthMode = 0;
    int32_t symmetry = 0;
    int32_t savedSymmetry = 0;
    float spacing = 1.0f;
    float savedSpacing = 1.0f;
    int32_t tiltMode = 0;
    float fixedTiltH = 0.0f;
    float tiltH = 0.0f;
    float fixedTiltV = 0.0f;
    float tiltV = 0.0f;
    float size = 50.0f;
    float savedSize = 50.0f;
    float strength = 1.0f;
    float effectiveStrength = 1.0f;
    OSIVector3 center{0, 0, 0};
    OSIVector3 axisX{0, 0, 0};
    OSIVector3 axisY{0, 0, 0};
    OSIVector3 axisZ{0, 0, 0};
    int32_t lineStroke = 0;
    OSIVector3 lastPathPoint{0, 0, 0};
    float lastEventTime = 0.0f;
    int32_t backPass = 0;
    int32_t symmetryCopy = 0;
    float pathRemainder = 0.0f;
    int32_t dabCount = 0;
    int32_t dabIndex = 0;
    OSIVector3 dabFrom{0, 0, 0};
    OSIVector3 dabTo{0, 0, 0};
    bool tiltActive = false;
    float tiltStretch = 0.0f;
    float tiltCos = 1.0f, tiltSin = 0.0f;
    float tiltCosFore = 1.0f, tiltSinFore = 0.0f;

    // Scan-line point-in-triangle test with linear interpolation of each corner's third value.
    static bool TriangleInterpolate(const OSIVector3& p, OSIVector3 v0, OSIVector3 v1,
                                    OSIVector3 v2, float& out);

private:
    void UpdateTilt(ToolContext* ctx);
    void UpdatePressure(ToolContext& ctx);
    void ApplySymmetry(OSIVector3& p) const;
    void AdvanceDab();
};

// The engine the brush tools use: the brush palette's, set by its constructor (null when there
// is none; the tools then do nothing).
BrushStroke* TheBrushStroke();
void SetBrushStroke(BrushStroke* engine);
