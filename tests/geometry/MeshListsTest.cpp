// Mesh record lists and face queries: allocation edge cases, dropping degenerate faces,
// neighbours across edges through the rings, crease corners, node lists and double positions.
#include <gtest/gtest.h>

#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using MeshListsTest = GeometryTest;

TEST_F(MeshListsTest, AllocationEdgeCases) {
    // A count of zero or less yields null, and null in turn counts as a list of length 0.
    EXPECT_EQ(VertexListAllocate(0), nullptr);
    EXPECT_EQ(FaceListAllocate(0), nullptr);
    EXPECT_EQ(ProxyFaceListAllocate(-1), nullptr);
    EXPECT_EQ(MeshKeyRecordListAllocate(0), nullptr);
    EXPECT_EQ(VertexListNumber(nullptr), 0);
    MeshFace* one = FaceListAllocate(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->next, nullptr);
    MeshFace* more = FaceListAllocate(2);
    // Appending joins both allocations into one list of three faces, so the single free below
    // covers them all.
    MeshFace* list = FaceListAppend(one, more);
    EXPECT_EQ(list, one);
    EXPECT_EQ(one->next, more);
    FaceListFree(&list);
    EXPECT_EQ(list, nullptr);
    MeshVertex* vs = VertexListAllocate(3);
    EXPECT_EQ(VertexListNumber(vs), 3);
    EXPECT_EQ(vs->next->next->index, 2);
    vs->position = {1.5f, -2.0f, 3.0f};
    VertexListToDouble(vs);
    EXPECT_EQ(vs->work[1], -2.0);
    // The double 0.1 has no exact float form; narrowing rounds it to the nearest float, which is
    // 0.1f, so exact equality holds.
    vs->work[2] = 0.1;
    VertexListFromDouble(vs);
    EXPECT_EQ(vs->position.z, 0.1f);
    VertexListFree(&vs);
}

TEST_F(MeshListsTest, DropDegenerateFreesRepeatsAndReversesTheRest) {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                       {{0, 1, 2}, {0, 0, 1}, {1, 2, 0}, {2, 1, 2}, {2, 0, 1}});
    // Entries 1 and 3 repeat a corner. Their pointers must not be followed after the drop, so
    // later checks compare only the addresses of the others.
    std::vector<MeshFace*> before = FaceTable(m);
    // A face p, p, q is twice in the ring of p.
    int inRing = 0;
    // Each handle carries a face and a corner, and the next link is the one stored at that corner.
    // Face 0, 0, 1 is therefore met once through corner 0 and once through corner 1.
    for (TaggedFace h = VertexTable(m)[0]->firstFace; h; h = RingFace(h)->ring[RingCorner(h)])
        inRing += RingFace(h) == before[1];
    EXPECT_EQ(inRing, 2);
    FaceListDropDegenerate(&m->faces);
    // Faces 0, 2 and 4 are rotations of one triangle, yet all stay: only a repeat within a face
    // counts. The second call drops nothing and restores the order.
    EXPECT_EQ(FaceTable(m), (std::vector<MeshFace*>{before[4], before[2], before[0]}));
    FaceListDropDegenerate(&m->faces);
    EXPECT_EQ(FaceTable(m), (std::vector<MeshFace*>{before[0], before[2], before[4]}));
}

TEST_F(MeshListsTest, NeighboursAcrossEdgesThroughTheRings) {
    // Two faces share edge 1-2; a third shares edge 0-1 the wrong way round.
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, -1, 0}},
                       {{0, 1, 2}, {2, 1, 3}, {0, 1, 4}});
    std::vector<MeshFace*> f = FaceTable(m);
    int j = 7;
    // Edge 1 of face 0 runs 1 to 2, which is edge 0 of face 1 (2 to 1), so j becomes 0.
    EXPECT_EQ(f[0]->NeighborAcrossEdge1(&j), f[1]);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(f[0]->NeighborAcrossEdge0(&j), f[2]);
    EXPECT_EQ(j, 0);
    // Reset to a value no edge has, to show that a border leaves j untouched.
    j = 7;
    EXPECT_EQ(f[0]->NeighborAcrossEdge2(&j), nullptr); // border
    EXPECT_EQ(j, 7);
    EXPECT_EQ(f[1]->NeighborAcrossEdge0(&j), f[0]);
    EXPECT_EQ(j, 1);
}

TEST_F(MeshListsTest, EdgeOfThreeFacesGivesTheLaterFace) {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                       {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}});
    std::vector<MeshFace*> f = FaceTable(m);
    int j = 0;
    // Both candidates hold the edge as their edge 0, so only the pointer tells them apart.
    EXPECT_EQ(f[0]->NeighborAcrossEdge0(&j), f[2]);
    EXPECT_EQ(j, 0);
}

TEST_F(MeshListsTest, CreaseCornersAndBounds) {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}});
    MeshFace* f = m->faces;
    // Setting every bit first shows that marking clears old flags instead of adding to them.
    f->flags = 0xFFFFFFFF;
    f->MarkCreaseCorners(-1.0f);
    EXPECT_EQ(f->flags, 0u);
    f->MarkCreaseCorners(1.5f);
    EXPECT_EQ(f->flags, 7u);
    // The face normals are +z and +y; a normal midway has cosine about 0.707 to each, below 0.9.
    // Corner 2 lies on one face only, so bits 0 and 1 give 3.
    f->MarkCreaseCorners(0.9f); // the corners on the fold lean away from the face normal
    EXPECT_EQ(f->flags, 3u);
    const OSIBox3 b = f->next->GetBounds();
    EXPECT_EQ(b.max.x, 1.0f);
    EXPECT_EQ(b.max.z, 1.0f);
    EXPECT_EQ(b.max.y, 0.0f);
    VertexListToDouble(m->vertices);
    EXPECT_EQ(f->GetDoubleBounds().max.y, 1.0);
}

TEST_F(MeshListsTest, NodeListRemoveAndFree) {
    ListNode* a = NewListNode();
    ListNode* b = NewListNode();
    EXPECT_EQ(a->item, nullptr);
    EXPECT_EQ(a->value, 0);
    ListNode* list = NodeListAppend(nullptr, a);
    list = NodeListAppend(list, b);
    // Never linked and on the stack, so removal must neither change the list nor free it.
    ListNode stranger;
    NodeListRemove(&list, &stranger);
    NodeListRemove(&list, nullptr);
    EXPECT_EQ(list, a);
    NodeListRemove(&list, a);
    EXPECT_EQ(list, b);
    NodeListFree(&list);
    EXPECT_EQ(list, nullptr);
}

} // namespace
} // namespace geomtest
