// Mesh editing kernels: low-detail faces by greedy vertex clustering, decimation, subdivision by
// edge midpoints, welding, inverting and fixing face orientation, and exploding. Kernels that
// return a mesh work on a copy (MeshDuplicate) or a new Mesh with the source's settings; the
// result is on the root list, has fresh rings and normals and belongs to the caller. A null
// result means memory ran out (or, for SubdivideMesh, an empty source); whatever was built is
// freed and the source keeps its geometry.
//
// Working values live in the records' scratch words: a vertex's representative (cluster centre,
// weld target, or its copy) in its scratch word, the decimation weight in its first scratch
// double, subdivision midpoints in the first three face work words, and the orientation walk's
// parent, flip record, pending edges and visited flag in the four face work words.
#pragma once
#include <cstdint>

class Mesh;
class Object;
struct MeshFace;
struct ProxyFace;
struct MeshVertex;

// Replaces the object's low-detail faces: each vertex still its own representative claims every
// vertex of its ring's faces (the later claim wins); faces whose three representatives differ
// become proxy faces, in reverse face order. The rings must be built. Out of memory leaves the
// list empty.
void BuildLowDetailFaces(Object* object);
// The same list from the vertex list as a table (nv vertices in list order) and every face's
// corners as vertex numbers in face order (kNoVertexNumber for a corner without a vertex, none
// outside the table), when a reader already has them; null when memory runs out. It reads only
// the two arrays (never a record), so it may run on another thread while the records change.
constexpr uint32_t kNoVertexNumber = 0xFFFFFFFFu;
ProxyFace* ClusterLowDetailFaces(MeshVertex* const* table, int32_t nv, const uint32_t* corners,
                                 int32_t nf) noexcept;
// The same by walking the rings themselves; BuildLowDetailFaces falls back to it when a face
// has a corner outside the vertex list.
void BuildLowDetailFacesByRings(Object* object);

// Collapses free vertices (mask weight above 0.5) onto cluster centres; masked vertices, and with
// `keepBorder` those on an open border, never move. Positions are not averaged.
Mesh* DecimateMesh(Object* mesh, int32_t keepBorder);
// Splits every edge whose two mask bytes add up to more than 255 at its midpoint and rebuilds
// each face as 1 to 4 triangles with the same winding. Null also for a null or empty source.
Mesh* SubdivideMesh(Object* mesh);
// Reverses the winding of every face, in place.
void InvertMeshNormals(Object* mesh);
// Merges vertices closer than 0.01 into the earliest of them; faces and vertices left unused
// disappear.
Mesh* WeldMesh(Object* mesh);
// Orients every connected piece consistently and outwards.
Mesh* FixMeshNormals(Object* mesh);
// Gives every face three vertices of its own (3F vertices, the last face's first).
Mesh* ExplodeMesh(Object* mesh);

// Frees faces with two equal corners and then vertices no face uses, relinking both lists in
// reverse order. The low-detail faces go too (they may name freed vertices).
void DropCollapsedFaces(Object* mesh);
// Frees the vertices no face uses; the kept ones are relinked in reverse list order. Borrows
// the vertices' scratch words.
void DropUnusedVertices(Object* mesh);
// Weight 0 for both ends of every edge without a face across it.
void ZeroBorderWeights(Object* mesh);
// The mesh's face tree must be built; every vertex within 0.01 of v that is still its own
// representative takes v as its representative.
void WeldVerticesNear(Object* mesh, MeshVertex* v);

// Subdivision steps; each answers false when memory ran out, after freeing the whole list it
// was adding to (head null).
// A new midpoint of source vertices a and b goes to the head of the list and into the midpoint
// slot of every face around a that has the edge a-b.
[[nodiscard]] bool AddEdgeMidpoint(MeshVertex** list, MeshVertex* a, MeshVertex* b);
// The triangles of a source face made of its corners' copies and its midpoints, each put at the
// head of the list.
[[nodiscard]] bool SplitFaceByMidpoints(MeshFace** faces, const MeshFace* f);
[[nodiscard]] bool FaceListAddTriangle(MeshFace** head, MeshVertex* a, MeshVertex* b,
                                       MeshVertex* c);
// (apex, p, q), (apex, q, r)
[[nodiscard]] bool FaceListAddFan2(MeshFace** head, MeshVertex* apex, MeshVertex* p, MeshVertex* q,
                                   MeshVertex* r);
// (apex, p, q), (apex, q, r), (apex, r, s)
[[nodiscard]] bool FaceListAddFan3(MeshFace** head, MeshVertex* apex, MeshVertex* p, MeshVertex* q,
                                   MeshVertex* r, MeshVertex* s);
// (a, m01, m20), (m01, m12, m20), (m01, b, m12), (m20, m12, c)
[[nodiscard]] bool FaceListAddSplit4(MeshFace** head, MeshVertex* a, MeshVertex* b, MeshVertex* c,
                                     MeshVertex* m01, MeshVertex* m12, MeshVertex* m20);
