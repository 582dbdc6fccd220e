// The undo journal: the ring, undo and redo of changes, new and deleted objects, the
// workspace's refusals, damaged and unwritable levels, and the keyframe steps.
#include <filesystem>
#include <new>

#include "platform/host/Host.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

class UndoTest : public DocumentTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless)); // counts the beeps
        shell.newp = 0;
        MakeDocument(DocPath());
        target = new TestObject("MESH"_4cc, "Target");
    }
    // One step changing the target's value.
    [[nodiscard]] OSIErr ChangeValue(TestObject* o, float v) {
        if (OSIErr err = UndoBegin()) return err;
        EXPECT_EQ(UndoRecord(kUndoDirection, o, kUndoChange, nullptr, kValueChunk), 0);
        o->value = v;
        EXPECT_EQ(UndoRecord(kRedoDirection, o, kUndoChange, nullptr, kValueChunk), 0);
        return UndoEnd();
    }
    void TearDown() override {
        DocumentTest::TearDown();
        HostShutdown();
    }
    std::string LevelPath(int level) const { return sandbox.UserResource("UNDO", level); }
    // A workspace that takes back no creation or deletion.
    struct RefuseNewAndDelete : UndoWorkspaceJudge {
        bool Accepts(int32_t, OSIType event) const override {
            return event != kUndoNew && event != kUndoDelete && event != kUndoNewKey &&
                   event != kUndoDeleteKey;
        }
    } refuseNewAndDelete;
    // A workspace that takes back the steps noted for its edited object only.
    struct EditedObjectJudge : UndoWorkspaceJudge {
        int32_t edited = -1;
        bool Accepts(int32_t v, OSIType event) const override {
            return event != kUndoWorkspaceNote || v == edited;
        }
    } editedObjectJudge;

    TestObject* target = nullptr;
};

TEST_F(UndoTest, FortyStepsLeaveThirtyOneUndos) {
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(ChangeValue(target, float(i)), 0);
    const UndoRing ring = UndoGetRing();
    EXPECT_EQ(ring.current, 40 % 32);
    EXPECT_EQ(ring.oldest, (ring.current + 1) % 32);
    for (int i = 0; i < 31; ++i) {
        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(target->value, float(39 - i)) << i;
    }
    ASSERT_EQ(Undo(), 0); // nothing more to undo
    EXPECT_EQ(target->value, 9.0f);
    EXPECT_EQ(UndoGetRing().current, UndoGetRing().oldest);
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(target->value, 40.0f);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(target->value, 40.0f);
}

TEST_F(UndoTest, UndoThenRedoRestoresTheSceneBytes) {
    const Bytes before = SceneBytes();
    ASSERT_EQ(ChangeValue(target, 5.0f), 0);
    ASSERT_EQ(RecordFlagsChange(target, target->flags, target->flags | kObjectHidden), 0);
    const Bytes after = SceneBytes();
    ASSERT_EQ(Undo(), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_TRUE(SameBytes(SceneBytes(), before));
    ASSERT_EQ(Redo(), 0);
    ASSERT_EQ(Redo(), 0);
    EXPECT_TRUE(SameBytes(SceneBytes(), after));
    EXPECT_EQ(Project::Instance()->documentModified, 1);
}

// After a save the document is unmodified; an undo or redo that changes the scene must mark it
// again, or the next save writes nothing. A refused step or nothing to undo changes nothing.
TEST_F(UndoTest, UndoAndRedoMarkASavedDocumentModified) {
    int32_t& modified = Project::Instance()->documentModified;
    ASSERT_EQ(ChangeValue(target, 5.0f), 0);
    modified = 0;
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 0.0f);
    EXPECT_EQ(modified, 1) << "undo";
    modified = 0;
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(target->value, 5.0f);
    EXPECT_EQ(modified, 1) << "redo";

    modified = 0;
    ASSERT_EQ(Redo(), 0); // nothing to redo
    EXPECT_EQ(modified, 0) << "nothing to redo";
    editedObjectJudge.edited = -5;
    RegisterUndoWorkspaceJudge(&editedObjectJudge);
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, nullptr, kUndoWorkspaceNote, nullptr, 7), 0);
    ASSERT_EQ(UndoEnd(), 0);
    modified = 0;
    ASSERT_EQ(Undo(), 0); // refused by the workspace
    EXPECT_EQ(modified, 0) << "refused undo";
    RegisterUndoWorkspaceJudge(nullptr);
}

