// The FX that work in object space on the cylinder standing on the y axis: smooth, smooth paint
// and centre, then equalize and paint material, each with a table of its edge cases: the
// amount dragged back to 0, the masked vertex, the figures at the edges and beyond them (an
// edited step's amount), the vertex of no face and the object without a material.
#include <functional>
#include <memory>
#include <set>

#include "materials/elements/ConstantElements.h"
#include "materials/shader/Shader.h"
#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXEqualize.h"
#include "tools/fx/FXSmooth.h"

namespace fxmesh {
namespace {

// The other corners of the faces around a vertex, each once.
std::vector<MeshVertex*> Neighbours(MeshVertex* v) {
    // Interior faces share edges, so a neighbour turns up in two faces; the set keeps it once. The
    // set orders by address, so callers may use the result as a group or pick one neighbour, but
    // not rely on which one.
    std::set<MeshVertex*> seen;
    // Each handle names a face and the corner at which it holds the vertex; that corner's ring
    // entry leads to the next face, and null ends the walk. A vertex of no face has a null
    // firstFace and gives an empty list.
    for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)])
        for (const MeshCorner& k : RingFace(h)->corner)
            if (k.vertex != v) seen.insert(k.vertex);
    return {seen.begin(), seen.end()};
}

// A channel element of a colour from u alone: red = u, no paint.
class URamp : public ShaderElement {
public:
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float) const override {
        *colour = {u, 0.0f, 0.0f};
        *paintWeight = 0.0f;
    }
};

// Gives the vertices differing colours, because the base fixture's cylinder has one colour
// throughout and averaging equal colours would change nothing.
class FXObjectSpaceTest : public FXMeshTest {
protected:
    void SetUp() override {
        // The base set-up makes the mesh and its keyframe, so it must run before the colours are
        // written.
        FXMeshTest::SetUp();
        // Distinct colours, all free.
        uint32_t k = 0;
        // The factors are odd, so multiplying modulo 256 gives no two of the 40 vertices the same
        // byte in a channel. Vertex 1 gets 37, 91, 13; vertex 7 gets red 259 % 256 = 3. The top
        // byte 0xFF is the mask, fully free.
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++k)
            v->colour = 0xFF000000u | (k * 37u % 256u) << 16 | (k * 91u % 256u) << 8 | (k * 13u % 256u);
    }
    // A material on the mesh whose colour channel is the element.
    void Material(ShaderElement* element) {
        // The mesh's shader is freed here because the pointer is overwritten below; a null one is
        // fine to delete.
        delete mesh->shader;
        Shader* s = Shader::Create();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->SetChannel(kChannelColour, element));
        mesh->shader = s;
    }
    // The cylinder with one more vertex (index 40, at (3, 4, 5)) that no face uses.
    std::unique_ptr<Mesh> WithLooseVertex() {
        // Rebuilds the mesh from its point list and face indices. Positions walks the same vertex
        // list as the index search below, so a vertex's place in the list is its index in points.
        Points points = Positions(mesh);
        std::vector<geomtest::Tri> tris;
        for (MeshFace* f = mesh->faces; f; f = f->next) {
            geomtest::Tri t{};
            for (int k = 0; k < 3; ++k) {
                int i = 0;
                // Corners hold pointers, so the index is found by counting along the list up to
                // that vertex; slow, but the cylinder has just 40 vertices and 64 faces.
                for (MeshVertex* v = mesh->vertices; v != f->corner[k].vertex; v = v->next) ++i;
                t[size_t(k)] = i;
            }
            tris.push_back(t);
        }
        // Appended last, so the indices already gathered stay right and the loose vertex is the
        // last in the table.
        points.push_back({3, 4, 5});
        std::unique_ptr<Mesh> m(geomtest::MakeMesh(points, tris));
        // Colours run 0, 5, 10 and so on in blue alone; the loose vertex gets 40 x 5 = 200, which
        // still fits the byte.
        uint32_t k = 0;
        for (MeshVertex* v = m->vertices; v; v = v->next, ++k) v->colour = 0xFF000000u | k * 5u;
        return m;
    }
};

