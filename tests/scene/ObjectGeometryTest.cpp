// The mesh services of the Object base: adding records, resolving indices, rings, normals, the
// edge list, picking, view transforms, baking, bounds and counts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using ObjectGeometryTest = SceneTest;

// A corner index counts from the head of this list, so entry i here is what index i resolves to.
// Adding vertices in front therefore shifts the numbering.
std::vector<MeshVertex*> Vertices(Object* o) {
    std::vector<MeshVertex*> t;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        t.push_back(v);
    return t;
}

// An object with the given positions and faces (indices into the position list).
TestObject* Build(const std::vector<OSIVector3>& points,
                  const std::vector<std::vector<int>>& tris) {
    auto* o = new TestObject;
    o->AddVertices(int32_t(points.size()));
    o->AddFaces(int32_t(tris.size()));
    std::vector<MeshVertex*> vs = Vertices(o);
    for (size_t i = 0; i < points.size(); ++i)
        vs[i]->position = points[i];
    size_t i = 0;
    for (MeshFace* f = o->faces; f; f = f->next, ++i) {
        for (int k = 0; k < 3; ++k)
            f->corner[k].index = tris[i][size_t(k)];
    }
    // The order of these steps matters: rings are linked through the resolved corner vertices, and
    // vertex normals are summed from the face normals along those rings.
    EXPECT_TRUE(o->ResolveFaceVertices());
    o->BuildVertexFaceRings();
    o->ComputeFaceNormals();
    o->ComputeVertexNormals();
    return o;
}

TEST_F(ObjectGeometryTest, AddedVerticesTakeTheObjectColourAndGoInFront) {
    TestObject o;
    o.colour = 0x30FF0000;
    EXPECT_EQ(o.AddVertices(0), nullptr);
    EXPECT_EQ(o.AddVertices(-2), nullptr);
    MeshVertex* old = o.AddVertices(1);
    // The block of 3 goes in front as a whole and its head is returned, so the older vertex moves
    // from index 0 to 3.
    MeshVertex* first = o.AddVertices(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(o.vertices, first);
    std::vector<MeshVertex*> vs = Vertices(&o);
    ASSERT_EQ(vs.size(), 4u);
    EXPECT_EQ(vs[3], old);
    // The low 24 bits come from the object's 0x30FF0000, while the top byte becomes FF instead of
    // 30.
    for (MeshVertex* v : vs)
        EXPECT_EQ(v->colour, 0xFFFF0000u);
    EXPECT_EQ(o.CountVertices(false), 4);
}

TEST_F(ObjectGeometryTest, FacesWithoutVerticesHaveNullCornersAndZeroNormals) {
    TestObject o;
    EXPECT_EQ(o.AddFaces(0), nullptr);
    MeshFace* f = o.AddFaces(2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->corner[0].vertex, nullptr);
    // The corners have no vertices yet, so the normals must come out as zero without any position
    // being read.
    o.ComputeFaceNormals();
    EXPECT_EQ(f->normal.z, 0.0f);
    MeshVertex* v = o.AddVertices(1);
    MeshFace* g = o.AddFaces(1);
    EXPECT_EQ(g->corner[2].vertex, v);
    EXPECT_EQ(o.CountFaces(false), 3);
}

TEST_F(ObjectGeometryTest, IndicesOutsideTheVertexListAreRefused) {
    TestObject o;
    o.AddVertices(3);
    o.AddFaces(2);
    const intptr_t indices[2][3] = {{0, 1, 2}, {2, 3, -1}};
    int i = 0;
    for (MeshFace* f = o.faces; f; f = f->next, ++i) {
        for (int k = 0; k < 3; ++k)
            f->corner[k].index = indices[i][k];
    }
    EXPECT_FALSE(o.ResolveFaceVertices());
    std::vector<MeshVertex*> vs = Vertices(&o);
    // With 3 vertices the valid indices are 0 to 2. A false result does not undo the good corners:
    // they are resolved, and the corners given 3 and -1 are null.
    EXPECT_EQ(o.faces->corner[1].vertex, vs[1]);
    EXPECT_EQ(o.faces->next->corner[0].vertex, vs[2]);
    EXPECT_EQ(o.faces->next->corner[1].vertex, nullptr);
    EXPECT_EQ(o.faces->next->corner[2].vertex, nullptr);
}

TEST_F(ObjectGeometryTest, RingsListFacesInReverseOrderAndNormalsFollow) {
    TestObject* o = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}},
                          {{0, 1, 2}, {2, 1, 3}, {4, 4, 4}});
    std::vector<MeshVertex*> vs = Vertices(o);
    MeshFace* f0 = o->faces;
    MeshFace* f1 = f0->next;
    // Vertex 1 is corner 1 of f0 and corner 1 of f1: the ring starts at the later face.
    EXPECT_EQ(vs[1]->firstFace, TagFace(f1, 1));
    // A ring link packs a face together with the corner where the vertex sits, so the next link is
    // read from that face's ring at that corner. Here f1 leads on to f0, and 0 ends the ring.
    EXPECT_EQ(f1->ring[1], TagFace(f0, 1));
    EXPECT_EQ(f0->ring[1], 0u);
    EXPECT_EQ(f0->normal.z, 1.0f);
    EXPECT_EQ(vs[1]->normal.z, 1.0f);
    // A degenerate face, and a vertex used only by it.
    EXPECT_EQ(f1->next->normal.x, 0.0f);
    // The ring's face normals add up to zero, and such a sum must stay zero instead of being
    // divided by its length.
    EXPECT_EQ(vs[4]->normal.x, 0.0f);
    EXPECT_EQ(vs[4]->normal.z, 0.0f);
}

