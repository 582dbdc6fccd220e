// The 3DS exporter, loaded from the program folder's PlugIn/: its answers, the bytes it writes
// for small scenes of the test host, its limits, and what assimp reads of its files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/plugins/3ds/TdsAssimp.h"
#include "tests/plugins/3ds/TdsBytes.h"

namespace {

// Runs the exporter in "sollum" over small scenes and checks its result code, the bytes it wrote
// and what assimp makes of them. A test fills host_.objects, mostly through Add, then calls
// Export, which hands the host's first object and the path of out.3ds to the library. The written
// bytes are split by Chunks, searched with Find or Nodes, and compared with numbers worked out by
// hand. ManyObjects further down stands in for the host where a list is too long to build or a
// texture request has to fail; its state is static, so a test sets it before each export.
class TdsExportTest : public ::testing::Test {
protected:
    // The scene must be complete before this call, because First() is taken here. The library's
    // result is passed on unchanged, so a test can tell a refusal (kPIErrContentRefused) from a
    // plain failure (1).
    int32_t Export() {
        file_ = PlugInFile(dir_.File("out.3ds"));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, host_.First()};
        return ProgramPlugIn("sollum")(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    Bytes Written() const { return dir_.Read("out.3ds"); }
    bool WrittenExists() const {
        return std::filesystem::exists(dir_.SystemFile("out.3ds"));
    }
    // Returns a reference into host_.objects so that a test can replace the points, triangles or
    // mapping made here. Use it before the next Add, which may move the elements.
    TestObject& Add(const std::string& name, int vertices, int parent = -1) {
        TestObject o;
        o.name = name;
        o.parent = parent;
        // Each object its own points, no three of them on a line.
        const float at = float(host_.objects.size());
        // For the first object the points begin (0, 0.5, 0), (1, 1.5, -2), (2, 4.5, -4). The list
        // size is added to x, so a mix-up of two objects' points shows in the values.
        for (int i = 0; i < vertices; ++i)
            o.positions.push_back(
                {float(i) + at, float(i % 5 * (i % 3)) + 0.5f, -2.0f * float(i % 3)});
        // Gives vertices - 2 triangles but no more than four: 5 vertices make 3, 6 make 4, and 2
        // make none.
        for (int i = 0; i + 2 < vertices && i < 4; ++i)
            o.triangles.push_back({i, i + 1, i + 2});
        host_.objects.push_back(o);
        return host_.objects.back();
    }
    // The node names and parent numbers of the keyframer, in file order.
    static std::vector<std::pair<std::string, int16_t>> Nodes(const Bytes& b) {
        std::vector<std::pair<std::string, int16_t>> out;
        const std::vector<ChunkAt> chunks = Chunks(b);
        for (const ChunkAt& c : chunks) {
            // Object names also occur in 0x4000 chunks; here just the keyframer's name chunks
            // count.
            if (c.id != 0xB010) continue;
            // The 6 skipped bytes are the chunk's header, a 2-byte id and a 4-byte length. The
            // string constructor stops at the name's zero byte, and the offsets below depend on
            // that length.
            const std::string name(reinterpret_cast<const char*>(b.data() + c.at + 6));
            const size_t fields = c.at + 6 + name.size() + 1;
            // Header, name with its zero, then 6 bytes of fields: "Arm" gives 6 + 4 + 6 = 16.
            EXPECT_EQ(c.length, 6 + name.size() + 1 + 6) << name;
            EXPECT_EQ(GetU32(b, fields), 0u) << "two zero flag words";
            // The field is read unsigned; the cast turns 0xFFFF into -1, the number of an object
            // without a parent.
            out.push_back({name, int16_t(GetU16(b, fields + 4))});
        }
        return out;
    }
    // assimp reads the written file with the scene's faces and object tree.
    // A file without faces assimp refuses as such, once it has read its chunks.
    void ExpectAssimpReads() const {
        // Compares against host_.objects as it stands now, so call this before the scene is
        // changed for another export.
        const AssimpInfo info = ReadWithAssimp(dir_.File("out.3ds"));
        long faces = 0;
        for (const TestObject& o : host_.objects)
            faces += long(o.triangles.size());
        if (faces == 0) {
            EXPECT_NE(info.text.find("No faces loaded"), std::string::npos) << info.text;
            return;
        }
        // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
        // line.
        ASSERT_TRUE(info.read) << info.text;
        EXPECT_EQ(info.faces, faces);
        EXPECT_EQ(info.Tree(), SceneTree(-1)) << info.text;
    }
    // Builds the same notation as AssimpInfo::Tree: siblings in list order with spaces between,
    // children in brackets. Called with -1 it starts at the roots, and each object found calls it
    // again with its own list index as the parent.
    std::string SceneTree(int parent) const {
        std::string out;
        for (size_t k = 0; k < host_.objects.size(); ++k) {
            if (host_.objects[k].parent != parent) continue;
            if (!out.empty()) out += " ";
            out += host_.objects[k].name;
            const std::string children = SceneTree(int(k));
            if (!children.empty()) out += "(" + children + ")";
        }
        return out;
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

TEST(TdsEntryTest, BothLibrariesAnswerAndIgnoreOtherWork) {
    struct Case {
        const char* library;
        int32_t kind;
        int32_t work;
    } cases[] = {{"sollum", 1, kPISelectorExport3D}, {"calvenn", 2, kPISelectorImport3D}};
    for (const Case& c : cases) {
        PIEntryProc entry = ProgramPlugIn(c.library);
        PITypeParams type{PlugInTestHost::Callback, 0};
        EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
        EXPECT_EQ(type.kind, c.kind) << c.library;
        // One block serves both questions, so the second answer has to replace the length as well
        // as the text: 12 bytes for the name, then 4 for the type.
        PINameParams name{};
        EXPECT_EQ(entry(kPISelectorName, int32_t(sizeof name), &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), "3DStudio 3DS");
        EXPECT_EQ(entry(kPISelectorFileTypes, int32_t(sizeof name), &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), ".3DS");
        for (const int32_t selector :
             {kPISelectorExport3D, kPISelectorImport3D, kPISelectorExport2D, kPISelectorImport2D}) {
            // The library's own work selector is left out, since this filled block is no valid
            // parameter block for it.
            if (selector == c.work) continue;
            unsigned char block[64];
            // A pattern other than zero makes even a written zero visible. The whole 64 bytes are
            // checked, though the call states a size of 16.
            std::memset(block, 0xA5, sizeof block);
            EXPECT_EQ(entry(selector, 16, block), 0);
            for (unsigned char b : block)
                ASSERT_EQ(b, 0xA5) << c.library;
        }
    }
}

TEST_F(TdsExportTest, AnEmptyListIsTheMainChunkOfNinetyThreeBytes) {
    ASSERT_EQ(Export(), 0);
    // Written out by hand from the chunk table.
    Bytes version, scale, header, frames, current;
    // The same four bytes serve as the payload of both 0x0002 and 0x3D3E below.
    PutU32(&version, 3);
    PutF32(&scale, 1.0f);
    PutU16(&header, 5);
    PutName(&header, "MAXSCENE");
    PutU32(&header, 1);
    PutU32(&frames, 0);
    PutU32(&frames, 1);
    PutU32(&current, 0);
    const Bytes expected = Chunk(
        0x4D4D,
        {Chunk(0x0002, version), Chunk(0x3D3D, {Chunk(0x3D3E, version), Chunk(0x0100, scale)}),
         Chunk(0xB000, {Chunk(0xB00A, header), Chunk(0xB008, frames), Chunk(0xB009, current)})});
    // The sum by parts: main header 6, version 10, 0x3D3D with its two chunks 6 + 10 + 10 = 26,
    // and 0xB000 with its three 6 + 21 + 14 + 10 = 51. This guards the hand-made expectation
    // itself before it is compared.
    ASSERT_EQ(expected.size(), 93u);
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(host_.Outstanding(), 0u);
    ExpectAssimpReads();
}

TEST_F(TdsExportTest, AMeshBlockHoldsRotatedPointsTrianglesAndMapping) {
    TestObject& o = Add("Tri", 3);
    // Replaces Add's points with values whose signs and sizes differ, so that a swapped axis or a
    // lost minus sign cannot go unnoticed.
    o.positions = {{1, 2, 3}, {-4, 5.5f, -6}, {0.25f, 0, 7}};
    o.uv = {{0.5f, 0.25f}, {1.5f, -1}, {0, 1}};
    o.triangles = {{0, 2, 1}};
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty()) << "every length matches its bytes";
    const ChunkAt* named = Find(chunks, 0x4000);
    ASSERT_NE(named, nullptr);
    // Levels count from the main chunk as 0: 0x3D3D is 1, the named object 2, 0x4100 is 3 and the
    // point list 4.
    EXPECT_EQ(named->level, 2);
    EXPECT_EQ(Bytes(b.begin() + ptrdiff_t(named->at + 6), b.begin() + ptrdiff_t(named->at + 10)),
              (Bytes{'T', 'r', 'i', 0}));
    const ChunkAt* points = Find(chunks, 0x4110);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->length, 6u + 2 + 3 * 12);
    EXPECT_EQ(GetU16(b, points->at + 6), 3);
    // Each point (x, y, z) is written as (x, -z, y): (1, 2, 3) becomes (1, -3, 2) and (-4, 5.5,
    // -6) becomes (-4, 6, 5.5).
    const float expected[9] = {1, -3, 2, -4, 6, 5.5f, 0.25f, -7, 0};
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(GetF32(b, points->at + 8 + 4 * k), expected[k]) << k;
    const ChunkAt* faces = Find(chunks, 0x4120);
    ASSERT_NE(faces, nullptr);
    // Little-endian words after the header: the count 1, the corners 0, 2, 1 in the scene's order,
    // and a fourth word of 7.
    EXPECT_EQ(Bytes(b.begin() + ptrdiff_t(faces->at + 6),
                    b.begin() + ptrdiff_t(faces->at + faces->length)),
              (Bytes{1, 0, 0, 0, 2, 0, 1, 0, 7, 0}));
    const ChunkAt* mapping = Find(chunks, 0x4140);
    ASSERT_NE(mapping, nullptr);
    ASSERT_EQ(mapping->length, 6u + 2 + 3 * 8);
    // The offset passes the header and count (8 bytes) and the first vertex's pair (8 more), so
    // this is the second vertex's u. Its values lie outside 0 to 1 and must be neither clamped nor
    // wrapped.
    EXPECT_EQ(GetF32(b, mapping->at + 8 + 8), 1.5f);
    EXPECT_EQ(GetF32(b, mapping->at + 8 + 12), -1.0f);
    // The order of the mesh chunks: points, triangles, mapping, all inside 0x4100.
    EXPECT_LT(points->at, faces->at);
    EXPECT_LT(faces->at, mapping->at);
    EXPECT_EQ(points->level, 4);
    EXPECT_EQ(host_.Outstanding(), 0u) << "every element array went back";
    ExpectAssimpReads();
}

TEST_F(TdsExportTest, CountsStopAtTheU16Limit) {
    struct Case {
        int vertices;
        // 65535 is the largest count a U16 field holds. Vertices and triangles have separate count
        // fields, so each is taken one past the limit while the other stays small.
        int triangles;
        int32_t result;
    } cases[] = {{65535, 1, 0}, {65536, 1, kPIErrContentRefused}, {3, 65536, kPIErrContentRefused}};
    for (const Case& c : cases) {
        // Also puts the new object back at index 0, which the x value expected of the last point
        // relies on.
        host_.objects.clear();
        TestObject& o = Add("Big", c.vertices);
        // Replaces the triangles from Add with copies of one, so the triangle count no longer
        // depends on the vertex count.
        o.triangles.assign(size_t(c.triangles), {0, 1, 2});
        EXPECT_EQ(Export(), c.result) << c.vertices << " " << c.triangles;
        EXPECT_EQ(host_.Outstanding(), 0u);
        if (c.result == 0) {
            const Bytes b = Written();
            const std::vector<ChunkAt> chunks = Chunks(b);
            const ChunkAt* points = Find(chunks, 0x4110);
            ASSERT_NE(points, nullptr);
            EXPECT_EQ(GetU16(b, points->at + 6), 65535);
            EXPECT_EQ(points->length, 6u + 2 + 65535u * 12);
            // Point i of object 0 has x = i, and 65534 is exact in a float, so the last point
            // shows that the list was written to its end.
            EXPECT_EQ(GetF32(b, points->at + 8 + 65534u * 12), 65534.0f);
            ExpectAssimpReads();
            // Removed so that the refusals after it find no file left over from this case.
            std::remove(dir_.SystemFile("out.3ds").c_str());
        } else {
            EXPECT_FALSE(WrittenExists()) << "a refused export leaves no file";
        }
    }
}

TEST_F(TdsExportTest, NodesCarryTheirParentsNumbers) {
    Add("Body", 3);
    Add("Arm", 3, 0);
    Add("Hand", 3, 1);
    Add("Leg", 3, 0);
    Add("Lamp", 3);
    Add("Shade", 3, 4);
    ASSERT_EQ(Export(), 0);
    // A parent number is the parent's position in the exported list: Hand carries 1 because Arm is
    // the second object.
    const std::vector<std::pair<std::string, int16_t>> expected{
        {"Body", -1}, {"Arm", 0}, {"Hand", 1}, {"Leg", 0}, {"Lamp", -1}, {"Shade", 4}};
    EXPECT_EQ(Nodes(Written()), expected);
    // Node i and the i-th named object are the same object.
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    for (size_t i = 0; i < expected.size(); ++i) {
        // The third argument picks the i-th chunk of that id in file order.
        const ChunkAt* named = Find(chunks, 0x4000, int(i));
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + named->at + 6)),
                  expected[i].first);
    }
    ExpectAssimpReads();
}

