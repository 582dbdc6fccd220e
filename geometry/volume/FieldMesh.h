// The mesh of an object whose surface is the zero level of a field: two polygoniser passes with
// a ring of two slices (count, then fill exactly counted vertex and face lists), then rings, one
// smoothing step, the texture projection the object's flags name, and normals. The BioSphere
// hands its field layer by layer; the Wax, holding its field whole, has it polygonised in slabs.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/types/OSITypes.h"

class Object;

// Layer y (0 .. ny - 1) of the field: nx x nz floats, x fastest. The pointer must stay valid
// until layer y + 2 is asked for.
using FieldLayerSource = std::function<const float*(int32_t y)>;

// Replaces the object's mesh (and drops its face tree and edge list). `counts` are the field's
// values per axis, `extent` the positions of the first and last value (min x, y, z, max x, y,
// z). 0 also for an empty surface or a field without cells (no mesh then); 257 when memory
// runs out (no mesh either; reporting it is the caller's).
[[nodiscard]] OSIErr BuildFieldMesh(Object* object, const int32_t counts[3], const float extent[6],
                                    const FieldLayerSource& layer);
// The same mesh, vertex for vertex and face for face, from a field held whole (counts[1] layers
// of counts[0] x counts[2] floats), polygonised in slabs on the parallel loop.
[[nodiscard]] OSIErr BuildFieldMeshOfValues(Object* object, const int32_t counts[3],
                                            const float extent[6], const float* values);
