// Longitude and latitude of a direction.
#include "scene/display/SphericalProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Full precision: a direction along the seam or at a pole gives exactly 1.
constexpr double kPi = std::numbers::pi;

void ProjectDirectionSpherical(const OSIVector3& d, float* lon, float* lat) {
    *lon = *lat = 0.0f;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f)) return;
    *lat = float(std::asin(double(std::clamp(d.y / length, -1.0f, 1.0f))) * 2.0 / kPi);
    const float r = std::sqrt(d.x * d.x + d.z * d.z);
    if (!(r > 0.0f)) return;
    const float a = float(std::acos(double(std::clamp(d.z / r, -1.0f, 1.0f))) / kPi);
    *lon = d.x < 0.0f ? -a : a;
}