TEST_F(TdsExportTest, AnObjectWithoutTrianglesHasAnEmptyFaceList) {
    // Two vertices are too few for a triangle in Add, so this object has points and an empty
    // triangle list. It comes first, so the first 0x4120 chunk is its own.
    Add("Points", 2);
    Add("Tri", 3, 0);
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    const ChunkAt* faces = Find(chunks, 0x4120);
    ASSERT_NE(faces, nullptr);
    // The chunk is still present: 6 bytes of header and a count of zero.
    EXPECT_EQ(faces->length, 8u);
    EXPECT_EQ(GetU16(b, faces->at + 6), 0);
    ExpectAssimpReads();
}

TEST_F(TdsExportTest, NamesAreWrittenWhole) {
    const std::string twenty = "abcdefghijklmnopqrst";
    // The host's strings keep their length in one byte, so 255 is the longest name it can hand
    // over.
    const std::string longest(255, 'n');
    Add(twenty, 3);
    Add(longest, 3, 0);
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    const ChunkAt* named = Find(chunks, 0x4000);
    ASSERT_NE(named, nullptr);
    Bytes withZero(twenty.begin(), twenty.end());
    withZero.push_back(0);
    EXPECT_EQ(
        Bytes(b.begin() + ptrdiff_t(named->at + 6), b.begin() + ptrdiff_t(named->at + 6 + 21)),
        withZero);
    // The mesh chunk starts straight after the name's zero byte, 20 + 1 bytes past the header, so
    // the name is neither cut nor padded.
    EXPECT_EQ(Find(chunks, 0x4100)->at, named->at + 6 + 21);
    const auto nodes = Nodes(b);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].first, twenty);
    EXPECT_EQ(nodes[1].first, longest);
    ExpectAssimpReads();
}

