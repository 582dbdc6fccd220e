// Vector frame preparation and face colouring on real scenes: the camera lookup, the depth
// range, outline-edge marks against the faces' view-space facing, face regions, and the
// posterised and blended colours by light level, highlight switch and shadow tint.
#include <cmath>

#include "render/vector/VectorColour.h"
#include "render/vector/VectorPasses.h"
#include "render/vector/VectorTracer.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/render/SceneMeshes.h"
#include "tests/render/ShadingTestSupport.h"
#include "tests/render/VectorTestSupport.h"

namespace rendertest {
namespace {

// A light of a fixed level and intensities that records the normals it is handed.
class LevelLight : public Light {
public:
    LevelLight() { type_ = "LRAD"_4cc; }
    // Of the overrides only SurfaceIntensities has a body; the others leave their output arguments
    // untouched.
    void Place(const OSIMatrix&, LightPlacement*) override {}
    void AddVertexDiffuse(const MeshVertex&, OSIFloatColor*) override {}
    void ShadeSurface(const OSIVector3&, const OSIVector3&, const OSIVector3*, float,
                      OSIFloatColor*, OSIFloatColor*, int32_t) override {}
    // Ignores the surface it is asked about apart from recording it, and answers with the three
    // values the test has set. Both output pointers are written without a null check.
    int32_t SurfaceIntensities(const OSIVector3& p, const OSIVector3& n, const OSIVector3&, float,
                               int32_t, float* d, float* h) override {
        // Normal and point are pushed together, so index i names the same call in both lists. The
        // lists are not cleared between frames.
        normals.push_back(n);
        points.push_back(p);
        *d = diffuse;
        *h = highlight;
        return level;
    }
    void AddLightAtPoint(const OSIVector3&, OSIFloatColor*, int32_t) override {}

    // The tests set 0 for shadow, 1 for the base colour and 2 for highlight.
    int32_t level = 1;
    float diffuse = 0.0f, highlight = 0.0f;
    std::vector<OSIVector3> normals, points;
};

class VectorFrameTest : public RenderTest {
protected:
    // The frame and map go first because the frame's faces refer to meshes of the scene, which the
    // base class takes down last. The light belongs to this fixture, and it is still null in tests
    // that never call AddLight.
    void TearDown() override {
        frame.reset();
        map.reset();
        delete light;
        RenderTest::TearDown();
    }
    Mesh* Add(const Shape& s) { return AddMesh(s.points, s.tris); }
    // Returns the preparation status, 0 for success. Each call replaces the map and the frame, so
    // face indexes and words taken from an earlier frame no longer apply. The tests close every
    // prepared frame with EndRenderAll before the next call, also when the status was not 0.
    OSIErr Prepare(int32_t w = 32, int32_t h = 24) {
        // Rebuilt on each call because the tests add their objects just before preparing.
        Object::BuildFlatList();
        map = NewRegionMap(w, h, 1);
        frame = std::make_unique<VectorFrame>();
        return PrepareVectorFrame(*map, 0.0f, *frame);
    }
    // Meant for one call per test: the fixture keeps a single pointer and TearDown deletes only
    // that light. Later changes of level go through the pointer.
    void AddLight(int32_t level) {
        light = new LevelLight;
        light->flags &= ~kObjectHidden;
        light->level = level;
    }
    // The shadow colour travels in the luminosity channel and the highlight in the specular one.
    // The mesh must already have a shader, since the cast is unchecked.
    static void SetColours(Mesh* m, OSIFloatColor shadow, OSIFloatColor base,
                           OSIFloatColor highlight) {
        auto* s = static_cast<Shader*>(m->GetShader());
        SetTestChannel(s, kChannelLuminosity, 0, shadow);
        SetTestChannel(s, kChannelColour, 0, base);
        SetTestChannel(s, kChannelSpecular, 0, highlight);
    }
    // Visibility, then colours; the visible face of each cell before colouring.
    std::vector<uint32_t> Colour(bool blend) {
        map->Clear();
        RasteriseVisibleFaces(*map, *frame);
        // Copied now because colouring writes its result into the same cells, after which the face
        // words are gone.
        std::vector<uint32_t> visible(map->cells.get(),
                                      map->cells.get() + size_t(map->width * map->height));
        ColourVisibleFaces(frame->camera, *map, *frame, blend);
        return visible;
    }
    // Walks k links along the mesh's face list without checking for its end, so k must be below
    // the face count. The result is valid for the current frame only.
    int32_t FaceOf(const Mesh* m, int32_t k = 0) const {
        const MeshFace* f = m->faces;
        for (int32_t i = 0; i < k; ++i)
            f = f->next;
        return frame->IndexOf(f);
    }

