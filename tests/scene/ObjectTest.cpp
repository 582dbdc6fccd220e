/*
 * Exercises the life of a scene object: its defaults, its id, creation by type code, selection,
 * saving and deletion. Ids, the new-object colour, the registered types and the root, selection
 * and flat lists are shared by all objects, so the tests compare ids relative to one another and
 * look at the lists after each change. Create gives a new object for an ordinary type and the live
 * one for a singleton.
 */
#include <gtest/gtest.h>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using ObjectTest = SceneTest;

TEST_F(ObjectTest, NewObjectDefaults) {
    Object o;
    EXPECT_EQ(o.GetType(), "????"_4cc);
    EXPECT_EQ(o.name, OSIString("Object"));
    EXPECT_EQ(o.flags, 0x3B10u);
    EXPECT_EQ(o.colour >> 24, 0x30u);
    EXPECT_EQ(o.KeyFrames(), nullptr);
    EXPECT_EQ(o.GetParent(), nullptr);
    EXPECT_FALSE(Object::IsInScene(&o)); // the base constructor puts it in no list
    EXPECT_EQ(o.glowColour[0], 1.0f);
    EXPECT_EQ(o.glowIntensity, 0.0f);
    EXPECT_EQ(o.smoothingCos, 0.0f);
    EXPECT_EQ(o.CopyFrom(&o), 1);
    // The pointer starts out non-null, so the null found afterwards shows that the base class
    // writes it even though it makes no keyframe and returns 0.
    ObjectKF* k = reinterpret_cast<ObjectKF*>(&o);
    EXPECT_EQ(o.NewKeyFrame(&k), 0);
    EXPECT_EQ(k, nullptr);
}

TEST_F(ObjectTest, ObjectsAndKeyFramesShareOneIdSequence) {
    TestObject a;
    ObjectKF* k = nullptr;
    ASSERT_EQ(a.NewKeyFrame(&k), 0);
    TestObject b;
    EXPECT_EQ(k->id, a.GetId() + 1);
    EXPECT_EQ(b.GetId(), a.GetId() + 2);
    // An object that makes another while it is built uses one id for each.
    TestObject* c = static_cast<TestObject*>(MakeTestObjectWithMaterial());
    // The outer object takes its id before its material does, so the ids run b, c, material
    // without a gap.
    EXPECT_EQ(c->GetId(), b.GetId() + 1);
    EXPECT_EQ(c->material->GetId(), c->GetId() + 1);
    delete c;
}

TEST_F(ObjectTest, ColourComesFromTheModelColourPreference) {
    const struct {
        float r, g, b;
        uint32_t colour;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 0x30FF7F00},  // 127.5 truncates
        {1.5f, -0.2f, 0.2f, 0x30FF0033}, // clamped; 51.000004 truncates to 51
        {0.6039216f, 0.7019608f, 1.0f, 0x309AB3FF},
    };
    // The object is made after the colour is set because the constructor takes the colour over. In
    // the last case 0.6039216 * 255 is about 154, or 0x9A.
    for (const auto& c : cases) {
        Object::SetNewObjectColour(c.r, c.g, c.b);
        Object o;
        EXPECT_EQ(o.colour, c.colour) << c.r << " " << c.g << " " << c.b;
    }
    Object::SetNewObjectColour(0.6039216f, 0.7019608f, 1.0f);
}

TEST_F(ObjectTest, FactoryMakesOnlyRegisteredObjectClasses) {
    Object* m1 = Object::Create("MESH"_4cc);
    Object* m2 = Object::Create("MESH"_4cc);
    ASSERT_NE(m1, nullptr);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(m1->GetType(), "MESH"_4cc);
    // PROJ is a singleton type, so the second Create must hand back this same object, while the
    // two MESH objects above differ.
    Object* p1 = Object::Create("PROJ"_4cc);
    EXPECT_NE(p1, nullptr);
    EXPECT_EQ(Object::Create("PROJ"_4cc), p1);
    // Codes of no object class, and classes not registered, give null.
    for (OSIType code : {"OVAL"_4cc, OSIType(0), "ABCD"_4cc, "WRLD"_4cc, "CAM "_4cc}) {
        EXPECT_EQ(Object::Create(code), nullptr) << std::hex << code;
    }
    // Starting from true proves that the refusal writes the flag.
    bool accepted = true;
    EXPECT_EQ(Object::RegisterType("ABCD"_4cc, MakeTestObject, &accepted), nullptr);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Object::Create("ABCD"_4cc), nullptr);
    for (OSIType code : {"PROJ"_4cc, "WRLD"_4cc, "CAMF"_4cc, "CAMR"_4cc, "CAMT"_4cc, "CAMI"_4cc})
        EXPECT_TRUE(Object::IsSingletonType(code));
    for (OSIType code : {"MESH"_4cc, "CAM "_4cc, "SHDR"_4cc, "ABCD"_4cc})
        EXPECT_FALSE(Object::IsSingletonType(code));
}

TEST_F(ObjectTest, DeletingAnObjectTakesItsSubtreeAndLeavesNoTrace) {
    TestObject* keep = new TestObject("MESH"_4cc, "keep");
    TestObject* root = new TestObject;
    TestObject* child = new TestObject;
    TestObject* grandchild = new TestObject;
    // A new TestObject already stands in the root list, so it is taken out before it goes under a
    // parent.
    child->Unlink();
    root->AddChild(child);
    grandchild->Unlink();
    child->AddChild(grandchild);
    ASSERT_EQ(root->SetKeyFrameAt(0.0f, 0xFFFFFFFF), 0);
    // The keyframe set on the root reaches two levels down.
    EXPECT_EQ(grandchild->CountKeyFrames(), 1);
    keep->Select(nullptr);
    root->Select(nullptr);
    grandchild->Select(nullptr);
    // Root and grandchild are both selected after keep, so the selection list must lose two
    // entries and still end properly at keep.
    delete root;
    EXPECT_EQ(Object::RootList(), keep);
    EXPECT_EQ(keep->GetNextSibling(), nullptr);
    EXPECT_EQ(Object::SelectionList(), keep);
    EXPECT_EQ(keep->GetNextSelected(), nullptr);
    Object::BuildFlatList();
    EXPECT_EQ(Object::FlatList(), keep);
    EXPECT_EQ(keep->GetNextFlat(), nullptr);
}

TEST_F(ObjectTest, SelectAndDeselectReportChanges) {
    TestObject a;
    EXPECT_TRUE(a.Select(nullptr));
    EXPECT_FALSE(a.Select(nullptr));
    EXPECT_EQ(Object::SelectionList(), &a);
    EXPECT_TRUE(a.flags & kObjectSelected);
    EXPECT_TRUE(a.Deselect(nullptr));
    EXPECT_FALSE(a.Deselect(nullptr));
    EXPECT_EQ(Object::SelectionList(), nullptr);
}

TEST_F(ObjectTest, PrepareSaveGoesToTheMaterial) {
    struct SavingMaterial : TestMaterial {
        [[nodiscard]] OSIErr PrepareSave(const OSIFileSpec&, PlugInRecord*) override {
            ++calls;
            // A distinctive status, so the test can tell that the object passes on the material's
            // result unchanged.
            return 259;
        }
        int calls = 0;
    };
    TestObject o;
    OSIFileSpec destination;
    EXPECT_EQ(o.PrepareSave(destination, nullptr), 0); // no material
    auto* m = new SavingMaterial;
    o.material = m;
    EXPECT_EQ(o.PrepareSave(destination, nullptr), 259);
    EXPECT_EQ(m->calls, 1);
}

} // namespace
} // namespace scenetest
