// Drawing an object in a camera view: the world matrix as the modelview, points and wire frames
// in black or red, faces lit by the visible lights (with the material in mode 3), back faces
// sent, and which face list a quick redraw uses.
#include "tests/display/DisplayTestSupport.h"

namespace displaytest {
namespace {

using Colour = std::array<int, 3>;

constexpr uint32_t Mode(uint32_t mode) {
    return mode << 16;
}

class CameraViewDrawTest : public DisplayTest {
protected:
    // One triangle facing +z and one facing -z (a back face from the front), painted white.
    Mesh* TwoFaces() {
        Mesh* m = MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 5}, {0, 10, 5}, {10, 0, 5}},
                           {{0, 1, 2}, {3, 4, 5}});
        for (MeshVertex* v = m->vertices; v; v = v->next)
            v->colour = 0xFFFFFFFFu;
        return m;
    }
};

TEST_F(CameraViewDrawTest, PointsAndWireFramesInTheWorldFrame) {
    auto* parent = new scenetest::TestObject;
    parent->local.Translate(0, 0, 100);
    Mesh* m = TwoFaces();
    m->localMatrix.Translate(5, 0, 0);
    m->Unlink();
    parent->AddChild(m);
    for (bool selected : {false, true}) {
        m->flags = selected ? m->flags | kObjectSelected : m->flags & ~kObjectSelected;
        const uint32_t colour = selected ? 0xFF0000u : 0u;
        Recorder points;
        m->DrawInView(&points, Mode(0));
        ASSERT_EQ(points.prims.size(), 1u);
        EXPECT_EQ(points.prims[0].mode, OSIContext::kPoints);
        ASSERT_EQ(points.prims[0].v.size(), 6u);
        for (const auto& v : points.prims[0].v)
            EXPECT_EQ(v.colour, colour);
        EXPECT_EQ(points.prims[0].v[1].p.x, 10.0f); // object coordinates
        const OSIMatrix& mv = points.GetModelviewMatrix();
        EXPECT_EQ(mv[3], 5.0f);
        EXPECT_EQ(mv[11], 100.0f);

        Recorder wire;
        m->DrawInView(&wire, Mode(1));
        ASSERT_EQ(wire.prims.size(), 2u);
        for (const auto& p : wire.prims) {
            EXPECT_EQ(p.mode, OSIContext::kLineLoop);
            ASSERT_EQ(p.v.size(), 3u);
            EXPECT_EQ(p.v[0].colour, colour);
        }
        EXPECT_EQ(wire.prims[1].v[1].p.y, 10.0f);
        EXPECT_EQ(wire.GetModelviewMatrix()[11], 100.0f);
    }
}

TEST_F(CameraViewDrawTest, LitModeColoursAndBackFaces) {
    Mesh* m = TwoFaces();
    ASSERT_EQ(m->colour >> 24, 0x30u);
    struct Case {
        const char* what;
        uint32_t mode;
        bool selected;
        Colour expected;
    };
    using C = Case;
    for (const C& c :
         {C{"lit, no lights", 2, false, {48, 48, 48}}, C{"lit, selected", 2, true, {151, 24, 24}},
          C{"material mode without a material", 3, false, {48, 48, 48}},
          C{"material mode, selected", 3, true, {151, 24, 24}}}) {
        SCOPED_TRACE(c.what);
        m->flags = c.selected ? m->flags | kObjectSelected : m->flags & ~kObjectSelected;
        Recorder r;
        m->DrawInView(&r, Mode(c.mode));
        ASSERT_EQ(r.prims.size(), 1u);
        EXPECT_EQ(r.prims[0].mode, OSIContext::kTriangles);
        // Both faces, the back face too: culling is the context's.
        ASSERT_EQ(r.prims[0].v.size(), 6u);
        EXPECT_EQ(r.colours, 6);
        for (const auto& v : r.prims[0].v)
            EXPECT_EQ(Rgb(v.colour), c.expected);
        for (MeshVertex* v = m->vertices; v; v = v->next)
            EXPECT_EQ(Rgb(v->displayColour), c.expected);
    }
    // Modes 4-15 draw nothing and leave the context alone.
    for (uint32_t mode : {4u, 7u, 15u}) {
        Recorder r;
        m->DrawInView(&r, Mode(mode));
        EXPECT_TRUE(r.prims.empty());
        EXPECT_EQ(r.stateCalls, 0);
    }
}

