// The stages of the Boolean engine, in the order the engine runs them: intersection points,
// cutting each mesh along them, splitting the cut meshes into pieces, classifying the pieces
// against the other mesh, and assembling the kept pieces into the result. Both input meshes are
// prepared first: double world positions in every vertex's scratch doubles, an edge list, and a
// face tree on the doubles. Each stage returns 257 when memory runs out (or throws
// std::bad_alloc, which the engine catches).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/boolean/BooleanRecords.h"
#include "platform/types/OSITypes.h"

class Object;

// A cut mesh's faces and vertices in list order, each vertex numbered by its place in its index.
struct CutTables {
    std::vector<MeshFace*> faces;
    std::vector<MeshVertex*> vertices;
};

// The engine's pipeline, one step per stage, for BooleanMeshes and the stage timings of the
// benchmark. Steps run in order; the first non-zero status (or std::bad_alloc) ends the run,
// which then goes to FreeBooleanState. Destroying a pipeline that neither failed nor handed out its
// result puts the inputs back as FreeBooleanState does, without a report.
class BooleanPipeline {
public:
    BooleanPipeline(Object* first, Object* second, int32_t operation);
    ~BooleanPipeline();
    BooleanPipeline(const BooleanPipeline&) = delete;
    BooleanPipeline& operator=(const BooleanPipeline&) = delete;

    // Double world positions, edge lists and face trees of both inputs.
    [[nodiscard]] OSIErr Prepare();
    [[nodiscard]] OSIErr Intersect();
    [[nodiscard]] OSIErr Cut();
    [[nodiscard]] OSIErr Split();
    void Classify();
    [[nodiscard]] OSIErr Assemble();
    // One keyframe at the document's time holding the result centred on its box.
    [[nodiscard]] OSIErr Key();
    // The result; the inputs stay baked into world space with their edge lists and face trees.
    Mesh* TakeResult();
    // Frees everything the pipeline holds, puts the inputs back and reports the status once.
    void FreeBooleanState(OSIErr status);

    int32_t PointCount() const { return points_.Count(); }

private:
    class Input;
    void Release();

    std::unique_ptr<Input> first_;
    std::unique_ptr<Input> second_;
    int32_t operation_;
    PointList points_;
    Mesh* cutFirst_ = nullptr;
    Mesh* cutSecond_ = nullptr;
    CutTables tablesFirst_, tablesSecond_;
    PieceList piecesFirst_, piecesSecond_;
    Mesh* result_ = nullptr;
    bool open_ = true;
};

// ---- Stage 1: intersection points ----
// Every edge of each mesh against the faces of the other, then duplicates merged and coincident
// points given one representative. On failure the list is emptied.
[[nodiscard]] OSIErr FindIntersectionPoints(Object* first, Object* second, PointList* points);
[[nodiscard]] OSIErr IntersectEdgesWithFaces(PointList* points, Object* mesh, MeshEdge* edges);
[[nodiscard]] OSIErr IntersectEdgeWithFace(PointList* points, MeshEdge* edge, MeshFace* face);
// The candidate crossing A + t (B - A) = P0 + u e1 + v e2 of the edge's line with the face's
// plane, filtered by wide bounds; false for a degenerate face or an edge (nearly) parallel to
// the face's plane.
bool EdgeTriangleParameters(const MeshEdge* edge, const MeshFace* face, double* t, double* u,
                            double* v);
// Edge part (0x00 at the first vertex, 0x10 at the second, 0x20 inside) plus face part (0-2 at a
// corner, 3-5 inside an edge, 6 inside), or -1 for no hit.
int32_t ClassifyEdgeTriangleHit(const MeshEdge* edge, const MeshFace* face, double u, double v,
                                double t);
void MergeDuplicatePoints(PointList* points);
void MergePointPair(IntersectionPoint* p, IntersectionPoint* q);
bool MergeIfSameFirstSide(IntersectionPoint* x, IntersectionPoint* y);
void AssignRepresentatives(PointList* points);

// ---- Stage 2: cutting ----
// A new cut mesh (on the root list) made of the mesh's whole faces and the sub-faces of the cut
// ones, with cut marks on the edges along the intersection; the mesh itself keeps its faces,
// vertices, positions, flags and rings.
[[nodiscard]] OSIErr CutMeshAlongPoints(Object* mesh, PointList* points, Mesh** cut);
// The same with the mesh's faces in list order given, also giving the cut mesh's tables for its
// split.
[[nodiscard]] OSIErr CutMeshAlongPoints(Object* mesh, const std::vector<MeshFace*>& faces,
                                        PointList* points, Mesh** cut, CutTables* tables);

// ---- Stage 3: pieces ----
// The cut mesh split along its cut-marked edges; the last piece found first. The pieces hold
// their faces and vertex values, their rings unlinked.
[[nodiscard]] OSIErr SplitIntoPieces(Object* cut, PieceList* pieces);
// The same with the cut mesh's tables as its cut gave them.
[[nodiscard]] OSIErr SplitIntoPieces(Object* cut, PieceList* pieces, const CutTables& tables);
void PropagateCutMarks(Object* mesh);
bool FaceEdgeHasCutMark(const MeshFace* face, const MeshVertex* a, const MeshVertex* b);
void SetFaceEdgeCutMark(MeshFace* face, const MeshVertex* a, const MeshVertex* b);

// ---- Stage 4: classification ----
// Classes: 0 outside the other mesh, 1 inside, 2 on its surface facing the same way, 3 facing
// the opposite way.
constexpr int32_t kPieceOutside = 0, kPieceInside = 1, kPieceSameSurface = 2,
                  kPieceOppositeSurface = 3;
// Deletes, keeps or flips the pieces by the operation's rules ('+' union, '-' first minus
// second, anything else intersection).
void ClassifyPieces(Object* first, Object* second, int32_t operation, PieceList* piecesFirst,
                    PieceList* piecesSecond);
int32_t ClassifyPiece(Object* piece, Object* other);
// One vote: an axis-parallel ray (0 +z, 1 +y, 2 +x) from the point through the other mesh.
int32_t ClassifyPointByRay(Object* other, const double* point, const double* normal, int32_t axis);
// Scan-line hit of the ray from c along +z (+y, +x) with the triangle; t the signed distance.
bool RayHitTriangleZ(const double* p0, const double* p1, const double* p2, const double* c,
                     double* t);
bool RayHitTriangleY(const double* p0, const double* p1, const double* p2, const double* c,
                     double* t);
bool RayHitTriangleX(const double* p0, const double* p1, const double* p2, const double* c,
                     double* t);
void FlipPieceFaces(Object* piece);

// ---- Stage 5: assembly ----
// The kept pieces of both lists moved into one new mesh (taking and deleting each piece), the
// seams between pieces welded and stitched with faces of zero area.
[[nodiscard]] OSIErr AssembleResult(PieceList* piecesFirst, PieceList* piecesSecond, Mesh** result);
[[nodiscard]] OSIErr RepairSeams(Object* result);
