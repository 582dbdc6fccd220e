// What the tools that cast rays from a model view share: the inverse of an object-to-view
// matrix that they can trust, and the ray under a view point from the view's near plane (the
// nearest depth the view draws) into the object's own coordinates.
#pragma once
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

// The model view draws view z from -kModelViewDepth (far) to +kModelViewDepth (near).
constexpr float kModelViewDepth = 2000.0f;

// The inverse of a matrix, or false (the inverse then unset) for a matrix that is not finite,
// cannot be inverted or has an inverse that is not finite.
bool ToolMatrixInverse(const OSIMatrix& m, OSIMatrix* inverse);

// The ray through the view point (x, y) from the near plane toward the far one, in the
// coordinates `view` maps from: its origin at view z kModelViewDepth, a unit direction, so a
// hit with t >= 0 lies where the view draws. False, with the ray unset, for a matrix that
// ToolMatrixInverse refuses or a point that is not finite.
bool ToolViewRay(const OSIMatrix& view, const OSIVector3& point, OSIRay* ray);
