// Meshes in documents: the default scene's stock mesh, a document with meshes read back the
// same, and the journal's vertex keyframe steps on a mesh.
#include <gtest/gtest.h>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshKF.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"
#include "tests/fixtures/TempDir.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

// Runs a mesh through whole-document operations: creating, closing, reading, saving, undoing and
// redoing. SetUp registers the types and points the program folder, user folder and shell path at
// test locations, so each test can begin with NewDocument and fetch its mesh through FindMesh. The
// folders and the shell are global state, which TearDown puts back or clears after closing the
// document.
class MeshDocumentTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        Camera::RegisterTypes();
        Light::RegisterTypes();
        Project::RegisterType();
        World::RegisterType();
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris"); // the stock mesh data
        OSISetUserResourceFolder(folder.File("user"));
        shell.path = folder.File("mesh.cmf");
        SetDocumentShell(&shell);
    }
    void TearDown() override {
        EXPECT_EQ(UndoCancel(), 0);
        // The shell is a member of this fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        SetDocumentShell(nullptr);
        EXPECT_EQ(CloseDocument(), 0);
        OSISetProgramFolder(saved_);
        OSISetUserResourceFolder("");
        GeometryTest::TearDown();
    }
    // Walks only the root objects and returns the first mesh, or null if there is none; a mesh
    // parented under another object is not found.
    Mesh* FindMesh() {
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (o->GetType() == "MESH"_4cc) return static_cast<Mesh*>(o);
        return nullptr;
    }

    TempDir folder;
    TestShell shell;

private:
    std::string saved_;
};

TEST_F(MeshDocumentTest, DefaultSceneHoldsTheStockMeshAndReadsBackTheSame) {
    ASSERT_EQ(NewDocument(), 0);
    Mesh* mesh = FindMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->CountKeyFrames(), 1);
    EXPECT_GT(mesh->CountVertices(false), 100);
    // The baseline is the file as NewDocument left it, since no test code has saved yet.
    const Bytes first = folder.Read("mesh.cmf");
    const int32_t vertices = mesh->CountVertices(false);
    EXPECT_EQ(CloseDocument(), 0);
    OSIFileSpec file;
    EXPECT_EQ(file.SetPath(shell.path), 0);
    ASSERT_EQ(ReadDocument(file), 0);
    ASSERT_NE(FindMesh(), nullptr);
    EXPECT_EQ(FindMesh()->CountVertices(false), vertices);
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        o->AdoptLoadedIds();
    Project::Instance()->documentModified = 1;
    ASSERT_EQ(SaveDocument(), 0);
    EXPECT_EQ(folder.Read("mesh.cmf"), first);
}

TEST_F(MeshDocumentTest, VertexPositionStepsStoreIntoTheMeshKey) {
    ASSERT_EQ(NewDocument(), 0);
    Mesh* mesh = FindMesh();
    ASSERT_NE(mesh, nullptr);
    auto* key = dynamic_cast<MeshKF*>(mesh->FindKeyFrameAt(0.0f));
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->records, nullptr);
    const float before = key->records->x;
    // Only the live vertex moves here; the key keeps the old x until the store step below copies
    // it.
    mesh->vertices->position.x = before + 7.0f;
    ASSERT_EQ(StoreVertexPositionsInKeyFrame(mesh), 0);
    EXPECT_EQ(key->records->x, before + 7.0f);
    ASSERT_EQ(Undo(), 0);
    key = dynamic_cast<MeshKF*>(mesh->FindKeyFrameAt(0.0f));
    EXPECT_EQ(key->records->x, before);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(key->records->x, before + 7.0f);
}

TEST_F(MeshDocumentTest, NewKeyStepOfAMeshReplaysItsRecords) {
    ASSERT_EQ(NewDocument(), 0);
    Mesh* mesh = FindMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(UndoBegin(), 0);
    ObjectKF* added = nullptr;
    ASSERT_EQ(mesh->NewKeyFrame(&added), 0);
    added->time = 4.0f;
    ASSERT_EQ(mesh->StoreInKeyFrame(added, 0x7FFFFFFF), 0);
    // The two entries are opposites, undo deleting the key and redo creating it, and they share
    // one begin/end pair so that a single Undo or Redo call covers the whole step.
    ASSERT_EQ(UndoRecord(kUndoDirection, mesh, kUndoDeleteKey, added, 0), 0);
    ASSERT_EQ(UndoRecord(kRedoDirection, mesh, kUndoNewKey, added, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    // The id is copied now because Undo removes the key; afterwards the key is looked up by id
    // instead of through the old pointer.
    const int32_t id = added->id;
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(mesh->FindKeyFrameById(id), nullptr);
    ASSERT_EQ(Redo(), 0);
    auto* key = dynamic_cast<MeshKF*>(mesh->FindKeyFrameById(id));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->RecordCount(), mesh->CountVertices(false));
    EXPECT_EQ(key->records->x, mesh->vertices->position.x);
}

} // namespace
} // namespace geomtest
