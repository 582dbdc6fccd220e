// Constrained triangulation of a cut face: the boundary polygon is triangulated and improved by
// Delaunay flips, interior points are inserted (snapped to a corner, splitting an edge or a
// face), and every segment is forced in as an edge with its cut mark, by opening the cavity of
// the faces it crosses and triangulating both sides. Where two segments cross a new vertex is
// made. Every lookup is a linear scan of the face list: a cut face holds few faces.
//
// Borrowed: the working doubles of the boundary and interior vertices (projected onto the
// dominant plane and restored bit for bit) and their scratch words.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"
#include "scene/object/MeshRecords.h"

class PolygonTriangulator;

// Statuses of the triangulation (besides 257 and the flips' 17456).
constexpr OSIErr kErrPointInNoFace = 20528;
constexpr OSIErr kErrSegmentTooLong = 20530;
constexpr OSIErr kErrSegmentWalkLost = 20531;

// Cut mark of edge k (corner k to k + 1) of a face.
constexpr uint32_t kFaceCutEdge0 = 0x01000000u;
constexpr uint32_t kFaceCutEdges = 0x07000000u;
// A face removed by the cavity of the segment being inserted (never on faces handed out).
constexpr uint32_t kFaceDeleted = 0x80000000u;

// The most steps one segment may take (vertices passed on it plus faces crossed).
constexpr int32_t kMaxSegmentSteps = 50;

struct CutSegment {
    MeshVertex* start = nullptr;
    MeshVertex* end = nullptr;
};

class CutFaceTriangulation {
public:
    // Arrays of n boundary vertices, m interior points and k segments; null when out of memory.
    static CutFaceTriangulation* Create(int32_t n, int32_t m, int32_t k);
    CutFaceTriangulation(int32_t n, int32_t m, int32_t k); // throws std::bad_alloc
    // Frees any open cavity and the crossing vertices that were not taken.
    ~CutFaceTriangulation();
    CutFaceTriangulation(const CutFaceTriangulation&) = delete;
    CutFaceTriangulation& operator=(const CutFaceTriangulation&) = delete;

    // Fills out with the faces (the caller's), each wound like the boundary in its given order.
    // 0, 257, 17456, 20528, 20530 or 20531. After a failure of the flips, the points or the
    // segments out is null; after a failure of the boundary triangulation it holds whatever the
    // polygon triangulator made.
    [[nodiscard]] OSIErr Triangulate(MeshFace** out);

    // The vertices made where two segments cross (working doubles, position, and colour and
    // texture coordinates interpolated along the crossed segment). The faces refer to them:
    // take them before destroying the record when the faces outlive it.
    MeshVertex* TakeNewVertices();

    // A new face (x, y, z), flags 0, with every cut mark the list has on its edges, at the head
    // of the list; 257 when it cannot be allocated.
    [[nodiscard]] static OSIErr AddFace(MeshFace** list, MeshVertex* x, MeshVertex* y,
                                        MeshVertex* z);

    std::vector<MeshVertex*> boundary;
    std::vector<MeshVertex*> interior;
    std::vector<CutSegment> segments;

private:
    int32_t ProjectToDominantPlane();
    void RestoreFromDominantPlane(int32_t mode);
    [[nodiscard]] OSIErr TriangulatePlanar(MeshFace** list);
    [[nodiscard]] OSIErr InsertPoint(MeshFace** list, MeshVertex* p);
    void SnapSegmentEnds(MeshVertex* from, MeshVertex* to);
    [[nodiscard]] OSIErr InsertSegment(MeshFace** list, MeshVertex* a, MeshVertex* b,
                                       int32_t depth);
    [[nodiscard]] OSIErr StartCavity(MeshVertex* a);
    void AddCrossedEdge(MeshVertex* u, MeshVertex* w, MeshVertex* a, MeshVertex* b);
    [[nodiscard]] OSIErr ContinueCavity(MeshFace** list, MeshVertex* u, MeshVertex* w,
                                        MeshVertex* a, MeshVertex* b, int32_t depth);
    [[nodiscard]] OSIErr CrossEdge(MeshFace** list, MeshFace* face, MeshVertex* u, MeshVertex* w,
                                   double t, MeshVertex* a, MeshVertex* b, int32_t depth);
    [[nodiscard]] OSIErr SplitSegmentCrossing(MeshFace** list, MeshVertex* u, MeshVertex* w,
                                              MeshVertex* a, MeshVertex* b, double t,
                                              int32_t depth);
    [[nodiscard]] OSIErr CloseCavity(MeshFace** list, MeshVertex* v);
    [[nodiscard]] OSIErr DropCavity(OSIErr status);

    PolygonTriangulator* rightCavity_ = nullptr;
    PolygonTriangulator* leftCavity_ = nullptr;
    MeshVertex* newVertices_ = nullptr;
};

// Face-list steps of the cut-face triangulation, shared with whoever reads its cut marks.
// The first face of the list, other than the excluded one and not deleted, that has the edge
// u-w in either direction; its third vertex in *third. Null when none.
MeshFace* FindFaceWithEdge(MeshFace* list, const MeshFace* excluded, const MeshVertex* u,
                           const MeshVertex* w, MeshVertex** third);
// Marks edge u-w (either direction) on every face of the list that has it.
void MarkCutEdge(MeshFace* list, const MeshVertex* u, const MeshVertex* w);
bool IsCutEdge(const MeshFace* face, const MeshVertex* u, const MeshVertex* w);
void CopyCutMarks(const MeshFace* from, MeshFace* to);
// Frees the deleted faces; the others are relinked in reverse of their order.
void RemoveDeletedFaces(MeshFace** list);
