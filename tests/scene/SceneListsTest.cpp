/*
 * Checks the linked lists that tie scene objects together (siblings under the root or a parent,
 * the flat list and the selection) along with the matrices derived from parent links. Tests build
 * small trees, call the static and member functions of Object, then copy the intrusive lists into
 * vectors so that a whole order is compared at once. The lists are static state of Object shared
 * by the tests, and a new TestObject already stands in the root list, so making a child means
 * unlinking it first. One test runs random edits against a plain model of the lists and compares
 * both after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using SceneListsTest = SceneTest;

// A null first gives an empty vector, so a childless object compares equal to an empty list.
std::vector<Object*> Siblings(Object* first) {
    std::vector<Object*> v;
    for (Object* o = first; o; o = o->GetNextSibling())
        v.push_back(o);
    return v;
}

// Rebuilds before walking, so objects linked or moved since an earlier build are seen in their
// present places.
std::vector<Object*> Flat() {
    Object::BuildFlatList();
    std::vector<Object*> v;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        v.push_back(o);
    return v;
}

// Unlinking comes first because the sibling link can serve just one list: the object has to leave
// the root list before it joins the parent's children.
TestObject* ChildOf(Object* parent, const char* name = "Test") {
    auto* c = new TestObject("MESH"_4cc, name);
    c->Unlink();
    parent->AddChild(c);
    return c;
}

// Type outranks name: the image "a" lands after the mesh "B". a and a2 tie on both, so they keep
// their creation order, and the unknown type goes last.
TEST_F(SceneListsTest, SortGivesCanonicalOrderAndIsStable) {
    auto* b = new TestObject("MESH"_4cc, "B");
    auto* a = new TestObject("MESH"_4cc, "A");
    auto* world = new TestObject("WRLD"_4cc, "World");
    auto* project = new TestObject("PROJ"_4cc, "Project");
    auto* image = new TestObject("IMAG"_4cc, "a");
    auto* unknown = new TestObject("ABCD"_4cc, "a");
    auto* light = new TestObject("LIGS"_4cc, "z");
    auto* a2 = new TestObject("MESH"_4cc, "A");
    // Child lists are sorted too, at any depth.
    auto* cz = ChildOf(a, "z");
    auto* cy = ChildOf(a, "y");
    auto* gz = ChildOf(cy, "z");
    auto* gx = ChildOf(cy, "x");
    Object::SortScene();
    EXPECT_EQ(Siblings(Object::RootList()),
              (std::vector<Object*>{project, world, light, a, a2, b, image, unknown}));
    EXPECT_EQ(Siblings(a->GetFirstChild()), (std::vector<Object*>{cy, cz}));
    EXPECT_EQ(Siblings(cy->GetFirstChild()), (std::vector<Object*>{gx, gz}));
}

TEST_F(SceneListsTest, CompareOrderByKeyThenName) {
    TestObject shader("SHDR"_4cc, "a"), image("IMAG"_4cc, "a"), mesh("MESH"_4cc, "b");
    TestObject mesh2("MESH"_4cc, "ba");
    EXPECT_EQ(Object::CompareOrder(&shader, &image), -1);
    EXPECT_EQ(Object::CompareOrder(&image, &shader), 1);
    EXPECT_EQ(Object::CompareOrder(&mesh, &mesh2), -1); // shorter first
    EXPECT_EQ(Object::CompareOrder(&mesh, &mesh), 0);
    EXPECT_EQ(Object::SortKey("CAMI"_4cc), 5);
    EXPECT_EQ(Object::SortKey("VSMO"_4cc), 14);
    EXPECT_EQ(Object::SortKey("XXXX"_4cc), 1000);
}

// A parent precedes its children, and a whole subtree is finished before the next sibling: g1
// comes before c2, and q follows all of p's descendants.
TEST_F(SceneListsTest, FlatListIsPreOrder) {
    auto* p = new TestObject;
    auto* c1 = ChildOf(p);
    auto* g1 = ChildOf(c1);
    auto* c2 = ChildOf(p);
    auto* q = new TestObject;
    EXPECT_EQ(Flat(), (std::vector<Object*>{p, c1, g1, c2, q}));
    EXPECT_TRUE(Object::IsInScene(g1));
    EXPECT_EQ(Object::FindById(c2->GetId()), c2);
    EXPECT_EQ(Object::FindById(-5), nullptr);
    // A plain Object is not linked by its construction, unlike the TestObjects above.
    Object loose;
    EXPECT_FALSE(Object::IsInScene(&loose));
}

TEST_F(SceneListsTest, UnlinkAndAddChild) {
    auto* p = new TestObject;
    auto* c = ChildOf(p);
    auto* d = ChildOf(p);
    EXPECT_EQ(c->GetParent(), p);
    c->Unlink();
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(Siblings(p->GetFirstChild()), (std::vector<Object*>{d}));
    c->AddToScene();
    EXPECT_EQ(Siblings(Object::RootList()), (std::vector<Object*>{p, c}));
    // An object not in the list its parent link names: nothing removed, parent cleared.
    Object stray;
    stray.Unlink();
    EXPECT_EQ(Siblings(Object::RootList()), (std::vector<Object*>{p, c}));
}

// Appending goes to the end of a list (the root list or a child list) whatever came before: new
// objects, moves from list to list, deletions (of the last object appended among others) and
// sorts. A random run of them against lists kept here.
TEST_F(SceneListsTest, AppendsFollowMovesDeletionsAndSorts) {
    // The fixed seed and the bare modulo draws repeat the same run everywhere, so a failing step
    // number can be reproduced.
    std::mt19937 rng(3);
    const char* names[] = {"a", "b", "c"};
    std::vector<Object*> objects; // alive, each in the scene
    // The model: each live object stands in exactly one of these vectors, in the order expected of
    // the real list.
    std::map<Object*, std::vector<Object*>> lists; // null: the root list
    const auto parentOf = [&](Object* o) {
        for (auto& [owner, list] : lists)
            if (std::find(list.begin(), list.end(), o) != list.end()) return owner;
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<Object*>(nullptr);
    };
    // Needs o to be listed still, since erasing at end() is undefined. Callers therefore drop it
    // before they list it elsewhere.
    const auto drop = [&](Object* o) {
        auto& list = lists[parentOf(o)];
        list.erase(std::find(list.begin(), list.end(), o));
    };
    // The objects of o's subtree, o first.
    std::function<void(Object*, std::vector<Object*>*)> subtree = [&](Object* o, auto* out) {
        out->push_back(o);
        // lists[o] may insert an empty entry during the recursion. Map insertions leave references
        // to other entries valid, so this loop's vector stays put.
        for (Object* c : lists[o])
            subtree(c, out);
    };
    for (int step = 0; step < 400; ++step) {
        // Forty objects first, so a sort meets long runs of equal names.
        const int op = objects.size() < 3 || step < 40 ? 0 : int(rng() % 5);
        // o and q are null only when no object is left, and then op is 0, which uses neither.
        Object* o = objects.empty() ? nullptr : objects[rng() % objects.size()];
        Object* q = objects.empty() ? nullptr : objects[rng() % objects.size()];
        std::vector<Object*> below;
        if (o) subtree(o, &below);
        // Moving o below itself or a descendant would close a cycle. below begins with o, so q ==
        // o counts too; such a step changes nothing and just repeats the checks.
        const bool qBelowO = std::find(below.begin(), below.end(), q) != below.end();
        if (op == 0) { // a new object at the end of the root list
            objects.push_back(new TestObject("MESH"_4cc, names[rng() % 3]));
            lists[nullptr].push_back(objects.back());
        } else if (op == 1 && !qBelowO) { // o moved to the end of q's children
            drop(o);
            o->Unlink();
            q->AddChild(o);
            lists[q].push_back(o);
        } else if (op == 2) { // o moved to the end of the root list
            drop(o);
            o->Unlink();
            o->AddToScene();
            lists[nullptr].push_back(o);
        } else if (op == 3) { // o deleted with its subtree
            // below was gathered beforehand, as the model can't be walked once its entries go.
            // Erasing the keys matters because a later object may be allocated at a freed address
            // and would inherit the old child list.
            drop(o);
            for (Object* d : below) {
                objects.erase(std::find(objects.begin(), objects.end(), d));
                lists.erase(d);
            }
            delete o;
        } else if (op == 4) {
            Object::SortScene();
            // stable_sort keeps ties in their current order, so a match also requires SortScene to
            // be stable from whatever order the earlier steps left.
            for (auto& [owner, list] : lists)
                std::stable_sort(list.begin(), list.end(), [](Object* a, Object* b) {
                    return Object::CompareOrder(a, b) < 0;
                });
        }
        ASSERT_EQ(Siblings(Object::RootList()), lists[nullptr]) << "step " << step;
        for (Object* x : objects)
            ASSERT_EQ(Siblings(x->GetFirstChild()), lists[x]) << "step " << step;
    }
}

TEST_F(SceneListsTest, WorldMatrixCombinesAncestors) {
    auto* parent = new TestObject;
    parent->local.SetIdentity();
    parent->local.Translate(10, 0, 0);
    parent->local.Scale(2, 2, 2); // scales by 2, then moves by 10
    auto* child = ChildOf(parent);
    child->local.Translate(1, 0, 0);
    // The child's origin sits at x = 1 in the parent's space, and 1 * 2 + 10 = 12. Translating
    // before scaling would give (1 + 10) * 2 = 22.
    const OSIVector3 origin = MatrixTransformPoint(child->GetWorldMatrix(), {0, 0, 0});
    EXPECT_FLOAT_EQ(origin.x, 12.0f);
    EXPECT_FLOAT_EQ(origin.y, 0.0f);
    EXPECT_FLOAT_EQ(origin.z, 0.0f);
    const OSIMatrix pw = child->GetParentWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pw[i], parent->local[i]);
    // At the root: the parent matrix is the identity and the world matrix the local one.
    OSIMatrix id, rootParent = parent->GetParentWorldMatrix(), rootWorld = parent->GetWorldMatrix();
    id.SetIdentity();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rootParent[i], id[i]);
        EXPECT_EQ(rootWorld[i], parent->local[i]);
    }
}

TEST_F(SceneListsTest, TransformPointIgnoresProjectionRow) {
    OSIMatrix m;
    m.SetIdentity();
    m.Scale(2, 3, 4);
    // Elements 3, 7 and 11 hold the translation, so (1, 1, 1) goes to (2 + 1, 3 + 2, 4 + 3) = (3,
    // 5, 7).
    m[3] = 1;
    m[7] = 2;
    m[11] = 3;
    const OSIVector3 a = MatrixTransformPoint(m, {1, 1, 1});
    // A projective transform would now divide by 5 + 6 + 7 + 8 = 26. The result has to stay the
    // same, so the last row is never applied.
    m[12] = 5;
    m[13] = 6;
    m[14] = 7;
    m[15] = 8;
    const OSIVector3 b = MatrixTransformPoint(m, {1, 1, 1});
    EXPECT_EQ(a.x, 3.0f);
    EXPECT_EQ(a.y, 5.0f);
    EXPECT_EQ(a.z, 7.0f);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.z, a.z);
}

TEST_F(SceneListsTest, SelectionListHoldsEachObjectOnce) {
    auto* a = new TestObject;
    auto* b = new TestObject;
    Object::AddToSelection(a);
    Object::AddToSelection(b);
    // Adding a again neither duplicates it nor moves it behind b.
    Object::AddToSelection(a);
    EXPECT_EQ(Object::SelectionList(), a);
    EXPECT_EQ(a->GetNextSelected(), b);
    EXPECT_EQ(b->GetNextSelected(), nullptr);
    Object::RemoveFromSelection(a);
    // Removing an object that is no longer listed leaves the rest alone.
    Object::RemoveFromSelection(a);
    EXPECT_EQ(Object::SelectionList(), b);
    Object::RemoveFromSelection(b);
}

// The selected flag and the selection list can disagree. Reading clears the flag although a was
// selected when written, yet a stays listed; Deselect then returns false and leaves the list as it
// is. Deletion must still unlink a, or the list would keep a dangling pointer.
TEST_F(SceneListsTest, ReadingFlagsOverASelectedObjectKeepsItListed) {
    auto* a = new TestObject;
    a->Select(nullptr);
    const Bytes flags = WriteWith([&](OSIFile* f) { return a->WriteFlagsChunk(f, nullptr, ~0u); });
    EXPECT_EQ(ReadWith(flags,
                       [&](OSIFile* f) {
                           EXPECT_EQ(f->Seek(0, 8), 0);
                           return a->ReadFlagsChunk(f, 4);
                       }),
              0);
    EXPECT_FALSE(a->flags & kObjectSelected);
    EXPECT_EQ(Object::SelectionList(), a);
    EXPECT_FALSE(a->Deselect(nullptr));
    EXPECT_EQ(Object::SelectionList(), a);
    delete a;
    EXPECT_EQ(Object::SelectionList(), nullptr);
}

TEST_F(SceneListsTest, DeleteSceneEmptiesEverything) {
    Object::DeleteScene(); // empty: nothing happens
    EXPECT_EQ(Object::RootList(), nullptr);
    auto* p = new TestObject;
    // The selected object is a grandchild of p, so emptying the selection depends on deletion
    // reaching below the root list.
    ChildOf(ChildOf(p))->Select(nullptr);
    Object::Create("PROJ"_4cc);
    EXPECT_NE(TestProject::sInstance, nullptr);
    Object::DeleteScene();
    EXPECT_EQ(Object::RootList(), nullptr);
    EXPECT_EQ(Object::SelectionList(), nullptr);
    EXPECT_EQ(TestProject::sInstance, nullptr);
}

} // namespace
} // namespace scenetest
