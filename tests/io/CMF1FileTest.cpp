// CMF 1.0 export and import: chunk layout and lengths, the object table, colours and texture
// coordinates through a round trip, stock face corners, hand-made damaged files refused within
// bounded memory, and failed exports that keep the previous file.
#include <filesystem>
#include <fstream>

#include "io/documents/CMF1File.h"
#include "io/images/ImageHandlers.h"
#include "io/documents/CMF2File.h"
#include "io/plugins/PlugInHost.h"
#include "io/plugins/TextureExport.h"
#include "materials/shader/Shader.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/fixtures/TempDir.h"
#include "tests/io/CMFBytes.h"
#include "tests/io/ExportSceneFixture.h"

using namespace cmftest;

// It is declared outside the unnamed namespace on purpose: declared inside, it would name a
// separate function local to this file and fail to link with the real one.
std::string TestPlugIn(const std::string& name); // PlugInRegistryTest.cpp

namespace {

// Export and Import go through a real file in the sandbox folder, so a test can compare bytes,
// scene objects or both. The static helpers flatten the scene's linked lists into vectors, which
// gives tests indexing and whole-list comparison.
class CMF1FileTest : public ExportSceneTest {
protected:
    // The texture options live outside the fixture, so a test that stopped at a failed assertion
    // with them changed would pass them on to the next one. Setting them before each test rules
    // that out.
    void SetUp() override { SetTextureExportOptions(0, 0); }
    void TearDown() override {
        // Both failure switches are cleared before the base class tears down, since a failed
        // assertion can leave a test midway with one of them still set.
        OSIReplaceFile::SetTestStreamPath("");
        OSIFile::FailWriteForTesting(0);
        ExportSceneTest::TearDown();
    }
    std::string Path(const std::string& name) const { return sandbox.Dir().File(name); }
    // Expectations rather than assertions are used here because a function that returns a value
    // can't contain a fatal gtest assertion. After a failed export it therefore still goes on to
    // read the named file.
    Bytes Export(Object* first, const std::string& name = "out.cmf") {
        OSIFileSpec file;
        EXPECT_EQ(file.SetPath(Path(name)), 0);
        EXPECT_EQ(ExportCMF1File(file, first), 0);
        return sandbox.Dir().Read(name);
    }
    // The file read by the import handler; its status.
    int32_t Import(const Bytes& bytes, const std::string& name = "in.cmf") {
        sandbox.Dir().Write(name, bytes);
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(Path(name)), 0);
        PIFile file = PlugInFileOf(spec);
        // The block points at the local file record and host callback, so both must outlive the
        // handler call below. The handler is also told the block's size.
        PIImport3DParams block{PlugInHostCallback, &file};
        return CMF1ImportEntry(kPISelectorImport3D, int32_t(sizeof block), &block);
    }
    // The order is that of the root list. Tests take the last entry as the mesh just imported, so
    // they depend on import adding its root at the end.
    static std::vector<Object*> Roots() {
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            out.push_back(o);
        return out;
    }
    static std::vector<Object*> Children(Object* o) {
        std::vector<Object*> out;
        for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
            out.push_back(c);
        return out;
    }
    // List order matters to callers: Faces(o)[1] is compared with the second face written to the
    // file.
    static std::vector<MeshFace*> Faces(Object* o) {
        std::vector<MeshFace*> out;
        for (MeshFace* f = o->faces; f; f = f->next)
            out.push_back(f);
        return out;
    }

    ResourceSandbox sandbox;
};

