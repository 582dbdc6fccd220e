// The camera views' pick through the trees against asking every object of the flat list for its
// PickDistance: the same object and hit bits on random rays into scenes of 1, 2, 50 and 1000
// objects (overlapping boxes, copies at equal distances, objects not shown or left out, objects
// that pick another way, a turned and scaled object, thin faces, an empty object, a face missing
// a corner), before and after objects move or are edited; and the trees kept from pick to pick.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "scene/object/ScenePickTree.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

constexpr float kFar = 10000000.0f;

// Picks as a ball around its first vertex, whatever faces it has.
class BallObject : public TestObject {
public:
    int32_t PickDistance(const OSIRay& ray, float* distance) override {
        if (!vertices) return 0;
        const OSIVector3 c = MatrixTransformPoint(GetWorldMatrix(), vertices->position);
        float t = 0.0f;
        if (!ray.HitSphere(c, 0.5f, t)) return 0;
        *distance = t;
        return 1;
    }
    bool PicksByFaces() const override { return false; }
};

class ScenePickTreeTest : public SceneTest {
protected:
    void TearDown() override {
        SceneTest::TearDown();
        objects.clear();
    }

    // A closed octahedron of random proportions about c, listed after what there is.
    template <class T = TestObject> T* Blob(const OSIVector3& c, float size) {
        std::uniform_real_distribution<float> k(0.4f, 1.6f);
        const float a = size * k(rng), b = size * k(rng), h = size * k(rng);
        auto* o = new T;
        const std::vector<OSIVector3> points = {{c.x + a, c.y, c.z}, {c.x - a, c.y, c.z},
                                                {c.x, c.y + h, c.z}, {c.x, c.y - h, c.z},
                                                {c.x, c.y, c.z + b}, {c.x, c.y, c.z - b}};
        const int tris[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
        Fill(o, points, &tris[0][0], 8);
        objects.push_back(o);
        return o;
    }

    static void Fill(Object* o, const std::vector<OSIVector3>& points, const int* tris, int n) {
        o->AddVertices(int32_t(points.size()));
        o->AddFaces(n);
        std::vector<MeshVertex*> vs;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            vs.push_back(v);
        for (size_t i = 0; i < points.size(); ++i)
            vs[i]->position = points[i];
        int i = 0;
        for (MeshFace* f = o->faces; f; f = f->next, ++i)
            for (int k = 0; k < 3; ++k)
                f->corner[k].vertex = vs[size_t(tris[3 * i + k])];
    }

    // `count` objects in a cube of side 2 x `spread`, every kind among them once there are
    // enough.
    void BuildScene(int count, float spread) {
        std::uniform_real_distribution<float> at(-spread, spread);
        for (int i = 0; i < count; ++i) {
            const OSIVector3 c{at(rng), at(rng), at(rng)};
            const float size = 0.3f + 0.1f * spread;
            switch (i % 10) {
            case 1: { // a copy of the object before it: hits at equal distances
                TestObject* twin = Blob(c, size);
                TestObject* first = objects[objects.size() - 2];
                MeshVertex* w = twin->vertices;
                for (MeshVertex* v = first->vertices; v && w; v = v->next, w = w->next)
                    w->position = v->position;
                break;
            }
            case 2:
                Blob(c, size)->flags &= ~kObjectInCameraViews;
                break;
            case 3:
                Blob<BallObject>(c, size);
                break;
            case 4: { // turned, scaled and moved by its matrix
                TestObject* o = Blob(c, size);
                o->local.Translate(0.5f, -0.25f, 0.75f);
                o->local.Rotate(0.7f, 1, 2, 3);
                o->local.Scale(1.5f, 0.75f, 1.25f);
                break;
            }
            case 5: { // thin faces: one corner almost on the opposite side
                TestObject* o = Blob(c, size);
                MeshVertex* v = o->vertices->next->next; // the top corner
                v->position = {c.x + 0.001f, c.y + 0.0001f, c.z + 0.0003f};
                break;
            }
            case 6: // a face without its third corner is never tested
                Blob(c, size)->faces->corner[2].vertex = nullptr;
                break;
            default:
                Blob(c, size);
                break;
            }
        }
        if (count >= 2) objects.push_back(new TestObject); // without vertices or faces
    }

    // What the pick was before the trees: every object asked in list order.
    static Object* ListPick(const Object* excluded, const OSIRay& ray, int32_t* bits) {
        Object::BuildFlatList();
        *bits = 0;
        float best = kFar;
        Object* result = nullptr;
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            if (o == excluded || !(o->flags & kObjectInCameraViews)) continue;
            float distance = kFar;
            const int32_t b = o->PickDistance(ray, &distance);
            if (b == 0) continue;
            if (distance > 0.0f && distance < best) {
                result = o;
                *bits = b;
                best = distance;
            }
        }
        return result;
    }

