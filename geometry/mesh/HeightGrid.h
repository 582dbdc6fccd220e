// Height-grid sampling: distances to an object's surface measured along a regular grid of rays
// cast through its face tree: heights above the back of its box (planar), radii around its
// vertical axis (cylindrical) or around its centre (spherical).
#pragma once
#include <cstdint>

#include "platform/types/OSIRay.h"
#include "platform/types/OSITypes.h"

class Object;

constexpr int32_t kHeightGridPlanar = 0;
constexpr int32_t kHeightGridCylindrical = 1;
constexpr int32_t kHeightGridSpherical = 2;

// Fills grid[r * width + c] (height rows of width samples; the caller provides width x height
// floats) with the farthest surface crossing of each ray, in the object's own coordinates.
// 1 for no object, no grid or a width or height below 1 (nothing written); the face tree's
// status when it cannot be built; else 0. The tree is built for the call and freed after it. A
// mode other than the three leaves the grid as it was.
[[nodiscard]] OSIErr SampleMeshHeightGrid(Object* object, float* grid, int32_t width,
                                          int32_t height, int32_t mode);
// The largest t > 0 at which the ray crosses a face of the object's float face tree (t in units
// of the direction's length), or 0 when there is none. The tree must be built.
float CastRayFarthestHit(const Object* object, const OSIRay& ray);
