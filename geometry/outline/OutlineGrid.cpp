// Outline grid: the least and greatest bits the coordinates take.
#include "geometry/outline/OutlineGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

void OutlineGrid::Add(double v) {
    if (!std::isfinite(v)) {
        finite_ = false;
        return;
    }
    if (v == 0.0) return;
    int exponent = 0;
    const double fraction = std::fabs(std::frexp(v, &exponent)); // in [0.5, 1)
    const uint64_t bits = uint64_t(std::ldexp(fraction, 53));
    const int32_t low = exponent - 53 + std::countr_zero(bits);
    lowest_ = any_ ? std::min(lowest_, low) : low;
    highest_ = any_ ? std::max(highest_, int32_t(exponent)) : int32_t(exponent);
    any_ = true;
}

bool OutlineGrid::Exact() const {
    // Far enough from the ends of the exponents that products of two values neither round
    // below the least normal nor overflow.
    return finite_ &&
           (!any_ || (highest_ - lowest_ <= kExactGridBits && lowest_ >= -500 && highest_ <= 500));
}

int64_t OutlineGrid::Whole(double v) const {
    return int64_t(std::ldexp(v, -lowest_));
}
