// Delaunay edge flips over a list of planar triangles: wherever the other diagonal of two faces'
// quadrilateral is strictly shorter and the pair fails the in-circle test, the shared edge is
// flipped. Works on the working x and y of the vertices. A list whose faces all have three
// distinct corners runs on compact tables of its faces and vertices (each thread keeps them for
// the next list of up to 16384 faces); other lists, and any list without memory for the tables,
// run in the records with whole passes over the list, to the same result.
//
// Borrowed: the vertices' scratch words (vertex numbers in the tables; in the records the heads
// of temporary vertex face rings, which run through the faces' ring links), the faces' edge slots
// (neighbour links, tagged with the neighbour's edge index; they describe the final adjacency
// afterwards) and flag bits 0x70000000 (cleared again).
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "scene/object/MeshRecords.h"

// An edge belongs to more than two faces: the adjacency cannot be built.
constexpr OSIErr kErrEdgeSharedByThree = 17456;

// Edge-to-test bits of the flips: edge k is 0x10000000 << k.
constexpr uint32_t kFaceFlipEdge0 = 0x10000000u;
constexpr uint32_t kFaceFlipEdges = 0x70000000u;

// 0 when done (the work budget of 30 flip passes per face running out included), or
// kErrEdgeSharedByThree before any face is changed.
[[nodiscard]] OSIErr DelaunayFlipFaces(MeshFace* list);

// The neighbour link in edge slot k: the face across edge k, tagged with its own index of the
// shared edge; 0 on a border. Valid after DelaunayFlipFaces.
inline uintptr_t EdgeNeighbourLink(const MeshFace* f, int k) {
    return reinterpret_cast<uintptr_t>(f->edge[k]);
}