TEST_F(TdsExportTest, FailuresEndTheExportWithOneAndNoFile) {
    // Fails the first, second and third element request in turn. Arrays handed out before the
    // failing one must still go back, which the Outstanding check covers.
    for (const int failAt : {1, 2, 3}) {
        host_.objects.clear();
        Add("Tri", 3);
        host_.failElementAt = failAt;
        // The count of requests runs on from one export to the next, so without this reset the
        // later cases would not fail at the intended request.
        host_.elementRequests = 0;
        EXPECT_EQ(Export(), 1) << failAt;
        EXPECT_FALSE(WrittenExists());
        EXPECT_EQ(host_.Outstanding(), 0u);
    }
}

TEST_F(TdsExportTest, AssimpReadsTheFacesAndTheNodeTree) {
    Add("Body", 5);
    Add("Arm", 4, 0);
    Add("Hand", 3, 1);
    Add("Lamp", 6);
    ASSERT_EQ(Export(), 0);
    const AssimpInfo info = ReadWithAssimp(dir_.File("out.3ds"));
    ASSERT_TRUE(info.read) << info.text;
    // Add gives 5, 4, 3 and 6 vertices 3, 2, 1 and 4 triangles.
    EXPECT_EQ(info.faces, 3 + 2 + 1 + 4);
    EXPECT_EQ(info.Tree(), "Body(Arm(Hand)) Lamp") << info.text;
    // ExpectAssimpReads takes SceneTree as its expectation; here it is held against a tree that
    // was also checked as a literal.
    EXPECT_EQ(SceneTree(-1), info.Tree());
}

} // namespace

