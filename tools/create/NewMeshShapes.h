// The shapes of the mesh creation tools: the lathe profiles of the cylinder, the cone and the
// sphere, and the torus, the plane and the subdivided box written vertex by vertex. The meshes
// come from Mesh::Create (already on the scene's root list) with their faces holding vertex
// indices, to be resolved by the caller. Every function answers null when memory runs out; the
// counts must lie in the tools' ranges (CTCountsAllowed), which keeps every product in 32 bits.
#pragma once
#include <cstdint>

#include "platform/types/OSIVector.h"

class LatheProfile;
class Mesh;

// Top cap from the axis out, top rim (twice with rim doubling), the side downwards, bottom
// rim, bottom cap in to the axis; from +|half| to -|half|. capRings >= 0, heightSegments >= 1.
LatheProfile* CylinderProfile(float radius, float half, int32_t capRings, int32_t heightSegments,
                              bool rimDoubling);
// Apex (0, half) (twice with sharp edges), the side, the rim (r, -half) (twice), the base in to
// the axis. sideSteps >= 1, baseSteps >= 0.
LatheProfile* ConeProfile(float radius, float half, int32_t sideSteps, int32_t baseSteps,
                          bool sharpEdges);
// n + 1 points on the half circle from (0, r) to (0, -r); heights within 0.01 of 0 become 0.
LatheProfile* SphereProfile(float radius, int32_t n);

// N cross-sections of M vertices around the ring of radius r1 about c, tube radius r2.
Mesh* TorusMesh(const OSIVector3& c, float r1, float r2, int32_t ringSegments,
                int32_t tubeSegments);
// An (n + 1) x (n + 1) grid over the box, flat across axis 0 (x), 1 (y) or 2 (z), at the
// box's minimum on that axis; two faces per cell facing the axis's positive direction.
Mesh* PlaneMesh(const OSIVector3& minimum, const OSIVector3& maximum, int32_t flatAxis, int32_t n);
// The closed box with n x n cells on each side: welded (6n^2 + 2 vertices, 12n^2 faces) or
// split, every side with its own vertices joined along the edges by faces of no area
// (6(n + 1)^2 vertices, 12n^2 + 24n + 8 faces).
Mesh* SubdividedBox(const OSIVector3& minimum, const OSIVector3& maximum, int32_t n, bool split);
