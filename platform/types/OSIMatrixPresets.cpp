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
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

}  // namespace

void OSIMatrix::SetStandardView(int32_t index) {
    switch (index) {
    case 0: SetRotation(0.0f, 1.0f, 0.0f, 0.0f); break;             // front
    case 1: SetRotation(-kQuarterTurn, 0.0f, 1.0f, 0.0f); break;    // right
    case 2: SetRotation(kQuarterTurn, 1.0f, 0.0f, 0.0f); break;     // top
    case 3: SetRotation(kHalfTurn, 0.0f, 1.0f, 0.0f); break;        // back
    case 4: SetRotation(kQuarterTurn, 0.0f, 1.0f, 0.0f); break;     // left
    case 5: SetRotation(-kQuarterTurn, 1.0f, 0.0f, 0.0f); break;    // bottom
    case 6:                                                          // iso
        SetRotation(0.0f, 1.0f, 0.0f, 0.0f);
        Rotate(kEighthTurn, 1.0f, 0.0f, 0.0f);
        Rotate(-kEighthTurn, 0.0f, 1.0f, 0.0f);
        break;
    default: break;
    }
}

void OSIMatrix::SetStandardViewInverse(int32_t index) {
    switch (index) {
    case 0: SetRotation(0.0f, 1.0f, 0.0f, 0.0f); break;
    case 1: SetRotation(kQuarterTurn, 0.0f, 1.0f, 0.0f); break;
    case 2: SetRotation(-kQuarterTurn, 1.0f, 0.0f, 0.0f); break;
    case 3: SetRotation(kHalfTurn, 0.0f, 1.0f, 0.0f); break;
    case 4: SetRotation(-kQuarterTurn, 0.0f, 1.0f, 0.0f); break;
    case 5: SetRotation(kQuarterTurn, 1.0f, 0.0f, 0.0f); break;
    case 6:
        SetIdentity();
        Rotate(-kEighthTurn, 0.0f, 1.0f, 0.0f);
        Rotate(-kEighthTurn, 1.0f, 0.0f, 0.0f);
        break;
    default: break;
    }
}

int32_t OSIMatrix::FindStandardView() const {
    for (int32_t i = 0; i < 7; ++i) {
        OSIMatrix preset;
        preset.SetStandardView(i);
        if (SameElements(preset, *this))
            return i;
    }
    return -1;
}

int32_t OSIMatrix::FindStandardViewInverse() const {
    for (int32_t i = 0; i < 7; ++i) {
        OSIMatrix preset;
        preset.SetStandardViewInverse(i);
        if (SameElements(preset, *this))
            return i;
    }
    return -1;
}