TEST_F(FXObjectSpaceTest, SmoothSmoothPaintAndCentre) {
    const Points saved = Positions(mesh);
    const Colours savedColours = ColoursOf(mesh);
    // Puts back positions and whole colour words, mask bytes included. It leaves c.object and the
    // mesh's shader alone, so a case that changes c.object has to put it back itself.
    auto reset = [&] {
        Restore(saved);
        size_t i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) v->colour = savedColours[i];
    };
    const int inner = At(2, 3); // a free vertex inside a closed fan of six faces
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"amount 0 after dragging right and back gives the saved positions and colours",
         [&] {
             FXSmooth smooth;
             FXSmoothPaint paint;
             FXCenter centre;
             for (Tool* fx : std::initializer_list<Tool*>{&smooth, &paint, &centre}) {
                 SCOPED_TRACE(fx->name.Std());
                 // Off centre, so that centre moves too.
                 size_t i = 0;
                 // Shifts the box centre to x = 7 and leaves the colours alone, so they can still
                 // be compared with savedColours.
                 for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i)
                     v->position = {saved[i].x + 7, saved[i].y, saved[i].z};
                 const Points before = Positions(mesh);
                 (void)Drag(*fx, 1.0f);
                 // Proves the drag at 1 did something, in position or in colour; without it the
                 // return to 0 would pass for a tool that does nothing.
                 EXPECT_TRUE(!SameBytes(Positions(mesh), before) || ColoursOf(mesh) != savedColours);
                 // Only the amount changes, with no new MouseDown, so the second drag has to work
                 // from what the first set-up saved and not from the moved mesh.
                 c.currentUnit.x = 0.0f;
                 (void)fx->MouseDrag(&c);
                 EXPECT_TRUE(SameBytes(Positions(mesh), before));
                 EXPECT_EQ(ColoursOf(mesh), savedColours);
                 reset();
             }
         }},
        {"mask 0 never moves or recolours, whatever the amount", [&] {
             const int masked = At(2, 5);
             // Clears the top byte, which is the mask, and keeps the colour.
             Vertex(masked)->colour &= 0x00FFFFFFu;
             const uint32_t word = Vertex(masked)->colour;
             FXSmooth smooth;
             FXSmoothPaint paint;
             FXCenter centre;
             for (Tool* fx : std::initializer_list<Tool*>{&smooth, &paint, &centre})
                 for (float a : {1.0f, -0.5f, 2.0f}) {
                     SCOPED_TRACE(fx->name.Std() + " at " + std::to_string(a));
                     (void)Drag(*fx, a);
                     // Compares the three floats of the position bit for bit, so even a rounding
                     // change counts as a move.
                     EXPECT_EQ(std::memcmp(&Vertex(masked)->position, &saved[size_t(masked)], 12), 0);
                     EXPECT_EQ(Vertex(masked)->colour, word);
                     // Every other vertex keeps its mask byte.
                     for (MeshVertex* v = mesh->vertices; v; v = v->next)
                         if (v != Vertex(masked)) ASSERT_EQ(v->colour >> 24, 0xFFu);
                     // Restore and not reset: reset would put the mask byte back to 255 and free
                     // the vertex for the remaining amounts.
                     Restore(saved);
                 }
         }},
        {"smooth at 1 puts a free vertex inside a closed fan on the mean of its neighbours", [&] {
             const std::vector<MeshVertex*> around = Neighbours(Vertex(inner));
             // The mean below divides by a fixed 6, so the count is checked first.
             ASSERT_EQ(around.size(), 6u);
             // The mean is taken before the drag, since the neighbours move too.
             OSIVector3 mean{0, 0, 0};
             for (MeshVertex* n : around) {
                 mean.x += n->position.x / 6;
                 mean.y += n->position.y / 6;
                 mean.z += n->position.z / 6;
             }
             FXSmooth smooth;
             (void)Drag(smooth, 1.0f);
             EXPECT_LT(Distance(Vertex(inner)->position, mean), 1e-4f);
             // The six neighbours average to radius 20 x (2 + 4 cos 45°) / 6 = 16.1 at the
             // vertex's own height and angle, so the vertex starts about 3.9 from the mean.
             EXPECT_GT(Distance(saved[size_t(inner)], mean), 1.0f) << "it did move";
         }},
        {"smooth paint truncates 254.83 to 254 and clamps an edited amount's result to 0..255",
         [&] {
             FXSmoothPaint paint;
             const std::vector<MeshVertex*> around = Neighbours(Vertex(inner));
             // Hides the namespace's Colours alias inside this lambda only; the next case uses the
             // alias again.
             struct Colours {
                 uint32_t own, neighbours, last; // the last neighbour's red differs
                 float amount;
                 uint32_t red;
             };
             // The first row averages (5 x 255 + 254) / 6 = 254.83. The second gives 0 + 2 x (200
             // - 0) = 400, held to 255; the third gives 255 + 2 x (0 - 255) = -255, held to 0.
             for (const Colours& k : {Colours{255, 255, 254, 1.0f, 254},
                                      Colours{0, 200, 200, 2.0f, 255},
                                      Colours{255, 0, 0, 2.0f, 0}}) {
                 SCOPED_TRACE(k.red);
                 Vertex(inner)->colour = 0xFF000000u | k.own << 16;
                 for (MeshVertex* n : around) n->colour = 0xFF000000u | k.neighbours << 16;
                 // Which neighbour gets the odd value doesn't matter, as the mean weighs them
                 // equally.
                 around.back()->colour = 0xFF000000u | k.last << 16;
                 (void)Drag(paint, k.amount);
                 // Comparing the whole word also checks that green and blue stay 0 and the mask
                 // stays 255.
                 EXPECT_EQ(Vertex(inner)->colour, 0xFF000000u | k.red << 16);
                 reset();
             }
         }},
        {"-0.5 smooth-paints like 0.5, while smooth pushes away from the neighbours", [&] {
             FXSmoothPaint paint;
             (void)Drag(paint, 0.5f);
             const Colours half = ColoursOf(mesh);
             EXPECT_NE(half, savedColours);
             // The next set-up saves what the mesh holds, so both signs must start from the same
             // colours for the results to be comparable.
             reset();
             (void)Drag(paint, -0.5f);
             EXPECT_EQ(ColoursOf(mesh), half);
             reset();
             FXSmooth smooth;
             OSIVector3 mean{0, 0, 0};
             for (MeshVertex* n : Neighbours(Vertex(inner))) {
                 mean.x += n->position.x / 6;
                 mean.y += n->position.y / 6;
                 mean.z += n->position.z / 6;
             }
             (void)Drag(smooth, -0.5f);
             // A step of -0.5 in proportion takes the distance from about 3.9 to 1.5 times that,
             // about 5.9, well past the margin of 0.5.
             EXPECT_GT(Distance(Vertex(inner)->position, mean),
                       Distance(saved[size_t(inner)], mean) + 0.5f);
         }},
        {"a vertex of no face keeps its position and colour", [&] {
             std::unique_ptr<Mesh> loose = WithLooseVertex();
             c.object = loose.get();
             MeshVertex* alone = geomtest::VertexTable(loose.get()).back();
             const uint32_t word = alone->colour;
             FXSmooth smooth;
             FXSmoothPaint paint;
             // Both tools average over neighbours, and this vertex has none, so there is no mean
             // to move or blend towards.
             for (Tool* fx : std::initializer_list<Tool*>{&smooth, &paint}) {
                 (void)Drag(*fx, 1.0f);
                 EXPECT_EQ(alone->position.x, 3.0f);
                 EXPECT_EQ(alone->position.y, 4.0f);
                 EXPECT_EQ(alone->position.z, 5.0f);
                 EXPECT_EQ(alone->colour, word);
             }
             // The context must let go of the loose mesh before the lambda ends and frees it;
             // later cases also expect the cylinder here.
             c.object = mesh;
         }},
        {"centre leaves a box already centred on the origin, and brings another one there", [&] {
             FXCenter centre;
             // The box runs from -20 to 20 in x and z and from -50 to 50 in y, so its centre is
             // the origin and no amount has an offset to scale.
             for (float a : {0.3f, 1.0f, 2.0f}) {
                 (void)Drag(centre, a);
                 const Points now = Positions(mesh);
                 for (size_t k = 0; k < now.size(); ++k)
                     ASSERT_LT(Distance(now[k], saved[k]), 1e-5f) << k;
             }
             size_t i = 0;
             // The box centre is now (10, 5, -3), all of which an amount of 1 has to take away.
             for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i)
                 v->position = {saved[i].x + 10, saved[i].y + 5, saved[i].z - 3};
             (void)Drag(centre, 1.0f);
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k)
                 ASSERT_LT(Distance(now[k], saved[k]), 1e-5f) << k;
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        tc.run();
        // A failed ASSERT returns from the case's lambda only, so the mesh is still put back and
        // the later cases still run.
        reset();
    }
}