TEST_F(CameraViewDrawTest, VisibleLightsLightTheObjectInItsOwnFrame) {
    // The object sits far out in the world; a radial light right above its vertices lights them
    // head-on only if the light is brought into the object's frame.
    Mesh* m = MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 0, -10}}, {{0, 1, 2}});
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->colour = 0xFF80FF40u;
    m->localMatrix.Translate(1000, 0, 0);
    ASSERT_NEAR(m->vertices->normal.y, 1.0f, 1e-6f);
    LightRadial* above = LightRadial::Create();
    above->position = {1000, 1e6f, 0};
    above->intensity = 0.5f;
    LightRadial* hidden = LightRadial::Create();
    hidden->position = {1000, 10, 0};
    hidden->flags |= kObjectHidden;
    BuildVisibleLightList();
    Recorder r;
    m->DrawInView(&r, Mode(2));
    // (48/255 + 0.5) x painted (128, 255, 64).
    const float lit = 48.0f / 255 + 0.5f;
    const Colour expected{int(lit * 128), int(lit * 255), int(lit * 64)};
    for (MeshVertex* v = m->vertices; v; v = v->next) {
        const Colour got = Rgb(v->displayColour);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected[k], 1);
    }
    // The lights stay placed in the object's frame.
    EXPECT_EQ(above->viewPlacement.worldPosition.x, 0.0f);
    EXPECT_EQ(above->viewPlacement.worldPosition.y, 1e6f);

    // Mode 3 with a material: the lights fill what the ambient channel leaves; a sum at or
    // above 1 multiplies the base colour alone and may pass 255 (clamped).
    MaterialDouble material;
    m->shader = new scenetest::TestMaterial;
    material.evaluateColour = [](int32_t ch, const float* in, float, float, float* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = ch == 0 ? in[k] : 0.2f; // base: the painted colour; ambient: 0.2
    };
    above->intensity = 0.5f;
    Recorder rm;
    m->DrawInView(&rm, Mode(3));
    const float fill = 0.5f * 0.2f + 0.5f; // no ambient level from the object colour here
    const Colour mat{int(fill * 128), int(fill * 255), int(fill * 64)};
    for (MeshVertex* v = m->vertices; v; v = v->next) {
        const Colour got = Rgb(v->displayColour);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], mat[k], 1);
    }
    EXPECT_EQ(material.evaluatedColour[0], 3);
    EXPECT_EQ(material.evaluatedColour[3], 3);
    above->intensity = 3;
    m->DrawInView(&rm, Mode(3));
    const Colour bright = Rgb(m->vertices->displayColour);
    EXPECT_EQ(bright[0], 255);
    EXPECT_EQ(bright[1], 255);
    EXPECT_NEAR(bright[2], 192, 1);
}

TEST_F(CameraViewDrawTest, QuickRedrawsAndEmptyObjects) {
    Mesh* m = TwoFaces();
    m->lowDetailFaces = ProxyFaceListAllocate(1);
    m->lowDetailFaces->corner[0] = m->vertices;
    m->lowDetailFaces->corner[1] = m->vertices->next;
    m->lowDetailFaces->corner[2] = m->vertices->next->next;
    struct Case {
        uint32_t flags;
        bool allowed;
        size_t shaded, wires;
    } cases[] = {{Mode(2) | 2, true, 3, 1}, {Mode(2) | 2, false, 6, 2}, {Mode(2) | 1, true, 6, 2}};
    for (const Case& c : cases) {
        GetDisplaySettings().lowDetailInCameraViews = c.allowed;
        Recorder shaded, wire;
        m->DrawInView(&shaded, c.flags);
        m->DrawInView(&wire, (c.flags & 0xFFFF) | Mode(1));
        EXPECT_EQ(shaded.VertexCount(), c.shaded);
        EXPECT_EQ(wire.prims.size(), c.wires);
    }
    // Points ignore the low-detail list.
    Recorder points;
    m->DrawInView(&points, 2);
    EXPECT_EQ(points.VertexCount(), 6u);

    // Without vertices: an empty point primitive, no wire, an empty triangle primitive.
    Mesh* empty = Mesh::Create(0, 0);
    Recorder p, w, s;
    empty->DrawInView(&p, Mode(0));
    empty->DrawInView(&w, Mode(1));
    empty->DrawInView(&s, Mode(2));
    ASSERT_EQ(p.prims.size(), 1u);
    EXPECT_EQ(p.prims[0].mode, OSIContext::kPoints);
    EXPECT_TRUE(w.prims.empty());
    ASSERT_EQ(s.prims.size(), 1u);
    EXPECT_TRUE(s.prims[0].v.empty());
    // Vertices without faces keep their display colours in the lit modes.
    Mesh* loose = Mesh::Create(1, 0);
    loose->vertices->displayColour = 0x123456;
    loose->DrawInView(&s, Mode(2));
    loose->DrawInView(&s, Mode(3));
    EXPECT_EQ(loose->vertices->displayColour, 0x123456u);
}

} // namespace
} // namespace displaytest
