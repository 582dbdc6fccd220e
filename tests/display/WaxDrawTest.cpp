// A Wax or BioSphere being edited draws its polygoniser's cells: one grey per crossing from the
// triangles around it, tinted on request, through the view, with the context's matrix put back
// after.
#include <cmath>
#include <map>

#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "tests/display/DisplayTestSupport.h"

namespace displaytest {
namespace {

class WaxDrawTest : public DisplayTest {
protected:
    // The one-point field: an octahedron around field point (1, 1, 1), drawn from cells over
    // -1.5..1.5, so its corners lie half a unit from (-0.5, -0.5, -0.5).
    Wax* MakeEditedOctahedron() {
        Wax::RegisterType();
        Wax* w = Wax::Create(4, 4, 4);
        w->size = {3, 3, 3};
        w->grid->Values()[w->grid->Index(1, 1, 1)] = 1.0f;
        EXPECT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        EXPECT_EQ(w->BeginEditing(), 0);
        EXPECT_TRUE(w->IsEditing());
        return w;
    }
};

TEST_F(WaxDrawTest, CellsAreShadedPerCrossingAndTinted) {
    Wax* w = MakeEditedOctahedron();
    w->ShadeVertices({0, 0, 1}, Identity(), 0);
    Recorder r;
    OSIMatrix before;
    r.GetMatrix(&before);
    w->Draw(&r, Identity(), 0);
    ASSERT_EQ(r.prims.size(), 1u);
    EXPECT_EQ(r.prims[0].mode, OSIContext::kTriangles);
    ASSERT_EQ(r.prims[0].v.size(), 24u);
    // Facing the light: 0.2 + 0.8 / sqrt(3); away from it 0.2; the four around the middle
    // see two of each.
    const float up = 0.2f + 0.8f / std::sqrt(3.0f);
    std::map<int, int> greys;
    for (const Recorder::Vert& v : r.prims[0].v) {
        const float dz = v.p.z + 0.5f;
        const float expected = dz > 0.25f ? up : dz < -0.25f ? 0.2f : 0.5f * (up + 0.2f);
        const int g = int(expected * 255.0f + 0.5f);
        EXPECT_EQ(v.colour, uint32_t(g << 16 | g << 8 | g)) << v.p.x << " " << v.p.y << " " << dz;
        const float d =
            std::sqrt((v.p.x + 0.5f) * (v.p.x + 0.5f) + (v.p.y + 0.5f) * (v.p.y + 0.5f) + dz * dz);
        EXPECT_NEAR(d, 0.5f, 1e-6f);
        ++greys[g];
    }
    EXPECT_EQ(greys.size(), 3u);
    OSIMatrix after;
    r.GetMatrix(&after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after.m[i], before.m[i]);

    w->Tint({1.0f, 0.0f, 0.5f});
    Recorder tinted;
    w->Draw(&tinted, Identity(), 0);
    ASSERT_EQ(tinted.prims.size(), 1u);
    for (const Recorder::Vert& v : tinted.prims[0].v) {
        const int red = int(v.colour >> 16), green = int(v.colour >> 8 & 255);
        EXPECT_GE(red, int(0.88f * 255.0f + 0.02f * 255.0f)); // 0.1 x grey + 0.88
        EXPECT_LE(green, int(0.1f * 255.0f + 1.0f));
    }
    // Out of editing the mesh is drawn instead.
    ASSERT_EQ(w->EndEditing(), 0);
    Recorder mesh;
    w->ShadeVertices({0, 0, 1}, Identity(), 0);
    w->Draw(&mesh, Identity(), 0);
    ASSERT_EQ(mesh.prims.size(), 1u);
    EXPECT_LT(mesh.prims[0].v.size(), 24u); // only the faces towards the viewer
}

TEST_F(WaxDrawTest, BioSphereDrawsItsCellsWhileEdited) {
    BioSphere::RegisterType();
    BioSphere* b = BioSphere::Create();
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    Recorder mesh;
    b->ShadeVertices({0, 0, 1}, Identity(), 0);
    b->Draw(&mesh, Identity(), 0);
    ASSERT_EQ(mesh.prims.size(), 1u);
    ASSERT_EQ(b->BeginEditing(), 0);
    b->ShadeVertices({0, 0, 1}, Identity(), 0);
    Recorder cells;
    b->Draw(&cells, Identity(), 0);
    ASSERT_EQ(cells.prims.size(), 1u);
    // Every triangle of the cells, front and back.
    EXPECT_GT(cells.prims[0].v.size(), mesh.prims[0].v.size());
    EXPECT_EQ(cells.prims[0].v.size() % 3, 0u);
    int lit = 0;
    for (const Recorder::Vert& v : cells.prims[0].v) {
        const int g = int(v.colour & 255);
        EXPECT_EQ(v.colour, uint32_t(g << 16 | g << 8 | g));
        EXPECT_GE(g, int(0.2f * 255.0f) - 1);
        lit += v.p.z > 20.0f && g > 200;
    }
    EXPECT_GT(lit, 0); // the side towards the light is bright
    b->Tint({0.0f, 1.0f, 0.0f});
    Recorder tinted;
    b->Draw(&tinted, Identity(), 0);
    for (const Recorder::Vert& v : tinted.prims[0].v) {
        EXPECT_LE(int(v.colour >> 16), int(0.1f * 255.0f + 1.0f));
        EXPECT_GE(int(v.colour >> 8 & 255), int(0.9f * 255.0f));
    }
    ASSERT_EQ(b->EndEditing(), 0);
}

} // namespace
} // namespace displaytest