    std::unique_ptr<RegionMap> map;
    std::unique_ptr<VectorFrame> frame;
    LevelLight* light = nullptr;
};

// Packed colours alike to one step per channel (the products round differently).
void ExpectColourNear(uint32_t got, uint32_t expected) {
    // The low byte must match exactly; only the three colour bytes above it get the tolerance.
    EXPECT_EQ(got & 0xFFu, expected & 0xFFu);
    for (int s = 8; s < 32; s += 8)
        EXPECT_LE(std::abs(int32_t((got >> s) & 255) - int32_t((expected >> s) & 255)), 1)
            << std::hex << got << " " << expected;
}

// Red lies in the top byte, then green and blue, with 0xFF in the lowest byte as in a coloured
// cell.
uint32_t Packed(float r, float g, float b) {
    // The product is cut off, not rounded: 0.5 gives 127.5 and so 127. It is clamped after the
    // conversion, so 1.2 gives 306 and then 255.
    auto c = [](float v) { return uint32_t(std::clamp(int32_t(v * 255.0f), 0, 255)); };
    return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | 0xFF;
}

TEST_F(VectorFrameTest, CameraIndexPastTheCamerasEndsTheFrame) {
    AddCamera();
    Add(SquareZ(0, 1));
    // With a single camera the only valid index is 0, so 1 is the first one past the end.
    project->renderCameraIndex = 1;
    EXPECT_EQ(Prepare(), 1);
    // The refused frame is ended as well, so that the second attempt with index 0 starts afresh.
    EndRenderAll(0.0f);
    project->renderCameraIndex = 0;
    EXPECT_EQ(Prepare(), 0);
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, DepthRangeOfAFlatScene) {
    AddCamera(10.0f);
    Add(SquareZ(0, 1));
    Add(SquareZ(0, 2, false, 3, 0));
    ASSERT_EQ(Prepare(), 0);
    // The camera stands 10 in front of both squares and looks down -z, so all their points have
    // view depth -10. The expected range is that depth widened by 1 on either side, which keeps it
    // from being empty for a flat scene.
    EXPECT_FLOAT_EQ(frame->zmin, -11.0f);
    EXPECT_FLOAT_EQ(frame->zmax, -9.0f);
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, OutlineEdgesFollowTheSilhouetteOfAClosedMesh) {
    AddCamera(10.0f);
    // An octahedron turned off the axes, faces outwards.
    std::vector<OSIVector3> p = {{2, 0, 0},  {-2, 0, 0}, {0, 2, 0},
                                 {0, -2, 0}, {0, 0, 2},  {0, 0, -2}};
    const float a = 0.5f, b = 0.3f;
    for (OSIVector3& v : p) {
        const float x = v.x * std::cos(a) - v.z * std::sin(a),
                    z = v.x * std::sin(a) + v.z * std::cos(a);
        const float y = v.y * std::cos(b) - z * std::sin(b),
                    z2 = v.y * std::sin(b) + z * std::cos(b);
        v = {x, y, z2};
    }
    // The corner order gives outward normals: on the unturned points {0, 2, 4} has edge vectors
    // (-2, 2, 0) and (-2, 0, 2), whose cross product is (4, 4, 4). Both turns are pure rotations
    // and keep that.
    Mesh* m = AddMesh(
        p,
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
    ASSERT_EQ(Prepare(), 0);
    MarkOutlineEdges(*frame);
    // Facing from view space: the normal against the direction to the face.
    auto front = [](const MeshFace* f) {
        const OSIVector3 n = f->RawNormal();
        const OSIVector3& c = f->corner[0].vertex->position;
        // Preparing has moved the vertices to view space, where the eye is the origin, so a
        // negative product means the face looks at the eye. Any corner would do, since the product
        // is the same for every point of the face's plane.
        return n.x * c.x + n.y * c.y + n.z * c.z < 0.0f;
    };
    int32_t silhouette = 0;
    for (const MeshFace* f = m->faces; f; f = f->next) {
        const VectorFace& vf = frame->faces[size_t(frame->IndexOf(f))];
        for (int k = 0; k < 3; ++k) {
            int j = 0;
            // Hands back the neighbour and, in j, the number the shared edge has within that
            // neighbour. The mark is checked under both numbers because each face keeps its own
            // bits.
            const MeshFace* n = f->NeighborAcrossEdge(k, &j);
            ASSERT_NE(n, nullptr);
            const bool expected = front(f) != front(n);
            EXPECT_EQ((vf.flags & (kVectorOutlineEdge0 << k)) != 0, expected);
            const VectorFace& vn = frame->faces[size_t(frame->IndexOf(n))];
            EXPECT_EQ((vn.flags & (kVectorOutlineEdge0 << j)) != 0, expected);
            silhouette += expected;
        }
    }
    EXPECT_GE(silhouette, 2 * 4); // every silhouette edge seen from both faces
    // Fill modes 2 and 3: the front and back halves meet at the silhouette.
    BuildFaceRegions(*frame);
    std::set<uint32_t> ids;
    // The region id sits above the low byte of the flags and the edge marks within it, so the mask
    // leaves the id alone.
    for (const VectorFace& f : frame->faces)
        ids.insert(f.flags & ~0xFFu);
    EXPECT_GE(ids.size(), 2u);
    ResetFaceRegions(*frame);
    for (const VectorFace& f : frame->faces)
        EXPECT_EQ(f.flags & ~0xFFu, 0u);
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, QuadBordersAreOutlinesAndRegionsStayWithinAMesh) {
    AddCamera(10.0f);
    Mesh* a = Add(SquareZ(0, 1));
    Mesh* b = Add(SquareZ(0, 1, false, 3, 0));
    ASSERT_EQ(Prepare(), 0);
    MarkOutlineEdges(*frame);
    int32_t border = 0, inner = 0;
    // Two triangles have six edge sides: four lie on the border and have no neighbour, and two are
    // the diagonal seen from either triangle. Both triangles face the same way, so the diagonal
    // stays unmarked.
    for (const MeshFace* f = a->faces; f; f = f->next)
        for (int k = 0; k < 3; ++k) {
            int j;
            // Turned into a bool so that each marked edge adds 1 to the counts, whatever the value
            // of its bit.
            const bool marked =
                frame->faces[size_t(frame->IndexOf(f))].flags & (kVectorOutlineEdge0 << k);
            if (f->NeighborAcrossEdge(k, &j))
                inner += marked;
            else
                border += marked;
        }
    EXPECT_EQ(border, 4);
    EXPECT_EQ(inner, 0);
    BuildFaceRegions(*frame);
    auto id = [&](Mesh* m, int32_t k) { return frame->faces[size_t(FaceOf(m, k))].flags & ~0xFFu; };
    EXPECT_EQ(id(a, 0), id(a, 1));
    EXPECT_EQ(id(b, 0), id(b, 1));
    EXPECT_NE(id(a, 0), id(b, 0));
    // An id of 0 means no region, the state ResetFaceRegions leaves behind.
    EXPECT_NE(id(a, 0), 0u);
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, DegenerateNeighboursAndZeroAreas) {
    struct Case {
        OSIVector3 p0, p1, p2;
        bool degenerate;
    };
    // The cases close in on the length limit from both sides: squared lengths of 2.5e-9 and 8.1e-9
    // count as degenerate, 4e-8 does not. Each of the three edges is the short one in some case.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {{0, 0, 0}, {0.00005f, 0, 0}, {0, 1, 0}, true}, // edge 0-1 of squared length 2.5e-9
        {{0, 0, 0}, {1, 0, 0}, {1, 0.00009f, 0}, true}, // edge 1-2
        {{0, 0, 0}, {1, 0, 0}, {0.00009f, 0, 0}, true}, // edge 2-0
        {{0, 0, 0}, {0.0002f, 0, 0}, {0, 1, 0}, false}, // 4e-8: long enough
    };
    for (const Case& c : cases) {
        // Only the positions and the corner links are filled in, which is all the check may rely
        // on here.
        MeshVertex v[3];
        v[0].position = c.p0;
        v[1].position = c.p1;
        v[2].position = c.p2;
        MeshFace f;
        for (int k = 0; k < 3; ++k)
            f.corner[k].vertex = &v[k];
        EXPECT_EQ(IsDegenerateFace(&f), c.degenerate);
    }
    // Facing by projected area: two zero areas are no silhouette; zero against front is.
    ScreenPoint flat[3] = {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}};
    ScreenPoint flat2[3] = {{5, 0, 1, 1}, {5, 1, 1, 1}, {5, 2, 1, 1}};
    // The same three points in opposite orders: twice the signed area is 1 for ccw and -1 for cw.
    // The two flat triangles above have all their points on one line and an area of 0.
    ScreenPoint ccw[3] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
    ScreenPoint cw[3] = {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    RenderFace r[4];
    VectorFace f[4];
    ScreenPoint* pts[4] = {flat, flat2, ccw, cw};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k)
            r[i].cornerLinks[k] = MakeCornerLink(&pts[i][k], k);
        f[i].render = &r[i];
    }
    EXPECT_FALSE(FacingDiffers(&f[0], &f[1]));
    EXPECT_TRUE(FacingDiffers(&f[0], &f[2]));
    EXPECT_TRUE(FacingDiffers(&f[2], &f[3]));
    EXPECT_FALSE(FacingDiffers(&f[2], &f[2]));
    // A missing neighbour is no silhouette to this function; open borders are marked by
    // MarkOutlineEdges, as the quad test shows.
    EXPECT_FALSE(FacingDiffers(&f[2], nullptr));
    // No corner links are set on this face, so it has no projected area to compare, and the answer
    // has to be false.
    RenderFace clipped;
    VectorFace gone;
    gone.render = &clipped;
    EXPECT_FALSE(FacingDiffers(&f[2], &gone));
    // A neighbour with a zero-length edge makes the shared edge an outline edge.
    AddCamera(10.0f);
    // The last vertex lies 0.00001 above the second, which gives the second triangle an edge of
    // squared length 1e-10. Both triangles wind the same way, so facing alone would not mark the
    // shared edge, which is edge 1 of the first triangle.
    Mesh* m = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0.00001f, 0}}, {{0, 1, 2}, {1, 3, 2}});
    ASSERT_EQ(Prepare(), 0);
    MarkOutlineEdges(*frame);
    EXPECT_TRUE(frame->faces[size_t(FaceOf(m, 0))].flags & (kVectorOutlineEdge0 << 1));
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, PosterisedColoursByLevelAndHighlightSwitch) {
    AddCamera(10.0f);
    Mesh* m = Add(SquareZ(0, 3));
    // The shadow channel is black, so the tint set below is the only thing that brightens the
    // shadow.
    SetColours(m, {0.0f, 0.0f, 0.0f}, {0.4f, 0.2f, 0.6f}, {0.8f, 0.5f, 0.1f});
    project->vectorColour502[0] = project->vectorColour502[1] = project->vectorColour502[2] = 0.5f;
    struct Case {
        int32_t level, highlightSwitch;
        uint32_t expected;
    };
    // In the last row the sums are 0.4 + 0.8 = 1.2, held at 1, then 0.2 + 0.5 = 0.7 and 0.6 + 0.1
    // = 0.7.
    const Case cases[] = {
        {0, 0, Packed(0.2f, 0.1f, 0.3f)}, // shadow: (0 + tint) x base
        {1, 0, Packed(0.4f, 0.2f, 0.6f)}, // base
        {2, 0, Packed(0.4f, 0.2f, 0.6f)}, // highlight counted as lit
        {2, 1, Packed(1.0f, 0.7f, 0.7f)}, // base + highlight, red clamped at 255
    };
    AddLight(0);
    for (const Case& c : cases) {
        light->level = c.level;
        project->vector506 = c.highlightSwitch;
        // Each case prepares a map and frame of its own, because colouring has used up the cells
        // of the previous one.
        ASSERT_EQ(Prepare(), 0);
        const std::vector<uint32_t> visible = Colour(false);
        int32_t shown = 0;
        for (size_t i = 0; i < visible.size(); ++i) {
            const uint32_t got = map->cells[i];
            if (visible[i]) {
                ++shown;
                EXPECT_EQ(got, c.expected) << c.level << " " << c.highlightSwitch;
            } else {
                EXPECT_EQ(got, kRegionBackground);
            }
        }
        // Guards against an empty picture, in which the checks on covered cells would pass without
        // having run.
        EXPECT_GT(shown, 20);
        EndRenderAll(0.0f);
    }
}

