// Objects placed by two points of their parent's space, each a handle of its own: a camera (eye
// and target) and a parallel or spot light (position and target). Picking the handles and the
// aim line, selecting them, moving them and the frame the two points span.
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

class Object;

// Radius of the pick spheres around the handles and of the cylinder around the aim line.
constexpr float kHandleRadius = 12.0f;
// Handle bits of the flag word: the first point shares the ordinary selected bit.
constexpr uint32_t kHandleTarget = 0x1;
constexpr uint32_t kHandleFirst = 0x2;
constexpr uint32_t kHandleBoth = kHandleTarget | kHandleFirst;
// Mode word of Object::Transform: the low bits choose the mode, this bit limits the change to
// the selected handles.
constexpr uint32_t kTransformSelectedHandles = 0x80000000;
constexpr uint32_t kTransformModeMask = 0x7FFFFFFF;
constexpr uint32_t kTransformWorld = 0;

// Pick code of a ray against the handles in world space: 2 the first point, 1 the target, 3 the
// aim line between them, 0 nothing. The first test that hits decides, in that order, and its
// distance along the ray is stored. A sphere or the cylinder that holds the ray's origin is not
// hit by it.
int32_t PickTwoPoints(const OSIRay& ray, const OSIVector3& first, const OSIVector3& target,
                      float* distance);

// The handle bits a click selects or deselects: the object's pick code for the ray, or both
// handles when there is no ray or it misses.
uint32_t HandleBitsOf(Object* object, const OSIRay* ray);
// Sets the bits; false when all were set already. The object joins the selection list.
bool SelectHandles(Object* object, uint32_t bits);
// Clears the bits; false when none was set. The object leaves the selection list when neither
// handle remains selected.
bool DeselectHandles(Object* object, uint32_t bits);

// Moves points of the parent's space by a world-space matrix: p' = W^-1 x m x W x p with W the
// object's parent world matrix. Only the world mode moves anything; a null point stays.
void TransformParentPoints(Object* object, const OSIMatrix& m, uint32_t mode, OSIVector3* a,
                           OSIVector3* b);

// The target, taken 1.0 lower in z when it coincides with the first point, so that the aim is
// never zero.
OSIVector3 NudgedTarget(const OSIVector3& first, const OSIVector3& target);
// The frame whose origin is the target, whose -z axis runs along the aim from the first point
// to the target and whose y axis is `up`: the inverse of the look-at from the target (formed as
// first + aim) one aim further on. The target must differ from the first point (NudgedTarget).
OSIMatrix AimFrame(const OSIVector3& first, const OSIVector3& target, const OSIVector3& up);
