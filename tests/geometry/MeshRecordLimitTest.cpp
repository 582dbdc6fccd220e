// The one limit on a mesh counts its whole record: the rule's size is the writer's, byte for
// byte, whatever the mesh holds; keys, snap points and the material count with the vertices and
// faces; a key that would pass the limit is not made, and readers take every record the writer
// makes and refuse one key more. The limit is lowered for meshes of a few hundred vertices.
#include <gtest/gtest.h>

#include <optional>

#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

constexpr int64_t kRoom = 2147483647 - 1048576;

class MeshRecordLimitTest : public GeometryTest {
protected:
    void TearDown() override {
        SetMeshRecordLimitForTesting(0);
        GeometryTest::TearDown();
    }
    // What the rule counts of the mesh, material included.
    static MeshRecordCounts CountsOf(Mesh* m) { return m->RecordCountsWith(0); }
    // The record with its snaps chunk moved to the end of its chunk list.
    static Bytes SnapsLast(const Bytes& record) {
        Bytes out(record.begin(), record.begin() + 8), snaps;
        for (size_t at = 8; at + 8 <= record.size();) {
            const size_t end = at + 8 + Word(record, at + 4);
            Bytes& to = Word(record, at) == kMeshChunkSnaps ? snaps : out;
            to.insert(to.end(), record.begin() + long(at), record.begin() + long(end));
            at = end;
        }
        EXPECT_FALSE(snaps.empty());
        out.insert(out.end(), snaps.begin(), snaps.end());
        return out;
    }
    // Snap points at n vertices from the vertex numbered `from` in the list.
    static void AddSnaps(Mesh* m, int n, int from = 0) {
        MeshVertex* v = m->vertices;
        for (int i = 0; i < from && v; ++i)
            v = v->next;
        for (int i = 0; i < n && v; ++i, v = v->next) {
            ListNode* node = NewListNode();
            ASSERT_NE(node, nullptr);
            node->item = v;
            node->value = kSnapActive;
            node->next = m->snapPoints;
            m->snapPoints = node;
        }
    }
};

// Meshes of every kind of content, written whole: the rule gives the bytes the writer wrote
// (the children aside, which are records of their own).
TEST_F(MeshRecordLimitTest, TheRuleIsTheWritersByteCount) {
    struct Case {
        const char* what;
        int cells, keys, snaps;
        bool material, child;
    };
    const Case cases[] = {
        {"an empty mesh", 0, 0, 0, false, false},
        {"a grid without keys", 4, 0, 0, false, false},
        {"a grid with one key", 4, 1, 0, false, false},
        {"a grid with five keys", 7, 5, 0, false, false},
        {"snap points", 3, 2, 6, false, false},
        {"a material", 3, 2, 0, true, false},
        {"everything, and a child", 5, 3, 4, true, true},
    };
    for (const Case& c : cases) {
        std::optional<MaterialType> material;
        if (c.material) material.emplace();
        Mesh* m = c.cells ? MakeFlatGrid(c.cells, 1) : Mesh::Create(0, 0);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->GetShader() != nullptr, c.material) << c.what;
        for (int k = 0; k < c.keys; ++k)
            ASSERT_EQ(m->SetKeyFrameAt(float(k), kKeyPartsAll), 0) << c.what;
        AddSnaps(m, c.snaps);
        int64_t childBytes = 0;
        if (c.child) {
            Mesh* child = MakeFlatGrid(2, 1);
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(child->SetKeyFrameAt(0, kKeyPartsAll), 0);
            child->Unlink();
            m->AddChild(child);
            childBytes = kChunkHeaderSize + int64_t(Record(child).size());
        }
        const int64_t written = int64_t(Record(m).size()) - childBytes;
        int32_t sized = 0;
        ASSERT_EQ(m->Write(nullptr, &sized, 0xFFFFFFFF), 0) << c.what;
        EXPECT_EQ(sized - childBytes, written) << c.what;
        const MeshRecordCounts counts = CountsOf(m);
        EXPECT_EQ(counts.keys, c.keys) << c.what;
        EXPECT_EQ(counts.snaps, c.snaps) << c.what;
        EXPECT_EQ(MeshRecordBytes(counts), written) << c.what;
        Object::DeleteScene();
    }
}

