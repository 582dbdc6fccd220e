// Mesh-to-wax conversion: the inside test, the field of a converted box checked against the box
// itself, the Wax lined up with the source in the world, and the exchange as one undo step.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/mesh/Mesh.h"
#include "geometry/volume/MeshToWax.h"
#include "geometry/volume/Wax.h"
#include "materials/shader/Shader.h"
#include "platform/host/Host.h"
#include "tests/convert/ConvertTestSupport.h"
#include "ui/convertwax/Convert2Wax.h"
#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

using convtest::MakeBox;

OSIBox3 WorldBounds(Object* o) {
    OSIMatrix w = o->GetWorldMatrix();
    OSIBox3 box{{0, 0, 0}, {0, 0, 0}};
    o->GetBounds(&w, &box);
    return box;
}

class MeshToWaxTest : public DocumentTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless));
        shell.newp = 0;
        MakeDocument(DocPath());
        Mesh::RegisterType();
        Shader::RegisterType();
        Wax::RegisterType();
    }
    void TearDown() override {
        DocumentTest::TearDown();
        HostShutdown();
    }
};

TEST(RayCrossesFaceTest, HalfOpenRulesAndSide) {
    const OSIVector3 a{0, 0, 0}, b{0, 1, 0}, c{1, 2, 0};
    struct Case {
        OSIVector3 p;
        bool crosses;
    } cases[] = {
        {{0.1f, 0.5f, 1.0f}, true},   // above the face
        {{0.1f, 0.5f, -1.0f}, false}, // below it
        {{0.0f, 0.0f, 1.0f}, false},  // lowest corner: zero width there
        {{0.0f, 0.5f, 1.0f}, true},   // left edge included
        {{0.25f, 0.5f, 1.0f}, false}, // right edge excluded
        {{0.5f, 2.0f, 1.0f}, false},  // highest y excluded
        {{-0.1f, 0.5f, 1.0f}, false}, // left of the face
    };
    for (const Case& t : cases)
        EXPECT_EQ(RayCrossesFace(t.p, a, b, c), t.crosses) << t.p.x << "," << t.p.y;
}

TEST_F(MeshToWaxTest, BoxFieldMatchesTheBoxAndLinesUpInTheWorld) {
    // A 2 x 1 x 1 box whose bounds are not centred on its origin, moved in its parent.
    const OSIVector3 lo{0.0f, -0.5f, 0.2f}, hi{2.0f, 0.5f, 1.2f};
    Mesh* box = MakeBox(lo, hi);
    ASSERT_NE(box, nullptr);
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(3.0f, -1.0f, 0.5f);
    box->Transform(m, 1);
    const OSIBox3 sourceWorld = WorldBounds(box);

    const WaxConversionSize size{13, 13, 13, 2};
    Wax* wax = Convert2Wax::ConvertObject(nullptr, box, size);
    ASSERT_NE(wax, nullptr);
    EXPECT_EQ(wax->name, box->name);
    ASSERT_NE(wax->FindKeyFrameAt(0.0f), nullptr);

    // Grid point i sits at centre - 1 + i / 6 on each axis (cube of side 2, 12 cells), where the
    // Wax polygonises it; its 2 x 2 x 2 sub-samples are centred in the quarters of the cell
    // around it (never on a face of the box). Each point's value is counted here directly.
    const float cell = 2.0f / 12.0f;
    const float centre[3] = {1.0f, 0.0f, 0.7f};
    const float blo[3] = {lo.x, lo.y, lo.z}, bhi[3] = {hi.x, hi.y, hi.z};
    int inside = 0, outside = 0;
    for (int y = 0; y < 13; ++y)
        for (int z = 0; z < 13; ++z)
            for (int x = 0; x < 13; ++x) {
                const float v = wax->grid->Values()[wax->grid->Index(x, y, z)];
                const int idx[3] = {x, y, z};
                bool outer = false;
                int in[3] = {0, 0, 0}; // sub-sample positions inside the box, per axis
                for (int a = 0; a < 3; ++a) {
                    outer = outer || idx[a] == 0 || idx[a] == 12;
                    const float p = centre[a] - 1.0f + float(idx[a]) * cell;
                    for (float d : {-cell / 4, cell / 4})
                        in[a] += p + d > blo[a] && p + d < bhi[a];
                }
                const float expected =
                    outer ? -1.0f : -1.0f + 1.5f * float(in[0] * in[1] * in[2]) / 8;
                EXPECT_FLOAT_EQ(v, expected) << x << "," << y << "," << z;
                inside += v == 0.5f;
                outside += v == -1.0f;
            }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);

    const OSIBox3 waxWorld = WorldBounds(wax);
    ASSERT_NE(wax->faces, nullptr);
    const float smin[3] = {sourceWorld.min.x, sourceWorld.min.y, sourceWorld.min.z};
    const float smax[3] = {sourceWorld.max.x, sourceWorld.max.y, sourceWorld.max.z};
    const float wmin[3] = {waxWorld.min.x, waxWorld.min.y, waxWorld.min.z};
    const float wmax[3] = {waxWorld.max.x, waxWorld.max.y, waxWorld.max.z};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(wmin[a], smin[a], cell) << "axis " << a;
        EXPECT_NEAR(wmax[a], smax[a], cell) << "axis " << a;
    }
}

