// Texture coordinates fitted to an object's bounding box (planar, cylindrical and spherical
// projections of the whole object, recorded in the flag word's mapping kind), and the bare point
// projections into -1..1 that the height-map and morph tools use.
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"
#include "scene/object/Object.h"

// Mapping kinds, as (flags & kObjectMappingMask) >> 22.
constexpr uint32_t kMappingPlanar = 0;
constexpr uint32_t kMappingCylindrical = 1;
constexpr uint32_t kMappingSpherical = 2;

// Each rewrites u and v of every vertex (w is left alone) and records its mapping kind; with a
// matrix the positions, and so the box, are taken through it.
// Planar along z: u, v run from 0 to 1 over the box's x and y extents (each at least 0.01).
void MapPlanar(Object* object, const OSIMatrix* matrix);
// About the box's vertical axis: u 0.5 along +z, 0.75 along +x, the seam at -z; v over the
// box's height.
void MapCylindrical(Object* object, const OSIMatrix* matrix);
// About the box centre: u as for the cylinder, v 1 at the top pole, 0.5 on the equator.
void MapSpherical(Object* object, const OSIMatrix* matrix);
// Re-applies the mapping kind recorded in the flag word (objects that rebuild their mesh).
void MapByRecordedKind(Object* object, const OSIMatrix* matrix);

// One point into u, v in -1..1 over a box (min, centre, max). An axis of zero or negative extent
// counts the point as lying at the box's minimum there, so nothing is divided by zero.
// Planar: x and y over the box; the centre is not used.
void ProjectPlanar(const OSIVector3& point, const OSIVector3& boxMin, const OSIVector3& centre,
                   const OSIVector3& boxMax, float* u, float* v);
// Around the vertical axis through the centre: u 0 along +z, 0.5 along +x, -0.5 along -x; v as
// for the planar projection. Points on the axis get u = 0.
void ProjectCylindrical(const OSIVector3& point, const OSIVector3& boxMin, const OSIVector3& centre,
                        const OSIVector3& boxMax, float* u, float* v);
// Around the centre: u as for the cylinder, v 1 at the +y pole; the box is not used.
void ProjectSpherical(const OSIVector3& point, const OSIVector3& boxMin, const OSIVector3& centre,
                      const OSIVector3& boxMax, float* u, float* v);
