// Trilinear resampling of wax field values between grid sizes.
#include "geometry/volume/WaxResample.h"

#include <algorithm>

#include "geometry/volume/Wax.h"

namespace {
// Carries field values between grids stored with x running fastest, then z, then y.
// WaxResampleValues turns each inner target cell into a source point, and WaxSampleTrilinear
// clamps that point per axis and blends the eight values around it. Target sizes need to pass
// WaxResolutionAllowed first, because a size of 2 would divide by zero.
int64_t Index(const int32_t n[3], int32_t x, int32_t y, int32_t z) {
    return (int64_t(n[2]) * y + z) * n[0] + x;
}

// The two cells and the weight of the upper one along an axis of n cells.
struct AxisSpan {
    int32_t low, high;
    float fraction;
};

// With n = 4, s = 1.25 gives cells 1 and 2 with weight 0.25, while 3.5 gives cell 3 twice with
// weight 0.
AxisSpan Span(float s, int32_t n) {
    int32_t i = int32_t(s);
    float f = s - float(i);
    if (i < 1) {
        i = 1;
        f = 0.0f;
    }
    // Tested after the lower clamp, so an axis of one cell ends at index 0.
    if (i >= n - 1) {
        i = n - 1;
        f = 0.0f;
    }
    i = std::max(i, 0);
    return {i, std::min(i + 1, n - 1), f};
}

float Lerp(float a, float b, float f) {
    return a * (1.0f - f) + b * f;
}
} // namespace

bool WaxResolutionAllowed(const int32_t size[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        // GridSizeUsable alone would let 2 through.
        if (size[axis] <= 2) return false;
    }
    return Wax::GridSizeUsable(size);
}

float WaxSampleTrilinear(const float* values, const int32_t n[3], const float s[3]) {
    const AxisSpan x = Span(s[0], n[0]), y = Span(s[1], n[1]), z = Span(s[2], n[2]);
    auto at = [&](int32_t cx, int32_t cy, int32_t cz) { return values[Index(n, cx, cy, cz)]; };
    // Blends one y slice along x, then z. All eight values are read even at weight 0, so Span must
    // keep both indices in range.
    auto plane = [&](int32_t cy) {
        const float near = Lerp(at(x.low, cy, z.low), at(x.high, cy, z.low), x.fraction);
        const float far = Lerp(at(x.low, cy, z.high), at(x.high, cy, z.high), x.fraction);
        return Lerp(near, far, z.fraction);
    };
    return Lerp(plane(y.low), plane(y.high), y.fraction);
}

void WaxResampleValues(const float* values, const int32_t n[3], float* out, const int32_t m[3]) {
    // The loops skip the outer layer, so this fill sets it. It also means out must not overlap
    // values.
    std::fill(out, out + int64_t(m[0]) * m[1] * m[2], -1.0f);
    // For n = 4 and m = 6 the step is 0.5, so inner cells 1 to 4 sample 1, 1.5, 2 and 2.5.
    float step[3];
    for (int axis = 0; axis < 3; ++axis)
        step[axis] = float(n[axis] - 2) / float(m[axis] - 2);
    for (int32_t y = 1; y <= m[1] - 2; ++y) {
        for (int32_t z = 1; z <= m[2] - 2; ++z) {
            for (int32_t x = 1; x <= m[0] - 2; ++x) {
                const float s[3] = {float(x - 1) * step[0] + 1.0f, float(y - 1) * step[1] + 1.0f,
                                    float(z - 1) * step[2] + 1.0f};
                out[Index(m, x, y, z)] = WaxSampleTrilinear(values, n, s);
            }
        }
    }
}
