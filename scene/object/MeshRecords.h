// The triangle-mesh records an object owns (vertices, faces, edges, low-detail faces), the generic
// list node, the per-vertex records of keyframes, and the list operations and
// face queries that every mesh algorithm shares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/types/OSIBox.h"
#include "platform/types/OSIVector.h"
#include "scene/object/RecordPool.h"

struct MeshFace;
struct MeshEdge;
class Object;

// A face pointer with the corner (1-3) in its two low bits; 0 ends a vertex's ring. Walk a ring:
// for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]).
using TaggedFace = uintptr_t;
inline TaggedFace TagFace(const MeshFace* f, int corner) {
    return reinterpret_cast<uintptr_t>(f) | uintptr_t(corner + 1);
}
inline MeshFace* RingFace(TaggedFace h) {
    return reinterpret_cast<MeshFace*>(h & ~uintptr_t(3));
}
inline int RingCorner(TaggedFace h) {
    return int(h & 3) - 1;
}

// Records lie 160 bytes apart in their slabs, so every other one starts half way into a cache
// line: what a walk of the list and the vertex normals touch (normal, ring, link) fills the first
// 32 bytes, one line in every record, and the position follows (one line too).
struct MeshVertex : PooledRecord<MeshVertexPool> {
    OSIVector3 normal{}; // unit length; (0, 0, 0) when degenerate
    uint32_t colour = 0; // painted 0xAARRGGBB; AA the mask weight, 255 = not masked
    TaggedFace firstFace = 0;
    MeshVertex* next = nullptr;
    OSIVector3 position{};
    float u = 0.0f, v = 0.0f, w = 0.0f;
    uint32_t shade = 0;         // 0x00RRGGBB light cast by glowing objects (render pre-pass)
    uint32_t displayColour = 0; // 0x00RRGGBB the views draw the vertex in
    // Borrowed in turn by kernels (changed mark, link to a copy); pointer-wide so a link fits.
    uintptr_t scratch = 0;
    // Scratch area, borrowed in turn; nothing in it survives from one operation to the next.
    OSIVector3 viewPosition{}; // TransformToView and PickDistance
    uint32_t savedColour = 0;  // painted colour before the current edit (also the backup colour)
    double work[3] = {0.0, 0.0, 0.0}; // double working position (VertexListToDouble)
    OSIVector3 drawPosition{};
    int32_t index = 0;           // list position (VertexListNumber)
    OSIVector3 backupPosition{}; // MeshBackupVertices
    float backupU = 0.0f, backupV = 0.0f, backupW = 0.0f;
};

// A corner holds a 0-based vertex index until the face's vertices are resolved to pointers.
union MeshCorner {
    MeshVertex* vertex;
    intptr_t index;
};

// Face flag bits.
constexpr uint32_t kFaceFlatCorners = 0x7;        // bit k: corner k is shaded flat
constexpr uint32_t kFaceEdgeBuilt0 = 0x20000000u; // << k: edge k has its MeshEdge
constexpr uint32_t kFaceEdgeBuiltBits = 0xE0000000u;

// The box of three points: the first point, then each bound lowered or raised on its own.
OSIBox3 TriangleBounds(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2);

// Laid out like MeshVertex for slots 160 bytes apart: corners and link (a walk of the list and the
// face normals) take the first 32 bytes, normal and rings (the vertex normals) the next 40.
struct MeshFace : PooledRecord<MeshFacePool> {
    MeshCorner corner[3] = {{nullptr}, {nullptr}, {nullptr}};
    MeshFace* next = nullptr;
    OSIVector3 normal{};
    TaggedFace ring[3] = {0, 0, 0}; // next face in the ring of corner 0, 1, 2
    // Edge of corner pairs 0-1, 1-2, 2-0 while an edge list exists.
    MeshEdge* edge[3] = {nullptr, nullptr, nullptr};
    Object* material = nullptr;       // the object's material while it is being rendered
    uintptr_t work[4] = {0, 0, 0, 0}; // borrowed in turn; render set-up clears the last two
    uint32_t flags = 0;
    MeshFace* chain = nullptr; // next face in the same box-tree node

