// CMF documents: header, new, read, save and save-as, round trips, damaged files and a full
// disk.
#include <algorithm>

#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

// Builds the 16 bytes that open a document, as four big-endian words: the code, the size 8 of the
// two words after it, the format code and the version. Tests pass another version to see it
// refused.
Bytes Header(uint32_t version = 200) {
    Bytes b;
    Put(b, "HEAD"_4cc);
    Put(b, 8);
    Put(b, "CMF "_4cc);
    Put(b, version);
    return b;
}

// Offsets of the root records of a document: {start, end} of each.
std::vector<std::pair<size_t, size_t>> RecordSpans(const Bytes& doc) {
    std::vector<std::pair<size_t, size_t>> spans;
    size_t at = 16;
    while (at + 8 <= doc.size()) {
        // The size is big-endian and leaves out the 8 bytes of type and size. Size bytes 00 00 01
        // 02 give 258, so a record at 16 spans 16 to 16 + 8 + 258 = 282.
        const uint32_t n = uint32_t(doc[at + 4]) << 24 | uint32_t(doc[at + 5]) << 16 |
                           uint32_t(doc[at + 6]) << 8 | doc[at + 7];
        spans.push_back({at, at + 8 + n});
        at += 8 + n;
    }
    return spans;
}

// Adds to the document fixture a builder for a document with varied content, so that the round
// trip and the damage tests have parents, children, several keys and changed settings to work on.
class DocumentFileTest : public DocumentTest {
protected:
    // A document holding every kind of object: the default scene (camera, parallel light,
    // stock mesh with a child), a radial and a spot light, a camera under the mesh, World
    // keys at 0, 5 and 10 and changed Project settings.
    void BuildRichDocument(const std::string& path) {
        // NewDocument asks the shell for this value, so it is set first. 7 is 6, which brings the
        // parallel light and the mesh, plus 1, which brings the radial light.
        shell.newp = 7;
        MakeDocument(path);
        Project* p = Project::Instance();
        p->startTime = 1.0f;
        p->endTime = 7.5f;
        p->outputWidth = 800;
        p->vectorColour502[1] = 0.75f;
        World* w = World::Get();
        w->mode = kWorldSky;
        w->backdropDepth = -1234.0f;
        w->settings.hazeFalloff = 40.0f;
        w->SetKeyFrameAt(5.0f, kKeyPartsAll);
        // Changed between the two keys, so the keys at 5 and 10 hold different cloud cover. The
        // key at 0 came with the new document.
        w->settings.cloudCover = 0.8f;
        w->SetKeyFrameAt(10.0f, kKeyPartsAll);
        LightSpot::Create()->SetKeyFrameAt(0.0f, kKeyPartsAll);
        Camera* c = Camera::Create();
        c->SetKeyFrameAt(2.0f, kKeyPartsAll);
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
            if (o->GetType() == "MESH"_4cc) {
                c->Unlink();
                o->AddChild(c);
                break;
            }
        }
        // Direct assignments to fields leave this flag alone, and SaveDocument writes nothing
        // while it is 0.
        p->documentModified = 1;
        ASSERT_EQ(SaveDocument(), 0);
    }
};

TEST_F(DocumentFileTest, HeaderWordsAndRefusals) {
    const Bytes written = WriteWith([](OSIFile* f) { return WriteDocumentHeader(f); });
    EXPECT_EQ(written, Header());
    struct Case {
        int word;
        uint32_t value;
    } cases[] = {{0, "HEAP"_4cc}, {1, 9}, {2, "CMF2"_4cc}, {3, 199}, {3, 201}};
    for (const Case& c : cases) {
        Bytes b = Header();
        // Patching the two low bytes of a word is enough, because the wrong values differ from the
        // right ones in those alone: HEAP from HEAD in the last letter, 199 from 200 in the last
        // byte.
        b[size_t(c.word) * 4 + 3] = uint8_t(c.value);
        b[size_t(c.word) * 4 + 2] = uint8_t(c.value >> 8);
        EXPECT_EQ(ReadWith(b, [](OSIFile* f) { return ReadDocumentHeader(f); }), 1) << c.word;
    }
    const Bytes header = Header();
    EXPECT_EQ(ReadWith(Bytes(header.begin(), header.begin() + 10),
                       [](OSIFile* f) { return ReadDocumentHeader(f); }),
              kOSIErrEOF);
}

