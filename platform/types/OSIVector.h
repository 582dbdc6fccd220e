// Small vector value types: three floats, two floats, two doubles, and the shared normalisers.
// Plain aggregates: `OSIVector3 v;` leaves the components unset, `OSIVector3 v{1, 2, 3}` sets them.
#pragma once

struct OSIVector3 {
    float x, y, z;

    // Each operation reads all of its inputs before it writes, so out may be this or other.
    OSIVector3& Add(OSIVector3& out, const OSIVector3& other) const {
        out = {x + other.x, y + other.y, z + other.z};
        return out;
    }
    OSIVector3& Subtract(OSIVector3& out, const OSIVector3& other) const {
        out = {x - other.x, y - other.y, z - other.z};
        return out;
    }
    OSIVector3& Scale(OSIVector3& out, float k) const {
        out = {x * k, y * k, z * k};
        return out;
    }
    // out = this x other, right-handed.
    OSIVector3& Cross(OSIVector3& out, const OSIVector3& other) const {
        out = {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
        return out;
    }
};

struct OSIVector2 {
    float x, y;

    OSIVector2& Subtract(OSIVector2& out, const OSIVector2& other) const {
        out = {x - other.x, y - other.y};
        return out;
    }
};

struct OSIDoubleVector2 {
    double x, y;

    // Divides by the length when it is above 0; a zero vector stays as it is.
    void Normalize();
};

// Three doubles: the corner type of OSIDoubleBox3.
struct OSIDoubleVector3 {
    double x, y, z;
};

// Divides v by its length when the length is above 0; a zero vector stays as it is.
void Vector3Normalize(OSIVector3& v);

// The unit vector perpendicular to v in the plane of v and the Y axis, on the +Y side; (0, 0, -1)
// when v is zero or along Y. The camera takes its up vector from its viewing direction this way.
OSIVector3& OrthogonalUp(const OSIVector3& v, OSIVector3& out);

static_assert(sizeof(OSIVector3) == 12 && sizeof(OSIVector2) == 8);
static_assert(sizeof(OSIDoubleVector2) == 16 && sizeof(OSIDoubleVector3) == 24);
