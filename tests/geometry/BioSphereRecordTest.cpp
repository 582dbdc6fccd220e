// The 'BSPH' record and its keyframes: chunk and key sizes, a round trip, element records of
// other kinds, and a table of damaged records that must read as status 1.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/blob/BioSphere.h"
#include "geometry/blob/BioSphereKF.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

// ReadRecord gets nothing but bytes, so the fixture registers the BioSphere type before a test
// body runs.
class BioSphereRecordTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        BioSphere::RegisterType();
    }
};

// Appends in order, so a chain of sums lays its chunks out one after another as siblings.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The size word counts the payload alone, not the eight bytes of tag and size before it; nesting
// therefore adds eight bytes per level.
Bytes Chunk(uint32_t tag, const Bytes& payload) {
    Bytes b;
    Put(b, tag);
    Put(b, uint32_t(payload.size()));
    return b + payload;
}

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        Put(b, w);
    return b;
}

// Only the radius sub-chunk is written, 20 bytes in all. The float's bit pattern is copied, not
// its value converted: 3.0f goes out as 0x40400000, where a cast would write 3.
Bytes Element(float radius) {
    uint32_t bits;
    std::memcpy(&bits, &radius, 4);
    return Chunk("OVAL"_4cc, Chunk(2, Words({bits})));
}

// A key chunk holding the given element records.
Bytes Key(const Bytes& records) {
    return Chunk(0x1000, Chunk(0x400, records));
}

Bytes BlobRecord(const Bytes& chunks) {
    return Chunk("BSPH"_4cc, chunks);
}

TEST_F(BioSphereRecordTest, RecordAndKeySizes) {
    BioSphere* b = BioSphere::Create();
    int32_t size = 0;
    // With no file, Write only reports the size: 8 bytes of record header, 8 of lattice chunk
    // header and three 4-byte sizes make 28.
    ASSERT_EQ(b->Write(nullptr, &size, 4), 0);
    EXPECT_EQ(size, 28);
    const Bytes alone = GeometryTest::Record(b, 4);
    ASSERT_EQ(alone.size(), 28u);
    EXPECT_EQ(Word(alone, 8), 4u);
    EXPECT_EQ(Word(alone, 12), 12u);
    EXPECT_EQ(Word(alone, 16), 32u);

    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ObjectKF* one = b->KeyFrames();
    ASSERT_EQ(one->Write(nullptr, &size, 0xFFFFFFFF), 0);
    // The key of a new blob holds one element; against the 148 bytes of the empty key below, that
    // element takes 84.
    EXPECT_EQ(size, 232);
    EXPECT_EQ(WriteWith([&](OSIFile* f) { return one->Write(f, nullptr, 0xFFFFFFFF); }).size(),
              232u);
    BioSphereKF* empty = BioSphereKF::Create();
    ASSERT_EQ(empty->Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size, 148);
    delete empty;
    ASSERT_EQ(b->AddElement(), 0);
    ASSERT_EQ(b->AddElement(), 0);
    // The mask 0x400 leaves just the element chunk: two headers of 8 bytes and three elements of
    // 84 give 268. The key made earlier has thus gained both added elements.
    ASSERT_EQ(one->Write(nullptr, &size, 0x400), 0);
    EXPECT_EQ(size, 268);
    EXPECT_EQ(WriteWith([&](OSIFile* f) { return one->Write(f, nullptr, 0x400); }).size(), 268u);
}

