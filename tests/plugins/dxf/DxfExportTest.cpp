// The DXF exporters torsig (3D faces) and hulvet (polyface mesh), loaded from the program
// folder's PlugIn/: the bytes they write for small scenes of the test host, assimp's reading of
// them, the layer names, and the polyface mesh's 16-bit bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <regex>

#include "plugins/dxf/DxfExport.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace {

// The text both exporters put first. It ends with the 0 that opens the next record, so each
// expected file goes on directly with SECTION.
const std::string kComment = "999\nDXF file exported from Talmore Quelvaris. v1\n0\n";

// A test fills host_.objects through Add, then runs Export, which hands the plug-in the host's
// callback and first object. The result lands in dir_, where Written, AssimpFaces and
// FilesInFolder look at it. The host's counters and fault settings last for the whole test, so a
// test that exports more than once resets them or expects running totals.
class DxfExportTest : public ::testing::Test {
protected:
    // Returns the plug-in's own status: 0 for success, 1 for a failure, kPIErrContentRefused for a
    // scene the format cannot hold. The first object is taken when the block is built, so objects
    // must be added before the call.
    int32_t Export(const char* plugin, const std::string& name = "out.dxf") {
        file_ = PlugInFile(dir_.File(name));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, host_.First()};
        return ProgramPlugIn(plugin)(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    std::string Written(const std::string& name = "out.dxf") const {
        const std::vector<uint8_t> bytes = dir_.Read(name);
        return std::string(bytes.begin(), bytes.end());
    }
    // The reference is to the element stored in host_.objects, not to the local copy, so a test
    // can still set textureSize or fill in geometry after the call.
    TestObject& Add(const std::string& name, std::vector<PIVector3f> positions,
                    std::vector<std::array<int32_t, 3>> triangles = {}) {
        TestObject o;
        o.name = name;
        o.positions = std::move(positions);
        o.triangles = std::move(triangles);
        host_.objects.push_back(o);
        return host_.objects.back();
    }
    // The face count assimp reads from the file (a raw import: its post-processing splits a
    // face whose fourth corner repeats the third into a triangle and a line); -1 when it
    // cannot read it.
    int AssimpFaces(const std::string& name = "out.dxf") const {
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and does not
        // compile in a function returning int.
        EXPECT_TRUE(HaveProgram("assimp")) << "assimp (package assimp-utils) is missing";
        int status = -1;
        const std::string out =
            RunProgram({"assimp", "info", dir_.SystemFile(name), "-r"}, &status, ErrorOutput::kWithOutput);
        std::smatch m;
        // The leading newline ties the match to a line that starts with Faces. No test expects -1,
        // so a failed run or unmatched output cannot pass for a count.
        if (status != 0 || !std::regex_search(out, m, std::regex(R"(\nFaces:\s+(\d+))"))) return -1;
        return std::stoi(m[1]);
    }
    // Counts every entry of the folder, so a partial or temporary file left beside the output
    // shows up too.
    size_t FilesInFolder() const {
        return size_t(std::distance(std::filesystem::directory_iterator(dir_.SystemFolder()), {}));
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

// Control bytes, 0x7F and the twelve punctuation marks of the sixth case each become one
// underscore, so the length stays the same. Spaces and bytes above 0x7F pass through, and an empty
// name becomes layer 0.
TEST(DxfLayerNameTest, NamesAreMadeSafe) {
    const struct {
        std::string name, layer;
    } cases[] = {
        {"Sphere", "Sphere"},
        {"a b", "a b"},
        {"a\nb", "a_b"},
        {"line\r\n", "line__"},
        {std::string("tab\tnul", 7) + std::string(1, '\0') + "\x7f", "tab_nul__"},
        {"<>/\\\":;?*|=`", "____________"},
        {"a.b-c_d(e)[f]{g}#h$i%j&k+l,m'n!o@p^q~r", "a.b-c_d(e)[f]{g}#h$i%j&k+l,m'n!o@p^q~r"},
        {"Kugel \xC3\xBC", "Kugel \xC3\xBC"},
        {"", "0"},
    };
    for (const auto& c : cases) {
        PIString name{}, layer{};
        name.length = uint8_t(c.name.size());
        // Copied by length, since one case holds a zero byte that would end a C string early.
        std::memcpy(name.text, c.name.data(), c.name.size());
        dxf::LayerName(&name, &layer);
        EXPECT_EQ(std::string(layer.text, layer.length), c.layer) << c.name;
    }
}

// A point (x, y, z) is written as (x, -z, y): (1, 2, 3) becomes 1.000, -3.000, 2.000. Negating a
// zero z gives the -0.000 in the expected text. A 3DFACE has four corners, so the third is
// repeated as the fourth.
TEST_F(DxfExportTest, ThreeDFacesTurnTheAxesAndNameTheirLayers) {
    Add("Tri", {{1, 2, 3}, {0, 0, 0}, {-4.5f, 0.25f, 100}}, {{0, 1, 2}});
    Add("a\nb", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}}, {{3, 2, 1}});
    // An object without geometry adds no record to the file but still counts among the three
    // texture requests.
    Add("a b", {}).textureSize = 8;
    ASSERT_EQ(Export("torsig"), 0);
    EXPECT_EQ(Written(), kComment + "SECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n"
                                    "3DFACE\n8\nTri\n62\n1\n"
                                    "10\n1.000\n20\n-3.000\n30\n2.000\n"
                                    "11\n0.000\n21\n-0.000\n31\n0.000\n"
                                    "12\n-4.500\n22\n-100.000\n32\n0.250\n"
                                    "13\n-4.500\n23\n-100.000\n33\n0.250\n0\n"
                                    "3DFACE\n8\na_b\n62\n1\n"
                                    "10\n0.000\n20\n-10.000\n30\n0.000\n"
                                    "11\n0.000\n21\n-0.000\n31\n10.000\n"
                                    "12\n10.000\n22\n-0.000\n32\n0.000\n"
                                    "13\n10.000\n23\n-0.000\n33\n0.000\n0\n"
                                    "ENDSEC\n0\nEOF\n");
    EXPECT_EQ(host_.textureRequests, 3) << "every object is offered for its texture";
    EXPECT_EQ(host_.Outstanding(), 0u);
    EXPECT_EQ(AssimpFaces(), 2);
}

// The object of this name in the test before has no face, so its layer never reaches the file;
// here it has one.
TEST_F(DxfExportTest, ALayerKeepsItsSpaces) {
    Add("a b", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_EQ(Export("torsig"), 0);
    EXPECT_NE(Written().find("3DFACE\n8\na b\n62\n1\n"), std::string::npos);
}

// Face indices start at 1 and run on across objects: Tri owns 1 to 3 and Quad 4 to 7, so Quad's
// triangle {0, 2, 3} is written as 4, 6, 7. All vertices come before the first face, and object
// names are not written; everything is on layer 0.
TEST_F(DxfExportTest, APolyfaceMeshNumbersTheVerticesOfTheWholeList) {
    Add("Tri", {{1, 2, 3}, {0, 0, 0}, {-4.5f, 0.25f, 100}}, {{0, 1, 2}});
    Add("Quad", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}});
    ASSERT_EQ(Export("hulvet"), 0);
    const auto vertex = [](const char* x, const char* y, const char* z) {
        return std::string("VERTEX\n8\n0\n10\n") + x + "\n20\n" + y + "\n30\n" + z +
               "\n70\n192\n0\n";
    };
    // A face is also a VERTEX record, told apart by 128 instead of 192 in group 70. Its
    // coordinates are zero, and group 74 repeats the third index.
    const auto face = [](int a, int b, int c) {
        return "VERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" + std::to_string(a) + "\n72\n" +
               std::to_string(b) + "\n73\n" + std::to_string(c) + "\n74\n" + std::to_string(c) +
               "\n0\n";
    };
    EXPECT_EQ(Written(),
              kComment +
                  "SECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n"
                  "71\n7\n72\n3\n0\n" +
                  vertex("1.000", "-3.000", "2.000") + vertex("0.000", "-0.000", "0.000") +
                  vertex("-4.500", "-100.000", "0.250") + vertex("0.000", "-0.000", "0.000") +
                  vertex("10.000", "-0.000", "0.000") + vertex("10.000", "-0.000", "10.000") +
                  vertex("0.000", "-0.000", "10.000") + face(1, 2, 3) + face(4, 5, 6) +
                  face(4, 6, 7) + "SEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(host_.textureRequests, 2);
    EXPECT_EQ(host_.Outstanding(), 0u);
    EXPECT_EQ(AssimpFaces(), 3);
}

TEST_F(DxfExportTest, AfterEightVerticesTheSecondObjectCountsFromNine) {
    std::vector<PIVector3f> cube;
    // The bits of k are the coordinates: k = 5 gives (1, 0, 1).
    for (int k = 0; k < 8; ++k)
        cube.push_back({float(k & 1), float(k >> 1 & 1), float(k >> 2 & 1)});
    Add("Cube", cube, {{0, 1, 3}, {0, 3, 2}});
    Add("Tri", {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}});
    ASSERT_EQ(Export("hulvet"), 0);
    const std::string text = Written();
    EXPECT_NE(text.find("71\n11\n72\n3\n"), std::string::npos);
    // The triangle's own 0, 1, 2 become 9, 10, 11 after the cube's eight vertices. SEQEND in the
    // searched text shows that this is the last face.
    EXPECT_NE(text.find("70\n128\n71\n9\n72\n10\n73\n11\n74\n11\n0\nSEQEND"), std::string::npos);
    EXPECT_EQ(AssimpFaces(), 3);
    ASSERT_EQ(Export("torsig", "faces.dxf"), 0);
    EXPECT_EQ(AssimpFaces("faces.dxf"), 3);
}

