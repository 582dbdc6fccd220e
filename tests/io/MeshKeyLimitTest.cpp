// A keyed mesh whose next key would take its record past what a document holds, on the real
// commands: Add Key, and keying through the place every key is made (tools, imports, replayed
// steps), are refused with status 258 and said, the mesh stays as it was, and it still saves,
// reopens, deletes and undoes. The limit is lowered to the mesh's record, so that the new
// document's sphere stands for a mesh of gigabytes.
#include <cstring>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshKF.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "scene/document/Undo.h"
#include "tests/io/CommandsFixture.h"
#include "timeline/keyframe/AddKeyFrameDialog.h"

namespace {

const char* const kTooLarge =
    "An object would hold more than a document can store, so it was left as it was.";

// What a mesh holds: its counts, and a hash of every position, every face's corners as vertex
// numbers and every key's time, matrix and records.
struct Digest {
    int64_t vertices = 0, faces = 0, keys = 0;
    uint64_t hash = 1469598103934665603ull;
    bool operator==(const Digest&) const = default;
};

void Mix(uint64_t* h, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    *h = (*h ^ w) * 1099511628211ull;
}

Digest DigestOf(Object* mesh) {
    Digest d;
    if (!mesh) return d;
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        v->index = int32_t(d.vertices++);
        for (float c : {v->position.x, v->position.y, v->position.z})
            Mix(&d.hash, c);
    }
    for (const MeshFace* f = mesh->faces; f; f = f->next, ++d.faces)
        for (const MeshCorner& c : f->corner)
            Mix(&d.hash, float(c.vertex->index));
    for (ObjectKF* k = mesh->KeyFrames(); k; k = k->next, ++d.keys) {
        const auto* key = static_cast<const MeshKF*>(k);
        Mix(&d.hash, key->time);
        for (float e : key->matrix.m)
            Mix(&d.hash, e);
        for (const MeshKeyVertex* r = key->records; r; r = r->next)
            for (float c : {r->x, r->y, r->z, r->u, r->v, float(r->colour)})
                Mix(&d.hash, c);
    }
    return d;
}

Mesh* FirstMesh() {
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        if (o->GetType() == "MESH"_4cc) return static_cast<Mesh*>(o);
    return nullptr;
}

class MeshKeyLimitTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        if (HasFatalFailure()) return;
        SetAppFileServices(&real);
        NewDocumentAt("scene.cmf");
    }
    void TearDown() override {
        SetMeshRecordLimitForTesting(0);
        CommandsTest::TearDown();
    }
    std::string Message() { return desk->GetMessage().Std(); }

    ProgramFileServices real;
};

TEST_F(MeshKeyLimitTest, AKeyPastTheLimitIsRefusedAndTheMeshSavesReopensDeletesAndUndoes) {
    Mesh* mesh = FirstMesh();
    ASSERT_NE(mesh, nullptr);
    Project* project = Project::Instance();
    // Keys at 0, 1 and 2, each of another placement.
    for (int t = 0; t < 3; ++t) {
        OSIMatrix m;
        m.SetIdentity();
        m.Translate(float(t), 0, 0);
        mesh->Transform(m, 0);
        ASSERT_EQ(mesh->SetKeyFrameAt(float(t), kKeyPartsAll), 0);
    }
    ASSERT_EQ(mesh->CountKeyFrames(), 3);
    SetMeshRecordLimitForTesting(MeshRecordBytes(mesh->RecordCountsWith(0)));
    project->currentTime = 0;
    ASSERT_EQ(mesh->SetTime(0, kKeyPartsAll), 0);
    Modify();
    ASSERT_EQ(SaveDocument(), 0); // at the limit it saves
    const Digest made = DigestOf(mesh);

    // Add Key at a time without a key: refused and said, nothing changed, no step.
    project->currentTime = 3;
    const UndoRing ring = UndoGetRing();
    AddKeyFrameDialog* dialog = AddKeyFrameDialog::Create(mesh);
    ASSERT_NE(dialog, nullptr);
    OSIEvent e;
    e.what = 9;
    e.message = AddKeyFrameDialog::kAdd;
    e.control = dialog->GetControl(AddKeyFrameDialog::kAdd);
    dialog->ControlChanged(e);
    Drain();
    EXPECT_EQ(Message(), kTooLarge);
    EXPECT_EQ(DigestOf(mesh), made);
    EXPECT_EQ(UndoGetRing().current, ring.current);

    // Every other path keys through the same place: refused too.
    EXPECT_EQ(mesh->SetKeyFrameAt(3, kKeyPartsAll), kChunkErrTooLarge);
    EXPECT_EQ(DigestOf(mesh), made);

    // Saved, closed and opened again.
    project->currentTime = 0;
    Modify();
    ASSERT_EQ(SaveDocument(), 0);
    ASSERT_EQ(CloseDocument(), 0);
    OSIFileSpec document;
    ASSERT_EQ(document.SetPath(dir.File("scene.cmf")), 0);
    ASSERT_EQ(ReadDocument(document), 0);
    mesh = FirstMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(DigestOf(mesh), made);

    // Deleted, the deletion undone and redone.
    mesh->Select(nullptr);
    ASSERT_EQ(DeleteSelectedObjects(), 0);
    EXPECT_EQ(FirstMesh(), nullptr);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(DigestOf(FirstMesh()), made);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(FirstMesh(), nullptr);
}

} // namespace
