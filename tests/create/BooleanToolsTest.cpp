// The Boolean tools on boxes away from the default scene: the click protocol, the operands by
// selection order, the result's name and place, the parent and child cases, the undo step, and
// operands refused before the kernel.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera/CameraFixed.h"
#include "scene/light/Light.h"
#include "tests/create/EditToolsSupport.h"
#include "tools/create/CTBoolean.h"

namespace {

using edittest::EditToolsTest;

// Six times the enclosed volume, in world space.
double Volume(Object* o) {
    // Adds a . (b x c) for each face, six times the signed volume of the tetrahedron between the
    // origin and that face, and divides by 6 at the end, so the return is the volume itself: 64
    // for box A. Only corners 0 to 2 are read, so the faces must be triangles. The sum runs in
    // double because the boxes lie 200 and more from the origin, where single terms are much
    // larger than the total.
    const OSIMatrix w = o->GetWorldMatrix();
    double v = 0.0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3 a = MatrixTransformPoint(w, f->corner[0].vertex->position);
        const OSIVector3 b = MatrixTransformPoint(w, f->corner[1].vertex->position);
        const OSIVector3 c = MatrixTransformPoint(w, f->corner[2].vertex->position);
        v += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
             double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return v / 6.0;
}

// The volumes in the tests follow from these boxes: A is 4 x 4 x 4 = 64, B is 4 x 3 x 3 = 36, and
// they share x 202 to 204, which is 2 x 3 x 3 = 18. The union is 64 + 36 - 18 = 82, A minus B is
// 46 and B minus A is 18.
class BooleanToolsTest : public EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        add = Find<CTBooleanAdd>("ctNA"_4cc);
        sub = Find<CTBooleanSub>("ctNS"_4cc);
        ASSERT_TRUE(add && sub && Find<CTBooleanIntersect>("ctNI"_4cc));
        // A box of 4 x 4 x 4 and a 4 x 3 x 3 bar half inside it along x (no faces in one
        // plane), one box apart.
        a = Box({200, 0, 0}, {204, 4, 4}, "A");
        b = Box({202, 0.5f, 0.5f}, {206, 3.5f, 3.5f}, "B");
        c = Box({300, 0, 0}, {302, 4, 4}, "C");
        ASSERT_TRUE(a && b && c);
    }
    Mesh *a = nullptr, *b = nullptr, *c = nullptr;
    CTBooleanAdd* add = nullptr;
    CTBooleanSub* sub = nullptr;
};

TEST_F(BooleanToolsTest, ClickingAThenBReplacesBothOnTheSecondRelease) {
    const int32_t idA = a->GetId(), idB = b->GetId();
    int32_t up = 0;
    // x = 201 lies only in A, as B starts at 202, and x = 205 further down lies only in B, as A
    // ends at 204. So neither pick depends on which box is nearer.
    EXPECT_EQ(Click(add, camera, 201, 1, &up), kCTRedrawAll);
    EXPECT_EQ(up, 0); // one operand: nothing combined
    EXPECT_EQ(Selection(), std::vector<Object*>{a});
    // The second click is sent as a separate press and release, so that the scene can be looked at
    // between them.
    ToolContext ctx{};
    ctx.camera = camera;
    ctx.pickRay = createtest::DownZ(205, 1);
    EXPECT_EQ(add->MouseDown(&ctx), kCTRedrawAll);
    EXPECT_NE(Object::FindById(idB), nullptr); // still there until the release
    EXPECT_EQ(add->MouseUp(&ctx), kCTRedrawAll);
    EXPECT_EQ(Object::FindById(idA), nullptr);
    EXPECT_EQ(Object::FindById(idB), nullptr);
    Object* result = LastRoot();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetType(), "MESH"_4cc);
    EXPECT_EQ(result->name.Std(), "A");
    EXPECT_NEAR(Volume(result), 64.0 + 18.0, 1e-3);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Steps(), 1);

    // Undo brings both back with their ids; redo makes the union again.
    ASSERT_EQ(Undo(), kOSINoErr);
    ASSERT_NE(Object::FindById(idA), nullptr);
    ASSERT_NE(Object::FindById(idB), nullptr);
    EXPECT_FALSE(Object::IsInScene(result));
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(Object::FindById(idA), nullptr);
    EXPECT_EQ(LastRoot()->name.Std(), "A");
}