// A hand-made file: HEAD with the counts and flag, then the given chunks, then the end chunks.
struct Parts {
    // The counts are signed and written as given, whatever the chunks hold, so a case can claim -3
    // vertices or more entries than the file contains.
    int32_t vertices = 3, faces = 1;
    uint16_t stock = 0;
    // 1300 is the full header: 16 bytes of tag, version and counts, a 256-byte name, 1024 zero
    // bytes and two 16-bit fields.
    int32_t headLength = 1300;
    std::vector<std::pair<std::string, Bytes>> chunks;
    bool end = true;
};
Bytes HandMade(const Parts& p) {
    Bytes out, head;
    Put32(head, Tag("CMF "));
    Put32(head, 100);
    Put32(head, uint32_t(p.vertices));
    Put32(head, uint32_t(p.faces));
    PutName(head, "Header name");
    head.resize(head.size() + 1024, 0);
    Put16(head, p.stock);
    Put16(head, 0);
    // This pads or cuts the finished header to the wanted length. At 1296 it drops the last four
    // bytes, which are the stock field and the 16-bit field after it.
    head.resize(size_t(p.headLength), 0);
    PutChunk(out, "HEAD", head);
    for (const auto& [tag, payload] : p.chunks)
        PutChunk(out, tag.c_str(), payload);
    // Leaving out the end chunks gives a file that stops cleanly after a complete chunk, which
    // import must still report as a premature end.
    if (p.end) {
        PutChunk(out, "CMFE", {});
        PutChunk(out, "END ", {});
    }
    return out;
}
// Point i is (i, 2i, 1), so Positions(3) is (0,0,1), (1,2,1), (2,4,1). Each point takes 12 bytes,
// and a case makes a chunk too long or too short by asking for one point more or less than the
// header's count.
Bytes Positions(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i)
        for (float c : {float(i), float(2 * i), 1.0f})
            PutF(b, c);
    return b;
}
// Negative values keep their bit pattern through the cast, so -1 goes into the file as FF FF FF FF
// and tests the reader's signed range check.
Bytes Longs(std::initializer_list<int32_t> values) {
    Bytes b;
    for (int32_t v : values)
        Put32(b, uint32_t(v));
    return b;
}
// A hierarchy chunk of records {first vertex, first face, vertices, faces, children}.
Bytes Hierarchy(std::initializer_list<std::array<int32_t, 5>> nodes) {
    Bytes b;
    Put32(b, uint32_t(nodes.size()));
    for (const auto& n : nodes) {
        // The length word counts what follows it: 256 bytes of name and five 4-byte words make
        // 276. A whole record is thus 280 bytes. The node count above is the true number of
        // records, so damaged cases lie in the words themselves.
        Put32(b, 276);
        PutName(b, "Node");
        for (int32_t w : n)
            Put32(b, uint32_t(w));
    }
    return b;
}

TEST_F(CMF1FileTest, OneTriangleGivesTheFixedChunkLengths) {
    Mesh* m = MakeMesh("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const Bytes b = Export(ExportOf({m}));
    const std::vector<Chunk> chunks = Chunks(b);
    std::vector<std::string> tags;
    std::vector<uint32_t> lengths;
    for (const Chunk& c : chunks) {
        tags.push_back(c.tag);
        lengths.push_back(c.length);
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"HEAD", "OPTC", "VERT", "COLV", "MASK", "TEXV",
                                              "TRIP", "HCHY", "CMFE", "END "}));
    // With three vertices and one face the entry sizes can be read off: 12 bytes a position (36),
    // 3 a colour (9), 1 a mask (3), 8 a texture coordinate (24) and 12 a face. The hierarchy is a
    // 4-byte count plus one 280-byte record.
    EXPECT_EQ(lengths, (std::vector<uint32_t>{1300, 36, 36, 9, 3, 24, 12, 284, 0, 0}));
    ASSERT_EQ(chunks.size(), 10u);
    EXPECT_EQ(chunks.back().payload, b.size()); // nothing after the end chunk
    const size_t head = chunks[0].payload;
    EXPECT_EQ(Get32(b, head), Tag("CMF "));
    EXPECT_EQ(Get32(b, head + 4), 100u);
    EXPECT_EQ(Get32(b, head + 8), 3u);
    EXPECT_EQ(Get32(b, head + 12), 1u);
    EXPECT_EQ(b[head + 16], 3u); // "Tri"
    const size_t h = chunks[7].payload;
    EXPECT_EQ(Get32(b, h), 1u);
    EXPECT_EQ(Get32(b, h + 4), 276u);
    EXPECT_EQ(Get32(b, h + 4 + 276), 0u); // child count
    // The corners in list order of the vertices.
    EXPECT_EQ(Get32(b, chunks[6].payload), 0u);
    EXPECT_EQ(Get32(b, chunks[6].payload + 4), 1u);
    EXPECT_EQ(Get32(b, chunks[6].payload + 8), 2u);
}

