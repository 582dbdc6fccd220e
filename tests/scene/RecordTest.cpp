/*
 * Writes scene objects as tagged chunks, reads them back and compares bytes, sizes and trees. A
 * record is a type, a length and a list of chunks; a child is a whole record inside a chunk, so
 * records nest. Write runs either as a size pass without a file or as a real one, and the two must
 * agree. Reading gives fresh ids and keeps the stored ones aside until AdoptLoadedIds puts them in
 * place. The later tests feed in damaged or shortened bytes and expect a status and no half-made
 * parts left on the object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using RecordTest = SceneTest;

std::vector<Object*> Children(Object* o) {
    std::vector<Object*> v;
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        v.push_back(c);
    return v;
}

// The tags of a chunk list, in order.
std::vector<uint32_t> Tags(const Bytes& b, size_t from, size_t to) {
    std::vector<uint32_t> tags;
    // Numbers are stored with the highest byte first, whatever the byte order of the machine.
    auto word = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               b[at + 3];
    };
    // Walks the top level alone: a nested record is stepped over with its chunk. A flags chunk
    // with 4 bytes of payload moves the position by 12. The caller starts at 8 to pass the
    // record's own header.
    while (from + 8 <= to) {
        tags.push_back(word(from));
        from += 8 + word(from + 4);
    }
    return tags;
}

TEST_F(RecordTest, IdChunkOfObjectFiveAtTheRoot) {
    TestObject o;
    o.SetId(5);
    const Bytes b = WriteWith([&](OSIFile* f) { return o.WriteIdChunk(f, nullptr, ~0u); });
    // Tag 1, length 8, the object's id, then the parent's id, which is -1 for an object without a
    // parent.
    EXPECT_EQ(b, (Bytes{0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}));
    auto* child = new TestObject;
    child->Unlink();
    o.AddChild(child);
    const Bytes c = WriteWith([&](OSIFile* f) { return child->WriteIdChunk(f, nullptr, 1); });
    // The first 12 bytes are tag, length and the child's own id, which depends on how many objects
    // were made before. The last four are the parent's id.
    EXPECT_EQ(Bytes(c.begin() + 12, c.end()), (Bytes{0, 0, 0, 5}));
}

TEST_F(RecordTest, FlagsChunkAndPickBitsClearedOnRead) {
    Object o;
    EXPECT_EQ(WriteWith([&](OSIFile* f) { return o.WriteFlagsChunk(f, nullptr, 0x8000); }),
              (Bytes{0, 0, 0x80, 0, 0, 0, 0, 4, 0, 0, 0x3B, 0x10}));
    Bytes body;
    Put(body, 0x8000);
    Put(body, 4);
    // The two lowest bits are set here and must be gone after reading: 0x3B13 becomes 0x3B10.
    Put(body, 0x3B13);
    TestObject t;
    EXPECT_EQ(ReadWith(body, [&](OSIFile* f) { return t.Read(f, int32_t(body.size())); }), 0);
    EXPECT_EQ(t.flags, 0x3B10u);
}

TEST_F(RecordTest, NameMaskRecordHoldsOnlyTheNameChunk) {
    TestObject o("MESH"_4cc, "Cube");
    int32_t size = 0;
    ASSERT_EQ(o.Write(nullptr, &size, 0x2000), 0);
    // 8 bytes of record header, 8 of chunk header and the fixed 256 bytes of the name, however
    // short the name is.
    EXPECT_EQ(size, 272);
    Bytes expected;
    Put(expected, "MESH"_4cc);
    Put(expected, 264);
    Put(expected, 0x2000);
    Put(expected, 256);
    PutName(expected, "Cube");
    EXPECT_EQ(Record(&o, 0x2000), expected);
}

TEST_F(RecordTest, WholeRecordOfAPlainObject) {
    TestObject o("MESH"_4cc, "A");
    o.value = 1.5f;
    o.colour = 0x30112233;
    Bytes expected;
    Put(expected, "MESH"_4cc);
    // The chunks in the order written below: value, id, flags, name and colour, with their
    // headers. They add up to 316 bytes.
    Put(expected, 12 + 16 + 12 + 264 + 12);
    Put(expected, 4);
    Put(expected, 4);
    PutFloat(expected, 1.5f);
    Put(expected, 1);
    Put(expected, 8);
    Put(expected, uint32_t(o.GetId()));
    Put(expected, 0xFFFFFFFF);
    Put(expected, 0x8000);
    Put(expected, 4);
    Put(expected, 0x3B10);
    Put(expected, 0x2000);
    Put(expected, 256);
    PutName(expected, "A");
    Put(expected, 0x80000);
    Put(expected, 4);
    Put(expected, 0x30112233);
    // No keyframe, material or child chunk even with every bit of the mask.
    EXPECT_EQ(Record(&o, 0xFFFFFFFF), expected);
}

TEST_F(RecordTest, UnknownChunksAreSkipped) {
    Bytes body;
    Put(body, 0x40);
    Put(body, 12);
    // The filler fits no chunk header, so the value after it is found only if the reader skips
    // exactly the 12 declared bytes.
    for (int i = 0; i < 12; ++i)
        body.push_back(0xEE);
    Put(body, 4);
    Put(body, 4);
    PutFloat(body, 2.5f);
    TestObject t;
    EXPECT_EQ(ReadWith(body, [&](OSIFile* f) { return t.Read(f, int32_t(body.size())); }), 0);
    EXPECT_EQ(t.value, 2.5f);
}

TEST_F(RecordTest, ParentWithTwoChildrenRoundTrip) {
    auto* parent = new TestObject("MESH"_4cc, "parent");
    auto* c1 = new TestObject("MESH"_4cc, "one");
    auto* c2 = new TestObject("TIN "_4cc, "two");
    c2->material = new TestMaterial;
    c2->material->gloss = 0.75f;
    for (auto* c : {c1, c2}) {
        // New objects start in the root list. Without this step the children would not be cleanly
        // moved under the parent, and the test expects a single root.
        c->Unlink();
        parent->AddChild(c);
    }
    // The keyframe goes to the children too, which is why the second child is expected to have one
    // after reading.
    ASSERT_EQ(parent->SetKeyFrameAt(2.0f, 0xFFFFFFFF), 0);
    const Bytes b = Record(parent);
    const std::vector<uint32_t> tags = Tags(b, 8, b.size());
    ASSERT_GE(tags.size(), 3u);
    // The child chunks come last, after everything that belongs to the parent itself.
    EXPECT_EQ(tags[tags.size() - 1], 0x4000u);
    EXPECT_EQ(tags[tags.size() - 2], 0x4000u);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 0x4000u), 2);

    // Ids have to be copied now, since DeleteScene destroys the objects that hold them.
    const int32_t ids[3] = {parent->GetId(), c1->GetId(), c2->GetId()};
    const int32_t keyId = parent->KeyFrames()->id;
    Object::DeleteScene();
    ASSERT_EQ(ReadScene(b), 0);
    auto* p = static_cast<TestObject*>(Object::RootList());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetNextSibling(), nullptr);
    const std::vector<Object*> kids = Children(p);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->name, OSIString("one"));
    EXPECT_EQ(kids[1]->name, OSIString("two"));
    EXPECT_EQ(static_cast<TestObject*>(kids[1])->material->gloss, 0.75f);
    EXPECT_EQ(kids[0]->GetParent(), p);
    // Fresh ids; the stored ones are kept as loaded ids.
    const Object* read[3] = {p, kids[0], kids[1]};
    for (int i = 0; i < 3; ++i) {
        // The id sequence runs on after DeleteScene. The parent's keyframe was made after all
        // three objects, so its id is above theirs and below any fresh one.
        EXPECT_GT(read[i]->GetId(), keyId);
        EXPECT_EQ(read[i]->GetLoadedId(), ids[i]);
    }
    EXPECT_EQ(p->GetLoadedParentId(), -1);
    EXPECT_EQ(kids[1]->GetLoadedParentId(), ids[0]);
    ASSERT_EQ(kids[1]->CountKeyFrames(), 1);
    EXPECT_NE(kids[1]->KeyFrames()->id, kids[1]->KeyFrames()->loadedId);
    // One call on the root covers the children and the keyframes as well.
    p->AdoptLoadedIds();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read[i]->GetId(), ids[i]);
    EXPECT_EQ(p->KeyFrames()->id, keyId);
    EXPECT_EQ(p->KeyFrames()->time, 2.0f);
}

TEST_F(RecordTest, ExportWriteFollowsExportLinks) {
    auto* parent = new TestObject("MESH"_4cc, "p");
    auto* inScene = new TestObject("MESH"_4cc, "scene");
    auto* exported = new TestObject("MESH"_4cc, "export");
    inScene->Unlink();
    parent->AddChild(inScene);
    parent->exportFirstChild = exported;
    // Between this call and EndExportWrite, Write takes children from exportFirstChild and not
    // from the normal child link, so "scene" must be missing from the record. The mode is shared
    // state and has to be ended before other records are written.
    Object::BeginExportWrite();
    const Bytes b = Record(parent);
    Object::EndExportWrite();
    Object::DeleteScene();
    ASSERT_EQ(ReadScene(b), 0);
    const std::vector<Object*> kids = Children(Object::RootList());
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0]->name, OSIString("export"));
}

TEST_F(RecordTest, MaterialChunkWithoutMaterialIsSkipped) {
    Bytes body;
    Put(body, 0x800);
    // The 12 bytes are themselves a complete chunk with tag 1. The object has no material to read
    // them, so they must be passed over as a whole for the value chunk to be found.
    Put(body, 12);
    Put(body, 1);
    Put(body, 4);
    PutFloat(body, 0.5f);
    Put(body, 4);
    Put(body, 4);
    PutFloat(body, 3.0f);
    TestObject t;
    EXPECT_EQ(ReadWith(body, [&](OSIFile* f) { return t.Read(f, int32_t(body.size())); }), 0);
    EXPECT_EQ(t.value, 3.0f);
}

// A random tree of test objects with names, flags, colours, keyframes and materials.
TestObject* RandomTree(std::mt19937& rng, int depth) {
    auto* o =
        (rng() % 3 == 0) ? static_cast<TestObject*>(MakeTestObjectWithMaterial()) : new TestObject;
    std::string name;
    for (unsigned i = rng() % 20; i > 0; --i)
        name.push_back(char('a' + rng() % 26));
    o->name = name.c_str();
    // The low four bits stay clear because reading drops the pick bits, and a tree that had them
    // set would not compare equal.
    o->flags = (rng() & 0xFFFFFFF0u);
    o->colour = rng();
    // Eighths are exact in a float, so the value comes back unchanged.
    o->value = float(rng() % 1000) / 8.0f;
    for (unsigned k = rng() % 4; k > 0; --k) {
        // Raising the value before each keyframe gives every keyframe of the object a different
        // one, so a mix-up shows in the comparison.
        o->value += 1.0f;
        o->SetKeyFrameAt(float(k), 0x7FFFFFFF);
    }
    // The depth falls by one per level, so the recursion ends. With at most three children each,
    // depth 3 gives no more than 1 + 3 + 9 + 27 = 40 objects.
    if (depth > 0) {
        for (unsigned c = rng() % 4; c > 0; --c) {
            TestObject* child = RandomTree(rng, depth - 1);
            child->Unlink();
            o->AddChild(child);
        }
    }
    return o;
}

// Everything a record carries, keyframes in time order, children nested.
std::string Describe(Object* o) {
    // Valid because every object in these trees is a TestObject, whether made here or by the test
    // factory on reading.
    auto* t = static_cast<TestObject*>(o);
    std::string d = "[" + std::to_string(o->GetType()) + " " + std::to_string(o->GetId()) + " " +
                    o->name.Std() + " " + std::to_string(o->flags) + " " +
                    std::to_string(o->colour) + " " + std::to_string(t->value);
    if (t->material) d += " m" + std::to_string(t->material->gloss);
    std::vector<const TestKF*> keys;
    for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
        keys.push_back(static_cast<TestKF*>(k));
    // Reading reverses the keyframe list, so the keys are put in time order first. The times
    // within one object differ, so there is just one such order.
    std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->time < b->time; });
    for (const TestKF* k : keys)
        d += " k" + std::to_string(k->id) + ":" + std::to_string(k->time) + ":" +
             std::to_string(k->value);
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        d += Describe(c);
    return d + "]";
}

TEST_F(RecordTest, SizePassEqualsBytesWrittenAndRecordsRoundTrip) {
    // The fixed seed makes a failing round come out the same on the next run.
    std::mt19937 rng(8);
    const uint32_t masks[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x2000, 0x4000 | 0x1, 0x1000, 0x800, 0};
    for (int round = 0; round < 40; ++round) {
        TestObject* tree = RandomTree(rng, 3);
        for (uint32_t mask : masks) {
            // Starting at -1 shows that Write sets the size itself and does not add to what was
            // there.
            int32_t size = -1;
            ASSERT_EQ(tree->Write(nullptr, &size, mask), 0);
            EXPECT_EQ(size_t(size), Record(tree, mask).size()) << "mask " << std::hex << mask;
        }
        // Read back and take the stored ids: the same tree. (Keyframes read come to the head
        // of the list one by one, so their list order is reversed.)
        const std::string before = Describe(tree);
        const Bytes b = Record(tree);
        Object::DeleteScene();
        ASSERT_EQ(ReadScene(b), 0);
        Object* copy = Object::RootList();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetNextSibling(), nullptr);
        // The description contains ids, so the copy matches only after the stored ids replace the
        // fresh ones.
        copy->AdoptLoadedIds();
        EXPECT_EQ(Describe(copy), before) << "round " << round;
        // Sizes are compared and not bytes, because the reversed keyframe list changes the order
        // of the keyframe chunks.
        EXPECT_EQ(Record(copy).size(), b.size());
        Object::DeleteScene();
    }
}

TEST_F(RecordTest, UnknownChildTypeFailsWith257) {
    Bytes record;
    Put(record, "MESH"_4cc);
    // Chunk header, child record header and the child's 12-byte body make 28. The chunk inside
    // declares the last two, 20. All lengths are right, so the unknown type is the sole reason to
    // fail.
    Put(record, 8 + 8 + 12);
    Put(record, 0x4000);
    Put(record, 8 + 12);
    Put(record, "ABCD"_4cc);
    Put(record, 12);
    Put(record, 4);
    Put(record, 4);
    PutFloat(record, 1.0f);
    EXPECT_EQ(ReadScene(record), 257);
    ASSERT_NE(Object::RootList(), nullptr); // the partly read parent, deleted with the scene
    EXPECT_EQ(Object::RootList()->GetFirstChild(), nullptr);
}

// The declared length may differ from the payload, which is how the damaged cases below are made.
// The overload without it declares the true length.
Bytes Chunk(uint32_t tag, const Bytes& payload, int32_t declared) {
    Bytes b;
    Put(b, tag);
    Put(b, uint32_t(declared));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes Chunk(uint32_t tag, const Bytes& payload) {
    return Chunk(tag, payload, int32_t(payload.size()));
}
Bytes FloatPayload(float v) {
    Bytes b;
    PutFloat(b, v);
    return b;
}
Bytes Rec(OSIType type, const Bytes& body) {
    // A record has the same layout as a chunk, with the type in the place of the tag.
    return Chunk(type, body);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

TEST_F(RecordTest, DamagedBodiesGiveAStatus) {
    const Bytes value = Chunk(4, FloatPayload(1.0f));
    const Bytes kfBody = Cat({Chunk(1, {0, 0, 0, 9}), Chunk(2, FloatPayload(0.5f))});
    // A marker and not a size. It must differ from every size a case really passes, and those
    // include -4.
    constexpr int32_t kWhole = INT32_MIN; // read the body as long as it is
    // Each turn wraps the record so far in one more child. The innermost body is sound, so only
    // the depth can make the read fail.
    Bytes deep = value;
    for (int i = 0; i < kMaxRecordDepth + 2; ++i)
        deep = Chunk(0x4000, Rec("MESH"_4cc, deep));
    // The value chunk is 12 bytes long, so a size of 8 ends the body inside it while the file
    // still has the rest. That separates the check against the body from a plain end of file.
    const struct {
        const char* what;
        Bytes body;
        int32_t size;
        OSIErr status;
    } cases[] = {
        {"negative body size", value, -4, kChunkErrDamaged},
        {"negative chunk size", Cat({Chunk(4, {}, -8), value}), kWhole, kChunkErrDamaged},
        {"chunk past the body", Chunk(4, FloatPayload(1.0f), 40), kWhole, kChunkErrDamaged},
        {"chunk past the body end but inside the file", value, 8, kChunkErrDamaged},
        {"stray bytes after the last chunk", Cat({value, Bytes{1, 2, 3}}), kWhole,
         kChunkErrDamaged},
        {"flags chunk too small", Chunk(0x8000, {0, 0}), kWhole, kChunkErrDamaged},
        {"id chunk too small", Chunk(1, {0, 0, 0, 1}), kWhole, kChunkErrDamaged},
        {"name chunk too small", Chunk(0x2000, Bytes(100, 0)), kWhole, kChunkErrDamaged},
        {"colour chunk too small", Chunk(0x80000, {}), kWhole, kChunkErrDamaged},
        {"child payload below a header", Chunk(0x4000, {0, 0, 0}), kWhole, kChunkErrDamaged},
        {"child body past its payload", Chunk(0x4000, Cat({Chunk("MESH"_4cc, value, 30)})), kWhole,
         kChunkErrDamaged},
        {"negative child body", Chunk(0x4000, Chunk("MESH"_4cc, {}, -1)), kWhole, kChunkErrDamaged},
        {"singleton child", Chunk(0x4000, Rec("PROJ"_4cc, value)), kWhole, kChunkErrDamaged},
        {"unknown child", Chunk(0x4000, Rec("ABCD"_4cc, value)), kWhole, kOSIErrMemory},
        {"damaged child body", Chunk(0x4000, Rec("MESH"_4cc, Chunk(4, {}, -1))), kWhole,
         kChunkErrDamaged},
        {"nesting too deep", deep, kWhole, kChunkErrDamaged},
        {"damaged keyframe body", Chunk(0x1000, Cat({kfBody, Chunk(8, {}, 99)})), kWhole,
         kChunkErrDamaged},
        {"keyframe time too small", Chunk(0x1000, Chunk(2, {1})), kWhole, kChunkErrDamaged},
    };
    // A live PROJ object has to exist for the singleton case: Create would return this very
    // object, and linking it under the test object would pull it out of the scene.
    TestObject* project = static_cast<TestObject*>(Object::Create("PROJ"_4cc));
    for (const auto& c : cases) {
        auto* t = new TestObject;
        const int32_t size = c.size == kWhole ? int32_t(c.body.size()) : c.size;
        EXPECT_EQ(ReadWith(c.body, [&](OSIFile* f) { return t->Read(f, size); }), c.status)
            << c.what;
        // Nothing half-made stays on the object: failed keyframes and children are removed.
        EXPECT_EQ(t->CountKeyFrames(), 0) << c.what;
        EXPECT_EQ(t->GetFirstChild(), nullptr) << c.what;
        delete t;
    }
    // The live singleton was never moved.
    EXPECT_EQ(project->GetParent(), nullptr);
    EXPECT_TRUE(Object::IsInScene(project));
}

TEST_F(RecordTest, LongFixedChunksAreReadToTheirDeclaredEnd) {
    Bytes flags;
    Put(flags, 0x3B00);
    // Sixteen filler bytes follow the real flags. The reader must take the first four and still
    // step over the rest.
    flags.resize(20, 0xAB);
    Bytes name(300, 0);
    // The first byte is the length of the name, and the characters follow it.
    name[0] = 1;
    name[1] = 'n';
    // The keyframe time 0x40000000 is 2.0 as a float, followed by two spare bytes. The value chunk
    // comes last, so it is read correctly only if each longer chunk before it was left at its
    // declared end.
    const Bytes body = Cat({Chunk(0x8000, flags), Chunk(0x2000, name),
                            Chunk(0x1000, Cat({Chunk(2, Bytes{0x40, 0, 0, 0, 9, 9})})),
                            Chunk(4, FloatPayload(7.0f))});
    TestObject t;
    EXPECT_EQ(ReadWith(body, [&](OSIFile* f) { return t.Read(f, int32_t(body.size())); }), 0);
    EXPECT_EQ(t.flags, 0x3B00u);
    EXPECT_EQ(t.name, OSIString("n"));
    ASSERT_EQ(t.CountKeyFrames(), 1);
    EXPECT_EQ(t.KeyFrames()->time, 2.0f);
    EXPECT_EQ(t.value, 7.0f);
}

TEST_F(RecordTest, TruncatedAtEveryByte) {
    auto* parent = new TestObject("TIN "_4cc, "p");
    static_cast<TestObject*>(parent)->material = new TestMaterial;
    auto* child = new TestObject("MESH"_4cc, "c");
    child->Unlink();
    parent->AddChild(child);
    parent->SetKeyFrameAt(1.0f, 0xFFFFFFFF);
    const Bytes whole = Record(parent);
    Object::DeleteScene();
    // Stops one byte short of the whole record, since the uncut one would read without an error.
    for (size_t n = 0; n < whole.size(); ++n) {
        const Bytes cut(whole.begin(), whole.begin() + long(n));
        // Read as the record declares itself, whatever the file holds.
        const OSIErr err = ReadWith(cut, [&](OSIFile* f) -> OSIErr {
            // The header is read by hand so that the declared body length is passed on even when
            // the file is shorter. Cuts below 8 bytes fail in these two reads, later ones in the
            // object's Read.
            uint32_t type = 0;
            int32_t body = 0;
            if (OSIErr e = f->ReadLong(&type)) return e;
            if (OSIErr e = f->ReadLong(&body)) return e;
            Object* o = Object::Create(type);
            return o ? o->Read(f, body) : kOSIErrMemory;
        });
        EXPECT_NE(err, 0) << "cut at " << n;
        // An object whose Read failed is still in the scene, so it is removed before the next cut.
        Object::DeleteScene();
    }
}

} // namespace
} // namespace scenetest
