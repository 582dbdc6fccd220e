// The hierarchy tools: link and unlink keep the world placement at every key frame and are one
// undo step each; a link that would make a cycle is refused; flatten bakes a subtree into one
// mesh in world coordinates and refuses subtrees it must not delete.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/volume/Wax.h"
#include "scene/camera/CameraFixed.h"
#include "tests/create/EditToolsSupport.h"
#include "tools/create/CTHierarchy.h"

namespace {

using edittest::EditToolsTest;

// The world positions of the object's first vertex at the key times.
std::vector<OSIVector3> WorldAtKeys(Object* o, std::initializer_list<float> times) {
    std::vector<OSIVector3> out;
    for (float t : times) {
        // The world matrix depends on the whole chain of parents, so each ancestor is set to the
        // time too; setting the object alone would mix its placement at t with its parents' at
        // another time.
        for (Object* p = o; p; p = p->GetParent())
            EXPECT_EQ(p->SetTime(t, kKeyPartsAll), kOSINoErr);
        out.push_back(MatrixTransformPoint(o->GetWorldMatrix(), o->vertices->position));
    }
    // Puts the chain back to time 0, so a measurement leaves the objects at the time the tests
    // otherwise work at.
    for (Object* p = o; p; p = p->GetParent())
        EXPECT_EQ(p->SetTime(0.0f, kKeyPartsAll), kOSINoErr);
    return out;
}

// Relinking recomputes matrices, so positions may differ by rounding, up to 1e-3 on each axis. A
// size mismatch ends only this helper, not the calling test.
void ExpectNear(const std::vector<OSIVector3>& a, const std::vector<OSIVector3>& b,
                const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-3) << what << " " << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-3) << what << " " << i;
        EXPECT_NEAR(a[i].z, b[i].z, 1e-3) << what << " " << i;
    }
}

// A key at time t with the mesh moved by (dx, dy, dz) from the identity.
void KeyAt(Mesh* m, float t, float dx, float dy, float dz) {
    // Starting from the identity makes the offsets absolute: keys of (0, 0, 0) and then (5, 1, 0)
    // place the mesh at exactly those offsets, whatever the matrix held before.
    m->localMatrix.SetIdentity();
    m->localMatrix.Translate(dx, dy, dz);
    ASSERT_EQ(m->SetKeyFrameAt(t, kKeyPartsAll), kOSINoErr);
}

class HierarchyToolsTest : public EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        link = Find<CTHierarchyLink>("ctIL"_4cc);
        unlink = Find<CTHierarchyUnLink>("ctIU"_4cc);
        flatten = Find<CTHierarchyFlatten>("ctIF"_4cc);
        ASSERT_TRUE(link && unlink && flatten && Find<CTHierarchyDrawer>("cthi"_4cc));
        a = Box({200, 0, 0}, {202, 2, 2}, "A");
        b = Box({210, 0, 0}, {212, 2, 2}, "B");
        p = Box({220, 0, 0}, {222, 2, 2}, "P");
        ASSERT_TRUE(a && b && p);
        // Animated placements: A and B move between 0 and 10, B also turns.
        KeyAt(a, 0, 0, 0, 0);
        KeyAt(a, 10, 5, 1, 0);
        KeyAt(b, 0, 1, 2, 3);
        // KeyAt can only move a mesh, so the turned key is built by hand. With B rotated at time
        // 10 but not at 0, no single correction fits a child linked to it at both keys.
        b->localMatrix.SetIdentity();
        b->localMatrix.Rotate(0.5f, 0, 1, 0);
        b->localMatrix.Translate(-4, 0, 2);
        ASSERT_EQ(b->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
        KeyAt(p, 0, 0, 3, 0);
        a->Unlink();
        p->AddChild(a); // A starts under P
    }
    CTHierarchyLink* link = nullptr;
    CTHierarchyUnLink* unlink = nullptr;
    CTHierarchyFlatten* flatten = nullptr;
    Mesh *a = nullptr, *b = nullptr, *p = nullptr;
};