TEST_F(VectorFrameTest, ShadowTintOfOneGivesTheBaseColour) {
    AddCamera(10.0f);
    Mesh* m = Add(SquareZ(0, 3));
    SetColours(m, {0.3f, 0.0f, 0.9f}, {0.4f, 0.2f, 0.6f}, {0, 0, 0});
    // Shadow plus tint would pass 1 here, 0.3 + 1 for red, yet the plain base colour is expected
    // and not 1.3 times it.
    project->vectorColour502[0] = project->vectorColour502[1] = project->vectorColour502[2] = 1.0f;
    AddLight(0);
    ASSERT_EQ(Prepare(), 0);
    const std::vector<uint32_t> visible = Colour(false);
    for (size_t i = 0; i < visible.size(); ++i)
        if (visible[i]) { EXPECT_EQ(map->cells[i], Packed(0.4f, 0.2f, 0.6f)); }
    // Blended: the shadow mixed towards the base by the diffuse, the highlight added.
    SetColours(m, {0.0f, 0.0f, 0.0f}, {0.4f, 0.2f, 0.6f}, {0.1f, 0.1f, 0.1f});
    project->vectorColour502[0] = project->vectorColour502[1] = project->vectorColour502[2] = 0.5f;
    light->level = 1;
    // For red: the shadow is 0.5 x 0.4 = 0.2, half way to the base 0.4 is 0.3, and the highlight
    // adds (0.4 + 0.1) x 0.5 = 0.25, which makes 0.55. Green comes to 0.15 + 0.15 and blue to 0.45
    // + 0.35.
    light->diffuse = 0.5f;
    light->highlight = 0.5f;
    EndRenderAll(0.0f);
    ASSERT_EQ(Prepare(), 0);
    const std::vector<uint32_t> v2 = Colour(true);
    // shadow (0.2, 0.1, 0.3); mixed half way to base; highlight (0.5, 0.3, 0.7) x 0.5 added.
    for (size_t i = 0; i < v2.size(); ++i)
        if (v2[i]) ExpectColourNear(map->cells[i], Packed(0.55f, 0.3f, 0.8f));
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, HiddenFacesNeverOverwriteAndBackFacesTurnTheirNormal) {
    AddCamera(10.0f);
    Mesh* back = Add(SquareZ(-2, 4));
    Mesh* front = Add(SquareZ(1, 2, true)); // seen from behind
    SetColours(back, {0, 0, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 0});
    SetColours(front, {0, 0, 0}, {0.8f, 0.6f, 0.4f}, {0, 0, 0});
    // Level 1 shows the plain base colour, so a cell's colour tells which square it came from.
    AddLight(1);
    ASSERT_EQ(Prepare(), 0);
    const std::vector<uint32_t> visible = Colour(false);
    // Both triangles of the front square are needed, as either may own a cell.
    const uint32_t frontWord0 = FaceWord(FaceOf(front, 0)), frontWord1 = FaceWord(FaceOf(front, 1));
    int32_t fronts = 0;
    for (size_t i = 0; i < visible.size(); ++i) {
        ASSERT_NE(map->cells[i], 0u);
        // After colouring the low byte tells covered cells (0xFF) from background (0), while the
        // background word as a whole is not 0.
        EXPECT_EQ(map->cells[i] & 0xFFu, visible[i] ? 0xFFu : 0u);
        if (visible[i] == frontWord0 || visible[i] == frontWord1) {
            ++fronts;
            EXPECT_EQ(map->cells[i], Packed(0.8f, 0.6f, 0.4f));
        } else if (visible[i]) {
            EXPECT_EQ(map->cells[i], Packed(0.2f, 0.2f, 0.2f));
        }
    }
    EXPECT_GT(fronts, 10);
    // Every normal the light saw faces the viewer (the camera looks down -z).
    ASSERT_FALSE(light->normals.empty());
    for (size_t i = 0; i < light->normals.size(); ++i) {
        const OSIVector3& n = light->normals[i];
        const OSIVector3& p = light->points[i];
        // The points are in view space with the eye at the origin. The raw normal of the reversed
        // square points away from the eye, so it passes only if it was negated before the light
        // got it.
        EXPECT_LT(n.x * p.x + n.y * p.y + n.z * p.z, 0.0f);
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-3);
    }
    EndRenderAll(0.0f);
}