TEST_F(DocumentFileTest, Version199IsRefusedAndLeavesNoScene) {
    PutFile(DocPath(), Header(199));
    EXPECT_EQ(ReadDocument(Spec(DocPath())), 1);
    EXPECT_EQ(Object::RootList(), nullptr);
    EXPECT_EQ(shell.opened, 0);
}

TEST_F(DocumentFileTest, HeaderOnlyFileGivesTheFixedScene) {
    PutFile(DocPath(), Header());
    ASSERT_EQ(ReadDocument(Spec(DocPath())), 0);
    // The Project, the World and the four fixed cameras exist although the file has no records.
    // The Project has no keys; the others get one at time 0.
    EXPECT_EQ(CountRoots(), 6);
    EXPECT_EQ(Project::Instance()->CountKeyFrames(), 0);
    for (Object* o :
         {static_cast<Object*>(World::Instance()), static_cast<Object*>(CameraFront::Instance()),
          static_cast<Object*>(CameraRight::Instance()),
          static_cast<Object*>(CameraTop::Instance()),
          static_cast<Object*>(CameraIso::Instance())}) {
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->CountKeyFrames(), 1);
        EXPECT_EQ(o->KeyFrames()->time, 0.0f);
    }
    EXPECT_EQ(Project::Instance()->documentModified, 0);
    EXPECT_EQ(Project::Instance()->documentFile.PathStd(), DocPath());
    EXPECT_EQ(shell.opened, 1);
}

TEST_F(DocumentFileTest, NewDocumentHoldsThePreferredScene) {
    struct Case {
        uint32_t newp;
        std::vector<OSIType> types;
    } cases[] = {
        {6,
         {"PROJ"_4cc, "WRLD"_4cc, "CAMF"_4cc, "CAMR"_4cc, "CAMT"_4cc, "CAMI"_4cc, "CAM "_4cc,
          "LIGP"_4cc, "MESH"_4cc}},
        {0, {"PROJ"_4cc, "WRLD"_4cc, "CAMF"_4cc, "CAMR"_4cc, "CAMT"_4cc, "CAMI"_4cc, "CAM "_4cc}},
        {1,
         {"PROJ"_4cc, "WRLD"_4cc, "CAMF"_4cc, "CAMR"_4cc, "CAMT"_4cc, "CAMI"_4cc, "CAM "_4cc,
          "LIGR"_4cc}},
    };
    for (const Case& c : cases) {
        shell.newp = c.newp;
        MakeDocument(DocPath());
        std::vector<OSIType> types;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
            types.push_back(o->GetType());
            if (o->GetType() != "PROJ"_4cc) {
                EXPECT_EQ(o->CountKeyFrames(), 1);
            }
        }
        EXPECT_EQ(types, c.types) << c.newp;
        EXPECT_EQ(Project::Instance()->documentModified, 0);
        // The saved file starts with the Project's record.
        const Bytes doc = FileBytes(DocPath());
        // The type code of the first record sits right after the 16-byte header; this check keeps
        // the range below within the file.
        ASSERT_GT(doc.size(), 20u);
        EXPECT_EQ(Bytes(doc.begin() + 16, doc.begin() + 20), Bytes({'P', 'R', 'O', 'J'}));
        EXPECT_EQ(CloseDocument(), 0);
        EXPECT_EQ(Object::RootList(), nullptr);
    }
    EXPECT_EQ(shell.closed, 3);
}

