// Drawing an object in a model view: what reaches the context (view-space corners with their
// colours, back faces dropped, one triangle primitive) and which face list a redraw uses.
#include "tests/display/DisplayTestSupport.h"

namespace displaytest {
namespace {

using MeshDrawTest = DisplayTest;

// Two triangles: 0-1-2 counter-clockwise seen from +z, 0-2-1 the same one turned away, and
// 3-4-5 with its corners on one line.
Mesh* ThreeFaces() {
    Mesh* m = MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {5, 5, 0}, {10, 10, 0}},
                       {{0, 1, 2}, {0, 2, 1}, {3, 4, 5}});
    uint32_t c = 0x00102030;
    for (MeshVertex* v = m->vertices; v; v = v->next, c += 0x00010101)
        v->displayColour = c;
    return m;
}

TEST_F(MeshDrawTest, FrontFacesGoOutInViewSpaceWithTheirColours) {
    Mesh* m = ThreeFaces();
    OSIMatrix view = Identity();
    view.Translate(100, 200, -300);
    Recorder r;
    m->Draw(&r, view, 1);
    ASSERT_EQ(r.prims.size(), 1u);
    EXPECT_EQ(r.ends, 1);
    EXPECT_EQ(r.prims[0].mode, OSIContext::kTriangles);
    // The first face and the collinear one; the clockwise one is dropped.
    ASSERT_EQ(r.prims[0].v.size(), 6u);
    const OSIVector3 expected[] = {{100, 200, -300}, {110, 200, -300}, {100, 210, -300},
                                   {100, 200, -300}, {105, 205, -300}, {110, 210, -300}};
    const uint32_t colours[] = {0x102030, 0x112131, 0x122232, 0x132333, 0x142434, 0x152535};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.prims[0].v[i].p.x, expected[i].x) << i;
        EXPECT_EQ(r.prims[0].v[i].p.y, expected[i].y) << i;
        EXPECT_EQ(r.prims[0].v[i].p.z, expected[i].z) << i;
        EXPECT_EQ(r.prims[0].v[i].colour, colours[i]) << i;
    }
    // Each corner has its own colour call, through the pointer form of Vertex; nothing else.
    EXPECT_EQ(r.colours, 6);
    EXPECT_EQ(r.pointerVertices, 6);
    EXPECT_EQ(r.stateCalls, 0);
    // Every vertex got its drawing position, and the view matrix is unchanged.
    for (MeshVertex* v = m->vertices; v; v = v->next)
        EXPECT_EQ(v->drawPosition.z, -300.0f);
    EXPECT_EQ(view[3], 100.0f);
}

TEST_F(MeshDrawTest, TurnedViewShowsTheOtherSide) {
    Mesh* m = ThreeFaces();
    OSIMatrix view = Identity();
    view.Rotate(float(kOSIPi), 0, 1, 0);
    Recorder r;
    m->Draw(&r, view, 1);
    ASSERT_EQ(r.prims.size(), 1u);
    // Now 0-2-1 faces the viewer; the collinear face is still sent.
    ASSERT_EQ(r.prims[0].v.size(), 6u);
    EXPECT_EQ(r.prims[0].v[1].colour, 0x122232u);
    EXPECT_EQ(r.prims[0].v[2].colour, 0x112131u);
}

TEST_F(MeshDrawTest, QuickRedrawsMayUseTheLowDetailFaces) {
    Mesh* m = ThreeFaces();
    Recorder full;
    m->Draw(&full, Identity(), 2); // no low-detail faces yet: the full list
    EXPECT_EQ(full.VertexCount(), 6u);

    m->lowDetailFaces = ProxyFaceListAllocate(1);
    MeshVertex* v0 = m->vertices;
    m->lowDetailFaces->corner[0] = v0;
    m->lowDetailFaces->corner[1] = v0->next;
    m->lowDetailFaces->corner[2] = v0->next->next;
    struct Case {
        uint32_t flags;
        bool lowDetailAllowed;
        size_t vertices;
    } cases[] = {{2, true, 3}, {3, true, 3}, {2, false, 6}, {1, true, 6}, {0, true, 6}};
    for (const Case& c : cases) {
        GetDisplaySettings().lowDetailInModelViews = c.lowDetailAllowed;
        Recorder r;
        m->Draw(&r, Identity(), c.flags);
        EXPECT_EQ(r.VertexCount(), c.vertices) << c.flags << " " << c.lowDetailAllowed;
    }
}

TEST_F(MeshDrawTest, WithoutFacesAnEmptyPrimitive) {
    Mesh* m = Mesh::Create(2, 0);
    m->vertices->position = {1, 2, 3};
    OSIMatrix view = Identity();
    view.Scale(2, 2, 2);
    Recorder r;
    m->Draw(&r, view, 1);
    ASSERT_EQ(r.prims.size(), 1u);
    EXPECT_TRUE(r.prims[0].v.empty());
    EXPECT_EQ(r.ends, 1);
    EXPECT_EQ(m->vertices->drawPosition.z, 6.0f);
    // A face whose corner did not resolve (a damaged record) is passed over.
    Mesh* broken = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    broken->faces->corner[1].vertex = nullptr;
    Recorder rb;
    broken->Draw(&rb, Identity(), 1);
    broken->DrawInView(&rb, 1 << 16);
    broken->DrawInView(&rb, 2 << 16);
    EXPECT_EQ(rb.VertexCount(), 0u);
}

} // namespace
} // namespace displaytest
