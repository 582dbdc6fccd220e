// Polygon triangulator: the leftmost-vertex method. Each step takes the corner of smallest x with
// its two neighbours, shrinks that triangle towards the leftmost vertex inside it, and cuts it
// off as an ear or by two diagonals. A polygon of n corners gives exactly n - 2 faces. Besides
// those faces and an array slot per added vertex, long chains keep a set of their vertices and
// large polygons a search index for the cutting; either, short of memory, gives way to walking.
//
// Borrowed while it runs: each chain vertex's scratch word (its own polygon corner and the
// excluded mark) and, of the faces it makes, the ring links (queue slots and extra corners).
// Only the working doubles are read; Triangulate changes them and restores them bit for bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSITypes.h"
#include "scene/object/MeshRecords.h"

// Bit 4 of a projection mode: the projected y was mirrored.
constexpr int32_t kProjectionMirrored = 4;

class PolygonTriangulator {
public:
    // A new empty triangulator, or null when memory runs out.
    static PolygonTriangulator* Create();
    PolygonTriangulator() = default;
    // Frees the chain; the faces belong to whoever took them.
    ~PolygonTriangulator();
    PolygonTriangulator(const PolygonTriangulator&) = delete;
    PolygonTriangulator& operator=(const PolygonTriangulator&) = delete;

    // Adds the next corner. A repeat of the newest vertex is dropped; a vertex already further
    // down the chain closes a loop, which is triangulated at once on its working x and y.
    void AddVertex(MeshVertex* v);
    // Projects onto the dominant plane, triangulates and restores the working doubles.
    [[nodiscard]] OSIErr Triangulate(MeshFace** out);
    // Triangulates on the working x and y as they stand. out receives the whole result list,
    // which then belongs to the caller (even on failure: the faces made before it).
    [[nodiscard]] OSIErr TriangulatePlanar(MeshFace** out);

    // The chain's working doubles moved so the polygon lies in x-y with positive area in chain
    // order; returns the mode (0 z, 1 x, 2 y dominant, plus kProjectionMirrored).
    int32_t ProjectToDominantPlane();
    void RestoreFromDominantPlane(int32_t mode);

    [[nodiscard]] OSIErr Status() const { return status_; }

    // Vertex tables from bulk memory: a long chain's are megabytes, which are not cleared for
    // nothing and, given back, serve the next polygon without faulting pages in again.
    using VertexTable = std::vector<MeshVertex*, OSIBulkAllocator<MeshVertex*>>;

private:
    using Corner = uintptr_t;
    struct Triangle {
        Corner first, second, third;
    };

    MeshVertex** Chain() { return chainStore_.data() + chainStart_; }
    bool GrowChain(); // false: no memory
    bool CutIndexed(int32_t n, MeshFace* made);
    void BuildChainSet();
    void ChainSetErase(MeshVertex* v);
    Triangle FindTriangle(Corner c0);
    Corner CutTriangle(Corner ring);
    void CutLoop(MeshVertex* v);
    void AppendFaces(MeshFace* made);

    OSIErr status_ = kOSINoErr;
    MeshFace* faces_ = nullptr;
    MeshFace* facesTail_ = nullptr; // a face of faces_ from which its end is reached
    // The chain fills its store from the top down: Chain()[0] is the newest vertex, each next
    // one older, so the chain is also the polygon's corner array.
    VertexTable chainStore_;
    size_t chainStart_ = 0;
    MeshFace* fillCursor_ = nullptr;
    MeshFace* queueCursor_ = nullptr;
    MeshFace* spareCursor_ = nullptr;
    // Once the chain is long, its vertices also sit in this open-addressed set (null: empty
    // slot) so a repeat is found without walking the chain; without memory the walk serves.
    VertexTable chainSet_;
    int32_t chainLength_ = 0; // vertices in the chain
    bool chainSetUnavailable_ = false;
};

// The dominant-plane moves as plain functions, for callers that project other vertex sets.
void ProjectVertexToPlane(MeshVertex* v, int32_t mode);
void RestoreVertexFromPlane(MeshVertex* v, int32_t mode);
// The projection mode for a polygon's Newell sums (nx, ny, nz).
int32_t DominantPlaneMode(double nx, double ny, double nz);
