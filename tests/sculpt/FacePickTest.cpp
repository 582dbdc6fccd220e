// The face pick of the mesh brushes on hand-made triangles: the scan-line boundary rules, flat
// triangles, front and back, depth ties, the nearest-vertex fallback, a mesh without faces and
// the weights inside a triangle.
#include <gtest/gtest.h>

#include "scene/object/MeshRecords.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/BasicMeshBrushTool.h"

namespace {

class FacePickTest : public geomtest::GeometryTest {
protected:
    OSIMatrix Identity() {
        OSIMatrix m;
        m.SetIdentity();
        return m;
    }
    static MeshFace* FaceAt(Object* o, int i) {
        MeshFace* f = o->faces;
        while (i-- > 0)
            f = f->next;
        return f;
    }
};

TEST_F(FacePickTest, ScanLineBoundaries) {
    // Corners (0, 0), (10, 0), (0, 10): the lowest edge runs along y = 0, the left-hand one
    // along x = 0, the right-hand one from (10, 0) to (0, 10).
    const OSIVector3 a{0, 0, 4}, b{10, 0, 4}, c{0, 10, 4};
    struct Case {
        const char* what;
        float x, y;
        bool inside;
    };
    for (const Case& k : {Case{"inside", 2, 3, true}, Case{"on the left-hand edge", 0, 5, true},
                          Case{"on the lowest edge", 5, 0, true}, Case{"the lowest corner", 0, 0, true},
                          Case{"at the greatest corner y", 0, 10, false},
                          Case{"on the right-hand edge", 5, 5, false},
                          Case{"below", 2, -0.001f, false}, Case{"left of it", -0.001f, 2, false}}) {
        SCOPED_TRACE(k.what);
        OSIVector3 p{k.x, k.y, -1e10f};
        EXPECT_EQ(BasicMeshBrushTool::ScanTriangle(a, b, c, p, true), k.inside);
        EXPECT_EQ(p.z, k.inside ? 4.0f : -1e10f);
    }
    // Three equal y: never hit, wherever the point lies.
    for (float x : {0.0f, 3.0f, 10.0f}) {
        OSIVector3 p{x, 2, -1e10f};
        EXPECT_FALSE(BasicMeshBrushTool::ScanTriangle({0, 2, 0}, {10, 2, 0}, {5, 2, 0}, p, true));
        OSIVector3 q{x, 2, 1e10f};
        EXPECT_FALSE(BasicMeshBrushTool::ScanTriangle({0, 2, 0}, {10, 2, 0}, {5, 2, 0}, q, false));
    }
    // Outside, InterpolateTriangle leaves its thirds.
    const float ta[4] = {0, 0, 0, 0}, tb[4] = {10, 0, 1, 0}, tc[4] = {0, 10, 0, 1};
    float out[4] = {20, 20, 9, 9};
    BasicMeshBrushTool::InterpolateTriangle(ta, tb, tc, out);
    EXPECT_EQ(out[2], 0.3333f);
    EXPECT_EQ(out[3], 0.3333f);
}

TEST_F(FacePickTest, PickTable) {
    // Two faces over the same square of the view at depths 1 and 5, a third at depth 5 again
    // (a tie with the second), and a lone triangle off to the side.
    Object* o = geomtest::MakeMesh({{0, 0, 1},
                                    {10, 0, 1},
                                    {0, 10, 1},
                                    {0, 0, 5},
                                    {10, 0, 5},
                                    {0, 10, 5},
                                    {0, 0, 5},
                                    {10, 0, 5},
                                    {0, 10, 5},
                                    {100, 100, 7},
                                    {120, 100, 8},
                                    {100, 120, 9}},
                                   {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
    ASSERT_NE(o, nullptr);
    struct Case {
        const char* what;
        float x, y;
        bool front;
        int face;
        float u, v, z;
    };
    const Case cases[] = {
        {"front: the nearer face, the earlier of the tie", 2, 3, true, 1, 0.2f, 0.3f, 5},
        {"back: the farther face", 2, 3, false, 0, 0.2f, 0.3f, 1},
        {"fallback at vertex 9 (corner 1)", 90, 90, true, 3, 0, 0, 7},
        {"fallback at vertex 10 (corner 2)", 130, 95, true, 3, 1, 0, 8},
        {"fallback at vertex 11 (corner 3)", 95, 130, false, 3, 0, 1, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        float w[2] = {-1, -1};
        OSIVector3 hit{};
        MeshFace* f = BasicMeshBrushTool::PickFace(o, Identity(), {k.x, k.y, 0}, k.front, w, hit);
        EXPECT_EQ(f, FaceAt(o, k.face));
        EXPECT_NEAR(w[0], k.u, 1e-6);
        EXPECT_NEAR(w[1], k.v, 1e-6);
        EXPECT_EQ(hit.x, k.x);
        EXPECT_EQ(hit.y, k.y);
        EXPECT_EQ(hit.z, k.z);
    }
    // The same on the view positions.
    BasicMeshBrushTool::ProjectVertices(o, Identity());
    float w[2];
    OSIVector3 hit{};
    EXPECT_EQ(BasicMeshBrushTool::PickFaceProjected(o, {2, 3, 0}, false, w, hit), FaceAt(o, 0));
}

TEST_F(FacePickTest, WeightsInsideATurnedTriangleAndAMeshWithoutFaces) {
    // p = u (8, 2) + v (2, 6) at (4, 3): u = 9/22, v = 8/22; z = 11 u + 22 v = 12.5.
    Object* o = geomtest::MakeMesh({{0, 0, 0}, {8, 2, 11}, {2, 6, 22}}, {{0, 1, 2}});
    ASSERT_NE(o, nullptr);
    float w[2];
    OSIVector3 hit{};
    ASSERT_EQ(BasicMeshBrushTool::PickFace(o, Identity(), {4, 3, 0}, true, w, hit), o->faces);
    EXPECT_NEAR(w[0], 9.0 / 22.0, 1e-6);
    EXPECT_NEAR(w[1], 8.0 / 22.0, 1e-6);
    EXPECT_NEAR(hit.z, 12.5, 1e-5);

    Object* bare = geomtest::MakeMesh({{0, 0, 0}, {8, 2, 11}}, {});
    ASSERT_NE(bare, nullptr);
    OSIVector3 kept{1, 2, 3};
    EXPECT_EQ(BasicMeshBrushTool::PickFace(bare, Identity(), {0, 0, 0}, true, w, kept), nullptr);
    EXPECT_EQ(kept.x, 1.0f);
    EXPECT_EQ(kept.y, 2.0f);
    EXPECT_EQ(kept.z, 3.0f);
}

} // namespace