TEST_F(CMF1FileTest, ThreeObjectsSplitBackWithTheirOwnVerticesAndColours) {
    Mesh* parent = MakeBox("Parent");
    Mesh* a = MakeMesh("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    Mesh* b = MakeMesh("B", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 3}});
    // Both meshes are unlinked before being added, so that each hangs in one list only. The export
    // then has a real parent with two children to flatten.
    for (Mesh* c : {a, b}) {
        c->Unlink();
        parent->AddChild(c);
    }
    // Each object's own matrix moves its vertices (A's by 5 in x, the parent's by 100 in y);
    // the parent's matrix is not applied to its children.
    a->localMatrix[3] = 5.0f;
    parent->localMatrix[7] = 100.0f;
    // Colour words with every byte distinct, the mask byte included; A's first vertex maps at
    // (0.25, 0.75).
    uint32_t word = 0x10203040u;
    std::vector<uint32_t> colours;
    for (Object* o :
         {static_cast<Object*>(parent), static_cast<Object*>(a), static_cast<Object*>(b)})
        for (MeshVertex* v = o->vertices; v; v = v->next, word += 0x01030507u) {
            v->colour = word;
            colours.push_back(word);
        }
    a->vertices->u = 0.25f;
    a->vertices->v = 0.75f;
    // These are the positions expected after the round trip, in file order: parent, A, B. They are
    // taken before the export, from the untransformed vertices plus the object's own offset.
    std::vector<OSIVector3> positions;
    for (Object* o :
         {static_cast<Object*>(parent), static_cast<Object*>(a), static_cast<Object*>(b)})
        for (MeshVertex* v = o->vertices; v; v = v->next)
            positions.push_back({v->position.x + (o == a ? 5.0f : 0.0f),
                                 v->position.y + (o == parent ? 100.0f : 0.0f), v->position.z});

    const Bytes bytes = Export(ExportOf({parent, a, b}));
    const std::vector<Chunk> chunks = Chunks(bytes);
    ASSERT_EQ(chunks.size(), 10u);
    const size_t h = chunks[7].payload;
    ASSERT_EQ(chunks[7].length, 3u * 280 + 4);
    EXPECT_EQ(Get32(bytes, h), 3u);
    std::vector<uint32_t> childCounts, firstVertices;
    for (size_t k = 0; k < 3; ++k) {
        // Record k starts at h + 4 + 280k, past the node count. Its child count is the last word,
        // at 276, and its first vertex comes after the length word and name, at 4 + 256 = 260.
        childCounts.push_back(Get32(bytes, h + 4 + k * 280 + 276));
        firstVertices.push_back(Get32(bytes, h + 4 + k * 280 + 260));
    }
    EXPECT_EQ(childCounts, (std::vector<uint32_t>{2, 0, 0}));
    // Each first vertex is the sum of the counts before it: 0, then the box's 8, then 8 + 3 = 11.
    EXPECT_EQ(firstVertices, (std::vector<uint32_t>{0, 8, 11}));
    // A's first vertex is the ninth: s = 0.25 x 256, t = 256 - 0.75 x 256.
    EXPECT_EQ(GetF(bytes, chunks[5].payload + 8 * 8), 64.0f);
    EXPECT_EQ(GetF(bytes, chunks[5].payload + 8 * 8 + 4), 64.0f);
    // B's second face points into the merged order: 11 + 0, 11 + 2, 11 + 3.
    const size_t lastFace = chunks[6].payload + 14 * 12;
    EXPECT_EQ(Get32(bytes, lastFace), 11u);
    EXPECT_EQ(Get32(bytes, lastFace + 4), 13u);
    EXPECT_EQ(Get32(bytes, lastFace + 8), 14u);

    const size_t before = Roots().size();
    ASSERT_EQ(Import(bytes), 0);
    // Three objects come back but the root list grows by one, because A and B must hang under the
    // parent again.
    ASSERT_EQ(Roots().size(), before + 1);
    Object* root = Roots().back();
    EXPECT_EQ(root->name.Std(), "Parent");
    const std::vector<Object*> children = Children(root);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->name.Std(), "A");
    EXPECT_EQ(children[1]->name.Std(), "B");
    // This index runs on across all three objects without a reset, matching the merged order in
    // which colours and positions were collected.
    size_t at = 0;
    // Each row is {vertices, faces}, in the order parent, A, B.
    const int32_t counts[3][2] = {{8, 12}, {3, 1}, {4, 2}};
    int k = 0;
    for (Object* o : {root, children[0], children[1]}) {
        EXPECT_EQ(o->GetType(), "MESH"_4cc);
        EXPECT_EQ(o->CountVertices(false), counts[k][0]);
        EXPECT_EQ(o->CountFaces(false), counts[k][1]);
        ++k;
        std::vector<MeshVertex*> own = Vertices(o);
        for (MeshVertex* v : own) {
            EXPECT_EQ(v->colour, colours[at]) << "vertex " << at;
            EXPECT_EQ(v->position.x, positions[at].x) << "vertex " << at;
            EXPECT_EQ(v->position.y, positions[at].y) << "vertex " << at;
            ++at;
        }
        // Every corner is one of the object's own vertices.
        for (MeshFace* f : Faces(o))
            for (const MeshCorner& c : f->corner)
                EXPECT_NE(std::find(own.begin(), own.end(), c.vertex), own.end());
    }
    MeshVertex* first = children[0]->vertices;
    EXPECT_EQ(first->u, 0.25f);
    EXPECT_EQ(first->v, 0.75f);
    // An entry in the texture coordinate chunk has room for two floats, so the third coordinate
    // comes back as 0.
    EXPECT_EQ(first->w, 0.0f);
    // B's second face is its vertices 0, 2, 3.
    const std::vector<MeshVertex*> bv = Vertices(children[1]);
    // The file holds 11, 13 and 14 for this face. Import must subtract B's first vertex, 11, to
    // reach its own vertices 0, 2 and 3.
    MeshFace* second = Faces(children[1])[1];
    EXPECT_EQ(second->corner[0].vertex, bv[0]);
    EXPECT_EQ(second->corner[1].vertex, bv[2]);
    EXPECT_EQ(second->corner[2].vertex, bv[3]);
    EXPECT_NE(root->KeyFrames(), nullptr);
}