TEST_F(DocumentFileTest, CancelledNewDocumentChangesNothing) {
    shell.answer.clear();
    EXPECT_EQ(NewDocument(), 1);
    EXPECT_EQ(OpenDocumentDialog(), 1);
    EXPECT_EQ(Object::RootList(), nullptr);
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(DocumentFileTest, WrittenReadAndWrittenAgainIsByteIdentical) {
    BuildRichDocument(DocPath());
    const Bytes first = FileBytes(DocPath());
    const int roots = CountRoots();
    EXPECT_EQ(CloseDocument(), 0);
    ASSERT_EQ(ReadDocument(Spec(DocPath())), 0);
    EXPECT_EQ(CountRoots(), roots);
    World* w = World::Instance();
    EXPECT_EQ(w->CountKeyFrames(), 3);
    EXPECT_EQ(w->mode, kWorldSky);
    EXPECT_EQ(w->backdropDepth, -1234.0f);
    EXPECT_EQ(Project::Instance()->endTime, 7.5f);
    EXPECT_EQ(Project::Instance()->outputWidth, 800);
    Object* mesh = nullptr;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        if (o->GetType() == "MESH"_4cc) mesh = o;
    ASSERT_NE(mesh, nullptr);
    int children = 0;
    for (Object* c = mesh->GetFirstChild(); c; c = c->GetNextSibling())
        ++children;
    EXPECT_EQ(children, 2); // its part and the camera

    // Reading numbers the objects and keys afresh and keeps the stored ids as loaded ids; with
    // those put back, nothing differs.
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        o->AdoptLoadedIds();
    // Without the flag the save would write nothing, and the comparison would pass on the file
    // left from the first save.
    Project::Instance()->documentModified = 1;
    ASSERT_EQ(SaveDocument(), 0);
    EXPECT_TRUE(SameBytes(FileBytes(DocPath()), first));
}

TEST_F(DocumentFileTest, UnchangedDocumentIsNotWritten) {
    MakeDocument(DocPath());
    // The file is overwritten behind the document's back. If these bytes are still there
    // afterwards, the save returned success without touching the file.
    PutFile(DocPath(), Bytes{1, 2, 3});
    EXPECT_EQ(SaveDocument(), 0);
    EXPECT_EQ(FileBytes(DocPath()), Bytes({1, 2, 3}));
}

TEST_F(DocumentFileTest, FullDiskKeepsTheOldFile) {
    BuildRichDocument(DocPath());
    const Bytes before = FileBytes(DocPath());
    const auto files = FolderFiles();
    // Writes to /dev/full fail on Linux with a no-space error, so the replacement fails while the
    // old file is untouched.
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    World::Get()->mode = kWorldBlack;
    SetDocumentModified();
    EXPECT_EQ(SaveDocument(), kOSIErrIO);
    EXPECT_EQ(FileBytes(DocPath()), before);
    // The flag stays up, so a later save tries again instead of taking the document as unchanged.
    // The folder check below shows that no temporary file remains.
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    EXPECT_EQ(FolderFiles(), files);
    // A document larger than the stream buffer fails while it is written; each failure is
    // reported.
    for (int i = 0; i < 300; ++i)
        new TestObject("MESH"_4cc, "Filler");
    EXPECT_EQ(SaveDocument(), kOSIErrIO);
    EXPECT_EQ(shell.errors, std::vector<OSIErr>({kOSIErrIO, kOSIErrIO}));
    EXPECT_EQ(FileBytes(DocPath()), before);
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_EQ(SaveDocument(), 0);
    EXPECT_EQ(Project::Instance()->documentModified, 0);
    EXPECT_EQ(FolderFiles(), files);
}

TEST_F(DocumentFileTest, DamagedDocumentsLeaveNoScene) {
    BuildRichDocument(DocPath());
    const Bytes doc = FileBytes(DocPath());
    EXPECT_EQ(CloseDocument(), 0);
    const auto spans = RecordSpans(doc);
    ASSERT_GE(spans.size(), 9u);
    // The spans chain through to the end of the file, so the cuts and patches below fall where
    // their labels say.
    ASSERT_EQ(spans.back().second, doc.size());

    struct Case {
        std::string what;
        Bytes bytes;
        OSIErr status;
    };
    std::vector<Case> cases;
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto [start, end] = spans[i];
        // Cut at a record boundary: a shorter document, which reads.
        cases.push_back(
            {"boundary " + std::to_string(i), Bytes(doc.begin(), doc.begin() + start), 0});
        cases.push_back({"inside header " + std::to_string(i),
                         Bytes(doc.begin(), doc.begin() + start + 5), kOSIErrEOF});
        cases.push_back({"inside body " + std::to_string(i),
                         Bytes(doc.begin(), doc.begin() + (start + end) / 2), kOSIErrEOF});
        Bytes oversize = doc;
        // Size bytes 00 7F put the record's end at least 0x7F0000 = 8323072 bytes on, past the end
        // of the file.
        oversize[start + 4] = 0x00;
        oversize[start + 5] = 0x7F;
        cases.push_back({"oversize " + std::to_string(i), oversize, kOSIErrEOF});
        Bytes negative = doc;
        // A top byte of FF makes the size negative as a signed number, which is refused with 1
        // rather than read as a very long record.
        negative[start + 4] = 0xFF;
        cases.push_back({"negative " + std::to_string(i), negative, 1});
        Bytes unknown = doc;
        // No maker answers to the changed type code, and the missing object is reported with the
        // memory status.
        unknown[start] = 'Z';
        cases.push_back({"unknown type " + std::to_string(i), unknown, kOSIErrMemory});
    }
    Bytes material = doc;
    const size_t last = spans.back().first;
    // The last root record is relabelled as a material. That type has a maker, registered below,
    // so the record is refused for its place at the top of the scene and not as an unknown type.
    std::copy_n("SHDR", 4, material.begin() + long(last));
    cases.push_back({"material at the top", material, 1});
    cases.push_back({"header only", Header(), 0});
    cases.push_back({"short header", Bytes(doc.begin(), doc.begin() + 12), kOSIErrEOF});

    // RegisterType hands back the earlier maker, which is put back at the end so that other tests
    // find the table as it was.
    const Object::Maker savedMaterial = Object::RegisterType(
        "SHDR"_4cc, [] { return static_cast<Object*>(new (std::nothrow) TestMaterial); });
    for (const Case& c : cases) {
        PutFile(DocPath(), c.bytes);
        EXPECT_EQ(ReadDocument(Spec(DocPath())), c.status) << c.what;
        // A failure partway through drops what had been read, the Project included. After a read
        // that succeeds the scene stays until CloseDocument, which also returns 0 when no document
        // is open.
        if (c.status) {
            EXPECT_EQ(Object::RootList(), nullptr) << c.what;
            EXPECT_EQ(Project::Instance(), nullptr) << c.what;
        }
        EXPECT_EQ(CloseDocument(), 0);
    }
    Object::RegisterType("SHDR"_4cc, savedMaterial);
}

