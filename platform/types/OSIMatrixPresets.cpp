// The model view's seven view-direction presets and seven rotation presets. They are built with
// SetRotation and Rotate so their elements are exactly those single-precision results: the Find
// operations and documents that saved a preset depend on bit-for-bit equal elements.
#include "platform/types/OSIMatrix.h"

#include <cstdint>

namespace {

// Angles are formed in double with the program's pi, then stored as float.
const float kQuarterTurn = float(kOSIPi * 0.5);
const float kEighthTurn = float(kOSIPi * 0.25);
const float kHalfTurn = float(kOSIPi);

bool SameElements(const OSIMatrix& a, const OSIMatrix& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

// One turn about a coordinate axis; presets 0-5 are a single SetRotation each.
struct Turn {
    float angle;
    float x, y, z;
};

// Front, right, top, back, left, bottom.
const Turn kViewTurns[6] = {
    {0.0f, 1, 0, 0},      {-kQuarterTurn, 0, 1, 0}, {kQuarterTurn, 1, 0, 0},
    {kHalfTurn, 0, 1, 0}, {kQuarterTurn, 0, 1, 0},  {-kQuarterTurn, 1, 0, 0},
};
const Turn kRotationTurns[6] = {
    {0.0f, 1, 0, 0},      {kQuarterTurn, 0, 1, 0},  {-kQuarterTurn, 1, 0, 0},
    {kHalfTurn, 0, 1, 0}, {-kQuarterTurn, 0, 1, 0}, {kQuarterTurn, 1, 0, 0},
};

} // namespace

void OSIMatrix::SetStandardView(int32_t index) {
    if (index >= 0 && index < 6) {
        const Turn& t = kViewTurns[index];
        SetRotation(t.angle, t.x, t.y, t.z);
    } else if (index == 6) {
        // Iso: an eighth turn about X, then one back about Y.
        SetRotation(0.0f, 1, 0, 0);
        Rotate(kEighthTurn, 1, 0, 0);
        Rotate(-kEighthTurn, 0, 1, 0);
    }
}

void OSIMatrix::SetStandardViewInverse(int32_t index) {
    if (index >= 0 && index < 6) {
        const Turn& t = kRotationTurns[index];
        SetRotation(t.angle, t.x, t.y, t.z);
    } else if (index == 6) {
        SetIdentity();
        Rotate(-kEighthTurn, 0, 1, 0);
        Rotate(-kEighthTurn, 1, 0, 0);
    }
}

int32_t OSIMatrix::FindStandardView() const {
    for (int32_t i = 0; i < 7; ++i) {
        OSIMatrix preset;
        preset.SetStandardView(i);
        if (SameElements(preset, *this)) return i;
    }
    return -1;
}

int32_t OSIMatrix::FindStandardViewInverse() const {
    for (int32_t i = 0; i < 7; ++i) {
        OSIMatrix preset;
        preset.SetStandardViewInverse(i);
        if (SameElements(preset, *this)) return i;
    }
    return -1;
}