TEST_F(BioSphereRecordTest, RecordReadsBackTheSame) {
    MaterialType material;
    BioSphere* b = BioSphere::Create();
    b->gridSize[1] = 24;
    ASSERT_EQ(b->AddElement(), 0);
    b->elements->centre = {30, 0, 0};
    b->elements->radius = 25.0f;
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    b->elements->centre = {40, 0, 0};
    ASSERT_EQ(b->SetKeyFrameAt(2.0f, kKeyPartsAll), 0);
    // Halfway between the keys at 0 and 2, the centre's x is 35, the mean of 30 and 40. Faces are
    // counted in this state, so the copy must be set to the same time before its count is
    // compared.
    ASSERT_EQ(b->SetTime(1.0f, 0xFFFFFFFF), 0);
    const int32_t faces = b->CountFaces(false);
    const Bytes bytes = GeometryTest::Record(b);

    OSIErr status = 1;
    auto* back = static_cast<BioSphere*>(ReadRecord(bytes, &status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gridSize[1], 24);
    ASSERT_EQ(OvalElement::CountList(back->elements), 2);
    EXPECT_EQ(back->elements->radius, 50.0f); // defaults until evaluated
    ASSERT_EQ(back->SetTime(1.0f, 0xFFFFFFFF), 0);
    EXPECT_FLOAT_EQ(back->elements->centre.x, 35.0f);
    EXPECT_EQ(back->elements->radius, 25.0f);
    EXPECT_EQ(back->CountFaces(false), faces);
    // Needed before writing again, since the comparison below covers every byte of the record.
    back->AdoptLoadedIds();
    EXPECT_EQ(GeometryTest::Record(back), bytes);
}

TEST_F(BioSphereRecordTest, ElementChunksSkipOtherKindsAndReplaceTheList) {
    BioSphereKF* k = BioSphereKF::Create();
    // The foreign chunk sits between two elements, so the reader must step over it by its size to
    // reach the second one.
    const Bytes chunk = Element(3.0f) + Chunk("BLOB"_4cc, Words({1, 2, 3})) + Element(4.0f);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(
            ReadWith(chunk,
                     [&](OSIFile* f) { return k->ReadElementsChunk(f, int32_t(chunk.size())); }),
            0);
        ASSERT_EQ(k->CountElements(), 2) << round; // the second read replaced the first list
        EXPECT_EQ(k->elements->radius, 3.0f);
        EXPECT_EQ(k->elements->next->radius, 4.0f);
    }
    // A key record of unknown chunks only leaves the key as it was made.
    const Bytes odd = Chunk(0x77, Words({5}));
    ASSERT_EQ(ReadWith(odd, [&](OSIFile* f) { return k->Read(f, int32_t(odd.size())); }), 0);
    EXPECT_EQ(k->CountElements(), 2);
    delete k;
}

TEST_F(BioSphereRecordTest, TwoKeysOfThreeLeaveThreeDefaultElements) {
    // With no lattice chunk the grid keeps its default of 32, and the element count comes from the
    // keys, which must agree on it.
    const Bytes three = Element(1) + Element(2) + Element(3);
    OSIErr status = 1;
    auto* b = static_cast<BioSphere*>(ReadRecord(BlobRecord(Key(three) + Key(three)), &status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(OvalElement::CountList(b->elements), 3);
    EXPECT_EQ(b->gridSize[0], 32);
}

TEST_F(BioSphereRecordTest, DamagedRecordsReadAsStatusOne) {
    const Bytes key = Key(Element(5));
    struct Case {
        const char* what;
        Bytes record;
    };
    // Lattice cases carry a valid key, so a missing key cannot be what fails them. 1024 cubed is
    // 2^30 points, whereas 3 x 3 x 1025 is just 9225, so the total and the single axis are tested
    // apart. 0xFFFFFFF0 reads as -16 when signed.
    const Case cases[] = {
        {"no keyframes", BlobRecord(Chunk(4, Words({32, 32, 32})))},
        {"keys of 2 and 3 elements",
         BlobRecord(Key(Element(1) + Element(2)) + Key(Element(1) + Element(2) + Element(3)))},
        {"lattice size 0", BlobRecord(Chunk(4, Words({0, 32, 32})) + key)},
        {"lattice size 2: no interior", BlobRecord(Chunk(4, Words({32, 2, 32})) + key)},
        {"negative lattice size", BlobRecord(Chunk(4, Words({32, 32, 0xFFFFFFF0u})) + key)},
        {"lattice past the limit", BlobRecord(Chunk(4, Words({1024, 1024, 1024})) + key)},
        {"lattice size past the axis limit", BlobRecord(Chunk(4, Words({3, 3, 1025})) + key)},
        {"short lattice chunk", BlobRecord(Chunk(4, Words({32, 32})) + key)},
        {"short element sub-chunk", BlobRecord(Key(Chunk("OVAL"_4cc, Chunk(0, Words({1, 2})))))},
        {"short matrix", BlobRecord(Chunk(0x1000, Chunk(8, Words({1, 2, 3}))))},
    };
    for (const Case& c : cases) {
        // Starts at 0, the success value, so the expected status has to come from the reader.
        OSIErr status = 0;
        Object* o = ReadRecord(c.record, &status);
        EXPECT_EQ(status, kChunkErrDamaged) << c.what;
        EXPECT_EQ(o, nullptr) << c.what;
    }
    // Failed reads must not leave a partly built object in the root list.
    EXPECT_EQ(Object::RootList(), nullptr);
}

} // namespace
} // namespace geomtest
