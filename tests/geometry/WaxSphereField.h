// A sphere's field written into wax values analytically, and the check that a grid's surface
// lies within a tolerance of that sphere, both over the interior cells mapped onto 0..1.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace waxsphere {

constexpr float kCentre = 0.5f;
constexpr float kRadius = 0.3f;

// Cell c of an axis of n cells at (c - 1) / (n - 2): the interior spans 0..1.
inline float Unit(int32_t c, int32_t n) {
    return float(c - 1) / float(n - 2);
}
inline float Distance(const int32_t c[3], const int32_t n[3]) {
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float u = Unit(c[a], n[a]) - kCentre;
        d2 += u * u;
    }
    return std::sqrt(d2);
}
inline int64_t At(const int32_t n[3], int32_t x, int32_t y, int32_t z) {
    return (int64_t(n[2]) * y + z) * n[0] + x;
}

// Field 10 x (radius - distance), clamped to -1..1; the outer layer -1.
inline void Fill(float* values, const int32_t n[3]) {
    for (int32_t y = 0; y < n[1]; ++y)
        for (int32_t z = 0; z < n[2]; ++z)
            for (int32_t x = 0; x < n[0]; ++x) {
                const int32_t c[3] = {x, y, z};
                const bool outer =
                    x == 0 || y == 0 || z == 0 || x == n[0] - 1 || y == n[1] - 1 || z == n[2] - 1;
                const float f = 10.0f * (kRadius - Distance(c, n));
                values[At(n, x, y, z)] = outer ? -1.0f : std::fmax(-1.0f, std::fmin(1.0f, f));
            }
}

// Every interior cell farther than `cells` cells (of this grid) from the sphere's surface is
// inside (value 0 or more) exactly when the sphere holds it. Empty, or the first cell wrong.
inline std::string SurfaceWithin(const float* values, const int32_t n[3], float cells) {
    const float tolerance = cells / float(n[0] - 2);
    for (int32_t y = 1; y < n[1] - 1; ++y)
        for (int32_t z = 1; z < n[2] - 1; ++z)
            for (int32_t x = 1; x < n[0] - 1; ++x) {
                const int32_t c[3] = {x, y, z};
                const float off = Distance(c, n) - kRadius;
                if (std::fabs(off) <= tolerance) continue;
                const bool inside = values[At(n, x, y, z)] >= 0.0f;
                if (inside != (off < 0.0f))
                    return "cell " + std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string(z) + " value " + std::to_string(values[At(n, x, y, z)]);
            }
    return "";
}

} // namespace waxsphere
