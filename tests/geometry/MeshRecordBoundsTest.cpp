// Counts in a 'MESH' record that its remaining bytes cannot back: past a small number they are
// refused with status 1 before any list is made, so a few dozen bytes never hold gigabytes; up
// to it they are taken as they stand. The inputs that once held gigabytes are kept in the mesh
// fuzzer's corpus and read here too.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/fixtures/PeakHeap.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using MeshRecordBoundsTest = GeometryTest;

Bytes CorpusFile(const std::string& name) {
    std::ifstream f(SourceDir() + "/fuzz/corpus/mesh/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

constexpr int64_t kFewMegabytes = 4 << 20;

TEST_F(MeshRecordBoundsTest, UnbackedCountsAndKeysAreRefusedBeforeAllocating) {
    const Bytes huge = Chunk(4, Words({uint32_t(1) << 22, uint32_t(1) << 23}));
    const Bytes emptyKey = Chunk(0x1000, {});
    const Bytes tri = Chunk(4, Words({3, 1}));
    const Bytes triFaces = Chunk(0x10, Words({0, 1, 2}));
    struct Case {
        const char* what;
        Bytes record;
    };
    const Case cases[] = {
        {"corpus: huge counts then empty keys", CorpusFile("oom-huge-counts-then-empty-keys")},
        {"corpus: empty keys after backed counts",
         CorpusFile("oom-empty-keys-after-backed-counts")},
        {"huge counts and nothing else", MeshRecordOf({huge})},
        {"vertices past the bytes",
         MeshRecordOf({Chunk(4, Words({65, 0})), Chunk(0x100, Bytes(56, 1))})},
        {"faces past the bytes", MeshRecordOf({Chunk(4, Words({3, 2})), triFaces})},
        {"vertices past the bytes and the unbacked count",
         MeshRecordOf({Chunk(4, Words({uint32_t(kMeshUnbackedCount + 1)}))})},
        {"faces past the bytes and the unbacked count",
         MeshRecordOf({Chunk(4, Words({3, uint32_t(kMeshUnbackedCount + 1)}))})},
        {"empty key after a triangle", MeshRecordOf({tri, triFaces, emptyKey})},
        {"key shorter than its positions",
         MeshRecordOf({tri, triFaces, Chunk(0x1000, Bytes(35, 0))})},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.record.size(), 8u) << c.what;
        OSIErr status = 0;
        PeakHeap heap;
        Object* o = ReadRecord(c.record, &status);
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), kFewMegabytes) << c.what;
        }
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(o, nullptr) << c.what;
        EXPECT_EQ(Object::RootList(), nullptr) << c.what;
        Object::DeleteScene();
    }
}

TEST_F(MeshRecordBoundsTest, CountsBackedByTheRestOfTheRecordRead) {
    OSIErr status = 1;
    // 64 vertices, each with its mask byte; no faces, no keys.
    Object* o =
        ReadRecord(MeshRecordOf({Chunk(4, Words({64, 0})), Chunk(0x100, Bytes(64, 1))}), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(o->CountVertices(false), 64);
    // Topology only (counts and faces): each face is backed by its corner indices.
    o = ReadRecord(MeshRecordOf({Chunk(4, Words({3, 1})), Chunk(0x10, Words({0, 1, 2}))}), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(o->CountFaces(false), 1);
}

TEST_F(MeshRecordBoundsTest, SmallCountsReadWithoutBytesBehindThem) {
    struct Case {
        const char* what;
        Bytes record;
        int32_t vertices, faces;
    };
    const Case cases[] = {
        {"a counts chunk of three vertices alone", MeshRecordOf({Chunk(4, Words({3}))}), 3, 0},
        {"three vertices and no faces", MeshRecordOf({Chunk(4, Words({3, 0}))}), 3, 0},
        {"the most vertices and faces taken unbacked",
         MeshRecordOf(
             {Chunk(4, Words({uint32_t(kMeshUnbackedCount), uint32_t(kMeshUnbackedCount)}))}),
         kMeshUnbackedCount, kMeshUnbackedCount},
    };
    for (const Case& c : cases) {
        OSIErr status = 1;
        PeakHeap heap;
        Object* o = ReadRecord(c.record, &status);
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), kFewMegabytes) << c.what;
        }
        ASSERT_EQ(status, 0) << c.what;
        ASSERT_NE(o, nullptr) << c.what;
        EXPECT_EQ(o->CountVertices(false), c.vertices) << c.what;
        EXPECT_EQ(o->CountFaces(false), c.faces) << c.what;
        Object::DeleteScene();
    }
}

// The one limit on a mesh is what its record can say in 32-bit byte counts, with a megabyte to
// spare. A mesh as it is made holds one key: 352 bytes of fixed chunks and 164 of the key's,
// then 25 bytes a vertex (a mask byte and the key's position, colour and UV) and 12 a face.
TEST(MeshCountsFitTest, ALimitOfRecordBytesNotOfFixedCounts) {
    constexpr int64_t room = 2147483647 - 1048576;
    constexpr int64_t made = 352 + 164;
    constexpr int64_t faces = room / 24;
    struct Row {
        int64_t vertices, faces;
        bool fits;
    };
    const Row rows[] = {
        {0, 0, true},
        {int64_t(1) << 22, int64_t(1) << 23, true}, // once the largest counts read
        {4410000, 8811602, true},                   // a grid of 2,100 x 2,100
        {(room - made) / 25, 0, true},
        {(room - made) / 25 + 1, 0, false},
        {0, (room - made) / 12, true},
        {0, (room - made) / 12 + 1, false},
        {(room - made - 12 * faces) / 25, faces, true},
        {(room - made - 12 * faces) / 25 + 1, faces, false},
        {-1, 0, false},
        {0, -1, false},
        {int64_t(1) << 40, int64_t(1) << 40, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MeshCountsFit(r.vertices, r.faces), r.fits) << r.vertices << " " << r.faces;
}

// A record's size is summed in 64 bits and refused, as too large, past a 32-bit byte count.
TEST(MeshCountsFitTest, RecordSizesPastThirtyTwoBitsAreRefused) {
    int32_t total = 2147483647 - 8;
    EXPECT_EQ(AddChunkBytes(&total, 8), 0);
    EXPECT_EQ(total, 2147483647);
    EXPECT_EQ(AddChunkBytes(&total, 1), kChunkErrTooLarge);
    EXPECT_EQ(total, 2147483647);
    total = 1;
    EXPECT_EQ(AddChunkBytes(&total, 2147483647), kChunkErrTooLarge);
    EXPECT_EQ(AddChunkBytes(&total, -2), kChunkErrTooLarge);
    EXPECT_EQ(total, 1);
}

TEST(PeakHeapTest, CountsWhatAScopeHolds) {
    if (!PeakHeap::Available()) GTEST_SKIP() << "no allocation counter in this build";
    PeakHeap heap;
    {
        std::vector<uint8_t> big(8 << 20, 1);
        EXPECT_EQ(big[123], 1);
    }
    EXPECT_GE(heap.PeakBytes(), 8 << 20);
    EXPECT_LT(heap.PeakBytes(), 9 << 20);
}

} // namespace
} // namespace geomtest
