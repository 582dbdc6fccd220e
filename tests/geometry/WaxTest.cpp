// The Wax object: its mesh from the grid (empty, a ball, closed surfaces at two sizes, random
// fields), keyframes and evaluation, editing, and the factory.
#include <gtest/gtest.h>

#include <random>

#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/VolumeTestSupport.h"

namespace geomtest {
namespace {

class WaxTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        Wax::RegisterType();
    }
};

TEST_F(WaxTest, NewWaxIsEmptyAndHasNoMesh) {
    Wax* w = Wax::Create(24, 24, 24);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Object::RootList(), w);
    EXPECT_EQ(w->GetType(), "WAX "_4cc);
    ASSERT_EQ(w->grid->ValueCount(), 24 * 24 * 24);
    for (int64_t i = 0; i < w->grid->ValueCount(); ++i)
        ASSERT_EQ(w->grid->Values()[i], -1.0f);
    w->Regenerate();
    EXPECT_EQ(w->CountVertices(false), 0);
    EXPECT_EQ(w->CountFaces(false), 0);
    Object* made = Object::Create("WAX "_4cc);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Wax*>(made)->grid->nx, 4);
    EXPECT_EQ(Wax::Create(0, 4, 4), nullptr);
}

TEST_F(WaxTest, EllipsoidBallFacesOutwardsWithinItsSize) {
    Wax* w = Wax::Create(24, 24, 24);
    int32_t lo[3], hi[3];
    w->AddEllipsoid({11.5f, 11.5f, 11.5f}, {11.5f, 11.5f, 11.5f}, 3.0f, lo, hi);
    w->size = {100, 100, 100};
    w->Regenerate();
    ASSERT_GT(w->CountFaces(false), 100);
    for (const MeshVertex* v = w->vertices; v; v = v->next) {
        EXPECT_LE(std::fabs(v->position.x), 50.0f);
        EXPECT_LE(std::fabs(v->position.y), 50.0f);
        EXPECT_LE(std::fabs(v->position.z), 50.0f);
    }
    // The grid's centre (11.5 of 23 cells) is the origin of the mesh.
    int inward = 0;
    for (const MeshFace* f = w->faces; f; f = f->next) {
        OSIVector3 c{0, 0, 0};
        for (const MeshCorner& k : f->corner)
            c.Add(c, k.vertex->position);
        inward += c.x * f->normal.x + c.y * f->normal.y + c.z * f->normal.z <= 0.0f;
    }
    EXPECT_EQ(inward, 0);
    const SurfaceTopology t = MeasureSurface(w);
    EXPECT_TRUE(IsClosedSurface(t));
    EXPECT_EQ(t.Euler(), 2);
}

TEST_F(WaxTest, BallsAreClosedSpheresAtTwoSizes) {
    for (int n : {32, 64}) {
        Wax* w = Wax::Create(n, n, n);
        FillBall(w->grid, 0.35f * float(n));
        w->size = {2, 2, 2};
        w->Regenerate();
        const SurfaceTopology t = MeasureSurface(w);
        EXPECT_TRUE(IsClosedSurface(t)) << n;
        EXPECT_EQ(t.Euler(), 2) << n;
        EXPECT_EQ(t.vertices, w->CountVertices(false));
        // Smoothing pulls the surface in a little; the area stays near the sphere's.
        const double r = 0.35 * n * 2.0 / (n - 1);
        const auto [area, volume] = AreaAndVolume(w);
        EXPECT_NEAR(area, 4.0 * M_PI * r * r, 0.08 * 4.0 * M_PI * r * r) << n;
        EXPECT_GT(volume, 0.0) << n;
        delete w;
    }
}

TEST_F(WaxTest, RandomFieldsGiveClosedOrientedSurfaces) {
    // Random corner patterns reach every case, ambiguous faces included: neighbouring cells
    // must agree on every shared face for the surface to close.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        Wax* w = Wax::Create(9, 10, 8);
        FillField(w->grid, [&](int, int, int) { return value(random); });
        w->size = {1, 1, 1};
        w->Regenerate();
        const SurfaceTopology t = MeasureSurface(w);
        EXPECT_TRUE(IsClosedSurface(t)) << round;
        EXPECT_GT(t.faces, 0) << round;
        delete w;
    }
}

TEST_F(WaxTest, FieldsBreakingTheBorderRuleStillGiveWholeFaces) {
    // Positive values on the outer faces read as outside: every face corner is a real vertex.
    Wax* w = Wax::Create(6, 6, 6);
    for (int64_t i = 0; i < w->grid->ValueCount(); ++i)
        w->grid->Values()[i] = (i % 3) ? 0.5f : -0.5f;
    w->size = {1, 1, 1};
    w->Regenerate();
    EXPECT_TRUE(IsClosedSurface(w));
}

