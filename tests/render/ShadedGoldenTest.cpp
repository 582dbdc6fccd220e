// Five small shaded scenes through the whole frame pipeline (one sample per pixel), each compared
// with its golden picture and with a brute-force reference made here: for every pixel the
// nearest face along the pixel's view ray over every face of the scene (FaceListPickRay), its
// barycentric position computed in doubles, then the shading; the background where nothing is
// hit. The render must match the reference within 1/255 per channel on 99.9 % of the pixels.
#include <cmath>

#include "geometry/mesh/BoxTreeWalk.h"
#include "materials/elements/ConstantElements.h"
#include "platform/draw/OSINoise.h"
#include "render/background/Background.h"
#include "render/core/SurfaceSample.h"
#include "render/shading/SurfaceShading.h"
#include "scene/light/LightKinds.h"
#include "scene/light/LightRenderHooks.h"
#include "scene/volume/VolSmoke.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/render/SceneMeshes.h"

namespace rendertest {
namespace {

// At this size the tolerance of one pixel in a thousand comes to 65 pixels.
constexpr int32_t kSize = 256;

// Each test adds its objects and lights, then calls Check once. Check renders, and Reference then
// reads the prepared frame from the same renderer, so positions and colours are those the render
// used.
class ShadedGoldenTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Without the hooks the lights' shadow rays would not reach the scene.
        RegisterRenderHooks();
        ASSERT_EQ(OSIInitNoise(), 0); // the smoke's turbulence
        AddCamera(12);
        // Rays that hit nothing take this colour, in the reference through BackgroundAlongRay.
        world->mode = kWorldSolid;
        world->settings.solidColour[0] = 0.15f;
        world->settings.solidColour[1] = 0.2f;
        world->settings.solidColour[2] = 0.3f;
    }
    void TearDown() override {
        renderer.reset();
        LightRenderHooks::Register(nullptr);
        RenderTest::TearDown();
    }
    // The colours must be on the vertices before the key frame is set, as the render would put the
    // keyed ones back over a later change. The same goes for other keyed fields: a test that
    // changes one after Add has to set the key again. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    Mesh* Add(const Shape& s, uint32_t colour) {
        Mesh* m = AddMesh(s.points, s.tris);
        for (MeshVertex* v = m->vertices; v; v = v->next)
            v->colour = colour;
        EXPECT_EQ(m->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0); // the render sets the keyed colours
        return m;
    }
    // The cast is unchecked, so it holds only for meshes whose shader is a Shader, as those from
    // AddMesh are.
    static Shader* Material(Mesh* m) { return static_cast<Shader*>(m->GetShader()); }
    Mesh* Floor() { return Add(SquareY(-1.5f, 6), 0xFFC8C8C8u); }
    void Spot(const OSIVector3& at, const OSIVector3& target) {
        LightSpot* l = LightSpot::Create();
        ASSERT_NE(l, nullptr);
        l->position = at;
        l->target = target;
        l->outerConeAngle = 50;
        l->innerConeAngle = 30;
        ASSERT_EQ(l->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    }
    // The light aims at the origin, so its position also gives the direction the light comes from.
    void Parallel(const OSIVector3& at) {
        LightParallel* l = LightParallel::Create();
        ASSERT_NE(l, nullptr);
        l->position = at;
        l->target = {0, 0, 0};
        ASSERT_EQ(l->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    }

    // Renders the scene and checks it against its golden picture and the reference.
    void Check(const std::string& name, uint32_t flags) {
        // The callers pass no sampling bits, which gives the one sample per pixel, at whole
        // coordinates, that Reference assumes.
        SetOutput(kSize, kSize, flags);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(renderer->RenderStill(), 0);
        const rescomp::Picture got = golden::FromImage(*image);
        const rescomp::Picture want = golden::Load(got, "render/golden/" + name);
        EXPECT_EQ(golden::CountDiffering(got, want), 0);
        // The renderer must still be alive, and RenderStill must have run: Reference uses its
        // projection, its object list and its shading context.
        const rescomp::Picture reference = Reference();
        // Saved before the comparison, so the picture is there to look at when the check below
        // fails.
        golden::SavePng(reference, BuildDir() + "/tests/" + name + "-reference.png");
        // The reference is held against the golden picture, not the render. As the render has to
        // equal the golden picture exactly, the limit covers both.
        const int off = golden::CountDiffering(want, reference, 1);
        std::printf("%s: %d of %d pixels differ from the reference by more than 1/255\n",
                    name.c_str(), off, kSize * kSize);
        EXPECT_LE(off, kSize * kSize / 1000);
        // Not a blank picture: the scene shows several colours.
        int distinct = 0;
        // Counts changes between neighbours in storage order; a picture of one colour gives 0.
        for (size_t i = 1; i < got.pixels.size(); ++i)
            distinct += got.pixels[i] != got.pixels[i - 1];
        EXPECT_GT(distinct, 1000);
    }

    // The view ray through sample (c, r): from the projection's inverse.
    void ViewRay(float c, float r, OSIVector3* origin, OSIVector3* direction) const {
        // The projection is copied because Invert works in place and the renderer's own matrix
        // must stay as it is.
        OSIMatrix inverse = renderer->projection;
        EXPECT_TRUE(inverse.Invert());
        auto unproject = [&](float z) {
            const float p[4] = {c, r, z, 1.0f};
            float h[4];
            TransformHomogeneous(inverse, p, h);
            return OSIVector3{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
        };
        // Two depths on the same pixel give two points on its view ray, and their difference gives
        // its direction. The ray itself starts at the camera, which is the origin of render space.
        const OSIVector3 a = unproject(0.2f), b = unproject(0.8f);
        OSIVector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        // With unit length, t is a distance along the ray.
        Vector3Normalize(d);
        *origin = {0, 0, 0};
        *direction = d;
    }

    // Only the search for the face and the position on it are independent of the renderer. The
    // colour comes from the same ShadeSurfaceSample, so an error in the lighting formulas would
    // show against the golden picture but not here.
    rescomp::Picture Reference() {
        rescomp::Picture pic{kSize, kSize, {}};
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                OSIRay ray;
                ViewRay(float(x), float(y), &ray.origin, &ray.direction);
                RayPick best;
                for (const RenderObject& o : renderer->frame.objects) {
                    if (o.object->flags & kObjectHidden) continue;
                    const RayPick p = FaceListPickRay(o.object->faces, ray);
                    // t can be compared across objects because all faces are tested with the same
                    // ray in render space. At equal distances the object listed first wins.
                    if (p.face && (!best.face || p.t < best.t)) best = p;
                }
                float colour[3];
                if (best.face) {
                    SurfaceSample s;
                    s.face = best.face;
                    // Computed afresh from t, so that rounding in the single-precision pick does
                    // not carry into the interpolated shading more than it must.
                    Barycentric(best.face, ray, best.t, &s.u, &s.v);
                    ShadeSurfaceSample(renderer->context, s);
                    for (int k = 0; k < 3; ++k)
                        colour[k] = s.colour[k];
                } else {
                    const float o[3] = {0, 0, 0};
                    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
                    BackgroundAlongRay(o, d, colour);
                }
                // Pixels are appended row by row with full alpha, so the loops must keep y outside
                // and x inside.
                pic.pixels.push_back(0xFF000000u |
                                     PackFloatColour(colour[0], colour[1], colour[2]));
            }
        return pic;
    }

    // u and v of the point at t on the ray, from the sub-triangle areas in doubles.
    static void Barycentric(const MeshFace* f, const OSIRay& ray, float t, float* u, float* v) {
        double p[3] = {ray.origin.x + double(t) * ray.direction.x,
                       ray.origin.y + double(t) * ray.direction.y,
                       ray.origin.z + double(t) * ray.direction.z};
        double c[3][3];
        for (int k = 0; k < 3; ++k) {
            const OSIVector3& q = f->corner[k].vertex->position;
            c[k][0] = q.x;
            c[k][1] = q.y;
            c[k][2] = q.z;
        }
        // Gives twice the signed area of the triangle a, b, d, scaled by the length of n. The
        // scale is the same in each call and cancels in the quotients below.
        auto area = [](const double* a, const double* b, const double* d, const double* n) {
            const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double g[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            const double x[3] = {e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2],
                                 e[0] * g[1] - e[1] * g[0]};
            return x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
        };
        const double e1[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
        const double e2[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // This equals the squared length of n, so it is not zero for a face that has an area. For
        // the corners (0, 0), (1, 0), (0, 1) and the point (0.25, 0.5) it is 1, and the two areas
        // give u = 0.25 and v = 0.5, the weights of corners 1 and 2.
        const double whole = area(c[0], c[1], c[2], n);
        *u = float(area(c[0], p, c[2], n) / whole);
        *v = float(area(c[0], c[1], p, n) / whole);
    }

    std::unique_ptr<LumicastRenderer> renderer;
};

// Both spheres rest on the floor at y = -1.5 (-0.3 - 1.2 and -0.6 - 0.9), so their shadows start
// at the point of contact.
TEST_F(ShadedGoldenTest, DiffuseSpheresUnderASpotWithShadows) {
    Floor();
    Add(Sphere({-1.2f, -0.3f, 0}, 1.2f, 14, 20), 0xFFD04030u);
    Add(Sphere({1.4f, -0.6f, 1}, 0.9f, 14, 20), 0xFF3060D0u);
    Spot({2, 8, 5}, {0, -1, 0});
    Check("shaded-spheres", 0x200);
}

TEST_F(ShadedGoldenTest, MirrorSphere) {
    Floor();
    Mesh* mirror = Add(Sphere({0, 0, 0}, 1.5f, 14, 20), 0xFF202020u);
    // The mirror's own colour is dark, so most of what it shows is the floor, the background and
    // the two spheres beside it.
    ASSERT_TRUE(Material(mirror)->SetChannel(kChannelReflection, SEValue::CreateValue(0.9f)));
    Add(Sphere({-2.2f, -0.7f, 2}, 0.8f, 10, 14), 0xFFE0C020u);
    Add(Sphere({2.3f, -0.5f, 1.5f}, 0.9f, 10, 14), 0xFF20C060u);
    Parallel({3, 6, 8});
    Check("shaded-mirror", 0x200);
}

TEST_F(ShadedGoldenTest, GlassSphere) {
    Floor();
    Add(SquareZ(-4, 5), 0xFFE08040u); // a backdrop to see through the glass
    Add(Sphere({-1.5f, -0.8f, -2}, 0.7f, 10, 14), 0xFF4040E0u);
    // The glass stands at z = 1, nearer to the camera than the small sphere at -2 and the backdrop
    // at -4, so both can be seen through it.
    Mesh* glass = Add(Sphere({0.3f, -0.2f, 1}, 1.3f, 16, 24), 0xFFFFFFFFu);
    ASSERT_TRUE(Material(glass)->SetChannel(kChannelTransparency, SEValue::CreateValue(0.9f)));
    // Index r + g + b + 1 = 1.5.
    ASSERT_TRUE(Material(glass)->SetChannel(kChannelRefraction, SEValue::CreateValue(0.5f / 3)));
    Parallel({3, 6, 8});
    Check("shaded-glass", 0);
}

TEST_F(ShadedGoldenTest, GlowingObject) {
    // A fine floor, so that the light it receives shows across it.
    Add(GridY(-1.5f, 6, 24), 0xFFC8C8C8u);
    Mesh* lamp = Add(Sphere({0, -0.4f, 0}, 0.8f, 10, 14), 0xFFFFFFFFu);
    lamp->glowIntensity = 0.8f;
    lamp->glowColour[0] = 1.0f;
    lamp->glowColour[1] = 0.6f;
    lamp->glowColour[2] = 0.2f;
    // The glow was changed after Add had set the key, so the key is set again; otherwise the
    // render would use the old values.
    ASSERT_EQ(lamp->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    ASSERT_TRUE(Material(lamp)->SetChannel(kChannelLuminosity, SEColor::CreateRGB(1, 0.6f, 0.2f)));
    Add(Sphere({1.8f, -0.8f, 0.5f}, 0.7f, 10, 14), 0xFFE0E0E0u);
    Parallel({-3, 6, 8});
    Check("shaded-glow", 0x100);
}

TEST_F(ShadedGoldenTest, Smoke) {
    Floor();
    Add(Sphere({0, -0.5f, -2}, 1.0f, 12, 16), 0xFF30A0E0u);
    VolSmoke* smoke = VolSmoke::Create();
    ASSERT_NE(smoke, nullptr);
    // The smoke reaches back to z = 1 - 1.8 = -0.8, and the solid sphere begins at -1, so the
    // sphere lies wholly behind it. The reference has no smoke step of its own: the smoke has to
    // come in through the shading and background calls.
    smoke->centre = {0.5f, 0, 1};
    smoke->radius = 1.8f;
    smoke->jitter = 0;
    smoke->density = 1.0f;
    smoke->frequency = 10.0f;
    smoke->contrast = 0.2f;
    ASSERT_EQ(smoke->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    Parallel({3, 6, 8});
    Check("shaded-smoke", 0);
}

} // namespace
} // namespace rendertest
