// The 'MESH' record and its keyframe chunks: golden sizes and bytes, size pass against the
// bytes written, full round trips, snap order, and a table of damaged records.
#include <gtest/gtest.h>

#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using MeshRecordTest = GeometryTest;

// A keyframe chunk of n records: positions, colours and u, v.
Bytes KeyChunk(int n, int positions) {
    // Positions have their own count, so a caller can make a chunk whose position payload
    // disagrees with the rest: KeyChunk(3, 2) holds 24 bytes of positions beside 12 bytes of
    // colours and 24 of u, v.
    Bytes xyz, rgb, uv;
    for (int i = 0; i < positions; ++i)
        xyz.insert(xyz.end(), 12, 0);
    for (int i = 0; i < n; ++i) {
        Put(rgb, 0xFF102030);
        uv.insert(uv.end(), 8, 0);
    }
    Bytes body = Chunk(0x20, xyz);
    for (const Bytes& c : {Chunk(0x40, rgb), Chunk(0x80, uv)})
        body.insert(body.end(), c.begin(), c.end());
    // The three sub-chunks sit inside one 0x1000 chunk, the same outer tag MeshKF writes. The
    // sub-chunks a full key also has, such as the matrix under 8, are left out, and the reader
    // still takes the result.
    return Chunk(0x1000, body);
}

Mesh* Triangle() {
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
}

// Mask 0x114 picks the counts (4), the faces (0x10) and the mask bytes (0x100). With their 8-byte
// headers they take 16 + 20 + 11 = 47 bytes, the size in the record's header, and that header
// brings the total to 55.
TEST_F(MeshRecordTest, GoldenTopologyRecordOfOneTriangle) {
    Mesh* m = Triangle();
    ASSERT_NE(m, nullptr);
    // Vertex list order: index 0 is the first vertex of the list.
    std::vector<MeshVertex*> vs = VertexTable(m);
    // Only the top byte of a colour goes into the 0x100 chunk, one byte per vertex in list order,
    // so this 0x80 has to come out as the second of the three.
    vs[1]->colour = 0x80FFFFFF;
    int32_t size = 0;
    ASSERT_EQ(m->Write(nullptr, &size, 0x114), 0);
    EXPECT_EQ(size, 55);
    Bytes expected = Words({"MESH"_4cc, 47, 4, 8, 3, 1, 0x10, 12, 0, 1, 2, 0x100, 3});
    expected.insert(expected.end(), {0xFF, 0x80, 0xFF});
    EXPECT_EQ(Record(m, 0x114), expected);
}

// A null file makes Write a size pass that only reports the length. The test holds that length
// against the bytes of a real write, for single chunks, a combination and the full mask. With mask
// 0 the record is its header alone, with a body size of 0.
TEST_F(MeshRecordTest, EmptyMaskAndSizePassesForEveryMask) {
    Mesh* m = Triangle();
    EXPECT_EQ(Record(m, 0), Words({"MESH"_4cc, 0}));
    m->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    m->snapPoints = NewListNode();
    m->snapPoints->item = m->vertices;
    for (uint32_t mask : {0x4u, 0x10u, 0x100u, 0x10000u, 0x1000u, 0x114u, 0xFFFFFFFFu}) {
        int32_t size = 0;
        ASSERT_EQ(m->Write(nullptr, &size, mask), 0);
        EXPECT_EQ(size_t(size), Record(m, mask).size()) << std::hex << mask;
    }
}

