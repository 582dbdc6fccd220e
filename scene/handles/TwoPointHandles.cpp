// Picking, selecting and moving the two handles of two-point objects, and their aim frame.
#include "scene/handles/TwoPointHandles.h"

#include "scene/object/Object.h"

namespace {
float DistanceSquared(const OSIVector3& a, const OSIVector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// True when p lies within the handle radius of the segment a-b (its spheres and the cylinder
// between them).
bool NearSegment(const OSIVector3& p, const OSIVector3& a, const OSIVector3& b) {
    OSIVector3 ab, ap;
    b.Subtract(ab, a);
    p.Subtract(ap, a);
    const float length2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float f = length2 > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length2 : 0.0f;
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    const OSIVector3 foot{a.x + ab.x * f, a.y + ab.y * f, a.z + ab.z * f};
    return DistanceSquared(p, foot) < kHandleRadius * kHandleRadius;
}
} // namespace

int32_t PickTwoPoints(const OSIRay& ray, const OSIVector3& first, const OSIVector3& target,
                      float* distance) {
    // A handle is hit where the ray enters it. A ray that starts inside one (a view through a
    // camera standing where this object's handle is) only leaves it, and would otherwise pick
    // it wherever it points.
    const float r2 = kHandleRadius * kHandleRadius;
    const OSIVector3& o = ray.origin;
    if (DistanceSquared(o, first) >= r2 && ray.HitSphere(first, kHandleRadius, *distance))
        return 2;
    if (DistanceSquared(o, target) >= r2 && ray.HitSphere(target, kHandleRadius, *distance))
        return 1;
    if (!NearSegment(o, first, target) &&
        ray.HitCylinder(first, target, kHandleRadius, *distance))
        return 3;
    return 0;
}

uint32_t HandleBitsOf(Object* object, const OSIRay* ray) {
    uint32_t bits = 0;
    if (ray) {
        float distance = 0.0f;
        bits = uint32_t(object->PickDistance(*ray, &distance)) & kHandleBoth;
    }
    return bits ? bits : kHandleBoth;
}

bool SelectHandles(Object* object, uint32_t bits) {
    if ((object->flags & bits) == bits) return false;
    object->flags |= bits;
    Object::AddToSelection(object);
    return true;
}

bool DeselectHandles(Object* object, uint32_t bits) {
    if (!(object->flags & bits)) return false;
    object->flags &= ~bits;
    if (!(object->flags & kHandleBoth)) Object::RemoveFromSelection(object);
    return true;
}

void TransformParentPoints(Object* object, const OSIMatrix& m, uint32_t mode, OSIVector3* a,
                           OSIVector3* b) {
    if ((mode & kTransformModeMask) != kTransformWorld) return;
    OSIMatrix w = object->GetParentWorldMatrix();
    for (OSIVector3* p : {a, b}) {
        if (p) *p = MatrixTransformPoint(m, MatrixTransformPoint(w, *p));
    }
    w.Invert();
    for (OSIVector3* p : {a, b}) {
        if (p) *p = MatrixTransformPoint(w, *p);
    }
}

OSIVector3 NudgedTarget(const OSIVector3& first, const OSIVector3& target) {
    OSIVector3 t = target;
    if (first.x == t.x && first.y == t.y && first.z == t.z) t.z -= 1.0f;
    return t;
}

OSIMatrix AimFrame(const OSIVector3& first, const OSIVector3& target, const OSIVector3& up) {
    OSIVector3 aim, origin, at;
    target.Subtract(aim, first);
    first.Add(origin, aim);
    target.Add(at, aim);
    OSIMatrix m;
    m.SetIdentity();
    m.LookAt(origin.x, origin.y, origin.z, at.x, at.y, at.z, up.x, up.y, up.z);
    m.Invert();
    return m;
}