TEST_F(DxfExportTest, ObjectsWithoutVertices) {
    Add("Light", {}).textureSize = 8;
    Add("Empty", {});
    ASSERT_EQ(Export("torsig"), 0);
    EXPECT_EQ(Written(), kComment + "SECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n"
                                    "ENDSEC\n0\nEOF\n");
    EXPECT_EQ(host_.textureRequests, 2);
    ASSERT_EQ(Export("hulvet"), 0);
    EXPECT_EQ(Written(), kComment + "SECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n"
                                    "71\n0\n72\n0\n0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n");
    // The counter is not reset between the two exports, so two requests from each make four.
    EXPECT_EQ(host_.textureRequests, 4);
    EXPECT_EQ(host_.Outstanding(), 0u);
}

// Vertex counts and vertex numbers of a polyface mesh are 16-bit: past 32767 vertices or
// faces the export is refused, said as such, with no file written.
TEST_F(DxfExportTest, APolyfaceMeshHoldsAtMost32767VerticesAndFaces) {
    // The bound holds for the sum over all objects, separately for vertices and faces: two objects
    // of 16384 make 32768, one too many, though each alone would fit.
    const struct {
        int vertices, faces, objects;
        bool written;
    } cases[] = {
        {32767, 32767, 1, true}, {32768, 1, 1, false}, {16384, 1, 2, false},
        {3, 32768, 1, false},    {3, 16384, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertices) + " vertices, " + std::to_string(c.faces) +
                     " faces, " + std::to_string(c.objects) + " objects");
        host_.objects.clear();
        host_.textureRequests = 0;
        for (int k = 0; k < c.objects; ++k) {
            TestObject& o = Add("Big", {});
            // Rows of 181 give each vertex its own whole-number position, so the last one can be
            // recognised in the text. For 32767 vertices that is i = 32766, at x = 5 and y = 181,
            // written as 5.000, -0.000, 181.000.
            for (int i = 0; i < c.vertices; ++i)
                o.positions.push_back({float(i % 181), float(i / 181), 0});
            o.triangles.assign(size_t(c.faces), {0, 1, 2});
        }
        // Without this, the file of the accepted first case would still be there when a refused
        // case expects an empty folder.
        std::filesystem::remove(dir_.SystemFile("out.dxf"));
        ASSERT_EQ(Export("hulvet"), c.written ? 0 : kPIErrContentRefused);
        EXPECT_EQ(FilesInFolder(), c.written ? 1u : 0u);
        EXPECT_EQ(host_.Outstanding(), 0u);
        if (!c.written) {
            EXPECT_EQ(host_.textureRequests, 0) << "no texture written for a refused export";
            continue;
        }
        const std::string text = Written();
        const std::string counts =
            "71\n" + std::to_string(c.vertices) + "\n72\n" + std::to_string(c.faces) + "\n";
        EXPECT_NE(text.find(counts), std::string::npos);
        const int last = c.vertices - 1;
        EXPECT_NE(text.find("VERTEX\n8\n0\n10\n" + std::to_string(last % 181) +
                            ".000\n20\n-0.000\n30\n" + std::to_string(last / 181) +
                            ".000\n70\n192\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n"),
                  std::string::npos)
            << "the last vertex, then the first face";
    }
    // The 3D-face file has no such bound.
    host_.objects.clear();
    TestObject& o = Add("Big", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    o.triangles.assign(32768, {0, 1, 2});
    EXPECT_EQ(Export("torsig"), 0);
}

