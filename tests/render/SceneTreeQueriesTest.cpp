// The scene queries through the tree over the objects' boxes against the same queries walking the
// flat list, on random rays into scenes of 1, 2, 50 and 1000 objects with overlapping boxes,
// copies at equal distances, hidden, shadowless and unreflected objects, transparent ones, a
// transformed object, an empty mesh and an object moved between two frames: the same answers,
// the same colour to the bit and the same cache after every call. And a picture of several
// objects rendered through the tree and through the flat walk, pixel for pixel.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "materials/elements/ConstantElements.h"
#include "platform/draw/OSINoise.h"
#include "render/core/SurfaceSample.h"
#include "render/queries/SceneQueries.h"
#include "scene/light/LightKinds.h"
#include "scene/light/LightRenderHooks.h"
#include "tests/render/SceneMeshes.h"

namespace rendertest {
namespace {

class SceneTreeQueriesTest : public RenderTest {
protected:
    void TearDown() override {
        renderer.reset();
        LightRenderHooks::Register(nullptr);
        RenderTest::TearDown();
    }

    // A small closed shape about `c`: an octahedron of random proportions.
    Shape Blob(const OSIVector3& c, float size) {
        std::uniform_real_distribution<float> k(0.5f, 1.5f);
        const float a = size * k(rng), b = size * k(rng), h = size * k(rng);
        Shape s;
        s.points = {{c.x + a, c.y, c.z}, {c.x - a, c.y, c.z}, {c.x, c.y + h, c.z},
                    {c.x, c.y - h, c.z}, {c.x, c.y, c.z + b}, {c.x, c.y, c.z - b}};
        s.tris = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                  {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
        return s;
    }

    // `count` objects in a box of side 2 x `spread` about the origin (boxes overlap), every kind
    // of object among them once there are enough.
    void BuildScene(int count, float spread) {
        AddCamera(30);
        std::uniform_real_distribution<float> at(-spread, spread);
        for (int i = 0; i < count; ++i) {
            const OSIVector3 c{at(rng), at(rng), at(rng)};
            const Shape s = Blob(c, 0.3f + 0.1f * spread);
            Mesh* m = AddMesh(s.points, s.tris);
            objects.push_back(m);
            auto* shader = static_cast<Shader*>(m->GetShader());
            ASSERT_TRUE(shader->SetChannel(
                kChannelColour, SEColor::CreateRGB(0.2f + 0.03f * float(i % 20), 0.7f, 0.4f)));
            switch (i % 9) {
            case 1: // half transparent: filters shadow rays
                ASSERT_TRUE(shader->SetChannel(kChannelTransparency,
                                               SEValue::CreateValue(0.3f + 0.01f * float(i % 50))));
                break;
            case 2:
                m->flags |= kObjectHidden;
                break;
            case 3:
                m->flags &= ~kObjectCastsShadows;
                break;
            case 4:
                m->flags &= ~kObjectSecondaryRays;
                break;
            case 5: { // a copy of it just after it in the list: every hit at an equal distance
                Mesh* twin = AddMesh(s.points, s.tris);
                ASSERT_TRUE(static_cast<Shader*>(twin->GetShader())
                                ->SetChannel(kChannelTransparency, SEValue::CreateValue(0.6f)));
                objects.push_back(twin);
                break;
            }
            case 6: { // turned, scaled and moved by its matrix
                OSIMatrix turn;
                turn.SetIdentity();
                turn.Translate(0.5f, -0.25f, 0.75f);
                turn.Rotate(0.7f, 1, 2, 3);
                turn.Scale(1.5f, 0.75f, 1.25f);
                m->Transform(turn, 1);
                ASSERT_EQ(m->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
                break;
            }
            default:
                break;
            }
        }
        if (count >= 2) {
            Mesh* empty = Mesh::Create(0, 0); // no faces: its tree holds none
            ASSERT_NE(empty, nullptr);
            ASSERT_EQ(empty->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
        }
    }

    void Prepare() {
        SetOutput(8, 8, 0x200);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->PrepareVertexColours();
        ASSERT_TRUE(renderer->context.queries.HasSceneTree());
    }

    // A ray from outside or inside the scene towards a point near an object's corner (or
    // anywhere), as a segment that may end short of it or as a whole ray.
    void RandomRay(float spread, float o[3], float d[3], bool* whole) {
        std::uniform_real_distribution<float> far(-3 * spread - 2, 3 * spread + 2),
            jitter(-0.4f, 0.4f), length(0.2f, 1.6f), unit(0, 1);
        std::uniform_int_distribution<size_t> pick(0, objects.size() - 1);
        for (int k = 0; k < 3; ++k)
            o[k] = far(rng);
        o[2] -= 30; // render space: the camera at the origin
        float target[3] = {far(rng), far(rng), far(rng) - 30};
        if (unit(rng) < 0.8f) {
            const MeshVertex* v = objects[pick(rng)]->vertices;
            if (v && renderer) { // a corner of an object, in render space
                target[0] = v->position.x + jitter(rng);
                target[1] = v->position.y + jitter(rng);
                target[2] = v->position.z + jitter(rng);
            }
        }
        const float s = length(rng);
        for (int k = 0; k < 3; ++k)
            d[k] = (target[k] - o[k]) * s;
        *whole = unit(rng) < 0.3f;
    }

    static void ExpectSameCache(const SceneQueries& a, const SceneQueries& b, int ray) {
        EXPECT_EQ(a.CachedFace(), b.CachedFace()) << "ray " << ray;
        EXPECT_EQ(a.CachedNode(), b.CachedNode()) << "ray " << ray;
        EXPECT_EQ(a.CachedObject(), b.CachedObject()) << "ray " << ray;
    }

    // Runs of rays (each followed by a few close neighbours, as a light's shadow rays come)
    // through both queries, from `next` or at random.
    using RaySource = std::function<void(float o[3], float d[3], bool* whole)>;
    void CompareOnRandomRays(int rays, float spread) {
        CompareOnRays(rays,
                      [&](float o[3], float d[3], bool* whole) { RandomRay(spread, o, d, whole); });
    }
    void CompareOnRays(int rays, const RaySource& next) {
        SceneQueries& tree = renderer->context.queries;
        SceneQueries flat;
        ASSERT_FALSE(flat.HasSceneTree());
        std::uniform_real_distribution<float> nudge(-0.02f, 0.02f);
        float o[3], d[3];
        bool whole = false;
        const bool failedBefore = HasFailure(); // the first ray that differs ends the run
        for (int i = 0; i < rays && HasFailure() == failedBefore; ++i) {
            if (i % 4 == 0) {
                next(o, d, &whole);
            } else {
                for (int k = 0; k < 3; ++k)
                    o[k] += nudge(rng);
            }
            float ta = -1, tb = -1;
            const bool ha = tree.SceneNearestHitDistance(o, d, &ta);
            const bool hb = flat.SceneNearestHitDistance(o, d, &tb);
            EXPECT_EQ(ha, hb) << "ray " << i;
            EXPECT_EQ(ta, tb) << "ray " << i;
            SurfaceSample sa, sb;
            EXPECT_EQ(tree.SceneNearestHit(o, d, sa), flat.SceneNearestHit(o, d, sb))
                << "ray " << i;
            EXPECT_EQ(sa.face, sb.face) << "ray " << i;
            EXPECT_EQ(sa.u, sb.u) << "ray " << i;
            EXPECT_EQ(sa.v, sb.v) << "ray " << i;
            EXPECT_EQ(sa.alongDirection, sb.alongDirection) << "ray " << i;
            float ca[3] = {1, 0.75f, 0.5f}, cb[3] = {1, 0.75f, 0.5f};
            EXPECT_EQ(tree.SceneShadowTest(o, d, whole, ca), flat.SceneShadowTest(o, d, whole, cb))
                << "ray " << i;
            EXPECT_EQ(std::memcmp(ca, cb, sizeof ca), 0) << "ray " << i;
            ExpectSameCache(tree, flat, i);
            EXPECT_EQ(tree.SceneOcclusionTest(o, d, whole), flat.SceneOcclusionTest(o, d, whole))
                << "ray " << i;
            ExpectSameCache(tree, flat, i);
        }
    }

    std::mt19937 rng{2024};
    std::vector<Mesh*> objects;
    std::unique_ptr<LumicastRenderer> renderer;
};

TEST_F(SceneTreeQueriesTest, TreeAnswersAsTheListWalkOnRandomRays) {
    struct Case {
        int objects;
        float spread;
        int rays;
    };
    for (const Case c :
         {Case{1, 1, 400}, Case{2, 1, 400}, Case{50, 3, 2000}, Case{1000, 12, 2000}}) {
        SCOPED_TRACE(::testing::Message() << c.objects << " objects");
        BuildScene(c.objects, c.spread);
        Prepare();
        CompareOnRandomRays(c.rays, c.spread);
        // The next frame, with an object moved far across the scene.
        renderer.reset();
        Mesh* moved = objects[objects.size() / 2];
        OSIMatrix shift;
        shift.SetIdentity();
        shift.Translate(-2 * c.spread, c.spread, 0.5f);
        moved->Transform(shift, 1);
        ASSERT_EQ(moved->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
        Prepare();
        CompareOnRandomRays(c.rays, c.spread);
        renderer.reset();
        objects.clear();
        TearDown();
        SetUp();
    }
}

// Light through a stack of transparent panels listed out of their order along the rays: the
// products of the filters come in the list's order, to the bit.
TEST_F(SceneTreeQueriesTest, FilteredLightInListOrder) {
    AddCamera(30);
    std::vector<int> depth(40);
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = int(i);
    std::shuffle(depth.begin(), depth.end(), rng);
    for (size_t i = 0; i < depth.size(); ++i) {
        const Shape s = SquareZ(-4.0f + 0.2f * float(depth[i]), 2.0f, i % 2 == 1,
                                0.05f * float(depth[i] % 5), 0.1f * float(i % 3));
        Mesh* m = AddMesh(s.points, s.tris);
        objects.push_back(m);
        auto* shader = static_cast<Shader*>(m->GetShader());
        ASSERT_TRUE(
            shader->SetChannel(kChannelColour, SEColor::CreateRGB(0.913f - 0.0071f * float(i),
                                                                  0.777f + 0.0053f * float(i),
                                                                  0.618f + 0.0037f * float(i))));
        ASSERT_TRUE(shader->SetChannel(kChannelTransparency,
                                       SEValue::CreateValue(0.41f + 0.0131f * float(i))));
    }
    Prepare();
    std::uniform_real_distribution<float> across(-1.5f, 1.5f), unit(0, 1);
    CompareOnRays(2000, [&](float o[3], float d[3], bool* whole) {
        // From in front of the stack (render space: z -26 .. -34) to behind it, or back.
        const float front = unit(rng) < 0.5f ? -20.0f : -40.0f;
        const float from[3] = {across(rng), across(rng), front};
        const float to[3] = {across(rng), across(rng), -60.0f - front};
        for (int k = 0; k < 3; ++k) {
            o[k] = from[k];
            d[k] = to[k] - from[k];
        }
        *whole = unit(rng) < 0.5f;
    });
}

// Several objects lit by a spot with shadows and by a light through transparent panels, with a
// mirror and a glass sphere: the picture through the tree is the list walk's to the pixel.
TEST_F(SceneTreeQueriesTest, PictureThroughTheTreeIsTheListWalks) {
    RegisterRenderHooks();
    ASSERT_EQ(OSIInitNoise(), 0);
    AddCamera(12);
    world->mode = kWorldSolid;
    const Shape floor = GridY(-1.5f, 6, 6);
    AddMesh(floor.points, floor.tris);
    for (int i = 0; i < 24; ++i) {
        const Shape s = Sphere(
            {-3.0f + 0.25f * float(i), -1.1f + 0.05f * float(i % 3), 1.5f - 0.2f * float(i % 7)},
            0.35f, 6, 8);
        Mesh* m = AddMesh(s.points, s.tris);
        if (i % 5 == 0) m->flags &= ~kObjectCastsShadows;
    }
    const Shape big = Sphere({-1.2f, 0.2f, -1}, 1.0f, 12, 16);
    Mesh* mirror = AddMesh(big.points, big.tris);
    ASSERT_TRUE(static_cast<Shader*>(mirror->GetShader())
                    ->SetChannel(kChannelReflection, SEValue::CreateValue(0.8f)));
    const Shape small = Sphere({1.5f, 0.0f, 0.5f}, 0.9f, 12, 16);
    Mesh* glass = AddMesh(small.points, small.tris);
    ASSERT_TRUE(static_cast<Shader*>(glass->GetShader())
                    ->SetChannel(kChannelTransparency, SEValue::CreateValue(0.8f)));
    ASSERT_TRUE(static_cast<Shader*>(glass->GetShader())
                    ->SetChannel(kChannelRefraction, SEValue::CreateValue(0.5f / 3)));
    for (int i = 0; i < 4; ++i) {
        const Shape panel = SquareZ(2.5f + 0.4f * float(i), 1.5f, false, 0.3f * float(i), 1.5f);
        Mesh* m = AddMesh(panel.points, panel.tris);
        auto* shader = static_cast<Shader*>(m->GetShader());
        ASSERT_TRUE(shader->SetChannel(kChannelColour,
                                       SEColor::CreateRGB(0.9f, 0.3f + 0.15f * float(i), 0.5f)));
        ASSERT_TRUE(shader->SetChannel(kChannelTransparency, SEValue::CreateValue(0.45f)));
    }
    LightSpot* spot = LightSpot::Create();
    ASSERT_NE(spot, nullptr);
    spot->position = {2, 8, 5};
    spot->target = {0, -1, 0};
    spot->outerConeAngle = 60;
    spot->innerConeAngle = 40;
    ASSERT_EQ(spot->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
    LightRadial* lamp = LightRadial::Create();
    ASSERT_NE(lamp, nullptr);
    lamp->position = {0.5f, 1.5f, 9};
    lamp->softShadowRadius = 0.3f;
    ASSERT_EQ(lamp->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);

    std::vector<uint32_t> pictures[2];
    for (int flat = 0; flat < 2; ++flat) {
        SetOutput(96, 72, 1 | 1 << 3 | 0x200); // 2 x 2 samples, every one shaded, shadows
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->context.queries.HasSceneTree());
        if (flat) renderer->context.queries.ForgetSceneTree();
        OSINoiseResetRandom();
        ASSERT_EQ(renderer->RenderStill(), 0);
        pictures[flat] = Pixels();
        renderer.reset();
    }
    int differing = 0, distinct = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        differing += pictures[0][i] != pictures[1][i];
        distinct += i > 0 && pictures[0][i] != pictures[0][i - 1];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(distinct, 1000); // a picture, not a blank
}

} // namespace
} // namespace rendertest
