// Normalisers and the up vector of a viewing direction.
#include "platform/types/OSIVector.h"

#include <cmath>

void OSIDoubleVector2::Normalize() {
    double len = std::sqrt(x * x + y * y);
    if (len > 0.0) {
        x /= len;
        y /= len;
    }
}

void Vector3Normalize(OSIVector3& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
}

OSIVector3& OrthogonalUp(const OSIVector3& v, OSIVector3& out) {
    // v x (Y x v): the component of Y perpendicular to v, scaled by |v|^2.
    OSIVector3 u{-v.x * v.y, v.x * v.x + v.z * v.z, -v.z * v.y};
    float len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (len == 0.0f)
        out = {0.0f, 0.0f, -1.0f};
    else
        out = {u.x / len, u.y / len, u.z / len};
    return out;
}