TEST_F(WaxTest, KeyframesHoldTheFieldAndBlendIt) {
    Wax* w = Wax::Create(8, 8, 8);
    w->size = {4, 4, 4};
    int32_t lo[3], hi[3];
    w->grid->AddSphere({3.5f, 3.5f, 3.5f}, 3.0f, 1.2f, lo, hi);
    ASSERT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    const std::vector<float> first(w->grid->Values(), w->grid->Values() + 512);
    w->grid->AddSphere({3.5f, 3.5f, 3.5f}, 3.0f, 0.6f, lo, hi);
    const std::vector<float> second(w->grid->Values(), w->grid->Values() + 512);
    OSIMatrix moved;
    moved.SetIdentity();
    moved.m[3] = 10.0f;
    w->Transform(moved, 1);
    ASSERT_EQ(w->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
    ASSERT_EQ(w->CountKeyFrames(), 2);

    ASSERT_EQ(w->SetTime(0.5f, kKeyPartsAll), 0);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR(w->grid->Values()[i], 0.5f * (first[size_t(i)] + second[size_t(i)]), 1e-6f);
    EXPECT_NEAR(w->localMatrix.m[3], 5.0f, 1e-5f);
    EXPECT_GT(w->CountFaces(false), 0); // evaluation rebuilds the mesh

    // A key of another count stops the blending altogether.
    static_cast<WaxKF*>(w->FindKeyFrameAt(1.0f))->values.resize(64);
    const std::vector<float> now(w->grid->Values(), w->grid->Values() + 512);
    ASSERT_EQ(w->SetTime(0.0f, kKeyPartsAll), 0);
    EXPECT_EQ(std::vector<float>(w->grid->Values(), w->grid->Values() + 512), now);
    EXPECT_NEAR(w->localMatrix.m[3], 5.0f, 1e-5f);
    // Storing copies no more than the key holds.
    ASSERT_EQ(w->StoreInKeyFrame(w->FindKeyFrameAt(1.0f), kKeyPartState), 0);
    EXPECT_EQ(static_cast<WaxKF*>(w->FindKeyFrameAt(1.0f))->ValueCount(), 64);
}

TEST_F(WaxTest, EditingNeedsAKeyAndKeepsTheSurfaceInPlace) {
    Wax* w = Wax::Create(16, 16, 16);
    w->size = {30, 30, 30};
    EXPECT_EQ(w->BeginEditing(), 0); // no key at the document's time
    EXPECT_FALSE(w->IsEditing());

    ASSERT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(w->BeginEditing(), 0);
    ASSERT_TRUE(w->IsEditing());
    OSIBox3 box;
    w->GetBounds(nullptr, &box);
    EXPECT_EQ(box.min.x, 0.0f); // an empty volume while editing
    EXPECT_EQ(box.max.z, 0.0f);
    ASSERT_EQ(w->EndEditing(), 0);

    int32_t lo[3], hi[3];
    w->AddEllipsoid({7.5f, 7.5f, 7.5f}, {5, 4, 3}, 2.0f, lo, hi);
    ASSERT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    w->Regenerate();
    OSIBox3 mesh;
    w->GetBounds(nullptr, &mesh);
    ASSERT_EQ(w->BeginEditing(), 0);
    OSIBox3 cells;
    w->GetBounds(nullptr, &cells);
    // Editing shows the same surface (before the mesh's one smoothing step) in the same place.
    const float cell = 30.0f / 15.0f;
    EXPECT_NEAR(cells.min.x, mesh.min.x, cell);
    EXPECT_NEAR(cells.max.x, mesh.max.x, cell);
    EXPECT_NEAR(cells.min.z, mesh.min.z, cell);
    EXPECT_NEAR(cells.max.y, mesh.max.y, cell);
    // While editing, evaluation re-polygonises the cells from the key's field.
    for (int64_t i = 0; i < w->grid->ValueCount(); ++i)
        w->grid->Values()[i] = -1.0f;
    w->polygonizer->PolygonizeAll(w->grid->Values());
    ASSERT_EQ(w->SetTime(0.0f, kKeyPartsAll), 0);
    EXPECT_TRUE(w->IsEditing());
    OSIBox3 again;
    w->GetBounds(nullptr, &again);
    EXPECT_EQ(again.min.x, cells.min.x);
    EXPECT_EQ(again.max.y, cells.max.y);
    ASSERT_EQ(w->EndEditing(), 0);
    EXPECT_FALSE(w->IsEditing());
    EXPECT_GT(w->CountFaces(false), 0);
}

} // namespace
} // namespace geomtest
