// Projection into sample space and the near-plane clip: the corner links for three, two, one and
// no corners in front, clip points with their barycentric positions, a vertex on the plane, the
// edge ends the vector tracer asks for, and an orthographic camera that cuts nothing.
#include "render/core/NearClip.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {
namespace {

using NearClipTest = RenderTest;

// The camera sits at z = 10, so the near plane (distance 1) is world z = 9.
constexpr float kPlane = 9.0f;

std::vector<int> Tags(const RenderFace& f) {
    std::vector<int> t;
    for (CornerLink l : f.cornerLinks)
        if (l) t.push_back(LinkTag(l));
    return t;
}

TEST_F(NearClipTest, CornerLinksByTheCornersInFront) {
    AddCamera(10.0f);
    const float front = 0.0f, behind = 9.5f;
    // Faces with corners 0, 1, 2 at these depths.
    struct Case {
        float z[3];
        std::vector<int> tags;
        int32_t triangles;
    };
    const Case cases[] = {
        {{front, front, front}, {0, 1, 2}, 1},
        {{behind, front, front}, {3, 1, 2, 3}, 2}, // clip 0-1, corner 1, corner 2, clip 2-0
        {{front, behind, front}, {0, 3, 3, 2}, 2},
        {{front, behind, behind}, {0, 3, 3}, 1},
        {{behind, behind, behind}, {}, 0},
    };
    std::vector<Mesh*> meshes;
    for (const Case& c : cases)
        meshes.push_back(AddMesh({{0, 0, c.z[0]}, {2, 0, c.z[1]}, {0, 2, c.z[2]}}, {{0, 1, 2}}));
    SetOutput(40, 30, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->TransformScene(), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const RenderFace& f = r->frame.faces[i];
        ASSERT_EQ(f.face, meshes[i]->faces);
        EXPECT_EQ(Tags(f), cases[i].tags) << "case " << i;
        CornerSetup setups[4];
        EXPECT_EQ(SetupClippedFaceCorners(f, setups), cases[i].triangles) << "case " << i;
    }
    // Corner 0 behind: the clip point on edge 0-1 lies on the near plane at u = 1 - t from
    // corner 1, and its own setup carries u/W and v/W; corners 1 and 2 are the vertices.
    const RenderFace& cut = r->frame.faces[1];
    const float a = behind - 10.0f, b = front - 10.0f; // view z of corners 0 and 1
    const float t = (1.0f + b) / (b - a);
    CornerSetup s[4];
    ASSERT_EQ(SetupClippedFaceCorners(cut, s), 2);
    EXPECT_NEAR(s[0].z, -1.0f, 1e-5f); // Z/W is -1 at the near distance
    EXPECT_NEAR(s[0].uOverW / s[0].invW, 1.0f - t, 1e-5f);
    EXPECT_EQ(s[0].vOverW, 0.0f);
    const RenderVertex* v1 = RenderFrame::Of(meshes[1]->faces->corner[1].vertex);
    EXPECT_EQ(LinkPoint(cut.cornerLinks[1]), &v1->screenPoint);
    EXPECT_EQ(s[1].uOverW, v1->screenPoint.invW);
    EXPECT_EQ(s[1].vOverW, 0.0f);
    EXPECT_EQ(s[2].uOverW, 0.0f);
    EXPECT_NEAR(s[3].vOverW / s[3].invW, 1.0f - t, 1e-5f);
    EXPECT_EQ(s[3].uOverW, 0.0f);
}

TEST_F(NearClipTest, EdgeEndsOnlyWhenBothLieInFront) {
    AddCamera(10.0f);
    AddMesh({{0, 0, 9.5f}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    AddMesh({{0, 0, 9.5f}, {2, 0, 9.5f}, {0, 2, 9.5f}}, {{0, 1, 2}});
    SetOutput(40, 30, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->TransformScene(), 0);
    const RenderFace& partly = r->frame.faces[0];
    const ScreenPoint *p = nullptr, *q = nullptr;
    EXPECT_FALSE(GetClippedEdgeEnds(partly, 0, &p, &q));
    EXPECT_FALSE(GetClippedEdgeEnds(partly, 2, &p, &q));
    ASSERT_TRUE(GetClippedEdgeEnds(partly, 1, &p, &q));
    EXPECT_EQ(p, &RenderFrame::Of(partly.face->corner[1].vertex)->screenPoint);
    EXPECT_EQ(q, &RenderFrame::Of(partly.face->corner[2].vertex)->screenPoint);
    for (int a = 0; a < 3; ++a)
        EXPECT_FALSE(GetClippedEdgeEnds(r->frame.faces[1], a, &p, &q));
}

TEST_F(NearClipTest, AVertexOnThePlaneIsBehindAndClipsAtItself) {
    AddCamera(10.0f);
    Mesh* m = AddMesh({{0, 0, 0}, {3, 1, kPlane}, {0, 2, 0}}, {{0, 1, 2}});
    SetOutput(40, 30, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->TransformScene(), 0);
    const RenderFace& f = r->frame.faces[0];
    ASSERT_EQ(Tags(f), (std::vector<int>{0, 3, 3, 2}));
    // Edge 0-1 is cut at t = 1: the clip point is vertex 1's own projection, u = 1.
    const MeshVertex* v1 = m->faces->corner[1].vertex;
    ASSERT_EQ(v1->position.z, -1.0f);
    const float p[4] = {v1->position.x, v1->position.y, v1->position.z, 1.0f};
    float h[4];
    TransformHomogeneous(r->projection, p, h);
    CornerSetup s;
    SetupClippedCorner(f.cornerLinks[1], &s);
    EXPECT_FLOAT_EQ(s.x, h[0] / h[3]);
    EXPECT_FLOAT_EQ(s.y, h[1] / h[3]);
    EXPECT_FLOAT_EQ(s.uOverW, s.invW);
    SetupClippedCorner(f.cornerLinks[2], &s);
    EXPECT_FLOAT_EQ(s.x, h[0] / h[3]); // edge 1-2 starts from the same point
    EXPECT_FLOAT_EQ(s.uOverW, s.invW);
}

TEST_F(NearClipTest, OrthographicCutsNothing) {
    AddCamera(10.0f, 0);
    // A face reaching behind the camera itself.
    AddMesh({{0, 0, 20}, {2, 0, 0}, {0, 2, -5}}, {{0, 1, 2}});
    SetOutput(40, 30, 0);
    auto r = MakeRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->TransformScene(), 0);
    EXPECT_EQ(Tags(r->frame.faces[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r->frame.clipPoints, nullptr);
}

} // namespace
} // namespace rendertest