TEST_F(MeshToWaxTest, RefusedSizesLeaveNothing) {
    Mesh* box = MakeBox({-1, -1, -1}, {1, 1, 1});
    ASSERT_NE(box, nullptr);
    int before = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        ++before;
    // Too few values for an inner voxel, no sub-samples, more values on an axis or in all than
    // a Wax may have.
    for (const WaxConversionSize s :
         {WaxConversionSize{2, 24, 24, 4}, WaxConversionSize{24, 24, 24, 0},
          WaxConversionSize{24, 24, 1025, 4}, WaxConversionSize{1024, 1024, 17, 1}})
        EXPECT_EQ(Convert2Wax::ConvertObject(nullptr, box, s), nullptr);
    int after = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        ++after;
    EXPECT_EQ(after, before);
}

TEST_F(MeshToWaxTest, UndoGivesBackTheSourceWithItsIdAndChildren) {
    Mesh* box = MakeBox({-1, -1, -1}, {1, 1, 1});
    Mesh* child = MakeBox({2, 2, 2}, {3, 3, 3});
    ASSERT_NE(box, nullptr);
    ASSERT_NE(child, nullptr);
    child->Unlink();
    box->AddChild(child);
    ASSERT_EQ(box->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(child->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    const int32_t boxId = box->GetId(), childId = child->GetId();

    // Twice in a row, each on a fresh source.
    for (int round = 0; round < 2; ++round) {
        Object* source = Object::FindById(boxId);
        ASSERT_NE(source, nullptr);
        Wax* wax = Convert2Wax::ConvertObject(nullptr, source, WaxConversionSize{8, 8, 8, 2});
        ASSERT_NE(wax, nullptr);
        const int32_t waxId = wax->GetId();
        ASSERT_EQ(ReplaceObjectByWax(source, wax), 0);
        EXPECT_EQ(Object::FindById(boxId), nullptr);
        Object* kept = Object::FindById(childId);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetParent(), wax);
        EXPECT_NEAR(WorldBounds(kept).min.x, 2.0f, 1e-5f);

        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(Object::FindById(waxId), nullptr);
        Object* back = Object::FindById(boxId);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), "MESH"_4cc);
        ASSERT_NE(back->GetFirstChild(), nullptr);
        EXPECT_EQ(back->GetFirstChild()->GetId(), childId);
        EXPECT_EQ(back->GetFirstChild()->GetNextSibling(), nullptr);

        ASSERT_EQ(Redo(), 0);
        EXPECT_EQ(Object::FindById(boxId), nullptr);
        Object* again = Object::FindById(waxId);
        ASSERT_NE(again, nullptr);
        ASSERT_NE(Object::FindById(childId), nullptr);
        EXPECT_EQ(Object::FindById(childId)->GetParent(), again);
        ASSERT_EQ(Undo(), 0);
    }
}

} // namespace
} // namespace scenetest