TEST_F(BooleanToolsTest, OperandsComeInSelectionOrderAndOnlyTheFirstTwoCount) {
    struct Case {
        const char* what;
        bool bFirst;
        double volume; // of the result, x 1
    };
    const Case cases[] = {{"A minus B", false, 64.0 - 18.0}, {"B minus A", true, 18.0}};
    for (const Case& k : cases) {
        const int32_t idA = a->GetId(), idB = b->GetId();
        if (k.bFirst)
            Select({b, a, c});
        else
            Select({a, b, c});
        EXPECT_TRUE(sub->CombineSelection('-')) << k.what;
        Object* r = LastRoot();
        EXPECT_EQ(r->name.Std(), k.bFirst ? "B" : "A") << k.what;
        EXPECT_NEAR(Volume(r), k.volume, 1e-3) << k.what;
        // What is left: A with a notch (x 200-204), or B's part outside A (x 204-206).
        const std::vector<OSIVector3> p = createtest::WorldPoints(r);
        float lo = 1e9f, hi = -1e9f;
        for (const OSIVector3& v : p) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
        EXPECT_NEAR(lo, k.bFirst ? 204 : 200, 1e-3) << k.what;
        EXPECT_NEAR(hi, k.bFirst ? 206 : 204, 1e-3) << k.what;
        // The third stays selected and unchanged.
        EXPECT_EQ(Selection(), std::vector<Object*>{c}) << k.what;
        c->Deselect(nullptr);
        ASSERT_EQ(Undo(), kOSINoErr);
        // Combining took both operands out of the scene, so the pointers are fetched again by id
        // for the next round.
        a = static_cast<Mesh*>(Object::FindById(idA));
        b = static_cast<Mesh*>(Object::FindById(idB));
        ASSERT_TRUE(a && b) << k.what;
        (void)CT::ClearSelection();
    }
}

// With B selected first, the second operand is the parent of the first. The refusal costs only the
// selection: no undo step is written and B is still the child of A.
TEST_F(BooleanToolsTest, TheParentSelectedSecondIs513AndBothAreDeselected) {
    b->Unlink();
    a->AddChild(b);
    Select({b, a});
    EXPECT_FALSE(add->CombineSelection('+'));
    EXPECT_EQ(Message(), gAppDesk->GetMessage().Std());
    EXPECT_NE(Message(), ""); // error 513 on the message line
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(Object::IsInScene(a) && Object::IsInScene(b));
    EXPECT_EQ(Children(a), std::vector<Object*>{b});
}

TEST_F(BooleanToolsTest, AChildSelectedSecondCombinesAndUndoBringsTheWholeParentBack) {
    b->Unlink();
    a->AddChild(b);
    // G lies far from both operands and is not selected. It shows that A leaves the scene with all
    // its children and that the undo restores them. Despite the variable's name it is a direct
    // child of A.
    Mesh* grandchild = Box({400, 0, 0}, {401, 1, 1}, "G");
    grandchild->Unlink();
    a->AddChild(grandchild);
    const int32_t idA = a->GetId(), idB = b->GetId(), idG = grandchild->GetId();
    Select({a, b});
    EXPECT_TRUE(add->CombineSelection('+'));
    EXPECT_EQ(Object::FindById(idA), nullptr);
    EXPECT_EQ(Object::FindById(idG), nullptr);
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    Object* parent = Object::FindById(idA);
    ASSERT_NE(parent, nullptr);
    std::vector<int32_t> ids;
    for (Object* o : Children(parent))
        ids.push_back(o->GetId());
    // The order counts too: B was added before G and must come first again.
    EXPECT_EQ(ids, (std::vector<int32_t>{idB, idG}));
}