TEST_F(DocumentFileTest, RecordSizeResynchronisesAfterEachRead) {
    // A class whose reader takes nothing of its record: the next record starts where the
    // record's size says, not where the reader stopped.
    struct Smoke : Object {
        Smoke() {
            type_ = "VSMO"_4cc;
            AddToScene();
        }
    };
    const Object::Maker saved = Object::RegisterType(
        "VSMO"_4cc, [] { return static_cast<Object*>(new (std::nothrow) Smoke); });
    MakeDocument(DocPath());
    const Bytes doc = FileBytes(DocPath());
    EXPECT_EQ(CloseDocument(), 0);
    Bytes withSmoke(doc.begin(), doc.begin() + 16);
    Put(withSmoke, "VSMO"_4cc);
    Put(withSmoke, 12);
    Put(withSmoke, "MESH"_4cc); // looks like a record header to a reader that lost its place
    Put(withSmoke, 0);
    Put(withSmoke, 0);
    withSmoke.insert(withSmoke.end(), doc.begin() + 16, doc.end());
    PutFile(DocPath(), withSmoke);
    ASSERT_EQ(ReadDocument(Spec(DocPath())), 0);
    int smoke = 0, meshes = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
        smoke += o->GetType() == "VSMO"_4cc;
        meshes += o->GetType() == "MESH"_4cc;
    }
    EXPECT_EQ(smoke, 1);
    // A reader that went on from the start of the smoke record's body would take the planted MESH
    // words for a record and count two meshes.
    EXPECT_EQ(meshes, 1);
    EXPECT_EQ(CloseDocument(), 0);
    Object::RegisterType("VSMO"_4cc, saved);
}

// A class whose records written for another file do not read back (value -1 is refused).
class UnreadableObject : public TestObject {
public:
    UnreadableObject() : TestObject("BSPH"_4cc, "Blob") {}
    // The value becomes -1 during an export write and is put back afterwards, so the copy for
    // another file cannot be read back while ordinary writes of the same object can.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override {
        const float kept = value;
        if (IsExportWrite()) value = -1.0f;
        const OSIErr err = TestObject::Write(f, outSize, mask);
        value = kept;
        return err;
    }
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override {
        if (OSIErr err = TestObject::Read(f, size)) return err;
        return value == -1.0f ? kOSIErrOpen : kOSINoErr;
    }
};

