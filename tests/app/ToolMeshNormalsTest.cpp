// The tools' normal update: exactly what a whole-mesh recompute gives for what the marks touch,
// nothing else changed, and the degenerate cases zero.
#include <cmath>
#include <cstring>
#include <random>

#include "tests/app/ToolTestSupport.h"

namespace {
using geomtest::FaceTable;
using geomtest::MakeMesh;
using geomtest::VertexTable;

// Drives Tool::RecomputeMeshNormals by setting scratch on chosen vertices and checks which normals
// it rewrites. On the sphere, a partial update after random moves is compared bit for bit with a
// full one on the same positions, and normals outside the marked set with a snapshot taken before.
// Small handmade meshes then give exact results for shared, loose and collinear cases, with filler
// values showing what was left alone. Marks outlast a recompute, so ClearVertexFlags has to come
// before each new selection.
bool Same(const OSIVector3& a, const OSIVector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
// By value: a zero computed as -0 equals 0.
bool Equal(const OSIVector3& a, const OSIVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void MarkAll(Object* o) {
    for (MeshVertex* v = o->vertices; v; v = v->next)
        v->scratch = 1;
}

using ToolMeshNormalsTest = ToolSceneTest;
} // namespace

TEST_F(ToolMeshNormalsTest, MarkedSetsOnTheSphereMatchAWholeRecomputeBitForBit) {
    Mesh* sphere = Mesh::CreateFromDataResource(kStockSphere, {100.0f, 100.0f, 100.0f});
    ASSERT_NE(sphere, nullptr);
    const std::vector<MeshVertex*> vertices = VertexTable(sphere);
    const std::vector<MeshFace*> faces = FaceTable(sphere);
    ASSERT_EQ(vertices.size(), size_t(kStockVertices));

    MarkAll(sphere);
    // Gives all normals a computed starting value, which the first snapshot in the loop below
    // relies on.
    Tool::RecomputeMeshNormals(sphere);
    // Checked once against the shape itself: a sphere's normals point away from its centre.
    for (const MeshVertex* v : {vertices[0], vertices[1000], vertices[8000]}) {
        OSIVector3 radial = v->position;
        Vector3Normalize(radial);
        EXPECT_NEAR(v->normal.x * radial.x + v->normal.y * radial.y + v->normal.z * radial.z, 1.0f,
                    1e-3f);
    }

    std::mt19937 random(17);
    for (double share : {0.002, 0.05, 0.5}) {
        // Taken before the vertices move: these are the values that faces and vertices outside the
        // marked set must still have afterwards.
        std::vector<OSIVector3> beforeFaces, beforeVertices;
        for (const MeshFace* f : faces)
            beforeFaces.push_back(f->normal);
        for (const MeshVertex* v : vertices)
            beforeVertices.push_back(v->normal);

        // Move a random set of vertices and mark them.
        Tool::ClearVertexFlags(sphere);
        std::bernoulli_distribution pick(share);
        std::uniform_real_distribution<float> nudge(-3.0f, 3.0f);
        for (MeshVertex* v : vertices) {
            if (!pick(random)) continue;
            v->scratch = 1;
            v->position = {v->position.x + nudge(random), v->position.y + nudge(random),
                           v->position.z + nudge(random)};
        }
        Tool::RecomputeMeshNormals(sphere);
        std::vector<OSIVector3> partialFaces, partialVertices;
        std::vector<bool> marked, touched;
        for (const MeshFace* f : faces) {
            partialFaces.push_back(f->normal);
            // One marked corner is enough for a face to count as touched. This must be recorded
            // before MarkAll below, which sets scratch on all vertices and loses the selection.
            touched.push_back(f->corner[0].vertex->scratch || f->corner[1].vertex->scratch ||
                              f->corner[2].vertex->scratch);
        }
        for (const MeshVertex* v : vertices) {
            partialVertices.push_back(v->normal);
            marked.push_back(v->scratch != 0);
        }

        MarkAll(sphere);
        Tool::RecomputeMeshNormals(sphere);
        int differing = 0;
        for (size_t i = 0; i < faces.size(); ++i) {
            // The full recompute also changes unmarked vertices beside moved ones, so it serves as
            // the reference for touched items alone.
            const OSIVector3& expected = touched[i] ? faces[i]->normal : beforeFaces[i];
            if (!Same(partialFaces[i], expected)) ++differing;
        }
        for (size_t i = 0; i < vertices.size(); ++i) {
            const OSIVector3& expected = marked[i] ? vertices[i]->normal : beforeVertices[i];
            if (!Same(partialVertices[i], expected)) ++differing;
        }
        EXPECT_EQ(differing, 0) << "share " << share;
    }
}

TEST_F(ToolMeshNormalsTest, SmallCases) {
    // A triangle counter-clockwise seen from +z, marked at one corner.
    Mesh* t = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_NE(t, nullptr);
    Tool::ClearVertexFlags(t);
    // A filler no unit normal can equal, so the check below proves that the face was rewritten
    // although just one of its corners is marked.
    t->faces->normal = {9, 9, 9};
    VertexTable(t)[2]->scratch = 1;
    Tool::RecomputeMeshNormals(t);
    EXPECT_TRUE(Equal(t->faces->normal, {0, 0, 1}));
    EXPECT_TRUE(Equal(VertexTable(t)[2]->normal, {0, 0, 1}));

    // Two faces at a right angle sharing vertex 0; a loose vertex 5; a collinear face.
    Mesh* m = MakeMesh({{0, 0, 0},
                        {1, 0, 0},
                        {0, 1, 0},
                        {0, 0, -1},
                        {5, 0, 0},
                        {9, 9, 9},
                        {2, 0, 0},
                        {3, 0, 0},
                        {4, 0, 0}},
                       {{0, 1, 2}, {0, 1, 3}, {6, 7, 8}});
    ASSERT_NE(m, nullptr);
    std::vector<MeshVertex*> v = VertexTable(m);
    std::vector<MeshFace*> f = FaceTable(m);
    for (MeshVertex* x : v)
        x->normal = {7, 7, 7};
    for (MeshFace* x : f)
        x->normal = {7, 7, 7};
    Tool::ClearVertexFlags(m);
    Tool::RecomputeMeshNormals(m); // nothing marked: nothing changes
    for (MeshVertex* x : v)
        EXPECT_TRUE(Equal(x->normal, {7, 7, 7}));
    for (MeshFace* x : f)
        EXPECT_TRUE(Equal(x->normal, {7, 7, 7}));

    v[0]->scratch = 1; // the shared vertex
    v[5]->scratch = 1; // no faces
    v[7]->scratch = 1; // only a degenerate face
    Tool::RecomputeMeshNormals(m);
    EXPECT_TRUE(Equal(f[0]->normal, {0, 0, 1}));
    // The edges (1, 0, 0) and (0, 0, -1) have the cross product (0, 1, 0).
    EXPECT_TRUE(Equal(f[1]->normal, {0, 1, 0}));
    // Collinear corners give a zero cross product; the normal has to become zero, not NaN from a
    // division by zero length.
    EXPECT_TRUE(Equal(f[2]->normal, {0, 0, 0}));
    // The normals (0, 0, 1) and (0, 1, 0) add up to (0, 1, 1), whose length is the square root of
    // 2. Equal has no tolerance, so the value is computed in double and rounded to float once.
    const auto half = float(1.0 / std::sqrt(2.0));
    EXPECT_TRUE(Equal(v[0]->normal, {0, half, half}));
    EXPECT_TRUE(Equal(v[5]->normal, {0, 0, 0}));
    EXPECT_TRUE(Equal(v[7]->normal, {0, 0, 0}));
    // Both faces of this vertex were recomputed, yet its own normal depends on its own mark.
    EXPECT_TRUE(Equal(v[1]->normal, {7, 7, 7})); // unmarked neighbours keep theirs
    EXPECT_EQ(v[0]->scratch, 1u);                // the marks stay

    // A null mesh is accepted; the check is simply that the call returns.
    Tool::RecomputeMeshNormals(nullptr);
}