TEST_F(UndoTest, NewObjectStep) {
    ASSERT_EQ(UndoBegin(), 0);
    auto* made = new TestObject("MESH"_4cc, "Made");
    made->SetKeyFrameAt(0.0f, kKeyPartsAll);
    made->Unlink();
    target->AddChild(made);
    const int32_t id = made->GetId(), keyId = made->KeyFrames()->id;
    EXPECT_EQ(UndoRecord(kUndoDirection, made, kUndoDelete, nullptr, 0), 0);
    EXPECT_EQ(UndoRecord(kRedoDirection, made, kUndoNew, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    const Bytes withIt = SceneBytes();
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(Object::FindById(id), nullptr);
    EXPECT_EQ(target->GetFirstChild(), nullptr);
    ASSERT_EQ(Redo(), 0);
    Object* back = Object::FindById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetParent(), target);
    EXPECT_EQ(back->KeyFrames()->id, keyId);
    EXPECT_TRUE(SameBytes(SceneBytes(), withIt));
}

TEST_F(UndoTest, DeletionStepBringsBackTheSubtree) {
    auto* child = new TestObject("MESH"_4cc, "Child");
    child->Unlink();
    target->AddChild(child);
    auto* grandChild = new TestObject("MESH"_4cc, "Grandchild");
    grandChild->Unlink();
    child->AddChild(grandChild);
    child->SetKeyFrameAt(1.0f, kKeyPartsAll);
    const Bytes before = SceneBytes();
    const int32_t childId = child->GetId(), grandId = grandChild->GetId();

    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, child, kUndoNew, nullptr, 0), 0);
    EXPECT_EQ(UndoRecord(kRedoDirection, child, kUndoDelete, nullptr, 0), 0);
    delete child;
    ASSERT_EQ(UndoEnd(), 0);
    EXPECT_EQ(Object::FindById(grandId), nullptr);

    ASSERT_EQ(Undo(), 0);
    Object* back = Object::FindById(childId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetParent(), target);
    ASSERT_NE(Object::FindById(grandId), nullptr);
    EXPECT_EQ(Object::FindById(grandId)->GetParent(), back);
    EXPECT_TRUE(SameBytes(SceneBytes(), before));
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(Object::FindById(childId), nullptr);
}

TEST_F(UndoTest, WorkspaceRefusesNewAndDeleteSteps) {
    ASSERT_EQ(UndoBegin(), 0);
    auto* made = new TestObject("MESH"_4cc, "Made");
    const int32_t madeId = made->GetId();
    EXPECT_EQ(UndoRecord(kUndoDirection, made, kUndoDelete, nullptr, 0), 0);
    EXPECT_EQ(UndoRecord(kRedoDirection, made, kUndoNew, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    ASSERT_EQ(ChangeValue(target, 2.0f), 0);

    RegisterUndoWorkspaceJudge(&refuseNewAndDelete);
    ASSERT_EQ(Undo(), 0); // the value step is allowed
    EXPECT_EQ(target->value, 0.0f);
    const Bytes before = SceneBytes();
    const UndoRing ring = UndoGetRing();
    ASSERT_EQ(Undo(), 0); // the creation step is refused whole
    EXPECT_TRUE(SameBytes(SceneBytes(), before));
    EXPECT_EQ(UndoGetRing().current, ring.current);
    RegisterUndoWorkspaceJudge(nullptr); // as in the Composer workspace
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(Object::FindById(madeId), nullptr);
}

TEST_F(UndoTest, WorkspaceNoteIsJudgedAndChangesNothing) {
    int32_t& edited = editedObjectJudge.edited;
    edited = target->GetId();
    RegisterUndoWorkspaceJudge(&editedObjectJudge);
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(
        UndoRecord(kUndoDirection, nullptr, kUndoWorkspaceNote, nullptr, uint32_t(target->GetId())),
        0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoChange, nullptr, kValueChunk), 0);
    target->value = 3.0f;
    ASSERT_EQ(UndoEnd(), 0);
    edited = -5;
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 3.0f);
    edited = target->GetId();
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 0.0f);
}