TEST_F(CMF1FileTest, TheFirstObjectsTextureIsSavedBesideAndNamed) {
    Shader::RegisterType();
    RegisterImageFileServices();
    OSIFileSpec library;
    ASSERT_EQ(library.SetPath(TestPlugIn("exporter")), 0);
    ASSERT_TRUE(PlugInRecord::InitFromLibrary(library));
    QueryPlugIn(PlugInsOfKind(0xFFFFFFFF));
    SetTextureExportOptions(1, 0);
    Mesh* m = MakeBox("Textured");
    // The export needs a shader on the mesh, or there would be no texture to save and the checks
    // below would fail for the wrong reason.
    ASSERT_NE(m->GetShader(), nullptr);
    const Bytes b = Export(ExportOf({m}));
    // Options and plug-ins are put back before the checks, so an assertion that fails further down
    // leaves neither behind.
    SetTextureExportOptions(0, 0);
    UnloadPlugIns();
    const std::vector<Chunk> chunks = Chunks(b);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].tag, "TEXT");
    EXPECT_EQ(chunks[2].length, 286u);
    // The name starts 6 bytes into the payload with its length byte, followed by that many
    // characters.
    const size_t at = chunks[2].payload + 6;
    const std::string name(b.begin() + long(at) + 1, b.begin() + long(at) + 1 + b[at]);
    EXPECT_EQ(name, "Texture_0.TXI");
    // The chunk holds a bare file name, so the texture has to be in the same folder as the
    // exported file for the name to lead to it.
    EXPECT_TRUE(std::filesystem::exists(SystemPath(Path(name))));
    EXPECT_EQ(GetF(b, chunks[2].payload + 272), 1.0f);
    EXPECT_EQ(Get32(b, chunks[2].payload + 276), 0x00800080u);
    // The file still reads: the texture chunk is skipped.
    const size_t before = Roots().size();
    EXPECT_EQ(Import(b), 0);
    EXPECT_EQ(Roots().size(), before + 1);
}

