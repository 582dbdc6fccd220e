// Three scenes through the vector tracer (a cube, two interpenetrating spheres, a torus in front
// of a plane): the region map of visible faces and the traced chains drawn as pictures and
// compared with their goldens, and the region map checked against a brute-force visibility made
// here: for every cell the nearest face along the view ray through the cell's corner.
#include <cmath>

#include "geometry/mesh/BoxTreeWalk.h"
#include "render/vector/VectorPasses.h"
#include "render/vector/VectorTracer.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/render/SceneMeshes.h"

namespace rendertest {
namespace {

constexpr int32_t kWidth = 96, kHeight = 72, kZoom = 4;

// Bits 0, 1 and 2 of a corner's number choose the sign of x, y and z, so corner 5 starts as (2,
// -2, 2). The two turns, about y and then x, bring three sides of the cube into view.
Shape Cube() {
    Shape s;
    const double ay = 0.6, ax = 0.45;
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? 2 : -2, y = (i & 2) ? 2 : -2, z = (i & 4) ? 2 : -2;
        const double x1 = x * std::cos(ay) + z * std::sin(ay),
                     z1 = -x * std::sin(ay) + z * std::cos(ay);
        const double y2 = y * std::cos(ax) - z1 * std::sin(ax),
                     z2 = y * std::sin(ax) + z1 * std::cos(ax);
        s.points.push_back({float(x1), float(y2), float(z2)});
    }
    s.tris = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    return s;
}

// A torus about the axis tilted from y towards z, centre c.
Shape Torus(const OSIVector3& c, float major, float minor, int n = 24, int m = 12) {
    Shape s;
    const double tilt = 1.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double u = 2 * 3.14159265358979 * i / n, v = 2 * 3.14159265358979 * j / m;
            // Distance of the point from the torus axis: u runs round the ring and v round the
            // tube. Point (i, j) is stored at i * m + j, which the triangles below rely on.
            const double r = major + minor * std::cos(v);
            const double x = r * std::cos(u), y = minor * std::sin(v), z = r * std::sin(u);
            const double y1 = y * std::cos(tilt) - z * std::sin(tilt),
                         z1 = y * std::sin(tilt) + z * std::cos(tilt);
            s.points.push_back({c.x + float(x), c.y + float(y1), c.z + float(z1)});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            // The remainders join the last ring and the last tube point to the first, so the
            // surface closes without doubled vertices: with 24 rings, ring 23 links to ring 0.
            const int32_t a = i * m + j, b = ((i + 1) % n) * m + j;
            const int32_t a2 = i * m + (j + 1) % m, b2 = ((i + 1) % n) * m + (j + 1) % m;
            s.tris.push_back({a, a2, b});
            s.tris.push_back({b, a2, b2});
        }
    return s;
}

