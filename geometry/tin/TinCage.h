// TinCage: the control cage of a subdivision surface (vertices, edges and faces with explicit
// adjacency rings), its refinement into a triangle mesh, picking, face splitting and its payload.
// A keyframe keeps its cage positions in a TinCage of vertices only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"
#include "scene/object/MeshRecords.h"

struct TinEdge;
struct TinFace;

// Ring links: a record pointer with a 0-based tag (edge end 0/1, corner or slot 0-2) in its two
// low bits; 0 ends a ring.
using TinLink = uintptr_t;
template <class T> inline TinLink TinTag(const T* p, int tag) {
    return reinterpret_cast<uintptr_t>(p) | uintptr_t(tag);
}
template <class T> inline T* TinLinkRecord(TinLink link) {
    return reinterpret_cast<T*>(link & ~uintptr_t(3));
}
inline int TinLinkTag(TinLink link) {
    return int(link & 3);
}

// Refinement resolution of every element: 8 segments per cage edge.
constexpr int32_t kTinResolution = 8;
// Payload parts: positions present, corner indices present.
constexpr int32_t kTinPartPositions = 0x1;
constexpr int32_t kTinPartCorners = 0x10000;
constexpr uint32_t kTinPartsMask = 0x10003;
// The largest cage a payload may declare.
constexpr int32_t kTinMaxCageVertices = 1 << 20;
constexpr int32_t kTinMaxCageFaces = 1 << 21;

struct TinVertex {
    OSIVector3 position{};
    TinLink edgeRing = 0; // tag 0: this vertex is the edge's first end, 1: its second
    TinLink faceRing = 0; // tag: the corner this vertex stands at in that face
    int32_t resolution = 0;
    MeshVertex* outputVertex = nullptr;
    TinVertex* next = nullptr;
    int32_t writeIndex = 0;

    // n new vertices linked in a list, or null for n < 1 or when memory runs out.
    static TinVertex* CreateList(int32_t n);
};

struct TinEdge {
    int32_t resolution = 0;
    TinVertex* first = nullptr;
    TinVertex* second = nullptr;
    TinLink nextAtFirst = 0;
    TinLink nextAtSecond = 0;
    TinLink faceRing = 0;            // tag: the slot this edge takes in that face
    std::vector<MeshVertex*> points; // points 1 .. n-1, counted from `first`
    TinEdge* next = nullptr;

    // A new edge a-b at the head of the list, stored in the matching slot of every face around
    // a that also has b; the vertex face rings must be current. Null when memory runs out.
    static TinEdge* CreateBetween(TinVertex* a, TinVertex* b, TinEdge** head);
    void SetResolution(int32_t n);
    // Point k counted from `first`: 0 and n are the ends' output vertices.
    MeshVertex* Point(int32_t k) const;
};

struct TinFace {
    union CornerSlot {
        TinVertex* vertex;
        intptr_t index; // 0-based vertex list position while a payload is being read
    };
    CornerSlot corners[3] = {{nullptr}, {nullptr}, {nullptr}};
    TinEdge* edgeSlots[3] = {nullptr, nullptr, nullptr}; // c0-c1, c1-c2, c2-c0
    TinLink nextAtCorner[3] = {0, 0, 0};
    TinLink nextAtEdge[3] = {0, 0, 0};
    int32_t resolution = 0;
    std::vector<MeshVertex*> interior; // row by row, j = 1 .. n-2, i = 1 .. n-1-j
    TinFace* next = nullptr;

    static TinFace* CreateList(int32_t n);
    TinVertex* Corner(int k) const { return corners[k].vertex; }
    void SetResolution(int32_t n);
    // The grid point (i, j): i from c0 towards c1, j from c0 towards c2, i + j <= n. Null when
    // an edge does not end at the corner it should.
    MeshVertex* GridPoint(int32_t i, int32_t j) const;
    // The ray against the corner triangle; the barycentric pair is always the centroid's.
    bool RayHit(const OSIRay& ray, float* a, float* b, float* t) const;
    // (1 - a - b) c0 + a c1 + b c2.
    void PointAt(OSIVector3* out, float a, float b) const;
};

class TinCage {
public:
    // The default cage (an octahedron of radius 100), or null when memory runs out.
    static TinCage* Create();
    TinCage(); // throws std::bad_alloc
    ~TinCage();
    TinCage(const TinCage&) = delete;
    TinCage& operator=(const TinCage&) = delete;

    int32_t CountVertices() const;
    int32_t CountFaces() const;
    int32_t CountEdges() const;
    // Push new records at the head until there are n, or free from the head. False when memory
    // runs out (the list is then as long as it got).
    [[nodiscard]] bool SetVertexCount(int32_t n);
    [[nodiscard]] bool SetFaceCount(int32_t n);
    // Frees every vertex, edge and face.
    void Clear();

    // Takes the mesh's positions and faces as the cage (faces with a repeated corner are left
    // out). Uses the first scratch word of each mesh vertex. 0, or 257 when memory runs out.
    [[nodiscard]] OSIErr BuildFromMesh(MeshVertex* meshVertices, MeshFace* meshFaces);
    // Rebuilds the render mesh in the lists at the two heads, reusing their records.
    // 0, or 257 when memory runs out (the lists then hold what they had or a resized list).
    [[nodiscard]] OSIErr Refine(MeshVertex** vertexHead, MeshFace** faceHead);
    // The face nearest along the ray in front of its origin (earliest in the list on a tie), or
    // null; the pair is written when a face is found and the out pointers are given.
    TinFace* PickFace(const OSIRay& ray, float* a, float* b) const;
    // Splits the face at (a, b): one new vertex and two new faces at the list heads.
    [[nodiscard]] OSIErr InsertVertex(TinFace* face, float a, float b);

    // The payload: parts, V, F, positions (parts bit 0), corner indices (bit 16). With an out
    // size only the size is reported.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t selection);
    // Reads a payload of `size` bytes. Counts are checked against the bytes and the limits and
    // corner indices against V before anything changes; a payload that does not fit is status 1
    // and leaves the cage as it was.
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size);

    void ResolveCornerIndices();
    void BuildVertexFaceRings();
    [[nodiscard]] bool BuildEdges();
    void BuildEdgeRings();

    TinVertex* vertices = nullptr;
    TinEdge* edges = nullptr;
    TinFace* faces = nullptr;

private:
    [[nodiscard]] bool RebuildAdjacency();
};

// The vertex at a 0-based list position, or null.
TinVertex* TinVertexAt(TinVertex* head, int32_t position);