    static Object* TreePick(const Object* excluded, const OSIRay& ray, int32_t* bits) {
        Object::BuildFlatList();
        return ScenePickTree::Shared().Nearest(
            ray, kFar,
            [excluded](const Object* o) {
                return o != excluded && (o->flags & kObjectInCameraViews);
            },
            bits);
    }

    // A unit ray from outside the scene towards a corner of an object (or anywhere).
    OSIRay RandomRay(float spread) {
        std::uniform_real_distribution<float> far(-3 * spread - 2, 3 * spread + 2),
            jitter(-0.3f, 0.3f), unit(0, 1);
        std::uniform_int_distribution<size_t> pick(0, objects.size() - 1);
        OSIVector3 o{far(rng), far(rng), far(rng)};
        OSIVector3 target{far(rng), far(rng), far(rng)};
        Object* aim = objects[pick(rng)];
        if (aim->vertices && unit(rng) < 0.85f) {
            target = MatrixTransformPoint(aim->GetWorldMatrix(), aim->vertices->position);
            target = {target.x + jitter(rng), target.y + jitter(rng), target.z + jitter(rng)};
        }
        OSIVector3 d{target.x - o.x, target.y - o.y, target.z - o.z};
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return {o, {d.x / n, d.y / n, d.z / n}};
    }

    // Both picks on random rays, one object excluded in scenes of several; the count of rays
    // that hit.
    int Compare(int rays, float spread) {
        std::uniform_int_distribution<size_t> pick(0, objects.size() - 1);
        const Object* excluded = objects.size() > 3 ? objects[pick(rng)] : nullptr;
        int hits = 0;
        const bool failedBefore = HasFailure();
        for (int i = 0; i < rays && HasFailure() == failedBefore; ++i) {
            const OSIRay ray = RandomRay(spread);
            int32_t bitsTree = -1, bitsList = -1;
            Object* tree = TreePick(excluded, ray, &bitsTree);
            Object* list = ListPick(excluded, ray, &bitsList);
            EXPECT_EQ(tree, list) << "ray " << i;
            EXPECT_EQ(bitsTree, bitsList) << "ray " << i;
            hits += list != nullptr;
        }
        return hits;
    }

    std::mt19937 rng{83};
    std::vector<TestObject*> objects;
};

TEST_F(ScenePickTreeTest, PicksAsAskingEveryObject) {
    struct Case {
        int objects;
        float spread;
        int rays;
    };
    for (const Case c :
         {Case{1, 1, 300}, Case{2, 1, 300}, Case{50, 3, 1000}, Case{1000, 12, 1000}}) {
        SCOPED_TRACE(::testing::Message() << c.objects << " objects");
        BuildScene(c.objects, c.spread);
        EXPECT_GT(Compare(c.rays, c.spread), c.rays / 10);
        // Objects move, one is edited in place, one more comes: after a press the picks see
        // them where they are now.
        std::uniform_real_distribution<float> shift(-c.spread, c.spread);
        for (size_t i = 0; i < objects.size(); i += 3)
            objects[i]->local.Translate(shift(rng), shift(rng), shift(rng));
        if (MeshVertex* v = objects[objects.size() / 2]->vertices) v->position.x += 0.5f * c.spread;
        Blob({0, 0, 0}, 0.5f);
        ScenePickTree::Shared().RecheckScene();
        EXPECT_GT(Compare(c.rays, c.spread), c.rays / 10);
        TearDown();
    }
}