namespace {

// A host of many objects without geometry: roots 0 .. n - 2, and object n - 1 the child of
// object `parent`. Handles are list index + 1; it answers in constant time per request, so a
// list past the I16 node numbers stays quick.
struct ManyObjects {
    // The state is static because the host callback is a plain function with no argument for an
    // object of its own.
    static int32_t n;
    static int32_t parent;
    static int32_t outstanding;
    static int32_t failTextureOf;                 // an object whose texture cannot be saved
    static std::vector<std::string> textureBases; // the base path of each texture request

    // Null for an index outside the list, which ends a walk. The + 1 keeps object 0 from looking
    // like null.
    static void* Handle(int32_t i) {
        return i >= 0 && i < n ? reinterpret_cast<void*>(uintptr_t(i) + 1) : nullptr;
    }
    static int32_t Index(void* h) { return int32_t(reinterpret_cast<uintptr_t>(h) - 1); }

    static int32_t Callback(int32_t selector, int32_t, void* block) {
        if (selector == kPIHostObjectInfo) {
            auto* p = static_cast<PIObjectInfoParams*>(block);
            const int32_t i = Index(p->object);
            void* answer = nullptr;
            if (p->selector == kPIInfoName) {
                // A name answer is a length byte followed by the characters.
                p->answer[0] = 1;
                p->answer[1] = 'O';
                return 0;
            }
            if (p->selector == kPIInfoNextInList) answer = Handle(i + 1);
            if (p->selector == kPIInfoFirstChild && i == parent) answer = Handle(n - 1);
            // The roots 0 to n - 3 lead to the next one. The last root n - 2 and the child n - 1
            // keep the null answer, so the child never appears among the roots.
            if (p->selector == kPIInfoNextSibling && i < n - 2) answer = Handle(i + 1);
            std::memcpy(p->answer, &answer, sizeof answer);
            return 0;
        }
        if (selector == kPIHostGetElement) {
            auto* p = static_cast<PIObjectElementParams*>(block);
            // One byte is allocated although the array is empty, so the pointer is not null and
            // the array has to be given back.
            p->array = std::malloc(1);
            p->count = 0;
            ++outstanding;
            return 0;
        }
        if (selector == kPIHostFree) {
            auto* p = static_cast<PIFreeParams*>(block);
            // Arrays count as returned through this selector alone; kPIHostFreeElement falls
            // through to the refusal at the end.
            if (p->pointer) --outstanding;
            std::free(p->pointer);
            return 0;
        }
        if (selector == kPIHostSaveTexture) {
            auto* p = static_cast<PISaveTextureParams*>(block);
            // Recorded before the answer, so the failing request is in the list too.
            textureBases.push_back(std::string(p->path->text, p->path->length));
            p->saved = 0;
            // The exporter is expected to answer 1 for this failure and not to pass the 7 on.
            return Index(p->object) == failTextureOf ? 7 : 0;
        }
        return 1;
    }
};
int32_t ManyObjects::n = 0;
int32_t ManyObjects::parent = 0;
int32_t ManyObjects::outstanding = 0;
int32_t ManyObjects::failTextureOf = -1;
std::vector<std::string> ManyObjects::textureBases;

TEST(TdsManyObjectsTest, ATextureThatCannotBeSavedEndsTheExport) {
    TempDir dir;
    // Objects 0 and 1 are roots and object 2 is the child of object 0.
    ManyObjects::n = 3;
    ManyObjects::parent = 0;
    for (const int32_t failing : {-1, 1}) {
        ManyObjects::failTextureOf = failing;
        ManyObjects::textureBases.clear();
        PIFile file = PlugInFile(dir.File("tex.3ds"));
        PIExport3DParams block{ManyObjects::Callback, &file, ManyObjects::Handle(0)};
        EXPECT_EQ(ProgramPlugIn("sollum")(kPISelectorExport3D, int32_t(sizeof block), &block),
                  failing < 0 ? 0 : 1);
        EXPECT_EQ(ManyObjects::outstanding, 0);
        // One request per object before its mesh block, beside the export file; none after
        // the failing one.
        const std::vector<std::string> expected(failing < 0 ? 3 : 2, dir.File("tex.3ds"));
        EXPECT_EQ(ManyObjects::textureBases, expected);
    }
    // Static state outlives the test; left at 1, it would make a later export through ManyObjects
    // fail.
    ManyObjects::failTextureOf = -1;
}

TEST(TdsManyObjectsTest, ParentNumbersPastTheI16FieldAreRefused) {
    TempDir dir;
    struct Case {
        int32_t parent;
        int32_t result;
    } cases[] = {{32767, 0}, {32768, kPIErrContentRefused}};
    for (const Case& c : cases) {
        // Makes the wanted parent the last root: for 32767 there are 32769 objects, roots 0 to
        // 32767 and the child 32768. The child's node alone carries a parent number other than -1,
        // so the limit is tested on the number and not on the list's length.
        ManyObjects::n = c.parent + 2;
        ManyObjects::parent = c.parent;
        PIFile file = PlugInFile(dir.File("many.3ds"));
        PIExport3DParams block{ManyObjects::Callback, &file, ManyObjects::Handle(0)};
        EXPECT_EQ(ProgramPlugIn("sollum")(kPISelectorExport3D, int32_t(sizeof block), &block),
                  c.result)
            << c.parent;
        EXPECT_EQ(ManyObjects::outstanding, 0);
        if (c.result != 0) continue;
        // The last node: "O", two flag words, the parent's number.
        const Bytes b = dir.Read("many.3ds");
        ASSERT_GE(b.size(), 8u);
        // The child's node is the last thing in the file, so its fields are found from the end
        // without parsing tens of thousands of chunks.
        EXPECT_EQ(GetU16(b, b.size() - 2), uint16_t(c.parent));
        EXPECT_EQ(b[b.size() - 8], 'O');
        std::remove(dir.SystemFile("many.3ds").c_str());
    }
}

} // namespace
