// The Mesh object: construction and the factory, placement modes, keyframes stored and
// blended, copying, and the render set-up and its undoing.
#include <gtest/gtest.h>

#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using MeshTest = GeometryTest;

Mesh* Quad() {
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
}

TEST_F(MeshTest, CreateAppendsToTheSceneAndTheFactoryMakesMeshes) {
    Mesh* a = Mesh::Create(3, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Object::RootList(), a);
    EXPECT_EQ(a->GetType(), "MESH"_4cc);
    EXPECT_EQ(a->faces->corner[0].vertex, a->vertices);
    EXPECT_EQ(a->shader, nullptr); // no material class in this program
    Object* b = Object::Create("MESH"_4cc);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(a->GetNextSibling(), b);
    EXPECT_EQ(Mesh::Create(-1, 0), nullptr);
    EXPECT_EQ(a->GetNextSibling()->GetNextSibling(), nullptr);
    MaterialType material;
    Mesh* c = Mesh::Create(0, 0);
    EXPECT_NE(c->GetShader(), nullptr);
}

TEST_F(MeshTest, TransformModes) {
    Mesh* parent = Quad();
    Mesh* m = Quad();
    m->Unlink();
    parent->AddChild(m);
    parent->localMatrix.SetIdentity();
    parent->localMatrix.Scale(2, 2, 2);
    OSIMatrix g;
    g.SetIdentity();
    g.Translate(4, 0, 0);
    // A world move of 4 under a parent scaled by 2 is a local move of 2.
    m->Transform(g, 0x80000000);
    EXPECT_FLOAT_EQ(m->localMatrix[3], 2.0f);
    m->Transform(g, 1);
    EXPECT_EQ(m->GetLocalMatrix()[3], 4.0f);
    m->Transform(parent->localMatrix, 5);
    EXPECT_EQ(m->localMatrix[3], 4.0f);
}

TEST_F(MeshTest, KeyFramesStoreAndBlendVerticesAndPlacement) {
    Mesh* m = Quad();
    EXPECT_EQ(m->SetTime(1.0f, 0xFFFFFFFF), 0); // no keys: nothing changes
    std::vector<MeshVertex*> vs = VertexTable(m);
    vs[3]->colour = 0x40FFFFFF;
    ASSERT_EQ(m->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    auto* k0 = static_cast<MeshKF*>(m->KeyFrames());
    EXPECT_EQ(k0->RecordCount(), 4);
    vs[3]->position.z = 4.0f;
    vs[3]->colour = 0x20000000; // the mask byte is not animated
    m->localMatrix.Translate(2, 0, 0);
    m->glowIntensity = 2.0f;
    ASSERT_EQ(m->SetKeyFrameAt(1.0f, 0x7FFFFFFF), 0);
    ASSERT_EQ(m->SetTime(0.5f, 0x7FFFFFFF), 0);
    EXPECT_FLOAT_EQ(vs[3]->position.z, 2.0f);
    EXPECT_FLOAT_EQ(m->localMatrix[3], 1.0f);
    EXPECT_EQ(vs[3]->colour >> 24, 0x20u);
    EXPECT_EQ((vs[3]->colour >> 16) & 0xFF, 0x7Fu);
    EXPECT_FLOAT_EQ(m->glowIntensity, 1.0f);
    // Normals follow the blended positions.
    EXPECT_LT(m->faces->next->normal.z, 1.0f);
    ASSERT_EQ(m->SetTime(0.0f, kKeyPartPlacement), 0);
    EXPECT_EQ(m->localMatrix[3], 0.0f);
    EXPECT_FLOAT_EQ(vs[3]->position.z, 2.0f); // positions untouched by a placement-only mask
}

TEST_F(MeshTest, NegativeMasksReachTheChildren) {
    Mesh* m = Quad();
    Mesh* c = Quad();
    c->Unlink();
    m->AddChild(c);
    ASSERT_EQ(m->SetKeyFrameAt(0.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(c->CountKeyFrames(), 1);
    VertexTable(c)[0]->position.x = 9.0f;
    ASSERT_EQ(m->SetTime(0.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(VertexTable(c)[0]->position.x, 0.0f);
}

TEST_F(MeshTest, CopyFromTakesNameMatrixAndMaterial) {
    Mesh* plain = Quad();
    MaterialType material;
    Mesh* a = Quad();
    Mesh* b = Mesh::Create(0, 0);
    a->name = "Source";
    a->localMatrix.Translate(0, 7, 0);
    static_cast<scenetest::TestMaterial*>(a->shader)->gloss = 0.9f;
    // The test material cannot copy itself: its answer comes back.
    EXPECT_EQ(b->CopyFrom(a), 1);
    EXPECT_EQ(b->name, OSIString("Source"));
    EXPECT_EQ(b->localMatrix[7], 7.0f);
    EXPECT_EQ(b->vertices, nullptr);
    EXPECT_EQ(b->CopyFrom(plain), kOSIErrMemory); // the other has no material
}

TEST_F(MeshTest, RenderSetUpMovesToViewSpaceAndEndRenderRestores) {
    Mesh* m = Quad();
    m->localMatrix.Translate(0, 0, 5);
    ASSERT_EQ(m->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    OSIMatrix view;
    view.SetIdentity();
    view.Translate(0, 0, -10);
    // Without a material the geometry is moved and the answer is 1.
    EXPECT_EQ(m->PrepareRender(0.0f, view, nullptr), 1);
    EXPECT_FLOAT_EQ(VertexTable(m)[0]->position.z, -5.0f);
    m->EndRender(0.0f);
    EXPECT_EQ(m->FaceTree(), nullptr);
    EXPECT_EQ(VertexTable(m)[0]->position.z, 0.0f);

    MaterialType material;
    Mesh* lit = Quad();
    ASSERT_EQ(lit->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    lit->faces->work[3] = 5;
    lit->faces->flags = 0x20000003;
    ASSERT_EQ(lit->PrepareRender(0.0f, view, nullptr), 0);
    ASSERT_NE(lit->FaceTree(), nullptr);
    EXPECT_EQ(lit->FaceTree()->faceCount, 2);
    for (MeshFace* f = lit->faces; f; f = f->next) {
        EXPECT_EQ(f->material, lit->shader);
        EXPECT_EQ(f->work[3], 0u);
        EXPECT_EQ(f->flags, 0u); // a flat quad has no crease at a cosine of 0
    }
    lit->EndRender(0.0f);
    EXPECT_EQ(lit->FaceTree(), nullptr);
}

} // namespace
} // namespace geomtest
