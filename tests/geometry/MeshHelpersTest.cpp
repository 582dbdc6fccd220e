// Mesh helpers: bounds, centring, keyframe placements across parents, backup, local normal
// updates, smoothing, vertex colours, object menus and planar mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/TextureMapping.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using MeshHelpersTest = GeometryTest;

TEST_F(MeshHelpersTest, BoundsOfNothingOneVertexAndThroughAMatrix) {
    EXPECT_EQ(MeshGetBounds(nullptr, nullptr).max.x, 0.0f);
    Mesh* empty = Mesh::Create(0, 0);
    EXPECT_EQ(MeshGetBounds(empty, nullptr).min.y, 0.0f);
    Mesh* one = Mesh::Create(1, 0);
    one->vertices->position = {3, -2, 1};
    const OSIBox3 b = MeshGetBounds(one, nullptr);
    EXPECT_EQ(b.min.x, 3.0f);
    EXPECT_EQ(b.max.x, 3.0f);
    EXPECT_EQ(b.min.y, -2.0f);
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(1, 1, 1);
    EXPECT_EQ(MeshGetBounds(Octahedron(), &m).max.x, 2.0f);
}

TEST_F(MeshHelpersTest, CentringDropsRotationAndKeepsWorldPositions) {
    Mesh* m = MakeMesh({{2, 2, 2}, {4, 2, 2}, {2, 6, 2}}, {{0, 1, 2}});
    m->localMatrix.SetIdentity();
    m->localMatrix.Rotate(0.5f, 0, 0, 1);
    MeshCenterOnBounds(m);
    const OSIBox3 b = MeshGetBounds(m, nullptr);
    EXPECT_EQ(b.min.x, -1.0f);
    EXPECT_EQ(b.max.y, 2.0f);
    OSIMatrix t;
    t.SetIdentity();
    t.Translate(3, 4, 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m->localMatrix[i], t[i]) << i;
}

// Bounds whose float sum overflows: the centre is still their midpoint, no vertex becomes
// infinite, and each stays where it was in the world.
TEST_F(MeshHelpersTest, CentringNearTheFloatLimitsKeepsEveryVertexFinite) {
    constexpr float kMax = 0x1.fffffep127f, kLow = 0x1p127f, kHigh = 0x1.cp127f;
    const struct {
        const char* what;
        std::vector<OSIVector3> points;
        OSIVector3 centre;
    } rows[] = {
        {"all at the lowest float",
         {{-kMax, -kMax, -kMax}, {-kMax, -kMax, -kMax}, {-kMax, -kMax, -kMax}},
         {-kMax, -kMax, -kMax}},
        {"near the top", {{kLow, kLow, 1}, {kHigh, kHigh, 1}, {kLow, kHigh, 1}},
         {0x1.6p127f, 0x1.6p127f, 1}},
        {"across the whole range", {{-kMax, -kMax, 0}, {kMax, kMax, 0}, {kMax, -kMax, 0}},
         {0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Mesh* m = MakeMesh(r.points, {{0, 1, 2}});
        MeshCenterOnBounds(m);
        EXPECT_EQ(m->localMatrix[3], r.centre.x);
        EXPECT_EQ(m->localMatrix[7], r.centre.y);
        EXPECT_EQ(m->localMatrix[11], r.centre.z);
        std::vector<OSIVector3> world;
        for (MeshVertex* v = m->vertices; v; v = v->next) {
            EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y) &&
                        std::isfinite(v->position.z));
            world.push_back(MatrixTransformPoint(m->localMatrix, v->position));
        }
        ASSERT_EQ(world.size(), r.points.size());
        for (const OSIVector3& p : r.points) {
            const bool found = std::any_of(world.begin(), world.end(), [&](const OSIVector3& w) {
                return w.x == p.x && w.y == p.y && w.z == p.z;
            });
            EXPECT_TRUE(found) << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST_F(MeshHelpersTest, KeysFollowTheParentAcrossARelink) {
    Mesh* parent = Mesh::Create(0, 0);
    parent->localMatrix.Translate(10, 0, 0);
    parent->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    Mesh* m = Mesh::Create(0, 0);
    m->Unlink();
    parent->AddChild(m);
    m->localMatrix.Translate(1, 0, 0);
    m->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    m->SetKeyFrameAt(2.0f, 0x7FFFFFFF);
    // Before unlinking: keys take the world placement.
    ObjectTransformKeysByParentMatrix(m, 0, 0.0f);
    m->Unlink();
    m->AddToScene();
    for (ObjectKF* k = m->KeyFrames(); k; k = k->next)
        EXPECT_FLOAT_EQ(static_cast<MeshKF*>(k)->matrix[3], 11.0f);
    // After linking under the parent again: the inverse brings them back.
    m->Unlink();
    parent->AddChild(m);
    ObjectTransformKeysByInverseParentMatrix(m, 0, 0.0f);
    for (ObjectKF* k = m->KeyFrames(); k; k = k->next)
        EXPECT_FLOAT_EQ(static_cast<MeshKF*>(k)->matrix[3], 1.0f);
    EXPECT_FLOAT_EQ(m->localMatrix[3], 1.0f);
}

TEST_F(MeshHelpersTest, BackupAndVertexColours) {
    Mesh* m = Octahedron();
    m->colour = 0x30123456;
    MeshVertex* v = m->vertices;
    v->colour = 0x80ABCDEF;
    v->w = 0.5f;
    MeshBackupVertices(m);
    MeshBackupVertices(nullptr);
    EXPECT_EQ(v->backupPosition.x, v->position.x);
    EXPECT_EQ(v->savedColour, 0x80ABCDEFu);
    EXPECT_EQ(v->backupW, 0.5f);
    SetVertexColorsToObjectColor(m);
    for (MeshVertex* p = m->vertices; p; p = p->next)
        EXPECT_EQ(p->colour, 0xFF123456u);
}

TEST_F(MeshHelpersTest, UpdateNormalsOnlyAroundMarkedVertices) {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5.01f, 5, 5}, {5, 5.01f, 5}},
                       {{0, 1, 2}, {3, 4, 5}});
    std::vector<MeshVertex*> vs = VertexTable(m);
    std::vector<MeshFace*> fs = FaceTable(m);
    // A tool clears every mark before it marks what it moves (ring building borrows the word).
    for (MeshVertex* v : vs)
        v->scratch = 0;
    vs[1]->position = {0, 0, 1}; // moved, not marked
    MeshUpdateNormals(m);
    EXPECT_EQ(fs[0]->normal.z, 1.0f);
    vs[1]->scratch = 1;
    vs[3]->scratch = 1;
    MeshUpdateNormals(m);
    EXPECT_LT(fs[0]->normal.z, 1.0f);
    EXPECT_FLOAT_EQ(vs[1]->normal.x, fs[0]->normal.x);
    EXPECT_EQ(vs[0]->normal.z, 1.0f); // unmarked vertex keeps its normal
    // The small face has a cross product below 0.005 in squared length: no normal.
    EXPECT_EQ(fs[1]->normal.z, 0.0f);
    EXPECT_EQ(vs[3]->normal.z, 0.0f);
    MeshUpdateNormals(nullptr);
}