TEST_F(VectorFrameTest, FacesWithoutAMaterialTakeTheNeutralSet) {
    AddCamera(10.0f);
    Mesh* m = Add(SquareZ(0, 3));
    SetColours(m, {0.9f, 0.9f, 0.9f}, {0.9f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.5f});
    const FaceColourSet coloured = SetFaceColours(m, m->faces);
    EXPECT_FLOAT_EQ(coloured.base[0], 0.9f);
    // The world object stands in for an owner without a material. The face is the second one,
    // which the call above has not touched.
    const FaceColourSet none = SetFaceColours(world, m->faces->next);
    const FaceColourSet neutral = NeutralFaceColours();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(none.base[i], 0.5f);
        EXPECT_FLOAT_EQ(none.highlight[i], neutral.highlight[i]);
        EXPECT_FLOAT_EQ(none.shadow[i], neutral.shadow[i]);
    }
}

TEST_F(VectorFrameTest, PassesByOutlineAndFillMode) {
    EXPECT_DOUBLE_EQ(TraceTolerance(0.0f), 20.0);
    EXPECT_DOUBLE_EQ(TraceTolerance(1.0f), 1.1);
    // The tolerance falls from 20 at 0 to 1.1 at 1, steeply at first: at 0.5 the power is about
    // 0.0212, and 0.0212 x 18.9 + 1.1 is about 1.5.
    EXPECT_NEAR(TraceTolerance(0.5f), std::pow(0.5, 5.56224) * 18.9 + 1.1, 1e-12);
    AddCamera(10.0f);
    Add(SquareZ(0, 3));
    Add(Sphere({1, 1, 1}, 1.5f, 6, 8));
    AddLight(1);
    for (int32_t outline : {0, 1, 2})
        for (int32_t fill : {0, 1, 2, 3}) {
            project->vector500 = outline;
            project->vector504 = fill;
            ASSERT_EQ(Prepare(), 0);
            VectorFrameLists lists;
            ASSERT_EQ(TraceVectorFrame(*map, *frame, lists), 0);
            EXPECT_EQ(lists.outlineChains != nullptr, outline != 0) << outline << fill;
            EXPECT_EQ(lists.fillRegions != nullptr, fill != 0) << outline << fill;
            // The lattice edges are working data of the trace; none may be left in the lists once
            // the chains are built.
            EXPECT_EQ(lists.outlineEdges, nullptr);
            EXPECT_EQ(lists.fillEdges, nullptr);
            // The style indexes number the owning regions from 1 in list order.
            int32_t next = 1;
            for (const FillRegion* r = lists.fillRegions; r; r = r->next)
                if (r->owner == r) { EXPECT_EQ(r->styleIndex, next++); }
            for (const EdgeChain* c = lists.fillChains; c; c = c->next)
                for (const FillRegion* f : {c->left, c->right})
                    if (f) { EXPECT_GT(f->styleIndex, 0); }
            EndRenderAll(0.0f);
        }
}

