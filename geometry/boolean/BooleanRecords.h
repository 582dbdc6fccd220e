// The records the stages of the Boolean engine hand to one another: where a point lies on a mesh
// (SurfaceLocation), the intersection points (each a mesh vertex first, so a representative
// serves directly as a corner of the cut faces), the owned point and piece lists, and the face
// flag bits the engine uses.
#pragma once
#include <cstdint>
#include <type_traits>

#include "scene/object/MeshRecords.h"

class Mesh;

// Face flag bits of the engine (cut marks of edges 0, 1, 2 are 0x01000000 << k).
constexpr uint32_t kBoolCutMark0 = 0x01000000u;
constexpr uint32_t kBoolCutMarks = 0x07000000u;
constexpr uint32_t kBoolVisited = 0x10000000u;   // pieces: visited by the current walk
constexpr uint32_t kBoolOpenEdge0 = 0x10000000u; // assembly: edge k of a seam face open (<< k)
constexpr uint32_t kBoolOpenEdges = 0x70000000u;
constexpr uint32_t kBoolInPiece = 0x80000000u; // pieces: already put into a piece

// Where a point lies on one mesh: inside a face (u, v), inside an edge (s from the edge's own
// first vertex) or at a vertex.
struct SurfaceLocation {
    static constexpr int32_t kDeleted = -1, kFace = 0, kEdge = 1, kVertex = 2;

    int32_t kind = kDeleted;
    void* element = nullptr;
    double s = 0.0; // edge: parameter from its first vertex; face: u
    double t = 0.0; // face: v, the point being P0 + u (P1 - P0) + v (P2 - P0)

    MeshFace* Face() const { return static_cast<MeshFace*>(element); }
    MeshEdge* Edge() const { return static_cast<MeshEdge*>(element); }
    MeshVertex* Vertex() const { return static_cast<MeshVertex*>(element); }

    void SetAtVertex(MeshVertex* v);
    void SetInFace(MeshFace* f, double u, double v);
    // s clamped to 0..1 and counted from the edge's own first vertex.
    void SetOnEdge(MeshEdge* edge, double s, const MeshVertex* start);

    // Calls visit(face) for every face incident to the element: a vertex's ring, an edge's face
    // and neighbour, a face itself.
    template <class Visit> void ForEachIncidentFace(Visit&& visit) const;
    bool IsIncidentTo(const MeshFace* face) const;
    // The same vertex, or the same edge; two points inside faces never count as the same.
    bool IsSameElement(const SurfaceLocation& b) const;
    // This element is b's or lies on its boundary.
    bool LiesOn(const SurfaceLocation& b) const;
    bool SharesFace(const SurfaceLocation& b) const;
    // Barycentric u (corner 0 to 1) and v (corner 0 to 2) on the face; false when the element
    // is not on it.
    bool GetFaceCoordinates(const MeshFace* face, double* u, double* v) const;
};

struct IntersectionPoint {
    MeshVertex vertex; // first: a point is used as a mesh vertex
    SurfaceLocation side[2];
    IntersectionPoint* representative = this;

    IntersectionPoint() = default;
    IntersectionPoint(const IntersectionPoint&) = delete;
    IntersectionPoint& operator=(const IntersectionPoint&) = delete;

    static IntersectionPoint* Of(MeshVertex* v) { return reinterpret_cast<IntersectionPoint*>(v); }
    IntersectionPoint* Next() const { return Of(vertex.next); }
    MeshVertex* Rep() const { return &representative->vertex; }
    double* Position() { return vertex.work; }
    bool IsDeleted() const { return side[0].kind == SurfaceLocation::kDeleted; }
    void Delete() { side[0].kind = side[1].kind = SurfaceLocation::kDeleted; }
    void SwapSides();

    // Makes the side that lies on the face side 0 and writes the representative's position,
    // u, v and colour from the face's corners; false when neither side lies on it.
    bool LocateOnFace(const MeshFace* face);
    bool IsOnFaceSide() const { return side[0].kind == SurfaceLocation::kEdge; }
    bool IsInsideFace() const { return side[0].kind == SurfaceLocation::kFace; }
    // s along a-b when side 0 lies inside the edge a-b (either way round).
    bool GetEdgeParameter(const MeshVertex* a, const MeshVertex* b, double* s) const;
    // True when the two points share a face of the other mesh (their sides 1); then the two
    // ends of the segment between them on this face: a corner vertex, or the representative.
    static bool GetSegment(const IntersectionPoint* p, const IntersectionPoint* q, MeshVertex** a,
                           MeshVertex** b);
    MeshVertex* SegmentEnd() const;
};
static_assert(std::is_standard_layout_v<IntersectionPoint>);

// The point list, newest first, owning its records.
class PointList {
public:
    PointList() = default;
    ~PointList() { Free(); }
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;

    IntersectionPoint* Head() const { return head_; }
    // A new point at the head (its representative itself); throws std::bad_alloc.
    IntersectionPoint* Prepend();
    // Unlinks and frees the deleted points.
    void DropDeleted();
    void Free();
    int32_t Count() const;

private:
    IntersectionPoint* head_ = nullptr;
};

// One piece of a cut mesh.
struct MeshPieceNode {
    Mesh* mesh = nullptr;
    MeshPieceNode* next = nullptr;
};

// A piece list, newest first, owning its nodes and the meshes still in them.
class PieceList {
public:
    PieceList() = default;
    ~PieceList() { Free(); }
    PieceList(const PieceList&) = delete;
    PieceList& operator=(const PieceList&) = delete;

    MeshPieceNode* Head() const { return head_; }
    void Prepend(MeshPieceNode* node) {
        node->next = head_;
        head_ = node;
    }
    // Deletes every node's mesh, then the nodes.
    void Free();

private:
    MeshPieceNode* head_ = nullptr;
};

template <class Visit> void SurfaceLocation::ForEachIncidentFace(Visit&& visit) const {
    switch (kind) {
    case kVertex:
        for (TaggedFace h = Vertex()->firstFace; h;) {
            MeshFace* f = RingFace(h);
            h = f->ring[RingCorner(h)];
            visit(f);
        }
        break;
    case kEdge:
        if (Edge()->face) visit(Edge()->face);
        if (Edge()->neighbour) visit(Edge()->neighbour);
        break;
    case kFace:
        visit(Face());
        break;
    default:
        break;
    }
}
