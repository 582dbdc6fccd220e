// The leftmost-vertex cutting of PolygonTriangulator, for large polygons: the same triangles in
// the same order, with a ring's corners kept in x order for its leftmost and the corners near a
// triangle found through a grid of the vertices (with a tree over its columns for triangles that
// span many), so a step costs the corners near it rather than the whole ring; a short ring is
// walked.
#pragma once
#include <cstdint>

#include "scene/object/MeshRecords.h"

// Below this many corners the plain ring walk is as fast and allocates nothing.
constexpr int32_t kIndexedCuttingMinCorners = 24;

// Cuts the polygon ring[0], ring[1], ..., ring[n - 1] (each next in that order, the last back to
// the first; n >= 3) on the working x and y, writing its n - 2 triangles into the faces of
// `faces` in order; the faces' ring links are left as they are. False when it cannot run
// (memory, coordinates that are not finite or beyond 1e150): the caller then cuts the ring
// itself, writing every face again.
bool CutPolygonIndexed(MeshVertex* const* ring, int32_t n, MeshFace* faces);
// Tests: the vertex screen on four lanes when the processor has them (the default), or on two.
void CutPolygonIndexedOnWideVectorsForTesting(bool wide);