TEST_F(FXObjectSpaceTest, EqualizeAndPaintMaterial) {
    const Points saved = Positions(mesh);
    const Colours savedColours = ColoursOf(mesh);
    auto reset = [&] {
        Restore(saved);
        size_t i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) v->colour = savedColours[i];
    };
    // The cylinder's distances from its centre: 20 at mid-height, sqrt(20^2 + 50^2) at the ends.
    const float smallest = 20.0f, largest = std::hypot(20.0f, 50.0f);
    // (20 + 53.85) / 2 = 36.93, the midpoint of the two extremes and not the mean over the
    // vertices; the rings at y = -25 and 25 lie at 32.02.
    const float R = (smallest + largest) / 2;
    // 0.3 x 255 = 76.5 and 0.62 x 255 = 158.1; the first tells truncation from rounding, which
    // would give 77.
    const float red = 0.3f, green = 0.62f, blue = 1.0f; // bytes 76, 158, 255
    // Holds no mask byte; each check adds the one it expects.
    const uint32_t word = 76u << 16 | 158u << 8 | 255u;
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"equalize at 0 keeps the saved positions; at 1 every vertex is at R on its ray", [&] {
             FXEqualize eq;
             (void)Drag(eq, 0.0f);
             EXPECT_TRUE(SameBytes(Positions(mesh), saved));
             c.currentUnit.x = 1.0f;
             (void)eq.MouseDrag(&c);
             EXPECT_NEAR(eq.minDistance, smallest, 1e-4);
             EXPECT_NEAR(eq.maxDistance, largest, 1e-4);
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k) {
                 // Dividing each position by its own length compares directions alone. No vertex
                 // lies at the origin, so neither length is 0.
                 const float r = Distance(now[k], {0, 0, 0}), s = Distance(saved[k], {0, 0, 0});
                 EXPECT_NEAR(r, R, 1e-4);
                 EXPECT_NEAR(now[k].x / r, saved[k].x / s, 1e-5);
                 EXPECT_NEAR(now[k].y / r, saved[k].y / s, 1e-5);
                 EXPECT_NEAR(now[k].z / r, saved[k].z / s, 1e-5);
             }
         }},
        {"equalize at an edited 2 ends a vertex at 2R - r", [&] {
             // r + 2 x (R - r) = 2R - r turns the spread inside out: with 2R = 73.85, the end
             // rings go from 53.85 to 20 and the middle ring from 20 to 53.85.
             FXEqualize eq;
             (void)Drag(eq, 2.0f);
             const Points now = Positions(mesh);
             for (size_t k = 0; k < now.size(); ++k)
                 EXPECT_NEAR(Distance(now[k], {0, 0, 0}), 2 * R - Distance(saved[k], {0, 0, 0}),
                             1e-4);
         }},
        {"equalize leaves a centred sphere as it is", [&] {
             std::unique_ptr<Mesh> ball(geomtest::Octahedron());
             // Frees every vertex; masked ones would stay put anyway and the case would prove
             // nothing.
             for (MeshVertex* v = ball->vertices; v; v = v->next) v->colour = 0xFFFFFFFFu;
             const Points before = Positions(ball.get());
             c.object = ball.get();
             FXEqualize eq;
             for (float a : {0.5f, 1.0f, 2.0f}) {
                 (void)Drag(eq, a);
                 const Points now = Positions(ball.get());
                 for (size_t k = 0; k < now.size(); ++k)
                     EXPECT_LT(Distance(now[k], before[k]), 1e-6f);
             }
             c.object = mesh;
         }},
        {"equalize never moves a masked vertex", [&] {
             // This vertex is on an end ring at 53.85 from the centre, so unmasked it would be
             // pulled in to 36.93.
             Vertex(At(0, 2))->colour &= 0x00FFFFFFu;
             FXEqualize eq;
             (void)Drag(eq, 1.0f);
             EXPECT_EQ(std::memcmp(&Vertex(At(0, 2))->position, &saved[size_t(At(0, 2))], 12), 0);
         }},
        {"paint material at 1 gives the material's colour word exactly, the mask byte kept", [&] {
             Material(SEColor::CreateRGB(red, green, blue));
             // Mask 0x80 is 128 of 256, so even at amount 1 this vertex goes half way: red (76 +
             // 18) / 2 = 47, green (158 + 52) / 2 = 105, blue (255 + 86) / 2 = 170 after
             // truncation.
             Vertex(3)->colour = 0x80123456u;
             FXPaintMaterial pm;
             (void)Drag(pm, 1.0f);
             size_t i = 0;
             for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) {
                 // The half-masked vertex at k = 128: each channel (material + saved) / 2.
                 if (i == 3)
                     EXPECT_EQ(v->colour, 0x80000000u | (76u + 0x12u) / 2 << 16 |
                                              (158u + 0x34u) / 2 << 8 | (255u + 0x56u) / 2);
                 else
                     EXPECT_EQ(v->colour, 0xFF000000u | word);
             }
         }},
        {"paint material at 0.5 and at -0.5 blends half way (k = 128)", [&] {
             Material(SEColor::CreateRGB(red, green, blue));
             FXPaintMaterial pm;
             for (float a : {0.5f, -0.5f}) {
                 (void)Drag(pm, a);
                 size_t i = 0;
                 for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) {
                     const uint32_t s = savedColours[i];
                     // Vertex 0 was black, so it becomes 38, 79, 127; integer division drops the
                     // halves.
                     ASSERT_EQ(v->colour, 0xFF000000u | (76u + (s >> 16 & 0xFF)) / 2 << 16 |
                                              (158u + (s >> 8 & 0xFF)) / 2 << 8 |
                                              (255u + (s & 0xFF)) / 2)
                         << i;
                 }
                 // Without this the second amount would blend from the half-blended colours, while
                 // the expected value is worked out from savedColours.
                 reset();
             }
         }},
        {"a pass-through material keeps all but 45 of the 256 bytes on a ring of six faces", [&] {
             Material(SEPaint::Create());
             FXPaintMaterial pm;
             MeshVertex* v = Vertex(At(2, 3));
             int lower = 0;
             for (uint32_t b = 0; b < 256; ++b) {
                 // Written anew for each byte, as the last drag may have lowered it; Drag starts
                 // with a set-up, which takes this grey as the saved colour.
                 v->colour = 0xFF000000u | b << 16 | b << 8 | b;
                 (void)Drag(pm, 1.0f);
                 const uint32_t r = v->colour >> 16 & 0xFF;
                 ASSERT_TRUE(r == b || r + 1 == b) << b;
                 lower += r != b;
                 EXPECT_EQ(v->colour & 0xFFFF, (r << 8) | r);
             }
             // An exact count pins the float arithmetic: reordering the sums in the tool may
             // change it even while each byte stays within one.
             EXPECT_EQ(lower, 45);
         }},
        {"a vertex of no face takes its own sample alone", [&] {
             std::unique_ptr<Mesh> loose = WithLooseVertex();
             // Done by hand because Material works on the fixture's mesh only.
             delete loose->shader;
             Shader* s = Shader::Create();
             ASSERT_NE(s, nullptr);
             ASSERT_TRUE(s->SetChannel(kChannelColour, new URamp));
             loose->shader = s;
             int i = 0;
             // u steps through 0, 0.2, 0.4, 0.6 and 0.8, so vertices next to each other around a
             // ring differ. The loose vertex, index 40, would get 0, hence its own value below.
             for (MeshVertex* v = loose->vertices; v; v = v->next, ++i) v->u = float(i % 5) * 0.2f;
             MeshVertex* alone = geomtest::VertexTable(loose.get()).back();
             alone->u = 0.6f;
             c.object = loose.get();
             FXPaintMaterial pm;
             (void)Drag(pm, 1.0f);
             EXPECT_EQ(alone->colour, 0xFF000000u | 153u << 16); // trunc(0.6 x 255)
             // A vertex in a fan takes the middles of its faces as well.
             MeshVertex* fan = geomtest::VertexTable(loose.get())[size_t(At(2, 3))];
             // This is vertex 19 with u = 0.8, so its own sample alone would give 204.
             EXPECT_NE(fan->colour >> 16 & 0xFF, uint32_t(fan->u * 255));
             c.object = mesh;
         }},
        {"paint material without a material keeps every colour", [&] {
             delete mesh->shader;
             // The pointer must not outlive the shader, and null is what the tool sees as no
             // material.
             mesh->shader = nullptr;
             FXPaintMaterial pm;
             (void)Drag(pm, 1.0f);
             EXPECT_EQ(ColoursOf(mesh), savedColours);
             // Nothing was sampled, so the unchanged colours don't come from blending with a
             // default.
             EXPECT_TRUE(pm.materialColours.empty());
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        tc.run();
        reset();
    }
}

TEST_F(FXObjectSpaceTest, TheColourFXCommitTheColoursAsOneUndoStep) {
    // Black differs from the colour of every vertex but the first, so a full stroke shows.
    Material(SEColor::CreateRGB(0.0f, 0.0f, 0.0f));
    // The base set-up made the key while all vertices were 0xFF336699; without this call key and
    // mesh would disagree before the first stroke.
    ASSERT_EQ(StoreVertexColoursInKeyFrame(mesh), 0); // the key holds the distinct colours
    const Colours before = ColoursOf(mesh);
    FXSmoothPaint paint;
    FXPaintMaterial pm;
    for (Tool* fx : std::initializer_list<Tool*>{&paint, &pm}) {
        SCOPED_TRACE(fx->name.Std());
        // Stroke returns MouseUp's answer, so this checks the commit and not the drag.
        EXPECT_EQ(Stroke(*fx, 1.0f), int32_t(0x80000001u));
        EXPECT_NE(ColoursOf(mesh), before);
        // A single Undo has to bring back every colour, which shows the stroke was one step; it
        // also gives the second tool the same start.
        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(ColoursOf(mesh), before);
    }
}

} // namespace
} // namespace fxmesh