TEST_F(DxfExportTest, AFailingHostKeepsTheOldFile) {
    Add("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    Add("B", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const std::vector<uint8_t> old(100, 'o');
    for (const char* plugin : {"torsig", "hulvet"}) {
        const int requests = 4; // positions and triangles of each object
        const int textures = 2;
        // Rounds 1 to 4 fail that element request; rounds 5 and 6 fail texture request 1 and 2.
        // Zero switches a fault off, so each round has exactly one.
        for (int n = 1; n <= requests + textures; ++n) {
            SCOPED_TRACE(std::string(plugin) + " request " + std::to_string(n));
            dir_.Write("out.dxf", old);
            // Counting restarts so that n refers to a request of this export, not of an earlier
            // round.
            host_.elementRequests = host_.textureRequests = 0;
            host_.failElementAt = n <= requests ? n : 0;
            host_.failTextureAt = n <= requests ? 0 : n - requests;
            EXPECT_EQ(Export(plugin), 1);
            EXPECT_EQ(dir_.Read("out.dxf"), old);
            EXPECT_EQ(host_.Outstanding(), 0u);
            EXPECT_EQ(FilesInFolder(), 1u);
        }
        host_.failElementAt = host_.failTextureAt = 0;
        host_.elementRequests = 0;
        EXPECT_EQ(Export(plugin), 0) << plugin;
        // Exactly four requests in an undisturbed export show that the loop above failed every one
        // of them.
        EXPECT_EQ(host_.elementRequests, requests) << plugin;
    }
}

// A triangle naming a vertex the object does not have ends the 3D-face export instead of
// reading outside the positions.
TEST_F(DxfExportTest, AThreeDFaceOfAVertexOutsideTheObjectFails) {
    // The first index past the end, one below zero, and one so large that its byte offset does not
    // fit in 32 bits. The valid triangle before it does not save the export.
    for (const int bad : {3, -1, 1 << 30}) {
        host_.objects.clear();
        Add("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, bad, 2}});
        EXPECT_EQ(Export("torsig"), 1) << bad;
        EXPECT_EQ(host_.Outstanding(), 0u);
    }
}

TEST(DxfEntryTest, Answers) {
    const struct {
        const char* plugin;
        const char* name;
    } cases[] = {{"torsig", "DXF 3DFace"}, {"hulvet", "DXF Polyline"}};
    for (const auto& c : cases) {
        const PIEntryProc entry = ProgramPlugIn(c.plugin);
        PITypeParams type{nullptr, 0};
        EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
        EXPECT_EQ(type.kind, kPIKind3DExport);
        PINameParams name{};
        EXPECT_EQ(entry(kPISelectorName, int32_t(sizeof name), &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), c.name);
        EXPECT_EQ(entry(kPISelectorFileTypes, int32_t(sizeof name), &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), ".DXF");
        // An exporter answers a selector it does not serve with 0 and leaves the block alone; 77
        // is there to show any write.
        PITypeParams untouched{nullptr, 77};
        EXPECT_EQ(entry(kPISelectorImport3D, int32_t(sizeof untouched), &untouched), 0);
        EXPECT_EQ(untouched.kind, 77);
    }
}

} // namespace