TEST_F(BooleanToolsTest, WithAParentTheResultIsItsLastChildInPlaceAndUndoRestoresThePlaces) {
    Mesh* holder = Box({500, 0, 0}, {501, 1, 1}, "Holder");
    Mesh* sibling = Box({510, 0, 0}, {511, 1, 1}, "Sibling");
    holder->localMatrix.SetIdentity();
    holder->localMatrix.m[7] = 10.0f; // the holder stands 10 higher
    ASSERT_EQ(holder->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    // A under the holder, 10 lower in its own coordinates: in the world it overlaps B.
    for (MeshVertex* v = a->vertices; v; v = v->next)
        v->position.y -= 10.0f;
    // A now spans y -10 to -6 in its own coordinates; with the holder's 10 added that is 0 to 4 in
    // the world, with the centre at 2.
    ASSERT_EQ(a->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    // The sibling goes in first, so A is the last child and the result can be told from it by its
    // place.
    for (Mesh* m : {sibling, a}) {
        m->Unlink();
        holder->AddChild(m);
    }
    ASSERT_NEAR(createtest::WorldCentre(a).y, 2.0f, 1e-4);
    const int32_t idA = a->GetId(), idB = b->GetId();
    Select({a, b});
    ASSERT_TRUE(add->CombineSelection('+'));
    const std::vector<Object*> kids = Children(holder);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0], sibling);
    Object* r = kids[1];
    EXPECT_EQ(r->name.Std(), "A");
    EXPECT_NEAR(Volume(r), 64.0 + 18.0, 1e-3);
    // The union reaches from 200 to 206 in x and from 0 to 4 in y and z, so the middle of its
    // extent is (203, 2, 2). World coordinates stored under the holder without conversion would
    // give y = 12.
    const OSIVector3 centre = createtest::WorldCentre(r);
    EXPECT_NEAR(centre.x, 203.0f, 1e-3);
    EXPECT_NEAR(centre.y, 2.0f, 1e-3);
    EXPECT_NEAR(centre.z, 2.0f, 1e-3);

    ASSERT_EQ(Undo(), kOSINoErr);
    Object* backA = Object::FindById(idA);
    ASSERT_NE(backA, nullptr);
    EXPECT_EQ(backA->GetParent(), holder);
    // Each operand must return to its own place: A to the end of the holder's children, B to the
    // roots.
    EXPECT_EQ(Children(holder).back(), backA);
    EXPECT_EQ(Object::FindById(idB)->GetParent(), nullptr);
    EXPECT_FALSE(Object::IsInScene(r));
    EXPECT_NEAR(createtest::WorldCentre(backA).y, 2.0f, 1e-3);
}

TEST_F(BooleanToolsTest, TheWorldAFixedCameraOrALightIsRefusedWithABeep) {
    Object* light = AnyLight();
    Object* fixed = GetViewCamera(1);
    ASSERT_TRUE(light && fixed);
    struct Case {
        const char* what;
        Object* first;
        Object* second;
    };
    // The forbidden operand comes first in two rows and second in the other two, so a check of
    // only one place would let a row through.
    const Case cases[] = {{"the World second", a, world},
                          {"the World first", world, a},
                          {"a fixed view camera", a, fixed},
                          {"a light", light, a}};
    for (const Case& k : cases) {
        (void)CT::ClearSelection();
        Select({k.first, k.second});
        // The bytes are taken after the selection is made, so the comparison covers only what
        // CombineSelection does.
        const auto bytes = edittest::SceneBytes();
        const int beeps = HostBeepCount();
        EXPECT_FALSE(add->CombineSelection('+')) << k.what;
        EXPECT_EQ(HostBeepCount(), beeps + 1) << k.what;
        EXPECT_EQ(edittest::SceneBytes(), bytes) << k.what;
        EXPECT_EQ(Steps(), 0) << k.what;
        EXPECT_TRUE(Object::IsInScene(k.first) && Object::IsInScene(k.second)) << k.what;
    }
}

} // namespace
