// LatheProfile: a polyline in the x-y plane revolved about the y axis into a closed Mesh. The
// first and last points become the two poles; every inner point (x = distance from the axis,
// y = height) becomes a ring of vertices, one per segment.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIVector.h"

class Mesh;
struct MeshFace;
struct MeshVertex;

class LatheProfile {
public:
    // A profile of n points (values unset), or null when memory runs out.
    static LatheProfile* Create(int32_t n);
    explicit LatheProfile(int32_t n); // throws std::bad_alloc
    ~LatheProfile();
    LatheProfile(const LatheProfile&) = delete;
    LatheProfile& operator=(const LatheProfile&) = delete;

    // A new Mesh on the root list revolved in `rings` segments: 2 + rings (n - 2) vertices and
    // 2 rings (n - 2) faces, planar-mapped; rings and normals are the caller's to build. Null
    // for fewer than 3 points or fewer than 1 ring, and when memory runs out (nothing stays in
    // the scene). The profile is not changed.
    Mesh* BuildMesh(int32_t rings) const;
    // Places the n - 2 ring vertices from `first` on at the angle (radians).
    void SetRing(MeshVertex* first, float angle) const;
    // The 2 (n - 2) faces between rings a and b, added in front of the mesh's faces; the first
    // of them, or null when memory runs out.
    MeshFace* AddRingFaces(Mesh* mesh, MeshVertex* firstPole, MeshVertex* a, MeshVertex* b) const;

    int32_t count = 0;
    std::unique_ptr<OSIVector3[]> points;
};