TEST_F(CMF1FileTest, StockCornersComeFromTheFaceTableUnlessFacesFollow) {
    // A face table of two faces over four vertices.
    sandbox.PutProgramResource("DATA", 200, Longs({0, 1, 2, 2, 1, 3}));
    // It gives each corner as its vertex's position in the object's list. A corner pointing at a
    // foreign vertex would give the list's size, which no expected value here matches.
    const auto cornersOf = [](Object* o) {
        const std::vector<MeshVertex*> v = Vertices(o);
        std::vector<long> out;
        for (MeshFace* f = o->faces; f; f = f->next)
            for (const MeshCorner& c : f->corner)
                out.push_back(std::find(v.begin(), v.end(), c.vertex) - v.begin());
        return out;
    };
    Parts p;
    p.vertices = 4;
    p.faces = 2;
    p.stock = 0x8001; // only the low 15 bits count
    p.chunks = {{"VERT", Positions(4)}};
    ASSERT_EQ(Import(HandMade(p)), 0);
    EXPECT_EQ(cornersOf(Roots().back()), (std::vector<long>{0, 1, 2, 2, 1, 3}));
    // With the stock field still set, the file's own faces must win over the table. The indices
    // differ from the table's in each place, so a mix-up can't pass.
    p.chunks.push_back({"TRIP", Longs({3, 2, 1, 0, 3, 2})});
    ASSERT_EQ(Import(HandMade(p)), 0);
    EXPECT_EQ(cornersOf(Roots().back()), (std::vector<long>{3, 2, 1, 0, 3, 2}));
    // The high bit alone is no flag: the corners stay at vertex 0.
    p.stock = 0x8000;
    // The face chunk has to go as well, or its corners would hide whether the stock field was
    // taken as unset.
    p.chunks.pop_back();
    ASSERT_EQ(Import(HandMade(p)), 0);
    EXPECT_EQ(cornersOf(Roots().back()), (std::vector<long>(6, 0)));
    // More faces than the table holds, and a table index past the vertices.
    const size_t before = Roots().size();
    p.stock = 1;
    // Three faces need nine indices and the table has six, so reading it runs out of data. With
    // three vertices, further down, the table's last index, 3, is one past the end and gives a
    // different error.
    p.faces = 3;
    EXPECT_EQ(Import(HandMade(p)), kOSIErrEOF);
    p.faces = 2;
    p.vertices = 3;
    p.chunks = {{"VERT", Positions(3)}};
    EXPECT_EQ(Import(HandMade(p)), kOSIErrOpen);
    EXPECT_EQ(Roots().size(), before);
}

