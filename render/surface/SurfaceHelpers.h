// The shading's small geometric operations: the shading normal of a face at a barycentric
// position, the bend of that normal by a material's bump channel, and the mirror and refraction
// directions at a surface. Render space throughout; nothing is allocated or kept.
#pragma once
#include "platform/types/OSIVector.h"

struct MeshFace;
class Shader;

// Barycentric offsets of about half a sample along the face's first and second edges, within
// 0.0001..0.1, set by the rasterisers for each triangle they walk and read by BumpNormal, also
// for the faces that secondary rays reach meanwhile.
struct HalfSampleSteps {
    float u = 0.1f;
    float v = 0.1f;
};

// w N0 + u N1 + v N2 (w = 1 - u - v), a flat corner taking the face normal; not normalised.
OSIVector3& InterpolateFaceNormal(const MeshFace* face, OSIVector3& out, float u, float v);

// Bends the normal (already turned towards the viewer) by the height of the material's bump
// channel at (u, v) and half a sample along each edge; k is the vertex colour at (u, v). The
// normal is replaced only when the bent one has a length. The corners must have render records.
void BumpNormal(OSIVector3& normal, float u, float v, const float k[3], Shader* material,
                const MeshFace* face, const HalfSampleSteps& steps);

// d mirrored about n: d - 2 (d . n) n.
void ReflectVector(const OSIVector3& d, const OSIVector3& n, OSIVector3& r);
// d bent into a medium of the index (Snell's law from index 1): the normal component of d is
// scaled so that the result has the index for its length; a ray along the surface passes
// unbent, and a ray beyond the critical angle of an index below 1 is reflected.
void RefractVector(const OSIVector3& d, const OSIVector3& n, float index, OSIVector3& t);