TEST_F(DocumentFileTest, SaveAsSwitchesToTheNewFile) {
    BuildRichDocument(DocPath());
    const Bytes original = FileBytes(DocPath());
    World::Get()->mode = kWorldBlack;
    SetDocumentModified();
    shell.answer = DocPath("copy.cmf");
    ASSERT_EQ(SaveDocumentAs(), 0);
    EXPECT_EQ(Project::Instance()->documentFile.PathStd(), DocPath("copy.cmf"));
    EXPECT_EQ(Project::Instance()->documentModified, 0);
    // The mode changed before the save-as is found in the scene that follows it, while the old
    // file keeps the bytes of its last save.
    EXPECT_EQ(World::Instance()->mode, kWorldBlack);
    EXPECT_EQ(FileBytes(DocPath()), original);
    EXPECT_EQ(FolderFiles().size(), 2u);

    // Cancelled: nothing happens.
    shell.answer.clear();
    // A cancelled save-as returns 0, where a cancelled NewDocument returns 1.
    EXPECT_EQ(SaveDocumentAs(), 0);
    EXPECT_EQ(Project::Instance()->documentFile.PathStd(), DocPath("copy.cmf"));
}

TEST_F(DocumentFileTest, SaveAsWhoseWriteFailsKeepsTheDocument) {
    BuildRichDocument(DocPath());
    SetDocumentModified();
    // Taken before the failing save, so that the comparison at the end covers the whole scene, ids
    // included. The fixture's destructor ends the redirection set below.
    const Bytes scene = SceneBytes();
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    shell.answer = DocPath("copy.cmf");
    EXPECT_EQ(SaveDocumentAs(), kOSIErrIO);
    EXPECT_EQ(Project::Instance()->documentFile.PathStd(), DocPath());
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    EXPECT_TRUE(SameBytes(SceneBytes(), scene));
}

TEST_F(DocumentFileTest, SaveAsWhoseRereadFailsKeepsSceneAndHistory) {
    const Object::Maker saved = Object::RegisterType(
        "BSPH"_4cc, [] { return static_cast<Object*>(new (std::nothrow) UnreadableObject); });
    MakeDocument(DocPath());
    auto* blob = new UnreadableObject;
    // The blob is looked up by this id after the failed reread, as the pointer may no longer be
    // valid by then.
    const int32_t blobId = blob->GetId();
    // One undoable step: the blob's flags.
    ASSERT_EQ(RecordFlagsChange(blob, blob->flags, blob->flags | kObjectLocked), 0);
    // Read after the step is recorded, so that a history cleared or extended by the failed save-as
    // would show.
    const UndoRing ring = UndoGetRing();
    const Bytes scene = SceneBytes();
    const int roots = CountRoots();

    shell.answer = DocPath("copy.cmf");
    // The copy is written but cannot be read back, because the export write stored -1 in the blob.
    EXPECT_EQ(SaveDocumentAs(), 1);
    EXPECT_EQ(CountRoots(), roots);
    EXPECT_TRUE(SameBytes(SceneBytes(), scene));
    EXPECT_EQ(Project::Instance()->documentFile.PathStd(), DocPath());
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    const UndoRing after = UndoGetRing();
    EXPECT_EQ(after.current, ring.current);
    EXPECT_EQ(after.oldest, ring.oldest);
    // The history still names the objects: the step undoes.
    Object* again = Object::FindById(blobId);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->flags & kObjectLocked);
    ASSERT_EQ(Undo(), 0);
    EXPECT_FALSE(again->flags & kObjectLocked);
    // No snapshot stays behind.
    auto files = FolderFiles();
    // Directory order is unspecified, so the names are sorted before they are compared. The copy
    // stays in the folder although the document does not switch to it.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, std::vector<std::string>({"copy.cmf", "scene.cmf"}));
    EXPECT_EQ(CloseDocument(), 0);
    Object::RegisterType("BSPH"_4cc, saved);
}

} // namespace
} // namespace scenetest