// The payloads add up to 164 bytes and the eight sub-chunk headers to 64, which gives the 228 in
// the outer header and 236 with that header itself. The last three payloads grow with the vertex
// count: 12, 4 and 8 bytes for each of the 3 records.
TEST_F(MeshRecordTest, KeyFrameChunkSizes) {
    MeshKF* k = MeshKF::Create(3);
    ASSERT_NE(k, nullptr);
    int32_t size = 0;
    ASSERT_EQ(k->Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size, 236);
    const Bytes all = WriteWith([&](OSIFile* f) { return k->Write(f, nullptr, 0xFFFFFFFF); });
    ASSERT_EQ(all.size(), 236u);
    EXPECT_EQ(Word(all, 0), 0x1000u);
    EXPECT_EQ(Word(all, 4), 228u);
    // Sub-chunk tags and sizes in order.
    const std::vector<std::pair<uint32_t, uint32_t>> subs = {
        {1, 4}, {2, 4}, {8, 64}, {0x20000, 16}, {0x40000, 4}, {0x20, 36}, {0x40, 12}, {0x80, 24}};
    // The walk starts past the outer header and steps over one sub-chunk header and payload at a
    // time, so one wrong size also throws off every check after it.
    size_t at = 8;
    for (const auto& [tag, n] : subs) {
        EXPECT_EQ(Word(all, at), tag);
        EXPECT_EQ(Word(all, at + 4), n);
        at += 8 + n;
    }
    // With only bit 8 set the 64-byte matrix is left: 8 + 64 = 72 inside the outer header, 80 in
    // all.
    const Bytes matrixOnly = WriteWith([&](OSIFile* f) { return k->Write(f, nullptr, 8); });
    EXPECT_EQ(matrixOnly.size(), 80u);
    EXPECT_EQ(Word(matrixOnly, 4), 72u);
    delete k;

    MeshKF* empty = MeshKF::Create(0);
    // A key without vertices still writes its position, colour and u, v sub-chunks, as three bare
    // headers.
    ASSERT_EQ(empty->Write(nullptr, &size, 0xE0), 0);
    EXPECT_EQ(size, 8 + 3 * 8);
    // The step of 0x11 sets the same bits in both hex digits: 0, 0x11, 0x22 and so on up to 0xFF.
    // The variable size keeps the last result between passes, so the size pass must set it and not
    // add to it.
    for (uint32_t mask = 0; mask < 0x100; mask += 0x11) {
        ASSERT_EQ(empty->Write(nullptr, &size, mask), 0);
        EXPECT_EQ(size_t(size),
                  WriteWith([&](OSIFile* f) { return empty->Write(f, nullptr, mask); }).size());
    }
    delete empty;
}