TEST_F(CMF1FileTest, HandMadeFilesImportOrAreRefusedLeavingTheSceneAsItWas) {
    // A throwaway mesh shows the default name. Files without a hierarchy must import under it,
    // which also proves that "Header name" from the header isn't used.
    Mesh* fresh = Mesh::Create(0, 0);
    const std::string defaultName = fresh->name.Std();
    delete fresh;
    // A standing object makes the comparison of root lists meaningful: a refused import must
    // neither add a mesh nor disturb this one.
    MakeBox("Standing");
    const Bytes tri = Longs({0, 1, 2});
    struct Case {
        const char* what;
        Parts parts;
        int32_t status;
        int32_t vertices = 0, faces = 0, children = 0; // of the new mesh when the status is 0
    };
    const auto with = [&](std::vector<std::pair<std::string, Bytes>> chunks, int32_t n = 3,
                          int32_t f = 1) {
        Parts p;
        p.vertices = n;
        p.faces = f;
        p.chunks = std::move(chunks);
        return p;
    };
    // In the good hierarchy the child's face 3, 4, 5 is rebased by its first vertex to 0, 1, 2.
    // The bad ones break one rule each: first vertex 1 plus 3 passes a list of 3, a node of 2
    // vertices can't own corner 2, and a second record claiming a child has no third record to
    // supply it.
    std::vector<Case> cases = {
        {"no hierarchy: one mesh", with({{"VERT", Positions(3)}, {"TRIP", tri}}), 0, 3, 1, 0},
        {"other writers' chunks and TEXT are skipped",
         with({{"TEXT", Bytes(286, 7)}, {"VERT", Positions(3)}, {"XTRA", Bytes(5, 1)},
               {"TRIP", tri}}),
         0, 3, 1, 0},
        {"a node and a child",
         with({{"VERT", Positions(6)},
               {"TRIP", Longs({0, 1, 2, 3, 4, 5})},
               {"HCHY", Hierarchy({{0, 0, 3, 1, 1}, {3, 1, 3, 1, 0}})}},
              6, 2),
         0, 3, 1, 1},
        {"no vertex: nothing to import", with({}, 0, 0), kPIErrContentRefused},
        {"vertex chunk one entry long", with({{"VERT", Positions(4)}, {"TRIP", tri}}), 1},
        {"vertex chunk one entry short", with({{"VERT", Positions(2)}, {"TRIP", tri}}), 1},
        {"colour chunk one entry short", with({{"COLV", Bytes(6, 0)}}), 1},
        {"face chunk one entry long", with({{"TRIP", Longs({0, 1, 2, 0, 1, 2})}}), 1},
        {"face index at the vertex count", with({{"TRIP", Longs({0, 1, 3})}}), 1},
        {"negative face index", with({{"TRIP", Longs({0, -1, 2})}}), 1},
        {"vertex count the file cannot back", with({}, 1 << 20, 0), 1},
        {"vertex count past every limit", with({}, 0x7FFFFFFF, 0), 1},
        {"face count the file cannot back", with({}, 3, 1 << 21), 1},
        {"negative count", with({}, -3, 1), 1},
        {"hierarchy vertex range past the list",
         with({{"VERT", Positions(3)}, {"TRIP", tri}, {"HCHY", Hierarchy({{1, 0, 3, 1, 0}})}}), 1},
        {"hierarchy face range past the list",
         with({{"VERT", Positions(3)}, {"TRIP", tri}, {"HCHY", Hierarchy({{0, 0, 3, 2, 0}})}}), 1},
        {"rebased corner outside the node",
         with({{"VERT", Positions(3)}, {"TRIP", tri}, {"HCHY", Hierarchy({{0, 0, 2, 1, 0}})}}), 1},
        {"child count past the records",
         with({{"VERT", Positions(3)}, {"TRIP", tri}, {"HCHY", Hierarchy({{0, 0, 3, 1, 5}})}}), 1},
        {"nesting deeper than the records",
         with({{"VERT", Positions(3)},
               {"TRIP", tri},
               {"HCHY", Hierarchy({{0, 0, 3, 1, 1}, {0, 0, 0, 0, 1}})}}),
         1},
        {"nodes taking the same vertices twice",
         with({{"VERT", Positions(3)},
               {"TRIP", tri},
               {"HCHY", Hierarchy({{0, 0, 3, 1, 1}, {0, 0, 3, 1, 0}})}}),
         1},
        {"hierarchy without a record", with({{"HCHY", Longs({0})}}), 1},
        {"no end chunk", [&] {
             Parts p = with({{"VERT", Positions(3)}, {"TRIP", tri}});
             p.end = false;
             return p;
         }(), kOSIErrEOF},
        {"short header", [&] {
             Parts p = with({});
             p.headLength = 1296;
             return p;
         }(), 1},
    };
    for (const Case& c : cases) {
        // The snapshot is taken anew for each case, because meshes from accepted files stay in the
        // scene.
        const std::vector<Object*> before = Roots();
        PeakHeap heap;
        EXPECT_EQ(Import(HandMade(c.parts)), c.status) << c.what;
        // The limit is 4 MiB. A header claiming 1 << 20 vertices would need 12 MiB for positions
        // alone, so import must check counts against the file before allocating for them.
        if (PeakHeap::Available()) { EXPECT_LT(heap.PeakBytes(), 4 << 20) << c.what; }
        if (c.status) {
            // This compares object pointers in order, so a root replaced by a lookalike would fail
            // too.
            EXPECT_EQ(Roots(), before) << c.what;
            continue;
        }
        ASSERT_EQ(Roots().size(), before.size() + 1) << c.what;
        Object* m = Roots().back();
        EXPECT_EQ(m->CountVertices(false), c.vertices) << c.what;
        EXPECT_EQ(m->CountFaces(false), c.faces) << c.what;
        EXPECT_EQ(int32_t(Children(m).size()), c.children) << c.what;
        if (!c.children) { EXPECT_EQ(m->name.Std(), defaultName) << c.what; }
    }
    // A document (CMF 2.0) and a chunk of negative length.
    const std::vector<Object*> before = Roots();
    Bytes doc;
    // The length is given explicitly because the words contain zero bytes, where a C string would
    // end. The last one is 200, in the place where the other files carry 100.
    for (const char* w : {"HEAD", "\0\0\0\x08", "CMF ", "\0\0\0\xC8"})
        doc.insert(doc.end(), w, w + 4);
    EXPECT_EQ(Import(doc), 1);
    Bytes negative = HandMade(with({}));
    // 1308 is the 8-byte chunk head plus the 1300-byte header, so the bad chunk comes right after
    // HEAD. Its length is -8, which would lead a reader that skipped by it back to the start of
    // the same chunk.
    negative.insert(negative.begin() + 1308, {'V', 'E', 'R', 'T', 0xFF, 0xFF, 0xFF, 0xF8});
    EXPECT_EQ(Import(negative), 1);
    EXPECT_EQ(Roots(), before);
}

