// Planar, cylindrical and spherical texture mapping over the bounding box, and the point
// projections they share with the tools.
#include "geometry/mesh/TextureMapping.h"

#include "geometry/mesh/MeshHelpers.h"
#include "scene/display/SphericalProjection.h"

namespace {
// (value - low) / extent, or 0 when the extent is not above 0 (also NaN).
float Fraction(float value, float low, float high) {
    const float extent = high - low;
    // A box of zero extent on this axis gives 0 for each point, so the caller's formula puts it at
    // the low end: 2 * 0 - 1 = -1.
    return extent > 0.0f ? (value - low) / extent : 0.0f;
}

OSIMatrix OrIdentity(const OSIMatrix* matrix) {
    OSIMatrix m;
    if (matrix)
        m = *matrix;
    else
        m.SetIdentity();
    return m;
}

void SetKind(Object* object, uint32_t kind) {
    // The old kind must be cleared before the new one is or-ed in, or the two would mix. The kind
    // is shifted in without a mask, so it has to fit the field; the other flags keep their values.
    object->flags = (object->flags & ~kObjectMappingMask) | (kind << 22);
}

// Projects every vertex with the point projection and moves u, v from -1..1 into 0..1.
void MapThrough(Object* object, const OSIMatrix* matrix,
                void (*project)(const OSIVector3&, const OSIVector3&, const OSIVector3&,
                                const OSIVector3&, float*, float*)) {
    // The box is measured through the same matrix that moves the points below, so both lie in one
    // space.
    const OSIBox3 box = MeshGetBounds(object, matrix);
    OSIVector3 centre;
    box.min.Add(centre, box.max).Scale(centre, 0.5f);
    const OSIMatrix m = OrIdentity(matrix);
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        float u = 0.0f, w = 0.0f;
        project(q, box.min, centre, box.max, &u, &w);
        // A projected -1 becomes 0, 0 becomes 0.5 and 0.5 becomes 0.75.
        v->u = u * 0.5f + 0.5f;
        v->v = w * 0.5f + 0.5f;
    }
}
} // namespace

void ProjectPlanar(const OSIVector3& p, const OSIVector3& boxMin, const OSIVector3&,
                   const OSIVector3& boxMax, float* u, float* v) {
    *u = 2.0f * Fraction(p.x, boxMin.x, boxMax.x) - 1.0f;
    *v = 2.0f * Fraction(p.y, boxMin.y, boxMax.y) - 1.0f;
}

void ProjectCylindrical(const OSIVector3& p, const OSIVector3& boxMin, const OSIVector3& centre,
                        const OSIVector3& boxMax, float* u, float* v) {
    float unused = 0.0f;
    // With y set to 0 the direction is horizontal, so u depends on the angle around the axis
    // alone. The second result says nothing about height and is dropped; v comes from the box
    // instead.
    ProjectDirectionSpherical({p.x - centre.x, 0.0f, p.z - centre.z}, u, &unused);
    *v = 2.0f * Fraction(p.y, boxMin.y, boxMax.y) - 1.0f;
}

void ProjectSpherical(const OSIVector3& p, const OSIVector3&, const OSIVector3& centre,
                      const OSIVector3&, float* u, float* v) {
    OSIVector3 d;
    p.Subtract(d, centre);
    ProjectDirectionSpherical(d, u, v);
}

void MapPlanar(Object* object, const OSIMatrix* matrix) {
    SetKind(object, kMappingPlanar);
    const OSIBox3 box = MeshGetBounds(object, matrix);
    OSIVector3 size;
    box.max.Subtract(size, box.min);
    // The floor keeps the divisions below defined for a flat object. It also changes thin ones: a
    // box 0.005 wide gives u from 0 to 0.5, where ProjectPlanar would spread the same points over
    // its full range.
    if (size.x < 0.01f) size.x = 0.01f;
    if (size.y < 0.01f) size.y = 0.01f;
    if (size.z < 0.01f) size.z = 0.01f;
    const OSIMatrix m = OrIdentity(matrix);
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        v->u = (q.x - box.min.x) / size.x;
        v->v = (q.y - box.min.y) / size.y;
    }
}

void MapCylindrical(Object* object, const OSIMatrix* matrix) {
    SetKind(object, kMappingCylindrical);
    MapThrough(object, matrix, ProjectCylindrical);
}

void MapSpherical(Object* object, const OSIMatrix* matrix) {
    SetKind(object, kMappingSpherical);
    MapThrough(object, matrix, ProjectSpherical);
}

void MapByRecordedKind(Object* object, const OSIMatrix* matrix) {
    // Each mapping function writes its own kind back, so a value that is neither cylindrical nor
    // spherical is mapped as planar and is also recorded as planar from then on.
    switch ((object->flags & kObjectMappingMask) >> 22) {
    case kMappingCylindrical:
        MapCylindrical(object, matrix);
        break;
    case kMappingSpherical:
        MapSpherical(object, matrix);
        break;
    default:
        MapPlanar(object, matrix);
        break;
    }
}