// A mesh with everything a record carries: keys, snaps, mask weights, a child and a material.
Mesh* FullMesh() {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                       {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    m->name = "Tetra";
    m->colour = 0x30405060;
    std::vector<MeshVertex*> vs = VertexTable(m);
    vs[2]->colour = 0x7F112233;
    vs[3]->u = 0.25f;
    // The top bit is left out of the mask, since it would pass the call on to children. The child
    // added below stores a key of its own.
    m->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    // Moved after the first key is stored, so the two keys differ: vertex 3 has z = 1 at time 0
    // and z = 2 at time 1.
    vs[3]->position = {0.5f, 0.5f, 2.0f};
    m->localMatrix.Translate(1, 2, 3);
    m->SetKeyFrameAt(1.0f, 0x7FFFFFFF);
    // Snaps out of index order; the write sorts them.
    for (int i : {3, 1}) {
        ListNode* n = NewListNode();
        n->item = vs[size_t(i)];
        // The two snap points carry different values, so a test can see that each value stays with
        // its vertex when the list is sorted.
        n->value = i == 3 ? kSnapActive : 0;
        m->snapPoints = NodeListAppend(m->snapPoints, n);
    }
    Mesh* child = Triangle();
    // A new mesh is linked into the scene's root list, so it is taken out of there before it
    // becomes a child.
    child->Unlink();
    m->AddChild(child);
    child->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    return m;
}

TEST_F(MeshRecordTest, FullMaskWriteReadWriteIsByteIdentical) {
    // The material class has to be in place before FullMesh runs, because a mesh gets its shader
    // when it is made. It stays in scope for the read as well, which needs it to make the shader
    // again.
    MaterialType material;
    Mesh* m = FullMesh();
    ASSERT_NE(m->shader, nullptr);
    static_cast<scenetest::TestMaterial*>(m->shader)->gloss = 0.75f;
    KeyFrameWeights w;
    m->GetKeyFrameWeights(0.5f, &w); // keys sorted by time, as after editing
    const Bytes first = Record(m);
    int32_t size = 0;
    ASSERT_EQ(m->Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size_t(size), first.size());
    delete m;
    // Deleting the mesh must also take it out of the scene, so that what is found after the read
    // comes from the record alone.
    ASSERT_EQ(Object::RootList(), nullptr);

    OSIErr status = 0;
    Object* read = ReadRecord(first, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(read, nullptr);
    read->AdoptLoadedIds();
    {
        // After reading, snaps are in descending index order.
        auto* mesh = static_cast<Mesh*>(read);
        std::vector<MeshVertex*> vs = VertexTable(mesh);
        ASSERT_NE(mesh->snapPoints, nullptr);
        EXPECT_EQ(mesh->snapPoints->item, vs[3]);
        EXPECT_EQ(mesh->snapPoints->value, kSnapActive);
        EXPECT_EQ(mesh->snapPoints->next->item, vs[1]);
    }
    // The document reader evaluates what it read, which puts the keys back in time order.
    ASSERT_EQ(read->SetTime(0.5f, 0xFFFFFFFF), 0);
    EXPECT_EQ(Record(read), first);

    auto* mesh = static_cast<Mesh*>(read);
    EXPECT_EQ(mesh->CountVertices(false), 4);
    EXPECT_EQ(mesh->CountFaces(false), 4);
    // With children counted there are the 4 faces of the tetrahedron and the 1 of the child
    // triangle.
    EXPECT_EQ(mesh->CountFaces(true), 5);
    EXPECT_EQ(static_cast<scenetest::TestMaterial*>(mesh->shader)->gloss, 0.75f);
    std::vector<MeshVertex*> vs = VertexTable(mesh);
    EXPECT_EQ(vs[2]->colour >> 24, 0x7Fu);
    // Positions come from the keys: halfway between the two keys.
    ASSERT_EQ(mesh->SetTime(1.0f, 0x7FFFFFFF), 0);
    // Time 1 is the time of the second key, so its values come back whole: z = 2 for the moved
    // vertex, and 1 as the x part of the translation.
    EXPECT_EQ(vs[3]->position.z, 2.0f);
    EXPECT_EQ(mesh->localMatrix[3], 1.0f);
}

// Each entry is an index and a value, 8 bytes together, so two entries make a payload of 16 and a
// body of 24. FullMesh lists vertex 3 first, yet the record starts with vertex 1.
TEST_F(MeshRecordTest, SnapsAreWrittenInIndexOrder) {
    Mesh* m = FullMesh();
    const Bytes b = Record(m, 0x10000);
    EXPECT_EQ(b, (Words({"MESH"_4cc, 24, 0x10000, 16, 1, 0, 3, kSnapActive})));
    // The real write sorted the list itself.
    EXPECT_EQ(static_cast<MeshVertex*>(m->snapPoints->item)->index, 1);
}

// A 4-byte counts chunk gives the vertices alone and the faces count as 0. In a longer one the
// words after the first two are ignored, here 99 and 98. The unknown chunk 0x77 is skipped, even
// ahead of the counts.
TEST_F(MeshRecordTest, CountsChunkOfFourOrMoreBytesAndUnknownChunks) {
    OSIErr status = 0;
    Object* o =
        ReadRecord(MeshRecordOf({Chunk(4, Words({2})), Chunk(0x100, Bytes{7, 9})}), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(o->CountVertices(false), 2);
    EXPECT_EQ(o->CountFaces(false), 0);
    Bytes longer = Words({3, 1, 99, 98});
    o = ReadRecord(
        MeshRecordOf({Chunk(0x77, Words({1, 2})), Chunk(4, longer), Chunk(0x10, Words({2, 1, 0}))}),
        &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(o->CountFaces(false), 1);
    std::vector<MeshVertex*> vs = VertexTable(o);
    // The face was written as 2, 1, 0, so its first corner must point at the third vertex of the
    // list.
    EXPECT_EQ(o->faces->corner[0].vertex, vs[2]);
    EXPECT_EQ(o->faces->corner[2].vertex, vs[0]);
    // The rings are built by the faces chunk.
    EXPECT_NE(vs[1]->firstFace, 0u);
    o = ReadRecord(MeshRecordOf({Chunk(4, Words({0, 0}))}), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(o->vertices, nullptr);
}

// One row of the damage table; the text names the row when an expectation fails.
struct DamagedCase {
    const char* what;
    Bytes record;
};

TEST_F(MeshRecordTest, DamagedRecordsGiveStatusOneAndLeaveNothing) {
    MaterialType material;
    const Bytes counts = Chunk(4, Words({3, 1}));
    const Bytes faces = Chunk(0x10, Words({0, 1, 2}));
    // The undamaged record that many rows vary. It is read at the end of the test and must
    // succeed, which shows that the parts shared by the rows are not what the reader refuses.
    const Bytes good = MeshRecordOf({counts, faces, KeyChunk(3, 3)});
    Bytes truncatedBody = good;
    // The header still gives the full size, so the data ends 5 bytes before the record says it
    // does.
    truncatedBody.resize(good.size() - 5);
    Bytes badChild = MeshRecordOf({counts, faces});
    {
        // The child has one vertex but two mask bytes. The parent's own chunks are good, so the
        // failure has to travel up from the child and take the parent with it.
        const Bytes child = MeshRecordOf({Chunk(4, Words({1, 0})), Chunk(0x100, Bytes{1, 2})});
        badChild = MeshRecordOf({counts, faces, Chunk(0x4000, child)});
    }
    // With the counts 3 and 1 the valid vertex indices are 0 to 2, so 3 is the first one refused,
    // and 0xFFFFFFFF stands for -1.
    const std::vector<DamagedCase> cases = {
        {"face index equal to V", MeshRecordOf({counts, Chunk(0x10, Words({0, 1, 3}))})},
        {"negative face index", MeshRecordOf({counts, Chunk(0x10, Words({0, 0xFFFFFFFF, 2}))})},
        {"V < 0", MeshRecordOf({Chunk(4, Words({0xFFFFFFFF, 0}))})},
        {"F < 0", MeshRecordOf({Chunk(4, Words({3, 0xFFFFFFFE}))})},
        {"V above the limit", MeshRecordOf({Chunk(4, Words({0x7FFFFFFF, 0}))})},
        {"faces without vertices", MeshRecordOf({Chunk(4, Words({0, 2}))})},
        {"counts chunk of 2 bytes", MeshRecordOf({Chunk(4, Bytes{0, 3})})},
        {"faces before counts", MeshRecordOf({faces, counts})},
        {"mask before counts", MeshRecordOf({Chunk(0x100, Bytes{1, 2, 3}), counts, faces})},
        {"snaps before counts", MeshRecordOf({Chunk(0x10000, Words({0, 0})), counts})},
        {"key before counts", MeshRecordOf({KeyChunk(3, 3), counts, faces})},
        {"faces payload short", MeshRecordOf({counts, Chunk(0x10, Words({0, 1}))})},
        {"faces payload long", MeshRecordOf({counts, Chunk(0x10, Words({0, 1, 2, 0}))})},
        {"mask payload short", MeshRecordOf({counts, Chunk(0x100, Bytes{1, 2})})},
        {"snap index equal to V", MeshRecordOf({counts, Chunk(0x10000, Words({3, 0}))})},
        {"snaps not ascending", MeshRecordOf({counts, Chunk(0x10000, Words({2, 0, 1, 0}))})},
        {"snap entry cut", MeshRecordOf({counts, Chunk(0x10000, Words({1}))})},
        {"key with too few positions", MeshRecordOf({counts, faces, KeyChunk(3, 2)})},
        {"key for another count", MeshRecordOf({counts, faces, KeyChunk(4, 4)})},
        {"chunk size past the record", MeshRecordOf({counts, Words({0x10, 400, 0, 1, 2})})},
        {"negative chunk size", MeshRecordOf({counts, Words({0x10, 0xFFFFFFF0})})},
        {"truncated record", truncatedBody},
        {"damaged child", badChild},
    };
    for (const DamagedCase& c : cases) {
        OSIErr status = 0;
        Object* o = ReadRecord(c.record, &status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(o, nullptr) << c.what;
        // Checked before DeleteScene, so it is the reader itself that must have removed the
        // half-built mesh. DeleteScene then gives the next row an empty scene even if this one
        // failed.
        EXPECT_EQ(Object::RootList(), nullptr) << c.what;
        Object::DeleteScene();
    }
    OSIErr status = 0;
    EXPECT_NE(ReadRecord(good, &status), nullptr);
    EXPECT_EQ(status, 0);
}

TEST_F(MeshRecordTest, TruncatedAtEveryByteNeverSucceedsAndLeavesNothing) {
    Mesh* m = FullMesh();
    const Bytes b = Record(m);
    delete m;
    // The cuts start at 8 because the header is stepped over and only the body is read. They end
    // one byte short of the whole record, so even the last missing byte must be noticed.
    for (size_t cut = 8; cut < b.size(); ++cut) {
        const Bytes part(b.begin(), b.begin() + long(cut));
        // The reader is told the full body size, as a document body that ends early.
        Object* made = Object::Create("MESH"_4cc);
        const OSIErr err = ReadWith(part, [&](OSIFile* f) {
            EXPECT_EQ(f->Seek(0, 8), 0);
            return made->Read(f, int32_t(b.size()) - 8);
        });
        EXPECT_NE(err, 0) << cut;
        // Read was called on an object the test made, so a failed read leaves it for the test to
        // delete. Children made on the way must go with it, or the root list would not be empty.
        delete made;
        EXPECT_EQ(Object::RootList(), nullptr);
    }
}

} // namespace
} // namespace geomtest
