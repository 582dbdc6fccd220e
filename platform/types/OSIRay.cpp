// Ray tests, all in single precision and allocation-free: they run per triangle while picking and
// per sample while rendering.
#include "platform/types/OSIRay.h"

#include <cmath>
#include <initializer_list>

namespace {

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

OSIVector3& OSIRay::PointAt(OSIVector3& out, float t) const {
    out = {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t};
    return out;
}

void OSIRay::DistanceToPoint(const OSIVector3& p, float& t, float& distance) const {
    OSIVector3 w;
    p.Subtract(w, origin);
    t = Dot(w, direction);
    float s = Dot(w, w) - t * t;
    // Float error can make s slightly negative for points on the line.
    distance = s < 0.0f ? 0.0f : std::sqrt(s);
}

void OSIRay::DistanceToTriangle(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2,
                                float& t, float& distance) const {
    if (HitTriangle(p0, p1, p2, t)) {
        distance = 0.0f;
        return;
    }
    DistanceToPoint(p0, t, distance);
    for (const OSIVector3* p : {&p1, &p2}) {
        float ct, cd;
        DistanceToPoint(*p, ct, cd);
        if (cd < distance) {
            t = ct;
            distance = cd;
        }
    }
}

bool OSIRay::HitTriangle(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2,
                         float& t) const {
    OSIVector3 e1, e2, n;
    p1.Subtract(e1, p0);
    p2.Subtract(e2, p0);
    e1.Cross(n, e2);

    // Project onto the coordinate plane most facing the triangle; ties go to the later axis.
    enum { kX, kY, kZ } plane;
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax <= ay)
        plane = ay <= az ? kZ : kY;
    else
        plane = ax <= az ? kZ : kX;
    float k = plane == kZ ? n.z : plane == kY ? n.y : n.x;
    if (k == 0.0f)
        return false;

    float den = Dot(n, direction);
    if (den == 0.0f)
        return false;
    OSIVector3 toP0;
    p0.Subtract(toP0, origin);
    float hitT = Dot(n, toP0) / den;

    OSIVector3 q;
    PointAt(q, hitT).Subtract(q, p0);
    float qa, qb, a1, b1, a2, b2;
    switch (plane) {
    case kZ:
        qa = q.x, qb = q.y, a1 = e1.x, b1 = e1.y, a2 = e2.x, b2 = e2.y;
        break;
    case kY:
        qa = q.z, qb = q.x, a1 = e1.z, b1 = e1.x, a2 = e2.z, b2 = e2.x;
        break;
    default:
        qa = q.y, qb = q.z, a1 = e1.y, b1 = e1.z, a2 = e2.y, b2 = e2.z;
        break;
    }
    float u = (qa * b2 - qb * a2) / k;  // weight of p1
    float v = (a1 * qb - b1 * qa) / k;  // weight of p2
    if (u >= -0.05f && v >= -0.05f && u + v <= 1.05f) {
        t = hitT;
        return true;
    }
    return false;
}

bool OSIRay::HitPlane(const OSIVector3& point, const OSIVector3& normal, float& t) const {
    float den = Dot(normal, direction);
    if (den == 0.0f) {
        t = 1e8f;
        return false;
    }
    OSIVector3 w;
    point.Subtract(w, origin);
    t = Dot(normal, w) / den;
    return true;
}

bool OSIRay::HitSphere(const OSIVector3& centre, float radius, float& t) const {
    OSIVector3 v, d = direction;
    centre.Subtract(v, origin);
    Vector3Normalize(d);
    float b = Dot(v, d);
    float disc = b * b + radius * radius - Dot(v, v);
    if (disc < 0.0f)
        return false;
    float root = std::sqrt(disc);
    float hitT = b - root;
    if (hitT < 0.0f)
        hitT = b + root;
    if (hitT < 0.0f)
        return false;
    t = hitT;
    return true;
}

bool OSIRay::HitCylinder(const OSIVector3& a, const OSIVector3& b, float radius, float& t) const {
    t = 1e20f;
    OSIVector3 w, d = direction, axis, m, n, c;
    a.Subtract(w, origin);
    Vector3Normalize(d);
    b.Subtract(axis, a);
    float axisLength = std::sqrt(Dot(axis, axis));
    Vector3Normalize(axis);
    float cosine = Dot(d, axis);

    d.Cross(n, axis);
    float n2 = Dot(n, n);
    // A ray parallel to the axis never meets the open cylinder's side; stop before the division.
    if (n2 == 0.0f)
        return false;
    m = n;
    Vector3Normalize(m);
    float dist = Dot(w, m);  // signed distance between the ray's line and the axis line

    OSIVector3 dm;
    m.Scale(dm, dist);
    w.Subtract(c, dm).Cross(c, axis);
    float t0 = Dot(c, n) / n2;  // the ray's point closest to the axis line

    // P - A with P = origin + t0 d, d being the normalised direction.
    OSIVector3 p{origin.x + t0 * d.x - a.x, origin.y + t0 * d.y - a.y, origin.z + t0 * d.z - a.z};
    float fraction = Dot(p, axis) / axisLength;
    if (!(fraction >= 0.0f && fraction <= 1.0f))
        return false;

    float sin2 = 1.0f - cosine * cosine;
    if (sin2 == 0.0f)
        return false;
    float h = radius * radius - dist * dist;
    if (h < 0.0f)
        return false;
    h /= sin2;
    if (h < 0.0f)
        return false;
    float root = std::sqrt(h);
    float hitT = t0 - root;
    if (hitT < 0.0f)
        hitT = t0 + root;
    if (hitT < 0.0f)
        return false;
    t = hitT;
    return true;
}

bool OSIRay::HitBox(const OSIVector3& boxMin, const OSIVector3& boxMax) const {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float hi[3] = {boxMax.x, boxMax.y, boxMax.z};

    // A face at coordinate c on axis k counts when it lies ahead and the point is within the
    // box's range on the two other axes, bounds included.
    auto face = [&](int k, float c) {
        float t = (c - o[k]) / d[k];
        if (!(t > 0.0f))
            return false;
        for (int j = 0; j < 3; ++j) {
            if (j == k)
                continue;
            float pj = o[j] + t * d[j];
            if (pj < lo[j] || pj > hi[j])
                return false;
        }
        return true;
    };
    for (int k : {2, 0, 1}) {  // Z faces first, then X, then Y; maximum before minimum
        if (d[k] != 0.0f && (face(k, hi[k]) || face(k, lo[k])))
            return true;
    }
    return false;
}