// Counts far past what a test could allocate: every payload moves the limit, keys by their
// fixed chunks and by every vertex they carry.
TEST_F(MeshRecordLimitTest, KeysAndEveryPayloadCountInTheLimit) {
    const int64_t grid = 1000 * 1000, gridFaces = 2 * 999 * 999; // the 1,000 x 1,000 OBJ grid
    const int64_t perKey = 164 + 24 * grid;
    const int64_t mostKeys = (kRoom - 352 - grid - 12 * gridFaces) / perKey;
    ASSERT_EQ(mostKeys, 88);
    // Room left below the limit with the most keys, filled to the byte by snap points and the
    // material.
    const int64_t left = kRoom - (352 + grid + 12 * gridFaces + mostKeys * perKey);
    ASSERT_GE(left, 8);
    struct Row {
        const char* what;
        MeshRecordCounts counts;
        bool fits;
    };
    const Row rows[] = {
        {"the grid with ten keys", {grid, gridFaces, 0, 10, 0}, true},
        {"the grid with ninety keys", {grid, gridFaces, 0, 90, 0}, false},
        {"the grid with the most keys", {grid, gridFaces, 0, mostKeys, 0}, true},
        {"one key more", {grid, gridFaces, 0, mostKeys + 1, 0}, false},
        {"snap points to the byte", {grid, gridFaces, left / 8, mostKeys, left % 8}, true},
        {"one snap point more", {grid, gridFaces, left / 8 + 1, mostKeys, left % 8}, false},
        {"a material byte more", {grid, gridFaces, left / 8, mostKeys, left % 8 + 1}, false},
        {"a point with keys to the limit", {1, 0, 0, (kRoom - 353) / 188, 0}, true},
        {"a point with a key more", {1, 0, 0, (kRoom - 353) / 188 + 1, 0}, false},
        {"a 2,100 x 2,100 grid with 19 keys", {4410000, 8811602, 0, 19, 0}, true},
        {"a 2,100 x 2,100 grid with 20 keys", {4410000, 8811602, 0, 20, 0}, false},
        {"keys past 32 bits", {1, 0, 0, int64_t(1) << 31, 0}, false},
        {"keys and vertices at 32 bits", {2147483647, 0, 0, 2147483647, 0}, false},
        {"a negative key count", {3, 1, 0, -1, 0}, false},
        {"a negative material", {3, 1, 0, 1, -1}, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MeshRecordFits(r.counts), r.fits) << r.what;
        if (r.fits) {
            EXPECT_LE(MeshRecordBytes(r.counts), kRoom) << r.what;
        }
    }
    EXPECT_EQ(MeshRecordBytes({grid, gridFaces, left / 8, mostKeys, left % 8}), kRoom);
    EXPECT_EQ(MeshRecordBytes({1, 0, 0, int64_t(1) << 31, 0}), INT64_MAX);
    // A mesh as it is made holds one key.
    EXPECT_EQ(MeshCountsFit(grid, gridFaces), MeshRecordFits({grid, gridFaces, 0, 1, 0}));
    EXPECT_FALSE(MeshCountsFit(0, (kRoom - 352 - 164) / 12 + 1));
}

// A mesh at the limit: its next key is refused, from the common place keys are made, and the
// mesh stays as it was; its record reads back, in any chunk order. One key more, or snap points
// more read after the keys, written past a raised limit, make a record no writer makes: refused
// as damaged, with nothing made.
TEST_F(MeshRecordLimitTest, AKeyPastTheLimitIsRefusedAndReadersTakeWhatWritersMake) {
    MaterialType material;
    Mesh* m = MakeFlatGrid(12, 1); // 169 vertices: a key takes more than the material
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(m->SetKeyFrameAt(float(k), kKeyPartsAll), 0);
    AddSnaps(m, 5);
    const int64_t bytes = MeshRecordBytes(CountsOf(m));
    SetMeshRecordLimitForTesting(bytes);
    const Bytes atLimit = Record(m);
    ASSERT_EQ(int64_t(atLimit.size()), bytes);

    ObjectKF* key = nullptr;
    EXPECT_EQ(m->NewKeyFrame(&key), kChunkErrTooLarge);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(m->SetKeyFrameAt(3, kKeyPartsAll), kChunkErrTooLarge);
    EXPECT_EQ(m->CountKeyFrames(), 3);
    EXPECT_EQ(m->FindKeyFrameAt(3), nullptr);
    EXPECT_EQ(Record(m), atLimit);
    // A key already at the time is stored, not made.
    EXPECT_EQ(m->SetKeyFrameAt(1, kKeyPartsAll), 0);
    EXPECT_EQ(m->CountKeyFrames(), 3);

    OSIErr status = 1;
    Object* read = ReadRecord(atLimit, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CountKeyFrames(), 3);
    EXPECT_EQ(Record(read).size(), atLimit.size());

    SetMeshRecordLimitForTesting(0);
    ASSERT_EQ(m->SetKeyFrameAt(3, kKeyPartsAll), 0);
    const Bytes past = Record(m);
    SetMeshRecordLimitForTesting(bytes);
    int32_t size = 0;
    EXPECT_EQ(m->Write(nullptr, &size, 0xFFFFFFFF), kChunkErrTooLarge);
    EXPECT_EQ(m->Write(nullptr, &size, kMeshChunkSnaps), kChunkErrTooLarge); // whatever the mask
    // Snap points past the limit by more than the material the reader leaves uncounted.
    ASSERT_EQ(m->DeleteKeyFrameAt(3), 0);
    const int64_t materialBytes = m->RecordCountsWith(0).materialBytes;
    ASSERT_GT(materialBytes, 0);
    AddSnaps(m, int(materialBytes / 8 + 1), 5);
    SetMeshRecordLimitForTesting(0);
    const Bytes pastBySnap = SnapsLast(Record(m));
    SetMeshRecordLimitForTesting(bytes);
    Object::DeleteScene();
    read = ReadRecord(SnapsLast(atLimit), &status);
    EXPECT_EQ(status, 0);
    Object::DeleteScene();
    // One key past, and snap points past with the snap points read after the keys.
    for (const Bytes* record : {&past, &pastBySnap}) {
        read = ReadRecord(*record, &status);
        EXPECT_EQ(status, kChunkErrDamaged);
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(Object::RootList(), nullptr);
    }
}

} // namespace
} // namespace geomtest
