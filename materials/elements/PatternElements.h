// The noise pattern, dot and gradient elements: each turns (u, v) and its scale into a pattern
// value that blends or chooses between its two sub-elements.
#pragma once
#include "materials/elements/CompositeElements.h"

// Declares one two-input pattern class per use, so the six patterns share one interface and differ
// in type id, menu index and title. Each class overrides both evaluation calls and takes the rest
// from SE2SubsScl. The macro is undefined again below, so it does not reach the files that include
// this header.
#define QV_PATTERN_ELEMENT(Class, typeId, menuIndex, title)                                        \
    class Class : public SE2SubsScl {                                                              \
    public:                                                                                        \
        static Class* Create();                                                                    \
        int32_t GetTypeId() const override { return typeId; }                                      \
        int32_t GetMenuIndex() const override { return menuIndex; }                                \
        OSIString GetName() const override { return title; }                                       \
        void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override; \
        void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,          \
                            float v) const override;                                               \
    };

// The first number is the type id, which WriteFrame puts at the head of a chunk, so changing it
// breaks saved files; the second is the menu index.
QV_PATTERN_ELEMENT(SENoise, 7, 12, "Noise")
QV_PATTERN_ELEMENT(SEClouds, 4, 10, "Clouds")
QV_PATTERN_ELEMENT(SERough, 8, 11, "Rough")
QV_PATTERN_ELEMENT(SERust, 10, 13, "Rust")
QV_PATTERN_ELEMENT(SEDots, 6, 14, "Dots")
QV_PATTERN_ELEMENT(SEGradient, 16, 15, "Gradient")

#undef QV_PATTERN_ELEMENT