// A test calls Add, Trace, Check and Finish in that order: Check reads what Trace has stored and
// needs the frame still open, and Finish ends it.
class VectorGoldenTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        AddCamera(12.0f);
        // The output size equals that of the map made in Trace, so that projected positions and
        // cells share one grid.
        project->outputWidth = kWidth;
        project->outputHeight = kHeight;
    }
    void TearDown() override {
        // Released from the most derived data back to the scene: lists, frame, map, then the
        // meshes.
        lists.reset();
        frame.reset();
        map.reset();
        RenderTest::TearDown();
    }
    void Add(const Shape& s, uint32_t colour) {
        Mesh* m = AddMesh(s.points, s.tris);
        for (MeshVertex* v = m->vertices; v; v = v->next)
            v->colour = colour;
    }
    void Trace() {
        Object::BuildFlatList();
        map = NewRegionMap(kWidth, kHeight, 1);
        ASSERT_NE(map, nullptr);
        frame = std::make_unique<VectorFrame>();
        ASSERT_EQ(PrepareVectorFrame(*map, 0.0f, *frame), 0);
        map->Clear();
        RasteriseVisibleFaces(*map, *frame);
        // Kept as a copy because the trace below works on the same map and may overwrite its
        // cells.
        visible.assign(map->cells.get(), map->cells.get() + kWidth * kHeight);
        project->vector500 = 2;
        project->vector504 = 1;
        lists = std::make_unique<VectorFrameLists>();
        ASSERT_EQ(TraceVectorFrame(*map, *frame, *lists), 0);
    }
    void Finish() { EndRenderAll(0.0f); }

    // The brute-force face of each cell: the nearest hit along the ray through its corner.
    std::vector<const MeshFace*> Reference() const {
        OSIMatrix inverse = frame->projection;
        EXPECT_TRUE(inverse.Invert());
        std::vector<const MeshFace*> faces;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // Takes a point of the grid at projected depth z back to view space, dividing by
                // the fourth coordinate to undo the perspective.
                auto unproject = [&](float z) {
                    const float p[4] = {float(x), float(y), z, 1.0f};
                    float h[4];
                    TransformHomogeneous(inverse, p, h);
                    return OSIVector3{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
                };
                // Two depths on the same cell corner give two points of one view ray; their
                // difference is its direction, and the origin is the eye.
                const OSIVector3 a = unproject(0.2f), b = unproject(0.8f);
                OSIRay ray;
                ray.origin = {0, 0, 0};
                ray.direction = {b.x - a.x, b.y - a.y, b.z - a.z};
                Vector3Normalize(ray.direction);
                RayPick best;
                for (const RenderObject& o : frame->render.objects) {
                    const RayPick p = FaceListPickRay(o.object->faces, ray);
                    // A pick without a face is a miss. The strict comparison keeps the first face
                    // found when two are equally far.
                    if (p.face && (!best.face || p.t < best.t)) best = p;
                }
                faces.push_back(best.face);
            }
        return faces;
    }

    void Check(const std::string& name) {
        // The region map against the brute-force visibility.
        const std::vector<const MeshFace*> ref = Reference();
        int32_t differ = 0, covered = 0;
        for (size_t i = 0; i < visible.size(); ++i) {
            // A cell word of 0 means no face; any other word holds the index of a face in the
            // frame.
            const MeshFace* got =
                visible[i] ? frame->faces[size_t(FaceWordIndex(visible[i]))].Mesh() : nullptr;
            differ += got != ref[i];
            covered += got != nullptr;
        }
        EXPECT_GT(covered, kWidth * kHeight / 10);
        // With 6912 cells this allows 69 differences, while the check above wants more than 691
        // cells covered so that an empty scene cannot pass.
        EXPECT_LE(differ, kWidth * kHeight / 100) << name; // cells on a face border may differ
        // Region map picture: a colour per face.
        rescomp::Picture regions{kWidth, kHeight, {}};
        // The colour comes from the face's index in the frame, not from its mesh, so a change in
        // face order changes the picture as well. Empty cells are black.
        for (uint32_t w : visible)
            regions.pixels.push_back(w ? 0xFF000000u | (FaceColour(FaceWordIndex(w)) >> 8)
                                       : 0xFF000000u);
        const rescomp::Picture g1 =
            golden::Load(regions, "render/golden/vector-" + name + "-regions");
        EXPECT_EQ(golden::CountDiffering(regions, g1), 0);
        // Chains picture, enlarged: fill chains blue, outline chains red, their points black.
        const int32_t w = kWidth * kZoom + 1, h = kHeight * kZoom + 1;
        rescomp::Picture chains{w, h, std::vector<uint32_t>(size_t(w * h), 0xFFFFFFFFu)};
        auto plot = [&](int32_t x, int32_t y, uint32_t c) {
            if (x >= 0 && y >= 0 && x < w && y < h) chains.pixels[size_t(y * w + x)] = c;
        };
        // Draws every segment of the list and returns the number of chains, which lets the caller
        // check that there were some.
        auto draw = [&](const EdgeChain* list, uint32_t colour) {
            int32_t n = 0;
            for (const EdgeChain* c = list; c; c = c->next, ++n)
                for (size_t i = 0; i + 1 < c->points.size(); ++i) {
                    const int32_t x0 = c->points[i]->x * kZoom, y0 = c->points[i]->y * kZoom;
                    const int32_t x1 = c->points[i + 1]->x * kZoom,
                                  y1 = c->points[i + 1]->y * kZoom;
                    // The longer side sets the step count, so no step moves more than one pixel
                    // either way: from (0, 0) to (8, 4) takes 8. Two equal points give 0 steps,
                    // hence the divisor of at least 1.
                    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
                    for (int32_t s = 0; s <= steps; ++s)
                        plot(x0 + (x1 - x0) * s / std::max(steps, 1),
                             y0 + (y1 - y0) * s / std::max(steps, 1), colour);
                }
            return n;
        };
        EXPECT_GT(draw(lists->fillChains, 0xFF2040E0u), 0);
        // Drawn after the fill chains and before the points, so red covers blue and black covers
        // both. The golden depends on this order.
        EXPECT_GT(draw(lists->outlineChains, 0xFFE02020u), 0);
        for (const EdgeChain* list : {lists->fillChains, lists->outlineChains})
            for (const EdgeChain* c = list; c; c = c->next)
                for (const LatticeVertex* p : c->points)
                    plot(p->x * kZoom, p->y * kZoom, 0xFF000000u);
        const rescomp::Picture g2 =
            golden::Load(chains, "render/golden/vector-" + name + "-chains");
        EXPECT_EQ(golden::CountDiffering(chains, g2), 0);
        // Every fill chain borders a fill on at least one side; outline chains carry none.
        for (const EdgeChain* c = lists->fillChains; c; c = c->next)
            EXPECT_TRUE(c->left || c->right);
        for (const EdgeChain* c = lists->outlineChains; c; c = c->next)
            EXPECT_TRUE(!c->left && !c->right);
    }

    std::unique_ptr<RegionMap> map;
    std::unique_ptr<VectorFrame> frame;
    std::unique_ptr<VectorFrameLists> lists;
    std::vector<uint32_t> visible;
};

TEST_F(VectorGoldenTest, Cube) {
    Add(Cube(), 0xFFC08040u);
    Trace();
    Check("cube");
    Finish();
}

TEST_F(VectorGoldenTest, InterpenetratingSpheres) {
    // The centres are about 2.6 apart and the radii add up to 4.7, so the surfaces cut through
    // each other and cells near the cut need a depth decision.
    Add(Sphere({-1.2f, 0, 0}, 2.5f), 0xFFD04040u);
    Add(Sphere({1.3f, 0.4f, 0.5f}, 2.2f), 0xFF40A0D0u);
    Trace();
    Check("spheres");
    Finish();
}

TEST_F(VectorGoldenTest, TorusInFrontOfAPlane) {
    // The tilted torus reaches back about 2.25 from its centre at z = 1, to -1.25, and so stays
    // clear of the plane at -2.
    Add(Torus({0, 0, 1}, 2.5f, 0.9f), 0xFFE0C020u);
    Add(SquareZ(-2, 6), 0xFF6080A0u);
    Trace();
    Check("torus");
    Finish();
}

} // namespace
} // namespace rendertest