TEST_F(CMF1FileTest, AFailedExportThroughEitherEntryKeepsThePreviousFile) {
    Mesh* m = MakeBox("Box");
    Object* first = ExportOf({m});
    for (auto entry : {CMF1ExportEntry, CMF2ExportEntry}) {
        const std::string name = "kept.cmf";
        // Both formats use the same name, so the file from the first round is removed and each
        // entry has to create its own.
        std::filesystem::remove(SystemPath(Path(name)));
        OSIFileSpec spec;
        ASSERT_EQ(spec.SetPath(Path(name)), 0);
        PIFile file = PlugInFileOf(spec);
        PIExport3DParams block{PlugInHostCallback, &file, first};
        ASSERT_EQ(entry(kPISelectorExport3D, int32_t(sizeof block), &block), 0);
        const Bytes kept = sandbox.Dir().Read(name);
        ASSERT_GT(kept.size(), 16u);
        // Without a change to the scene, a failed export that did overwrite the file could write
        // identical bytes and go unnoticed.
        m->vertices->position.x = 42.0f; // the next export would differ
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(sandbox.Dir().SystemFolder()))
                names.push_back(e.path().filename().string());
            // Directory iteration has no fixed order, so the names are sorted before two listings
            // are compared.
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> files = listing();
        // On Linux, writes to this device fail as if the disk were full, so the export meets a
        // real write error.
        OSIReplaceFile::SetTestStreamPath("/dev/full");
        EXPECT_NE(entry(kPISelectorExport3D, int32_t(sizeof block), &block), 0);
        OSIReplaceFile::SetTestStreamPath("");
        EXPECT_EQ(sandbox.Dir().Read(name), kept);
        for (int32_t n : {1, 2, 3, 7}) {
            OSIFile::FailWriteForTesting(n);
            EXPECT_NE(entry(kPISelectorExport3D, int32_t(sizeof block), &block), 0) << n;
            // The failure is switched off before the file is read back, so the check sees what is
            // really on disk.
            OSIFile::FailWriteForTesting(0);
            EXPECT_EQ(sandbox.Dir().Read(name), kept) << n;
            EXPECT_EQ(listing(), files) << n; // no temporary file left behind
        }
        // The position is moved off 42 so that the second round's change to 42 again makes a
        // difference from that round's kept file.
        m->vertices->position.x = -1.0f;
    }
}

} // namespace
