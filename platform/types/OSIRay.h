// A ray (origin, direction) and its hit tests against triangles, planes, spheres, cylinders and
// boxes, used for picking, height-field sampling, plane drags and rendering.
#pragma once
#include "platform/types/OSIVector.h"

// The direction need not be of unit length. PointAt, HitTriangle, HitPlane and HitBox measure t in
// units of the direction as stored; HitSphere and HitCylinder normalise a copy, so their t is a
// distance; DistanceToPoint and DistanceToTriangle give true distances only for a unit direction.
// The tests write t only on a hit, except HitPlane (1e8 when parallel) and HitCylinder (1e20 first).
struct OSIRay {
    OSIVector3 origin;
    OSIVector3 direction;

    // out = origin + direction x t.
    OSIVector3& PointAt(OSIVector3& out, float t) const;

    // t of the foot point of p on the ray's line and the distance from p to the line.
    void DistanceToPoint(const OSIVector3& p, float& t, float& distance) const;

    // Distance 0 and the hit's t on a hit; otherwise the distance and t of the nearest corner
    // (ties keep the earlier corner).
    void DistanceToTriangle(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2,
                            float& t, float& distance) const;

    // Hits from either side and at any t (behind the origin too). The triangle is enlarged by
    // 0.05 in barycentric units on every edge so rays passing just outside an edge still pick it.
    // A degenerate triangle or a ray parallel to its plane answers false.
    bool HitTriangle(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2,
                     float& t) const;

    // t of any sign; false (t = 1e8) when the ray is parallel to the plane.
    bool HitPlane(const OSIVector3& point, const OSIVector3& normal, float& t) const;

    // The nearer intersection in front of the origin, else the farther one (origin inside).
    bool HitSphere(const OSIVector3& centre, float radius, float& t) const;

    // The open cylinder around segment a-b, no end caps. Whether the segment is hit is judged at
    // the ray's point of closest approach to the axis, not at the hit point.
    bool HitCylinder(const OSIVector3& a, const OSIVector3& b, float radius, float& t) const;

    // True when the ray crosses a face of the box ahead of its origin (from inside too).
    bool HitBox(const OSIVector3& boxMin, const OSIVector3& boxMax) const;
};

static_assert(sizeof(OSIRay) == 24);
