// The vector tracer's visibility and depth marks: every visible face scan-converted into the
// region map (a face per cell, the nearest winning, settled per face pair where the pair allows
// and per cell otherwise), and the outline edges traced along the lattice where they lie in front
// of what the cells show. The frame's passes in order are in VectorPasses.h.
#pragma once
#include <cstdint>

#include "render/core/RenderFrame.h"
#include "render/vector/RegionMap.h"
#include "render/vector/VectorFrame.h"

// Every cell takes the visible face or stays 0 (the map must have been cleared).
void RasteriseVisibleFaces(RegionMap& map, VectorFrame& frame);
// One triangle of a face with the top-left rule, corners held within the guard band.
void RasteriseFaceTriangle(RegionMap& map, VectorFrame& frame, int32_t face, const ScreenPoint& p0,
                           const ScreenPoint& p1, const ScreenPoint& p2);
// The order code of the new face against the old one into the old face's cache.
void OrderFaces(VectorFrame& frame, int32_t newFace, int32_t oldFace);
// The depth of the face's plane at (x, y); a face seen edge-on gives its nearest corner depth.
double FaceDepthAt(VectorFrame& frame, const VectorFace& face, double x, double y);

// The outline-marked face edges into the edge map where they show (the edge map must have been
// cleared).
void MarkDepthEdges(RegionMap& map, VectorFrame& frame);
// One edge's walk over the lattice edges it crosses, clamped to the grid.
void TraceEdgeOnLattice(RegionMap& map, VectorFrame& frame, int32_t face, const ScreenPoint& a,
                        const ScreenPoint& b);
// The depth along the edge a-b at the projection of (x, y) onto it (not clamped to the ends).
double EdgeDepthAt(const ScreenPoint& a, const ScreenPoint& b, int32_t x, int32_t y);