TEST_F(ObjectGeometryTest, AllVertexNormalsAtOnceEqualEachVertexOnItsOwn) {
    // Rings of many lengths (some empty, some with a face twice) walked side by side must give
    // each vertex exactly what its own ring walk gives, bit for bit.
    std::vector<OSIVector3> points;
    std::vector<std::vector<int>> tris;
    uint32_t seed = 11;
    const auto next = [&seed](int n) {
        // Unsigned arithmetic wraps, so each run gets the same sequence. The low 8 bits are
        // dropped because they repeat after short periods when the modulus is a power of two.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int i = 0; i < 61; ++i)
        points.push_back({float(next(1000)) / 7.0f, float(next(1000)) / 3.0f, float(next(9))});
    // Corners stay below 50, so vertices 50 to 60 have empty rings. Every ninth face uses vertex
    // 0, which gives it a ring of at least 16 entries.
    for (int f = 0; f < 140; ++f)
        tris.push_back({next(50), next(50), f % 9 == 0 ? 0 : next(50)});
    TestObject* o = Build(points, tris);
    for (MeshVertex* v : Vertices(o)) {
        // Build has already computed all normals together. The result is saved and overwritten so
        // that a ComputeVertexNormal that writes nothing fails; comparing bytes also tells 0 from
        // -0.
        const OSIVector3 together = v->normal;
        v->normal = {9.0f, 9.0f, 9.0f};
        ComputeVertexNormal(v);
        EXPECT_EQ(std::memcmp(&together, &v->normal, sizeof together), 0);
    }
}

TEST_F(ObjectGeometryTest, EdgeListOfTwoTrianglesAndCanonicalOrder) {
    TestObject* o = Build({{1, 0, 0}, {0, 5, 5}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}, {2, 1, 3}});
    ASSERT_EQ(o->BuildEdgeList(), 0);
    std::vector<MeshVertex*> vs = Vertices(o);
    int count = 0, shared = 0;
    for (MeshEdge* e = o->edges; e; e = e->next, ++count) {
        if (e->neighbour) {
            ++shared;
            EXPECT_EQ(e->face, o->faces);
            EXPECT_EQ(e->neighbour, o->faces->next);
        }
        // The smaller position first.
        if ((e->a == vs[0] || e->b == vs[0]) && (e->a == vs[1] || e->b == vs[1])) {
            // x decides first: 0 at vertex 1 is below 1 at vertex 0, although its y and z are
            // larger. Between vertices 2 and 3 below, x ties and y decides.
            EXPECT_EQ(e->a, vs[1]);
        }
        if ((e->a == vs[2] || e->b == vs[2]) && (e->a == vs[3] || e->b == vs[3])) {
            EXPECT_EQ(e->a, vs[3]);
        }
    }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(shared, 1);
    for (MeshFace* f = o->faces; f; f = f->next)
        EXPECT_EQ(f->flags & kFaceEdgeBuiltBits, kFaceEdgeBuiltBits);
    // Side 1 of the first face runs from vertex 1 to 2 and side 0 of the second from 2 to 1. Both
    // must point at one record, which is why 6 sides give 5 edges.
    EXPECT_EQ(o->faces->edge[1], o->faces->next->edge[0]);
    o->FreeEdgeList();
    EXPECT_EQ(o->edges, nullptr);
}

