// The zero surface of a whole field as flat arrays, its slices cut into slabs that run on the
// parallel loop, each slab with a polygoniser of its own. A slab walks the two slices below it
// first (without keeping their triangles) so its first slice sees the same codes and crossings
// as one walk of every slice does: the result is that walk's, vertex for vertex and triangle for
// triangle, whatever the number of threads. Memory: the output, plus per running slab a ring
// of two slices of 14 bytes a cell, and per slab its points and triangles until they are copied.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"

struct FieldSurface {
    std::vector<float> points;       // x, y, z of each crossing, in extent coordinates
    std::vector<uint32_t> triangles; // three point numbers each
};

// `values`: counts[0] x counts[1] x counts[2] floats, x fastest, then z, then y (a layer per y);
// `extent`: the positions of the first and last value (min x, y, z, max x, y, z). The points and
// triangles come in the order of one walk of the slices from y = 0 up: per slice the cells in
// z, then x order, per cell its x, z and y edge crossings, then its triangles. 0, or 257 when
// memory runs out (out is emptied then); a field without cells gives an empty surface.
[[nodiscard]] OSIErr PolygonizeFieldSlabs(const float* values, const int32_t counts[3],
                                          const float extent[6], FieldSurface* out);