TEST_F(VectorFrameTest, RunningOutOfMemoryInAFrameGivesItsStatus) {
    AddCamera(10.0f);
    Add(SquareZ(0, 3));
    Add(SquareZ(-1, 2, false, 2, 1));
    project->vector500 = 2;
    project->vector504 = 3;
    // Prepared once and traced again on every round, so a failed trace must leave the map and
    // frame fit for the next. The small map keeps the number of allocations, and so of rounds,
    // low.
    ASSERT_EQ(Prepare(16, 12), 0);
    // Every allocation of the frame's passes fails in turn; the lists free what was made.
    bool complete = false, refused = false;
    for (long n = 0; !complete && n < 5000; ++n) {
        VectorFrameLists lists;
        allocfail::FailAt(n);
        const OSIErr status = TraceVectorFrame(*map, *frame, lists);
        const bool fired = allocfail::Fired();
        // Disarmed before the checks, whose messages may allocate too.
        allocfail::Disarm();
        // Status 257 is accepted only if an allocation really failed. Status 0 is accepted either
        // way.
        EXPECT_TRUE(status == 0 || (status == 257 && fired)) << n << ": " << status;
        refused = refused || status == 257;
        // A round in which nothing failed had fewer allocations than n, so every one has had its
        // turn and the loop ends. The limit of 5000 only stops a runaway loop, which the check
        // after it reports.
        complete = !fired;
    }
    EXPECT_TRUE(complete);
    EXPECT_TRUE(refused);
    EndRenderAll(0.0f);
}

} // namespace
} // namespace rendertest