TEST_F(MeshHelpersTest, SmoothingAnOctahedronMovesEachVertexToItsNeighbours) {
    Mesh* m = Octahedron();
    std::vector<OSIVector3> before;
    for (MeshVertex* v : VertexTable(m))
        before.push_back(v->position);
    SmoothMeshVertices(m);
    // Vertex 0 (1, 0, 0): its neighbours are the four others around it; their mean is 0.
    std::vector<MeshVertex*> vs = VertexTable(m);
    EXPECT_FLOAT_EQ(vs[0]->position.x, 0.0f);
    // Vertex 1 (-1, 0, 0) sees vertex 0 already moved... which is not one of its neighbours;
    // vertex 2 (0, 1, 0) does: the mean of 0 (now at the origin), 1 (moved), 4 and 5.
    const float expectedX = (vs[0]->position.x + vs[1]->position.x) * 0.25f;
    EXPECT_FLOAT_EQ(vs[2]->position.x, expectedX);
    Mesh* lone = Mesh::Create(1, 0);
    lone->vertices->position = {1, 2, 3};
    SmoothMeshVertices(lone);
    EXPECT_EQ(lone->vertices->position.y, 2.0f);
}

TEST_F(MeshHelpersTest, MenusOfObjectsByType) {
    OSIStringList list;
    ListObjectNamesOfType(&list, "MESH"_4cc);
    EXPECT_EQ(list.Count(), 0);
    Mesh* box = Mesh::Create(0, 0);
    box->name = "Box";
    Mesh* child = Mesh::Create(0, 0);
    child->name = "Inner";
    child->Unlink();
    box->AddChild(child);
    ListObjectNamesOfType(&list, "MESH"_4cc);
    ListObjectNamesOfType(nullptr, "MESH"_4cc);
    ListObjectNamesOfType(&list, "WAX "_4cc);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), OSIString("0Box#"));
    EXPECT_EQ(list.GetItem(1), OSIString("0Inner#"));
}

TEST_F(MeshHelpersTest, PlanarMappingOfAFlatObject) {
    Mesh* m = MakeMesh({{0, 3, 0}, {10, 3, 0}, {5, 3, 0}}, {{0, 1, 2}});
    m->flags |= 0x800000;
    MapPlanar(m, nullptr);
    std::vector<MeshVertex*> vs = VertexTable(m);
    EXPECT_EQ(vs[1]->u, 1.0f);
    EXPECT_EQ(vs[2]->u, 0.5f);
    EXPECT_EQ(vs[2]->v, 0.0f);
    EXPECT_EQ(m->flags & kObjectMappingMask, 0u);
}

} // namespace
} // namespace geomtest