    // The other face sharing edge k (edge 0 joins corners 0-1, 1 joins 1-2, 2 joins 2-0), found
    // through the ring of the edge's first corner, and the shared edge's index in that face
    // (written only when a face is found). Null on a border. The rings must be built.
    MeshFace* NeighborAcrossEdge(int k, int* neighbourEdge) const;
    MeshFace* NeighborAcrossEdge0(int* j) const { return NeighborAcrossEdge(0, j); }
    MeshFace* NeighborAcrossEdge1(int* j) const { return NeighborAcrossEdge(1, j); }
    MeshFace* NeighborAcrossEdge2(int* j) const { return NeighborAcrossEdge(2, j); }
    OSIBox3 GetBounds() const;
    OSIDoubleBox3 GetDoubleBounds() const; // over the corners' double positions
    // (P1 - P0) x (P2 - P0) of the corner positions, not normalised.
    OSIVector3 RawNormal() const;
    // Clears the whole flag word, then marks each corner whose vertex normal's dot product with
    // the face normal is below the limit (a cosine).
    void MarkCreaseCorners(float limit);
};

struct MeshEdge {
    MeshVertex* a = nullptr;
    MeshVertex* b = nullptr;
    MeshFace* face = nullptr;
    MeshFace* neighbour = nullptr; // null on a border
    MeshEdge* next = nullptr;
};

// A face of the clustered low-detail mesh: corners point into the object's vertex list.
struct ProxyFace : PooledRecord<ProxyFacePool> {
    MeshVertex* corner[3] = {nullptr, nullptr, nullptr};
    ProxyFace* next = nullptr;
};

// Generic list node (a mesh keeps its snap points as nodes: item = vertex, value = flags).
struct ListNode {
    void* item = nullptr;
    int32_t value = 0;
    ListNode* next = nullptr;
};

// One vertex of a mesh keyframe, in vertex-list order.
struct MeshKeyVertex : PooledRecord<MeshKeyVertexPool> {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;
    MeshKeyVertex* next = nullptr;
};

// ---- Allocation and lists ----
// Allocators return null when memory runs out; list allocators never return a partial list and
// give null for n < 1. Append operations return the new head. Frees clear the head.
MeshVertex* NewMeshVertex();
MeshVertex* VertexListAllocate(int32_t n);
MeshVertex* VertexListAppend(MeshVertex* list, MeshVertex* other);
void VertexListFree(MeshVertex** head);
// Writes 0, 1, 2, ... into each vertex's index in list order; returns the count.
int32_t VertexListNumber(MeshVertex* list);
MeshVertex* VertexListToDouble(MeshVertex* list);
void VertexListFromDouble(MeshVertex* list);

MeshFace* FaceListAllocate(int32_t n);
// The same lists with each record passed to init(record, i) as it is made (i its list position,
// the records otherwise as constructed) and the last record in *tail: one walk of new memory.
template <class Init> MeshVertex* VertexListAllocate(int32_t n, Init&& init, MeshVertex** tail) {
    return AllocatePooledList<MeshVertex>(MeshVertexPool(), n, init, tail);
}
template <class Init> MeshFace* FaceListAllocate(int32_t n, Init&& init, MeshFace** tail) {
    return AllocatePooledList<MeshFace>(MeshFacePool(), n, init, tail);
}
MeshFace* FaceListAppend(MeshFace* list, MeshFace* other);
void FaceListFree(MeshFace** head);
// Swaps corners 1 and 2 of every face; normals and rings are the caller's to rebuild.
void FaceListFlip(MeshFace* list);
// Frees the faces with two equal corners and relinks the rest in reverse of their order.
void FaceListDropDegenerate(MeshFace** head);

ProxyFace* ProxyFaceListAllocate(int32_t n);
template <class Init> ProxyFace* ProxyFaceListAllocate(int32_t n, Init&& init, ProxyFace** tail) {
    return AllocatePooledList<ProxyFace>(ProxyFacePool(), n, init, tail);
}
void ProxyFaceListFree(ProxyFace** head);
MeshEdge* NewMeshEdge();
void EdgeListFree(MeshEdge** head);

ListNode* NewListNode();
ListNode* NodeListAppend(ListNode* list, ListNode* other);
// Unlinks and frees the node; nothing when it is null or not in the list.
void NodeListRemove(ListNode** head, ListNode* node);
void NodeListFree(ListNode** head); // the items are not freed

MeshKeyVertex* MeshKeyRecordListAllocate(int32_t n);
void MeshKeyRecordListFree(MeshKeyVertex** head);

// The vertex normal: the unit sum of the normals of the faces around the vertex (its ring must
// be built), (0, 0, 0) when they cancel or there are none.
void ComputeVertexNormal(MeshVertex* v);