TEST_F(ScenePickTreeTest, APickAfterAMoveFindsTheObjectWhereItIsNow) {
    BuildScene(20, 3);
    TestObject* o = Blob({40, 0, 0}, 1); // far from the others
    const OSIRay at{{40, 0, 50}, {0, 0, -1}}, there{{60, 5, 50}, {0, 0, -1}};
    int32_t bits = 0;
    EXPECT_EQ(TreePick(nullptr, at, &bits), o);
    EXPECT_EQ(bits, 2);
    EXPECT_EQ(TreePick(nullptr, there, &bits), nullptr);
    o->local.Translate(20, 5, 0);
    EXPECT_EQ(TreePick(nullptr, at, &bits), nullptr);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(TreePick(nullptr, there, &bits), o);
    // Its vertices moved in place, seen from the next press on.
    for (MeshVertex* v = o->vertices; v; v = v->next)
        v->position.y += 10;
    ScenePickTree::Shared().RecheckScene();
    EXPECT_EQ(TreePick(nullptr, there, &bits), nullptr);
    EXPECT_EQ(TreePick(nullptr, {{60, 15, 50}, {0, 0, -1}}, &bits), o);
}

TEST_F(ScenePickTreeTest, TreesAreKeptFromPickToPick) {
    BuildScene(50, 3);
    ScenePickTree& picks = ScenePickTree::Shared();
    std::vector<OSIRay> rays;
    for (int i = 0; i < 300; ++i)
        rays.push_back(RandomRay(3));
    int32_t bits = 0;
    const auto pickAll = [&] {
        for (const OSIRay& r : rays)
            TreePick(nullptr, r, &bits);
    };
    pickAll();
    const uint64_t made = picks.treesMade;
    EXPECT_GT(made, 10u);
    pickAll();
    EXPECT_EQ(picks.treesMade, made); // nothing changed: nothing made again
    // A press with nothing edited keeps them too.
    picks.RecheckScene();
    pickAll();
    EXPECT_EQ(picks.treesMade, made);
    // One object moved away from the others: its tree alone is made again, once a ray
    // reaches it.
    TestObject* moved = objects[7];
    moved->local.Translate(100, 0, 0);
    pickAll();
    EXPECT_EQ(picks.treesMade, made);
    const OSIMatrix w = moved->GetWorldMatrix();
    const OSIVector3 a = MatrixTransformPoint(w, moved->vertices->position);
    const OSIVector3 b = MatrixTransformPoint(w, moved->vertices->next->position);
    const OSIVector3 c{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; // its centre
    EXPECT_EQ(TreePick(nullptr, {{c.x, c.y, c.z + 100}, {0, 0, -1}}, &bits), moved);
    EXPECT_EQ(picks.treesMade, made + 1);
}

// Triangles stacked at every power of two below and above 1 along each axis: the face tree is as
// deep as the float range. The pick walks all of it and answers as the object does.
TEST_F(ScenePickTreeTest, FacesNestedAcrossTheFloatRangeArePicked) {
    std::vector<OSIVector3> points;
    std::vector<int> tris;
    for (int j = -120; j <= 125; ++j)
        for (int axis = 0; axis < 3; ++axis) {
            float c[3] = {0, 0, 0};
            c[axis] = -std::ldexp(1.0f, -j);
            const int first = int(points.size());
            points.push_back({c[0] - 1, c[1] - 1, c[2]});
            points.push_back({c[0] + 1, c[1] - 1, c[2]});
            points.push_back({c[0], c[1] + 1, c[2]});
            for (int k = 0; k < 3; ++k)
                tris.push_back(first + k);
        }
    auto* o = new TestObject;
    Fill(o, points, tris.data(), int(tris.size() / 3));
    objects.push_back(o);
    ASSERT_EQ(tris.size(), 3u * 738u);
    std::vector<OSIRay> rays = {{{0.25f, 0.25f, 0}, {0, 0, -1}},
                                {{0.25f, 0.25f, 10}, {0, 0, -1}},
                                {{0, 0, 1e30f}, {0, 0, -1}},
                                {{-0.5f, -0.5f, -1e-20f}, {0, 0, 1}}};
    for (int i = 0; i < 100; ++i)
        rays.push_back(RandomRay(2));
    int hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        int32_t bitsTree = -1, bitsList = -1;
        Object* tree = TreePick(nullptr, rays[i], &bitsTree);
        Object* list = ListPick(nullptr, rays[i], &bitsList);
        EXPECT_EQ(tree, list) << "ray " << i;
        EXPECT_EQ(bitsTree, bitsList) << "ray " << i;
        hits += list != nullptr;
    }
    EXPECT_GE(hits, 3);
}

} // namespace
} // namespace scenetest