TEST_F(UndoTest, DamagedLevelChangesNothing) {
    auto* other = new TestObject("MESH"_4cc, "Other");
    // A step of two changes; then the second object goes without a record.
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoChange, nullptr, kValueChunk), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, other, kUndoChange, nullptr, kValueChunk), 0);
    target->value = 1.0f;
    other->value = 1.0f;
    ASSERT_EQ(UndoEnd(), 0);
    const Bytes level = FileBytes(LevelPath(0));
    const Bytes before = SceneBytes();

    struct Case {
        std::string what;
        Bytes bytes;
        OSIErr status;
    };
    std::vector<Case> cases;
    for (size_t cut : {size_t(2), size_t(10), level.size() / 2, level.size() - 6, level.size() - 2})
        cases.push_back(
            {"cut at " + std::to_string(cut), Bytes(level.begin(), level.begin() + long(cut)), 1});
    Bytes sizeTooBig = level;
    sizeTooBig[8] = 0x7F;
    cases.push_back({"record size past the end", sizeTooBig, 1});
    Bytes innerSize = level;
    innerSize[12 + 4 + 7] ^= 0x04; // the object record's own size
    cases.push_back({"inner record size", innerSize, 1});
    Bytes direction = level;
    direction[0] = 'X';
    cases.push_back({"unknown direction", direction, 1});
    for (const Case& c : cases) {
        PutFile(LevelPath(0), c.bytes);
        EXPECT_EQ(Undo(), c.status) << c.what;
        EXPECT_TRUE(SameBytes(SceneBytes(), before)) << c.what;
        EXPECT_EQ(UndoGetRing().current, 1) << c.what;
    }
    // The second object is gone: status 1, and the first is not changed either.
    PutFile(LevelPath(0), level);
    delete other;
    const Bytes without = SceneBytes();
    EXPECT_EQ(Undo(), 1);
    EXPECT_TRUE(SameBytes(SceneBytes(), without));
    EXPECT_EQ(target->value, 1.0f);
    // A level file that is missing: the open's status.
    std::filesystem::remove(SystemPath(LevelPath(0)));
    EXPECT_EQ(Undo(), 1);
}

TEST_F(UndoTest, UnwritableStepDoesNotMoveTheRing) {
    ASSERT_EQ(ChangeValue(target, 1.0f), 0);
    const Bytes level0 = FileBytes(LevelPath(0));
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    EXPECT_EQ(ChangeValue(target, 2.0f), kOSIErrIO);
    EXPECT_EQ(UndoGetRing().current, 1);
    // A step larger than the stream buffer fails while recording and is reported.
    const int beeps = HostBeepCount();
    ASSERT_EQ(UndoBegin(), 0);
    // The records past the buffer fail; the step keeps the failure for UndoEnd.
    for (int i = 0; i < 400; ++i)
        (void)UndoRecord(kUndoDirection, target, kUndoNew, nullptr, 0);
    EXPECT_EQ(UndoEnd(), kOSIErrIO);
    EXPECT_FALSE(shell.errors.empty());
    EXPECT_EQ(HostBeepCount(), beeps);
    EXPECT_EQ(UndoGetRing().current, 1);
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(FileBytes(LevelPath(0)), level0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 0.0f);
}

TEST_F(UndoTest, CancelAndNewStepsAfterUndo) {
    ASSERT_EQ(ChangeValue(target, 1.0f), 0);
    ASSERT_EQ(ChangeValue(target, 2.0f), 0);
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoChange, nullptr, kValueChunk), 0);
    ASSERT_EQ(UndoSuspend(), 0);
    ASSERT_EQ(UndoResume(), 0);
    ASSERT_EQ(UndoCancel(), 0);
    EXPECT_EQ(UndoGetRing().current, 2);
    ASSERT_EQ(Undo(), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 0.0f);
    ASSERT_EQ(ChangeValue(target, 7.0f), 0);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(target->value, 7.0f);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 0.0f);
    // An unknown event is refused with a beep.
    const int beeps = HostBeepCount();
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, "WHAT"_4cc, nullptr, 0), 1);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(UndoCancel(), 0);
}

TEST_F(UndoTest, SuspendedStepKeepsItsRecords) {
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoChange, nullptr, kValueChunk), 0);
    ASSERT_EQ(UndoSuspend(), 0);
    target->value = 4.0f; // the drag
    ASSERT_EQ(UndoResume(), 0);
    EXPECT_EQ(UndoRecord(kRedoDirection, target, kUndoChange, nullptr, kValueChunk), 0);
    ASSERT_EQ(UndoEnd(), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 0.0f);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(target->value, 4.0f);
}