TEST_F(HierarchyToolsTest, LinkKeepsTheWorldPlacementAndUndoPutsItBack) {
    const auto before = WorldAtKeys(a, {0, 10});
    // The World sits between the two on purpose: the link has to pass over it and still take A as
    // the child and B as the parent.
    Select({a, world, b});
    EXPECT_EQ(Click(link, camera, 0, 500), kCTRedrawAll); // acts on the press
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(Children(b).back(), a);
    EXPECT_TRUE(Selection() == std::vector<Object*>{world}); // the World was skipped
    // Checked at both keys because the local placement has to be worked out anew for each one; a
    // link that corrected only the current time would fail at 10.
    ExpectNear(WorldAtKeys(a, {0, 10}), before, "after the link");
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(a->GetParent(), p);
    ExpectNear(WorldAtKeys(a, {0, 10}), before, "after the undo");
}

TEST_F(HierarchyToolsTest, LinkingToOwnDescendantBeepsAndDeselectsBoth) {
    const int beeps = HostBeepCount();
    Select({p, a}); // P would become the child of its own child
    // The result is true even though the link is refused, so it can't be read as a sign that the
    // parent changed. The beep and the unchanged parent show the refusal.
    EXPECT_TRUE(CTHierarchyLink::LinkSelection());
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(a->GetParent(), p);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(HierarchyToolsTest, UnlinkTwoLevelsDownKeepsPlacementAndChildren) {
    a->Unlink();
    b->AddChild(a);
    b->Unlink();
    p->AddChild(b); // P > B > A
    Mesh* leaf = Box({230, 0, 0}, {231, 1, 1}, "Leaf");
    leaf->Unlink();
    a->AddChild(leaf);
    // Measured only after the new chain P > B > A > Leaf stands, since the reparenting above is
    // done with plain AddChild calls and isn't what is being tested.
    const auto before = WorldAtKeys(a, {0, 10});
    const auto leafBefore = WorldAtKeys(leaf, {0, 10});
    Select({a, b, p});
    EXPECT_EQ(Click(unlink, camera, 0, 500), kCTRedrawAll);
    EXPECT_EQ(a->GetParent(), nullptr);
    // A leaves both levels at once and goes to the end of the root list, not up to P.
    EXPECT_EQ(LastRoot(), a);
    EXPECT_EQ(Children(a), std::vector<Object*>{leaf});
    ExpectNear(WorldAtKeys(a, {0, 10}), before, "unlinked");
    // The leaf still hangs under A, so its world placement holds only if A's own is kept at each
    // key.
    ExpectNear(WorldAtKeys(leaf, {0, 10}), leafBefore, "its child");
    EXPECT_EQ(Selection(), (std::vector<Object*>{b, p})); // one press, one object
    EXPECT_EQ(Steps(), 1);
}

TEST_F(HierarchyToolsTest, FlattenBakesTheSubtreeAndUndoRestoresTheThree) {
    a->Unlink();
    b->AddChild(a);
    p->Unlink();
    b->AddChild(p); // B with two children
    Mesh* holder = Box({300, 0, 0}, {301, 1, 1}, "Holder");
    b->Unlink();
    holder->AddChild(b);
    std::vector<OSIVector3> baked;
    // The order matters: ExpectNear compares point by point, so the baked mesh must list B's
    // points first, then those of its children in child order, A before P.
    for (Object* o : {static_cast<Object*>(b), static_cast<Object*>(a), static_cast<Object*>(p)})
        for (const OSIVector3& v : createtest::WorldPoints(o))
            baked.push_back(v);
    // Flattening deletes all three objects, so their ids are kept for finding them again after the
    // undo.
    const int32_t ids[3] = {b->GetId(), a->GetId(), p->GetId()};
    const int keys = b->CountKeyFrames();
    Select({b});
    EXPECT_EQ(Click(flatten, camera, 0, 500), kCTRedrawAll);
    EXPECT_EQ(Object::FindById(ids[0]), nullptr);
    // The result takes B's place under the holder instead of becoming a root.
    const std::vector<Object*> kids = Children(holder);
    ASSERT_EQ(kids.size(), 1u);
    Object* m = kids[0];
    EXPECT_EQ(m->name.Std(), "B");
    // Three boxes of 8 vertices and 12 faces each give 24 and 36; nothing is merged between them.
    EXPECT_EQ(m->CountVertices(false), 24);
    EXPECT_EQ(m->CountFaces(false), 36);
    ExpectNear(createtest::WorldPoints(m), baked, "baked");
    // B had keys at 0 and 10, but the baked mesh holds one fixed shape and gets a single key. The
    // undo has to bring the full count back.
    EXPECT_EQ(m->CountKeyFrames(), 1);
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    for (int32_t id : ids)
        EXPECT_NE(Object::FindById(id), nullptr);
    Object* back = Object::FindById(ids[0]);
    EXPECT_EQ(back->GetParent(), holder);
    EXPECT_EQ(back->CountKeyFrames(), keys);
    EXPECT_EQ(Children(back).size(), 2u);
    EXPECT_FALSE(Object::IsInScene(m));
}

TEST_F(HierarchyToolsTest, AWaxFlattensToItsCurrentSurface) {
    Wax* wax = Wax::Create(8, 8, 8);
    ASSERT_NE(wax, nullptr);
    wax->size = {100.0f, 100.0f, 100.0f};
    // The call requires these two outputs, but the test doesn't use them.
    int32_t lo[3], hi[3];
    wax->AddEllipsoid({4, 4, 4}, {2.5f, 2.5f, 2.5f}, 1.0f, lo, hi);
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    // The surface is built from the volume here, so the faces and points may only be read after
    // this.
    wax->Regenerate();
    wax->Update();
    const int32_t faces = wax->CountFaces(false);
    ASSERT_GT(faces, 0);
    const std::vector<OSIVector3> surface = createtest::WorldPoints(wax);
    wax->name = "Lump";
    Select({wax});
    (void)Click(flatten, camera, 0, 500);
    // This stops the test if the Wax is still there, because LastRoot could then return the Wax
    // itself instead of a new mesh.
    ASSERT_FALSE(Object::IsInScene(wax));
    Object* m = LastRoot();
    EXPECT_EQ(m->GetType(), "MESH"_4cc);
    EXPECT_EQ(m->name.Std(), "Lump");
    EXPECT_EQ(m->CountFaces(false), faces);
    ExpectNear(createtest::WorldPoints(m), surface, "the Wax's surface");
}

TEST_F(HierarchyToolsTest, FlattenRefusesSubtreesItMustNotDelete) {
    Object* light = AnyLight();
    Object* fixed = GetViewCamera(1);
    ASSERT_TRUE(light && fixed);
    Mesh* carrier = Box({400, 0, 0}, {401, 1, 1}, "Carrier");
    fixed->Unlink();
    // The carrier is an ordinary mesh that could be flattened by itself; only the camera below it
    // forbids that. The refusal must therefore look through the whole subtree, not just at its
    // root.
    carrier->AddChild(fixed);
    for (Object* root : {light, static_cast<Object*>(carrier), static_cast<Object*>(world)}) {
        const auto bytes = edittest::SceneBytes();
        CTHierarchyFlatten::Flatten(root);
        EXPECT_TRUE(Object::IsInScene(root)) << root->name.Std();
        EXPECT_EQ(edittest::SceneBytes(), bytes) << root->name.Std();
        EXPECT_EQ(Steps(), 0) << root->name.Std();
    }
    // Reverses the reparenting above, so the camera is a root object again and not left under the
    // carrier when the fixture is torn down.
    fixed->Unlink();
    fixed->AddToScene();
}

} // namespace