TEST_F(ObjectGeometryTest, PickDistanceThroughTheWorldMatrix) {
    TestObject* o = Build({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    o->local.SetIdentity();
    o->local.Translate(0, 0, 3);
    float d = 0.0f;
    EXPECT_EQ(o->PickDistance({{0.5f, 0.5f, -1}, {0, 0, 1}}, &d), 2);
    // The matrix moves the triangle to z = 3 and the ray starts at z = -1, hence the distance of
    // 4.
    EXPECT_FLOAT_EQ(d, 4.0f);
    EXPECT_FLOAT_EQ(o->vertices->viewPosition.z, 3.0f);
    EXPECT_EQ(o->PickDistance({{5, 5, -1}, {0, 0, 1}}, &d), 0);
    EXPECT_EQ(d, 10000000.0f);
    // A hit behind the origin still counts, but gives no distance.
    EXPECT_EQ(o->PickDistance({{0.5f, 0.5f, 10}, {0, 0, 1}}, &d), 2);
    // The plane lies 7 behind the origin, so d reads the same as after a miss and only the return
    // value tells the two apart.
    EXPECT_EQ(d, 10000000.0f);
}

TEST_F(ObjectGeometryTest, ViewTransformBakeUnbakeAndBounds) {
    TestObject* o = Build({{1, 2, 3}, {-1, 0, 0}, {0, 4, -2}}, {{0, 1, 2}});
    OSIBox3 box;
    o->GetBounds(nullptr, &box);
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.max.y, 4.0f);
    EXPECT_EQ(box.min.z, -2.0f);
    o->local.SetIdentity();
    o->local.Scale(2, 2, 2);
    OSIMatrix view;
    view.SetIdentity();
    view.Translate(10, 0, 0);
    EXPECT_EQ(o->TransformToView(view), o->vertices);
    // The world scale applies before the view shift: 1 * 2 + 10 = 12, where the other order would
    // give 22.
    EXPECT_EQ(o->vertices->viewPosition.x, 12.0f);
    EXPECT_EQ(o->vertices->position.x, 1.0f);
    o->BakeWorldMatrix();
    EXPECT_EQ(o->vertices->position.y, 4.0f);
    o->UnbakeWorldMatrix();
    EXPECT_FLOAT_EQ(o->vertices->position.y, 2.0f);
    TestObject empty;
    empty.GetBounds(&view, &box);
    // The box still held the earlier bounds, so an empty object must write zeros, and the view's
    // shift of 10 must not show in them.
    EXPECT_EQ(box.max.x, 0.0f);
    EXPECT_EQ(box.min.x, 0.0f);
}

TEST_F(ObjectGeometryTest, CountsWithChildrenAndFaceTreeLifetime) {
    TestObject* o = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (int i = 0; i < 2; ++i) {
        TestObject* c = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}});
        c->Unlink();
        o->AddChild(c);
    }
    EXPECT_EQ(o->CountVertices(false), 3);
    EXPECT_EQ(o->CountVertices(true), 11);
    EXPECT_EQ(o->CountFaces(true), 3);
    ASSERT_EQ(o->BuildFaceTree(0), 0);
    ASSERT_NE(o->FaceTree(), nullptr);
    // The tree covers the object's own face and not those of its two children, unlike
    // CountFaces(true), which gives 3.
    EXPECT_EQ(o->FaceTree()->faceCount, 1);
    ASSERT_EQ(o->BuildFaceTree(0), 0); // the old tree goes first
    // The destructor frees the tree with the object.
}

} // namespace
} // namespace scenetest
