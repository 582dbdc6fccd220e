// Duplication and deletion of objects: subtrees with fresh ids as one undo step, placement under
// the source's parent, types that are not duplicated, failures that leave nothing behind, the
// in-memory round trip, deleting with undo, and keys kept in world placement across an undone
// change of parent. Also the mesh copy, join and lookup helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"
#include "tests/geometry/EditTestSupport.h"

namespace geomtest {
namespace {

// Runs each test on a new document whose folders lie in a temporary directory, with the fixture's
// own shell installed to collect reported errors. Tests build keyed tetrahedra with Tetra, relink
// them with Adopt, then snapshot the scene, run the operation and compare. SceneIds gives the ids
// of objects and keys together, Roots the root list as pointers in order, and the undo ring's
// current index shows whether a step was made. Objects that an undo or redo may rebuild are looked
// up again by id or list position.
class DuplicationTest : public EditTest {
protected:
    // The types, folders and shell are all set before NewDocument, so the document is made with
    // them in place. The program folder is read before it is replaced, because TearDown puts it
    // back.
    void SetUp() override {
        EditTest::SetUp();
        Camera::RegisterTypes();
        Light::RegisterTypes();
        Project::RegisterType();
        World::RegisterType();
        savedProgram_ = OSIProgramFolder();
        OSISetProgramFolder(folder.File("program"));
        OSISetUserResourceFolder(folder.File("user"));
        shell.path = folder.File("scene.cmf");
        shell.newScene = 0;
        SetDocumentShell(&shell);
        ASSERT_EQ(NewDocument(), 0);
    }
    // Works back through SetUp: the undo state and the document go first, while the shell and
    // folders still stand. The shell is a member of the fixture, so the global pointer to it must
    // be cleared before the fixture is destroyed.
    void TearDown() override {
        EXPECT_EQ(UndoCancel(), 0);
        EXPECT_EQ(CloseDocument(), 0);
        SetDocumentShell(nullptr);
        OSISetProgramFolder(savedProgram_);
        OSISetUserResourceFolder("");
        EditTest::TearDown();
    }