TEST_F(UndoTest, KeyFrameStepsAndTheirChanges) {
    // No key at the current time: a beep and no step.
    const int beeps = HostBeepCount();
    EXPECT_EQ(StoreVertexPositionsInKeyFrame(target), 0);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(UndoGetRing().current, 0);

    target->SetKeyFrameAt(0.0f, kKeyPartsAll);
    auto* key = static_cast<TestKF*>(target->KeyFrames());
    ASSERT_EQ(StoreObjectInKeyFrame(target), 0);
    EXPECT_EQ(UndoGetRing().current, 1);
    // The selection's keys at the current time, one step (mask 8 is the test key's value).
    target->Select(nullptr);
    target->value = 6.0f;
    ASSERT_EQ(StoreSelectionTransformsInKeyFrames(), 0);
    EXPECT_EQ(key->value, 6.0f);
    TestKF redo, undo;
    ASSERT_EQ(UndoReplayKeyFrameChanges(target, &redo, &undo), 0);
    EXPECT_EQ(redo.value, 6.0f);
    EXPECT_EQ(undo.value, 0.0f);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(key->value, 0.0f);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(key->value, 6.0f);

    // A step that holds another record is not a keyframe change.
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoChangeKey, key, 0xFFFFFFFF), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoChange, nullptr, kValueChunk), 0);
    EXPECT_EQ(UndoRecord(kRedoDirection, target, kUndoChangeKey, key, 0xFFFFFFFF), 0);
    ASSERT_EQ(UndoEnd(), 0);
    EXPECT_EQ(UndoReplayKeyFrameChanges(target, &redo, &undo), 1);

    // Keys made and deleted in steps.
    ASSERT_EQ(UndoBegin(), 0);
    ObjectKF* added = nullptr;
    ASSERT_EQ(target->NewKeyFrame(&added), 0);
    added->time = 4.0f;
    EXPECT_EQ(UndoRecord(kUndoDirection, target, kUndoDeleteKey, added, 0), 0);
    EXPECT_EQ(UndoRecord(kRedoDirection, target, kUndoNewKey, added, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    const int32_t addedId = added->id;
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->FindKeyFrameById(addedId), nullptr);
    ASSERT_EQ(Redo(), 0);
    ASSERT_NE(target->FindKeyFrameById(addedId), nullptr);
    EXPECT_EQ(target->FindKeyFrameById(addedId)->time, 4.0f);
}

TEST_F(UndoTest, ParentChangeStep) {
    auto* other = new TestObject("MESH"_4cc, "Other");
    ASSERT_EQ(UndoBegin(), 0);
    EXPECT_EQ(UndoRecord(kUndoDirection, other, kUndoChangeParent, nullptr, 0), 0);
    other->Unlink();
    target->AddChild(other);
    EXPECT_EQ(UndoRecord(kRedoDirection, other, kUndoChangeParent, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(other->GetParent(), nullptr);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(other->GetParent(), target);
}

// Running out of memory in a step (the level's path, its temporary file, a record, the commit)
// fails that step and leaves the ring where it was: nothing escapes the journal, and it records
// again afterwards.
TEST_F(UndoTest, AStepThatRunsOutOfMemoryFailsQuietly) {
    // The allocations of one whole step, each made to fail in turn.
    allocfail::FailAt(1L << 40);
    ASSERT_EQ(ChangeValue(target, 3.0f), 0);
    const long perStep = allocfail::Counted();
    allocfail::Disarm();
    ASSERT_GT(perStep, 3);
    int failed = 0;
    for (long n = 0; n < perStep; ++n) {
        SCOPED_TRACE(n);
        const UndoRing before = UndoGetRing();
        OSIErr begin = 0, end = 0;
        allocfail::FailAt(n);
        try {
            begin = UndoBegin();
            (void)UndoRecord(kUndoDirection, target, kUndoChange, nullptr, kValueChunk);
            target->value = float(n);
            (void)UndoRecord(kRedoDirection, target, kUndoChange, nullptr, kValueChunk);
            end = UndoEnd();
        } catch (const std::bad_alloc&) {
            allocfail::Disarm();
            ADD_FAILURE() << "allocation " << n << " escaped the journal";
            (void)UndoCancel();
            continue;
        }
        allocfail::Disarm();
        if (end == 0) continue; // a step that got through its failure
        ++failed;
        // A step that could not begin fails its records as unopened.
        EXPECT_TRUE(begin == kOSIErrMemory || (begin == 0 && end == kOSIErrMemory))
            << begin << " " << end;
        EXPECT_EQ(UndoGetRing().current, before.current);
    }
    EXPECT_GT(failed, 2);
    ASSERT_EQ(ChangeValue(target, 7.0f), 0);
    ASSERT_EQ(ChangeValue(target, 8.0f), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(target->value, 7.0f);
}

} // namespace
} // namespace scenetest
