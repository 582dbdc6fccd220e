// The smoothing both the brushes and the FX share: a vertex pulled towards the mean of the
// corners of the faces around it (each face's three corners, the vertex itself among them), so
// that inside a closed fan, where every neighbour is a corner of two faces, it goes towards the
// mean of its neighbours. A vertex of no face has no neighbourhood and keeps what it has.
#pragma once
#include <cstdint>

#include "scene/object/MeshRecords.h"

// s (1 - t) + t (S / n - s) / 2 from the position field `p` of the vertex and of its ring's
// corners; t is used with its sign.
OSIVector3 RingSmoothedPosition(const MeshVertex* v, OSIVector3 MeshVertex::*p, float t);
// The same per channel of the colour field `c`, with t >= 0; each channel truncated and held
// to 0..255, the top byte of the vertex's own word kept.
uint32_t RingSmoothedColour(const MeshVertex* v, uint32_t MeshVertex::*c, float t);