    // A keyed tetrahedron on the root list.
    static Mesh* Tetra(const char* name, float x) {
        // Four vertices and four faces wound outward; the counts of 4 and 8 in later tests rest on
        // this.
        Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                           {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
        m->name = name;
        m->localMatrix.Translate(x, 0, 0);
        // The key is set after the move so that it holds the placement. Each mesh therefore owns
        // exactly one key, which the id counts depend on. EXPECT is used because ASSERT cannot
        // appear in a function that returns a value.
        EXPECT_EQ(m->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        return m;
    }
    // The child leaves its present list first, so it is never linked in two places at once.
    static void Adopt(Object* parent, Object* child) {
        child->Unlink();
        parent->AddChild(child);
    }
    // The flat list is rebuilt first because objects may have come or gone since the last walk.
    // Object and key ids share one set, so an id used twice makes the set smaller than expected.
    static std::set<int32_t> SceneIds() {
        std::set<int32_t> ids;
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            ids.insert(o->GetId());
            for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
                ids.insert(k->id);
        }
        return ids;
    }
    static std::vector<Object*> Roots() {
        std::vector<Object*> r;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            r.push_back(o);
        return r;
    }
    // Returns the first match in flat-list order. A duplicate keeps its source's name, so after
    // duplicating a name no longer picks out one object.
    static Object* Named(const char* name) {
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
            if (o->name == OSIString(name)) return o;
        return nullptr;
    }

    TempDir folder;
    TestShell shell;

private:
    std::string savedProgram_;
};

TEST_F(DuplicationTest, SelectedSubtreeIsDuplicatedWithFreshIdsAsOneStep) {
    Mesh* parent = Tetra("Parent", 2.0f);
    Adopt(parent, Tetra("Child", 1.0f));
    // Only the parent is selected; the child has to come along as part of its subtree.
    parent->Select(nullptr);
    const std::set<int32_t> before = SceneIds();
    const std::vector<Object*> roots = Roots();
    const UndoRing ring = UndoGetRing();
    ASSERT_EQ(DuplicateSelectedObjects(), 0);
    // The index wraps, so from the last slot one step leads to 0. Two objects are copied, yet the
    // ring moves by one.
    EXPECT_EQ(UndoGetRing().current, (ring.current + 1) % kUndoLevelCount);
    std::vector<Object*> now = Roots();
    ASSERT_EQ(now.size(), roots.size() + 1);
    auto* copy = dynamic_cast<Mesh*>(now.back());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetFirstChild(), nullptr);
    EXPECT_EQ(copy->GetFirstChild()->name, OSIString("Child"));
    EXPECT_EQ(copy->name, OSIString("Parent"));
    // Element 3 is the x translation: Tetra moved the parent by 2, so the copy must read 2 as
    // well.
    EXPECT_FLOAT_EQ(copy->localMatrix[3], 2.0f);
    EXPECT_EQ(FaceIndices(copy), FaceIndices(parent));
    EXPECT_EQ(copy->flags & kObjectSelected, 0u);
    EXPECT_NE(parent->flags & kObjectSelected, 0u);
    std::set<int32_t> fresh;
    for (int32_t id : SceneIds())
        if (!before.count(id)) fresh.insert(id);
    EXPECT_EQ(fresh.size(), 4u); // two objects and their two keys
    const int32_t copyId = copy->GetId();
    ASSERT_EQ(Undo(), 0);
    // Comparing pointers shows that the sources were left in place, not rebuilt. The copy is
    // checked by id after the redo, since its old pointer may no longer be valid.
    EXPECT_EQ(Roots(), roots);
    EXPECT_EQ(SceneIds(), before);
    ASSERT_EQ(Redo(), 0);
    ASSERT_EQ(Roots().size(), roots.size() + 1);
    EXPECT_EQ(Roots().back()->GetId(), copyId);
    EXPECT_NE(Roots().back()->GetFirstChild(), nullptr);
}

TEST_F(DuplicationTest, ChildrenStayUnderTheirParentAndOtherTypesAreNotDuplicated) {
    Mesh* parent = Tetra("Parent", 0.0f);
    Adopt(parent, Tetra("First", 0.0f));
    Adopt(parent, Tetra("Second", 0.0f));
    Object* d = DuplicateObject(Named("First"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetParent(), parent);
    EXPECT_EQ(d->GetNextSibling(), nullptr); // last child
    // The order is now First, Second, copy: the duplicate goes to the end, not next to its source.
    EXPECT_EQ(parent->GetFirstChild()->GetNextSibling()->name, OSIString("Second"));
    Object* light = Object::Create("LIGR"_4cc);
    ASSERT_NE(light, nullptr);
    Object* lightCopy = DuplicateObject(light);
    ASSERT_NE(lightCopy, nullptr);
    EXPECT_EQ(lightCopy->GetType(), "LIGR"_4cc);
    EXPECT_EQ(Roots().back(), lightCopy);
    // Cameras, the project and the world give null and no report; nor is a step made for them.
    const size_t count = Roots().size();
    Object* camera = Object::Create("CAM "_4cc);
    ASSERT_NE(camera, nullptr);
    for (Object* o :
         {camera, static_cast<Object*>(Project::Instance()), static_cast<Object*>(World::Get())}) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(DuplicateObject(o), nullptr);
        // Selecting all three makes the call below meet only types it skips; it must still return
        // 0.
        o->Select(nullptr);
    }
    const UndoRing ring = UndoGetRing();
    EXPECT_EQ(DuplicateSelectedObjects(), 0);
    EXPECT_EQ(UndoGetRing().current, ring.current);
    EXPECT_EQ(Roots().size(), count + 1); // the camera only
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(DuplicationTest, RoundTripTouchesNoFolder) {
    Mesh* m = Tetra("Mesh", 0.0f);
    // Neither folder exists (nor could be made under a file): nothing may be written anywhere.
    const std::string blocked = folder.File("scene.cmf") + "/no";
    OSISetProgramFolder(blocked);
    OSISetUserResourceFolder(blocked);
    // Counts entries at every depth, so a file or folder left anywhere below the temporary
    // directory changes the number.
    const auto entries = [this] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::recursive_directory_iterator(folder.SystemFolder()))
            ++n;
        return n;
    };
    const size_t files = entries();
    Object* d = DuplicateObject(m);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CountVertices(false), 4);
    EXPECT_EQ(entries(), files);
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(DuplicationTest, FailedDuplicateIsReportedOnceAndLeavesNothing) {
    Mesh* m = Tetra("Mesh", 0.0f);
    // A child of a type the factory does not make here: reading the copy back fails.
    auto* odd = new scenetest::TestObject("VSMO"_4cc, "Smoke");
    Adopt(m, odd);
    // A precondition: were this type registered, the copy could be read back and the failure would
    // not occur.
    ASSERT_FALSE(Object::IsRegistered("VSMO"_4cc));
    const std::vector<Object*> roots = Roots();
    const std::set<int32_t> ids = SceneIds();
    EXPECT_EQ(DuplicateObject(m), nullptr);
    // Comparing the whole vector checks both the code and that it was reported exactly once.
    EXPECT_EQ(shell.errors, std::vector<OSIErr>{kOSIErrMemory});
    EXPECT_EQ(Roots(), roots);
    EXPECT_EQ(SceneIds(), ids);
    EXPECT_EQ(m->GetFirstChild(), odd);
}

TEST_F(DuplicationTest, DeletingTheSelectionIsOneStepThatUndoes) {
    Mesh* parent = Tetra("Parent", 0.0f);
    Mesh* child = Tetra("Child", 0.0f);
    Adopt(parent, child);
    Mesh* other = Tetra("Other", 0.0f);
    Mesh* locked = Tetra("Locked", 0.0f);
    locked->flags |= kObjectLocked;
    // Ids are kept because the objects are deleted and the undo brings them back under the same
    // ids, not necessarily at the same addresses.
    const int32_t parentId = parent->GetId(), childId = child->GetId(), otherId = other->GetId();
    const int32_t keyId = child->KeyFrames()->id;
    // The child is selected ahead of its parent, so it is reached both by itself and through the
    // parent's subtree, and must still be deleted only once.
    for (Object* o : {static_cast<Object*>(child), static_cast<Object*>(parent),
                      static_cast<Object*>(other), static_cast<Object*>(locked)})
        o->Select(nullptr);
    ASSERT_EQ(DeleteSelectedObjects(), 0);
    EXPECT_EQ(Object::FindById(parentId), nullptr);
    EXPECT_EQ(Object::FindById(childId), nullptr);
    EXPECT_EQ(Object::FindById(otherId), nullptr);
    EXPECT_EQ(Object::SelectionList(), locked); // protected objects stay selected
    EXPECT_EQ(locked->GetNextSelected(), nullptr);
    ASSERT_EQ(Undo(), 0);
    Object* back = Object::FindById(parentId);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(Object::FindById(otherId), nullptr);
    Object* backChild = Object::FindById(childId);
    ASSERT_NE(backChild, nullptr);
    EXPECT_EQ(backChild->GetParent(), back);
    EXPECT_EQ(backChild->GetNextSibling(), nullptr); // journalled once, with its parent
    EXPECT_EQ(backChild->KeyFrames()->id, keyId);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(Object::FindById(parentId), nullptr);
    EXPECT_EQ(Object::FindById(otherId), nullptr);
    // Only protected objects selected: nothing deleted, no step.
    const UndoRing ring = UndoGetRing();
    ASSERT_EQ(DeleteSelectedObjects(), 0);
    EXPECT_EQ(UndoGetRing().current, ring.current);
    EXPECT_TRUE(Object::IsInScene(locked));
}

TEST_F(DuplicationTest, UndoingAChangeOfParentKeepsAnAnimatedObjectInPlace) {
    Mesh* parent = Tetra("Parent", 10.0f);
    parent->localMatrix.Rotate(0.5f, 0, 0, 1);
    // Replaces the key Tetra made at time 0, which lacks the rotation.
    ASSERT_EQ(parent->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    Mesh* m = Tetra("Moving", 1.0f);
    m->localMatrix.SetIdentity();
    m->localMatrix.Translate(1, 2, 3);
    ASSERT_EQ(m->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    // Added to the first translation, this puts the key at time 2 at (5, 2, 3), against (1, 2, 3)
    // at time 0.
    m->localMatrix.Translate(4, 0, 0);
    ASSERT_EQ(m->SetKeyFrameAt(2.0f, kKeyPartsAll), 0);
    // Moves the project's time before reading, so the matrix comes from the keys at that time. The
    // time stays there afterwards: the change of parent below runs at time 2.
    const auto worldAt = [m](float t) {
        Project::Get()->SetTime(t);
        return m->GetWorldMatrix();
    };
    const auto expectSame = [](const OSIMatrix& a, const OSIMatrix& b, const char* when) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-4) << when << " element " << i;
    };
    const OSIMatrix at0 = worldAt(0.0f), at2 = worldAt(2.0f);
    // The hierarchy command's step: keys to world, relink, keys back under the new parent.
    ASSERT_EQ(UndoBegin(), 0);
    // The undo record is taken before anything changes and the redo record after all of it, so
    // each holds the state it has to bring back.
    ASSERT_EQ(UndoRecord(kUndoDirection, m, kUndoChangeParent, nullptr, 0), 0);
    // Must run while the old parent is still linked, and its inverse partner only after Adopt,
    // since each works with the parent the object has at that moment.
    ObjectTransformKeysByParentMatrix(m, 0, Project::Get()->GetTime());
    Adopt(parent, m);
    ObjectTransformKeysByInverseParentMatrix(m, 0, Project::Get()->GetTime());
    ASSERT_EQ(UndoRecord(kRedoDirection, m, kUndoChangeParent, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    expectSame(worldAt(0.0f), at0, "linked, t 0");
    expectSame(worldAt(2.0f), at2, "linked, t 2");
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(m->GetParent(), nullptr);
    expectSame(worldAt(0.0f), at0, "undone, t 0");
    expectSame(worldAt(2.0f), at2, "undone, t 2");
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(m->GetParent(), parent);
    expectSame(worldAt(0.0f), at0, "redone, t 0");
    expectSame(worldAt(2.0f), at2, "redone, t 2");
}

TEST_F(DuplicationTest, MeshCopiesJoinsAndLookups) {
    Mesh* a = Tetra("A", 3.0f);
    // With true, the name and placement are copied, but no geometry and no keys.
    Mesh* empty = MeshDuplicate(a, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->vertices, nullptr);
    EXPECT_EQ(empty->faces, nullptr);
    EXPECT_EQ(empty->name, OSIString("A"));
    EXPECT_FLOAT_EQ(empty->localMatrix[3], 3.0f);
    EXPECT_EQ(empty->KeyFrames(), nullptr);
    Mesh* copy = MeshDuplicate(a, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(FaceIndices(copy), FaceIndices(a));
    // A full copy leaves in the source vertex's scratch a pointer to its counterpart, first to
    // first here.
    EXPECT_EQ(reinterpret_cast<MeshVertex*>(a->vertices->scratch), copy->vertices);
    EXPECT_EQ(MeshDuplicate(nullptr, false), nullptr);
    // Joining: the first's records first, the second deleted.
    EXPECT_EQ(JoinMeshes(nullptr, copy), copy);
    EXPECT_EQ(JoinMeshes(copy, nullptr), copy);
    // Saved before the join, which deletes the second mesh. Its vertex records move over rather
    // than being copied, so this pointer turns up at index 4, after the first mesh's four.
    MeshVertex* firstOfSecond = copy->vertices;
    Object* joined = JoinMeshes(a, copy);
    EXPECT_EQ(joined, a);
    EXPECT_FALSE(Object::IsInScene(copy));
    EXPECT_EQ(a->CountVertices(false), 8);
    EXPECT_EQ(a->CountFaces(false), 8);
    EXPECT_EQ(VertexTable(a)[4], firstOfSecond);
    // Lookup by type and position in the flat list; the menu list is handed over.
    EXPECT_EQ(FindObjectOfType("MESH"_4cc, nullptr, 0), a);
    EXPECT_EQ(FindObjectOfType("MESH"_4cc, new OSIStringList, 1), empty);
    EXPECT_EQ(FindObjectOfType("MESH"_4cc, nullptr, 2), nullptr);
}

} // namespace
} // namespace geomtest
