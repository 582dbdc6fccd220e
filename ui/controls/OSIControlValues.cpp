// Value protocol helpers.
#include "ui/controls/OSIControlValues.h"

#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"

int32_t OSITruncate(float f) {
    if (!(f == f)) return 0;
    // Converting a float outside the integer's range is undefined in C++, so both ends are cut off
    // first. The literal rounds up to 2147483648, which makes the test catch every float that is
    // too large. Within the range the fraction is dropped: -3.7 gives -3.
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);
}

float OSIReadFloat(int16_t format, const void* in) {
    if (format == OSIControl::kFormatInt) return float(*static_cast<const int32_t*>(in));
    return *static_cast<const float*>(in);
}

int32_t OSIReadInt(int16_t format, const void* in) {
    if (format == OSIControl::kFormatInt) return *static_cast<const int32_t*>(in);
    return OSITruncate(*static_cast<const float*>(in));
}

void OSIWriteValue(int16_t format, float value, void* out) {
    if (format == OSIControl::kFormatInt)
        *static_cast<int32_t*>(out) = OSITruncate(value);
    else
        *static_cast<float*>(out) = value;
}

// The maximum wins in a reversed range: with minimum 10 and maximum 0, a value of 5 gives 0. NaN
// passes through unchanged.
float OSIClampMaxFirst(float value, float minimum, float maximum) {
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return value;
}

float OSIReadNumber(const OSIString& text) {
    const float v = text.ToFloat();
    // Only NaN differs from itself; it becomes 0 here because the clamp would let it through.
    return v == v ? v : 0.0f;
}

void OSIAppendOrClear(OSIStringList& items, const void* in) {
    if (in)
        items.Append(*static_cast<const OSIString*>(in));
    else
        items.RemoveAll();
}

