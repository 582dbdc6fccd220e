// The Boolean stages on small inputs: where a hit is snapped, the scale-free parallel test,
// duplicate points merged, ray votes through shared edges and on surfaces, flipped pieces, and
// pieces split at vertices.
#include <gtest/gtest.h>

#include "geometry/boolean/BooleanStages.h"
#include "tests/geometry/boolean/BooleanTestSupport.h"

namespace booltest {
namespace {

using BooleanStagesTest = BooleanTest;

// What the engine prepares: double positions (object space here), edge list, face tree.
void Prepare(Object* m) {
    VertexListToDouble(m->vertices);
    m->FreeEdgeList();
    ASSERT_EQ(m->BuildEdgeList(), 0);
    ASSERT_EQ(m->BuildFaceTree(1), 0);
}

// One triangle in z = 0 of the given size, and a vertical edge through (x, y) from z0 to z1.
struct EdgeAndFace {
    Mesh* face;
    Mesh* edge;
};
EdgeAndFace Pierce(float size, float x, float y, float z0, float z1) {
    EdgeAndFace s{MakeMesh({{0, 0, 0}, {size, 0, 0}, {0, size, 0}}, {{0, 1, 2}}),
                  MakeMesh({{x, y, z0}, {x, y, z1}, {x + 5 * size, y, z1}}, {{0, 1, 2}})};
    Prepare(s.face);
    Prepare(s.edge);
    return s;
}

// The edge of the piercing mesh running from its vertex 0 to vertex 1.
MeshEdge* VerticalEdge(Mesh* m) {
    const std::vector<MeshVertex*> v = VertexTable(m);
    for (MeshEdge* e = m->edges; e; e = e->next)
        if ((e->a == v[0] && e->b == v[1]) || (e->a == v[1] && e->b == v[0])) return e;
    return nullptr;
}

TEST_F(BooleanStagesTest, HitsSnapToCornersSidesAndEdgeEnds) {
    const struct {
        float x, y, z0, z1;
        int32_t facePart; // -1: no hit
        int32_t edgePart;
    } cases[] = {
        {0.3f, 0.3f, -1, 1, 6, 0x20},        {0.000004f, 0.000003f, -1, 1, 0, 0x20},
        {1.000004f, 0.0f, -1, 1, 1, 0x20},   {0.0f, 0.999996f, -1, 1, 2, 0x20},
        {0.5f, -0.000004f, -1, 1, 3, 0x20},  {0.5f, 0.500003f, -1, 1, 4, 0x20},
        {-0.000004f, 0.5f, -1, 1, 5, 0x20},  {0.7f, 0.7f, -1, 1, -1, 0},
        {0.3f, 0.3f, 0.000004f, 1, 6, 0x00}, {0.3f, 0.3f, -1, -0.000004f, 6, 0x10},
    };
    for (const auto& c : cases) {
        EdgeAndFace s = Pierce(1.0f, c.x, c.y, c.z0, c.z1);
        MeshEdge* e = VerticalEdge(s.edge);
        ASSERT_NE(e, nullptr);
        double t = 0, u = 0, v = 0;
        ASSERT_TRUE(EdgeTriangleParameters(e, s.face->faces, &t, &u, &v)) << c.x << " " << c.y;
        int32_t code = ClassifyEdgeTriangleHit(e, s.face->faces, u, v, t);
        if (c.facePart < 0) {
            EXPECT_EQ(code, -1) << c.x << " " << c.y;
            continue;
        }
        // The edge list may run the edge either way round.
        int32_t edgePart = c.edgePart;
        if (edgePart != 0x20 && e->a != VertexTable(s.edge)[0]) edgePart ^= 0x10;
        EXPECT_EQ(code, edgePart + c.facePart) << c.x << " " << c.y << " " << c.z0;
    }
}

TEST_F(BooleanStagesTest, ParallelTestDoesNotDependOnScale) {
    for (float size : {0.001f, 1.0f, 1000.0f}) {
        EdgeAndFace s = Pierce(size, 0.25f * size, 0.25f * size, -0.5f * size, 0.5f * size);
        double t, u, v;
        EXPECT_TRUE(EdgeTriangleParameters(VerticalEdge(s.edge), s.face->faces, &t, &u, &v))
            << size;
        // An edge tilted 1e-6 from the face's plane counts as parallel at every scale.
        Mesh* flat = MakeMesh({{-size, 0.25f * size, -1e-6f * size},
                               {size, 0.25f * size, 1e-6f * size},
                               {0, 2 * size, 0}},
                              {{0, 1, 2}});
        Prepare(flat);
        MeshEdge* e = nullptr;
        for (MeshEdge* x = flat->edges; x; x = x->next)
            if (std::fabs(x->a->work[1] - x->b->work[1]) < 1e-9) e = x;
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(EdgeTriangleParameters(e, s.face->faces, &t, &u, &v)) << size;
    }
}

TEST_F(BooleanStagesTest, DuplicatePointsOfOnePlaceMerge) {
    // A square of two triangles sharing the diagonal 0-2, pierced on that diagonal: both faces
    // find the hit, and one point remains, lying inside the shared edge.
    Mesh* square = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    Mesh* spike = MakeMesh({{0.4f, 0.4f, -1}, {0.4f, 0.4f, 1}, {3, 0.4f, 1}}, {{0, 1, 2}});
    Prepare(square);
    Prepare(spike);
    PointList points;
    ASSERT_EQ(FindIntersectionPoints(square, spike, &points), 0);
    // The spike's edge found through both faces and the diagonal found through the spike's face
    // are one point; the square's side x = 1 through the spike's face is the other.
    ASSERT_EQ(points.Count(), 2);
    int onDiagonal = 0;
    for (const IntersectionPoint* p = points.Head(); p; p = p->Next()) {
        if (std::fabs(p->vertex.work[0] - 0.4) > 1e-6) continue;
        ++onDiagonal;
        // Both sides inside an edge: the spike's vertical edge and the square's diagonal.
        EXPECT_EQ(p->side[0].kind, SurfaceLocation::kEdge);
        EXPECT_EQ(p->side[1].kind, SurfaceLocation::kEdge);
    }
    EXPECT_EQ(onDiagonal, 1);
    // Meshes that do not touch give no points.
    Mesh* far = Place(Cube(0.5f), 0, {0, 0, 1}, {10, 0, 0});
    Prepare(far);
    ASSERT_EQ(FindIntersectionPoints(square, far, &points), 0);
    EXPECT_EQ(points.Count(), 0);
}

TEST_F(BooleanStagesTest, RaysThroughSharedEdgesAndVerticesCountOnce) {
    // Two triangles sharing the edge (0,0)-(1,1) of the unit square, and a fan around (0.5, 0.5).
    const double p0[3] = {0, 0, 1}, p1[3] = {1, 0, 1}, p2[3] = {1, 1, 1}, p3[3] = {0, 1, 1};
    for (const double c : {0.25, 0.5, 0.75}) {
        const double point[3] = {c, c, 0};
        double t = 0;
        const int hits =
            RayHitTriangleZ(p0, p1, p2, point, &t) + RayHitTriangleZ(p0, p2, p3, point, &t);
        EXPECT_EQ(hits, 1) << c;
        EXPECT_DOUBLE_EQ(t, 1.0);
    }
    const double centre[3] = {0.5, 0.5, 2},
                 fan[4][3] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    const double at[3] = {0.5, 0.5, 0};
    int hits = 0;
    for (int k = 0; k < 4; ++k)
        hits += RayHitTriangleZ(centre, fan[k], fan[(k + 1) % 4], at, nullptr);
    EXPECT_EQ(hits, 1);
    // The other axes: the same square turned onto them.
    const double q0[3] = {0, 1, 0}, q1[3] = {1, 1, 0}, q2[3] = {1, 1, 1}, from[3] = {0.75, 0, 0.25};
    double t = 0;
    EXPECT_TRUE(RayHitTriangleY(q0, q1, q2, from, &t));
    EXPECT_DOUBLE_EQ(t, 1.0);
    const double r0[3] = {2, 0, 0}, r1[3] = {2, 1, 0}, r2[3] = {2, 1, 1},
                 fromX[3] = {0, 0.75, 0.25};
    EXPECT_TRUE(RayHitTriangleX(r0, r1, r2, fromX, &t));
    EXPECT_DOUBLE_EQ(t, 2.0);
}

TEST_F(BooleanStagesTest, VotesInsideOutsideAndOnTheSurface) {
    Mesh* cube = Cube(1.0f);
    Prepare(cube);
    const double in[3] = {0.2, 0.1, 0.3}, out[3] = {0.2, 0.1, 3}, up[3] = {0, 0, 1},
                 down[3] = {0, 0, -1};
    EXPECT_EQ(ClassifyPointByRay(cube, in, up, 0), kPieceInside);
    EXPECT_EQ(ClassifyPointByRay(cube, out, up, 0), kPieceOutside);
    EXPECT_EQ(ClassifyPointByRay(cube, in, up, 1), kPieceInside);
    EXPECT_EQ(ClassifyPointByRay(cube, in, up, 2), kPieceInside);
    // On the top face (z = 1): the same way up, or the opposite way.
    const double top[3] = {0.2, 0.1, 1.0005};
    EXPECT_EQ(ClassifyPointByRay(cube, top, up, 0), kPieceSameSurface);
    EXPECT_EQ(ClassifyPointByRay(cube, top, down, 0), kPieceOppositeSurface);
    // A piece of one face outside and one inside: the tie goes to outside.
    Mesh* piece = MakeMesh({{0.1f, 0.1f, 3},
                            {0.3f, 0.1f, 3},
                            {0.1f, 0.3f, 3},
                            {0.1f, 0.1f, 0.5f},
                            {0.3f, 0.1f, 0.5f},
                            {0.1f, 0.3f, 0.5f}},
                           {{0, 1, 2}, {3, 4, 5}});
    VertexListToDouble(piece->vertices);
    EXPECT_EQ(ClassifyPiece(piece, cube), kPieceOutside);
}

TEST_F(BooleanStagesTest, FlippedPiecesSwapTheCutMarksOfEdgesZeroAndTwo) {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const std::vector<MeshVertex*> v = VertexTable(m);
    m->faces->flags = kBoolCutMark0 | (kBoolCutMark0 << 1);
    FlipPieceFaces(m);
    EXPECT_EQ(m->faces->corner[1].vertex, v[2]);
    EXPECT_EQ(m->faces->flags & kBoolCutMarks, (kBoolCutMark0 << 2) | (kBoolCutMark0 << 1));
    EXPECT_LT(m->faces->normal.z, 0.0f);
}

TEST_F(BooleanStagesTest, PiecesFollowEdgesAndCutMarks) {
    // Two triangles meeting at one vertex, and a square of two triangles whose shared edge is
    // cut-marked on one side only.
    Mesh* bow =
        MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
    VertexListToDouble(bow->vertices);
    PieceList pieces;
    ASSERT_EQ(SplitIntoPieces(bow, &pieces), 0);
    int n = 0;
    for (MeshPieceNode* p = pieces.Head(); p; p = p->next, ++n)
        EXPECT_EQ(p->mesh->CountFaces(false), 1);
    EXPECT_EQ(n, 2);
    Mesh* square = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    VertexListToDouble(square->vertices);
    square->faces->flags = kBoolCutMark0 << 2; // edge 2-0 of the first face
    PieceList halves;
    ASSERT_EQ(SplitIntoPieces(square, &halves), 0);
    ASSERT_NE(halves.Head(), nullptr);
    ASSERT_NE(halves.Head()->next, nullptr);
    EXPECT_EQ(halves.Head()->next->next, nullptr);
    // The mark reached the second face too.
    EXPECT_TRUE(
        FaceEdgeHasCutMark(square->faces->next, VertexTable(square)[0], VertexTable(square)[2]));
}

} // namespace
} // namespace booltest
