// The LWO2 exporter dravik, loaded from the program folder's PlugIn/: its answers, the bytes
// it writes for small scenes of the test host, the length limit of its export list, and what
// assimp reads of its files.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "plugins/sdk/PIStrings.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/plugins/lwo/LwoBytes.h"

namespace {

// Builds a strip over n vertices: triangle i takes corners i, i + 1 and i + 2, so n vertices give
// n - 2 triangles, and fewer than three give none. parent is the index of another object in the
// scene's list, or -1 at the top level.
TestObject Mesh(const std::string& name, int parent, int vertices) {
    TestObject o;
    o.name = name;
    o.parent = parent;
    for (int i = 0; i < vertices; ++i) {
        o.positions.push_back({float(i), 0.5f * float(i % 3), float(i % 2) - 0.25f});
        // The casts wrap modulo 256: red is 240 at vertex 4 and 44 at vertex 5 (300 - 256).
        o.colours.push_back({uint8_t(60 * i), uint8_t(255 - 20 * i), 128});
        o.uv.push_back({0.125f * float(i), 1.0f - 0.25f * float(i)});
    }
    for (int i = 0; i + 2 < vertices; ++i)
        o.triangles.push_back({i, i + 1, i + 2});
    return o;
}

// The closing surface chunk, byte by byte.
Bytes WhiteSurface() {
    // The name takes 14 bytes (12 letters, the zero, the pad) and the empty string after it 2.
    // With COLR (20), DIFF (12), SMAN (10) and the 8 byte chunk header that makes the 66 bytes the
    // tests cut from the end of a file.
    Bytes b = S0("WhiteSurface");
    Append(&b, {0, 0});
    Append(&b, {'C', 'O', 'L', 'R', 0, 14});
    Append(&b, Floats({1, 1, 1}));
    // The two leading zeros still belong to COLR, whose 14 bytes are three floats and this pair.
    // The pair that opens the SMAN line ends DIFF's 6 bytes in the same way.
    Append(&b, {0, 0, 'D', 'I', 'F', 'F', 0, 6});
    Append(&b, Floats({1}));
    Append(&b, {0, 0, 'S', 'M', 'A', 'N', 0, 4, 0x3F, 0xC7, 0xF1, 0xDB});
    return Chunk("SURF", b);
}

// Keeps file order, so one comparison checks both which chunks exist and their sequence. The form
// itself is entry 0, which puts the first chunk inside it at index 1.
std::vector<std::string> Tags(const std::vector<ChunkAt>& chunks) {
    std::vector<std::string> tags;
    for (const ChunkAt& c : chunks)
        tags.push_back(c.tag);
    return tags;
}

// assimp's summary of a file: its face and mesh counts.
struct AssimpInfo {
    // -1 marks a count that was not found, as distinct from a reported 0.
    int faces = -1;
    int meshes = -1;
};
// Takes the first match of each count in the report. If the program fails or a count is absent,
// the field stays -1 and the test fails with the whole report as its message, but the caller still
// gets the struct back.
AssimpInfo ReadWithAssimp(const std::string& path) {
    int status = 0;
    const std::string out = RunProgram({"assimp", "info", SystemPath(path)}, &status, ErrorOutput::kWithOutput);
    AssimpInfo info;
    std::smatch m;
    if (status == 0 && std::regex_search(out, m, std::regex(R"(Faces:\s+(\d+))")))
        info.faces = std::stoi(m[1]);
    if (status == 0 && std::regex_search(out, m, std::regex(R"(Meshes:\s+(\d+))")))
        info.meshes = std::stoi(m[1]);
    if (info.faces < 0 || info.meshes < 0) ADD_FAILURE() << out;
    return info;
}

class Lwo2ExportTest : public LwoTest {
protected:
    // The file's bytes; a scene whose every object has triangles is also read by assimp, which
    // must find them all and one mesh per layer.
    Bytes ExportScene(PlugInTestHost* scene) {
        Bytes b = ExportBytes("dravik", scene);
        int faces = 0;
        // Starts false for an empty list, which would otherwise count as "every object has
        // triangles" and send a file without geometry to assimp.
        bool meshes = !scene->objects.empty();
        for (const TestObject& o : scene->objects) {
            faces += int(o.triangles.size());
            meshes = meshes && !o.triangles.empty();
        }
        // An empty result means the export failed; then there is no file worth reading, and the
        // caller's own checks report it.
        if (!b.empty() && meshes) {
            const AssimpInfo info = ReadWithAssimp(dir_.File("out.lwo"));
            EXPECT_EQ(info.faces, faces);
            EXPECT_EQ(info.meshes, int(scene->objects.size()));
        }
        return b;
    }
};

TEST_F(Lwo2ExportTest, AnEmptyListIsTheFormAndTheSurfaceAlone) {
    PlugInTestHost scene;
    const Bytes b = ExportScene(&scene);
    // 12 bytes of form header and the 66 of the surface. The form's length field leaves out its
    // own 8 byte head, hence 70.
    ASSERT_EQ(b.size(), 78u);
    EXPECT_EQ(Slice(b, 0, 12), (Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 70, 'L', 'W', 'O', '2'}));
    EXPECT_EQ(Slice(b, 12, 66), WhiteSurface());
}

TEST_F(Lwo2ExportTest, AnObjectWithoutVerticesWritesEmptyBodies) {
    PlugInTestHost scene;
    scene.objects.push_back(Mesh("Empty", -1, 0));
    const Bytes b = ExportScene(&scene);
    const std::vector<ChunkAt> chunks = Chunks(b);
    // Must be an assertion that stops the test, because the lines below index chunks by position.
    ASSERT_EQ(Tags(chunks), (std::vector<std::string>{"FORM LWO2", "TAGS", "LAYR", "PNTS", "VMAP",
                                                      "VMAP", "POLS", "PTAG", "SURF"}));
    EXPECT_EQ(Slice(b, chunks[1].body, 14), S0("WhiteSurface"));
    EXPECT_EQ(chunks[3].size, 0u);
    // Without points a map keeps its type, dimension and name, and has no records after them.
    EXPECT_EQ(Slice(b, chunks[4].body, chunks[4].size),
              Join({{'R', 'G', 'B', 'A', 0, 4}, S0("VertexPaint")}));
    EXPECT_EQ(Slice(b, chunks[5].body, chunks[5].size),
              Join({{'T', 'X', 'U', 'V', 0, 2}, S0("TextureUV")}));
    EXPECT_EQ(Slice(b, chunks[6].body, chunks[6].size), (Bytes{'F', 'A', 'C', 'E'}));
    EXPECT_EQ(Slice(b, chunks[7].body, chunks[7].size), (Bytes{'S', 'U', 'R', 'F'}));
}

TEST_F(Lwo2ExportTest, LayersCarryTheTreeAndNames) {
    PlugInTestHost scene;
    scene.objects.push_back(Mesh("Odd", -1, 0));      // 0
    scene.objects.push_back(Mesh("Even", 0, 0));      // 1, child of 0
    scene.objects.push_back(Mesh("Tab\there", 1, 0)); // 2, child of 1
    scene.objects.push_back(Mesh("", -1, 0));         // 3, second root
    const Bytes b = ExportScene(&scene);
    const std::vector<ChunkAt> chunks = Chunks(b);
    // A layer's number is its object's place in the list, and the parent field holds the parent's
    // number; roots have no such field. The tab in the third name is written as a space.
    const Bytes expected[] = {Layr(0, "Odd"), Layr(1, "Even", 0), Layr(2, "Tab here", 1),
                              Layr(3, "")};
    for (int k = 0; k < 4; ++k) {
        const ChunkAt* layr = Find(chunks, "LAYR", k);
        ASSERT_NE(layr, nullptr);
        EXPECT_EQ(Slice(b, layr->body, layr->size), expected[k]) << k;
    }
    // Odd and even names: n + 1 and n + 2 bytes.
    EXPECT_EQ(Find(chunks, "LAYR", 0)->size, 16u + 4u);
    // 16 bytes of number, flags and pivot, then "Even" with its zero and pad, then the parent
    // number.
    EXPECT_EQ(Find(chunks, "LAYR", 1)->size, 16u + 6u + 2u);
    EXPECT_EQ(Find(chunks, "LAYR", 3)->size, 16u + 2u);
    // Each object has its own tag list, and the surface closes the file.
    EXPECT_NE(Find(chunks, "TAGS", 3), nullptr);
    EXPECT_EQ(Slice(b, b.size() - 66, 66), WhiteSurface());
}

TEST_F(Lwo2ExportTest, PointsMapsAndTrianglesOfOneObject) {
    PlugInTestHost scene;
    scene.objects.push_back(Mesh("Tri", -1, 4));
    const TestObject& o = scene.objects[0];
    const Bytes b = ExportScene(&scene);
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty());
    Bytes points, colours{'R', 'G', 'B', 'A', 0, 4}, uv{'T', 'X', 'U', 'V', 0, 2};
    Append(&colours, S0("VertexPaint"));
    Append(&uv, S0("TextureUV"));
    for (int i = 0; i < 4; ++i) {
        // z changes sign between the host and the file. That mirrors the mesh, which is why the
        // corner order is also reversed below to keep the front sides.
        Append(&points, Floats({o.positions[i].x, o.positions[i].y, -o.positions[i].z}));
        Append(&colours, Vx(uint32_t(i)));
        // The product is formed in double and narrowed once. The comparison is bit for bit, so
        // arithmetic in float could differ in the last place.
        for (int c = 0; c < 3; ++c)
            Append(&colours, Floats({float(double(o.colours[i][c]) * (1.0 / 255.0))}));
        Append(&colours, Floats({1.0f}));
        Append(&uv, Join({Vx(uint32_t(i)), Floats({o.uv[i].u, o.uv[i].v})}));
    }
    EXPECT_EQ(Slice(b, Find(chunks, "PNTS")->body, Find(chunks, "PNTS")->size), points);
    EXPECT_EQ(Slice(b, Find(chunks, "VMAP", 0)->body, Find(chunks, "VMAP", 0)->size), colours);
    EXPECT_EQ(Slice(b, Find(chunks, "VMAP", 1)->body, Find(chunks, "VMAP", 1)->size), uv);
    // Second and third corners exchanged; every triangle tagged with surface 0.
    EXPECT_EQ(Slice(b, Find(chunks, "POLS")->body, Find(chunks, "POLS")->size),
              Faces({{0, 2, 1}, {1, 3, 2}}));
    EXPECT_EQ(Slice(b, Find(chunks, "PTAG")->body, Find(chunks, "PTAG")->size),
              (Bytes{'S', 'U', 'R', 'F', 0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(Lwo2ExportTest, IndicesFromFF00TakeFourBytes) {
    PlugInTestHost scene;
    TestObject o;
    o.name = "Wide";
    // 0xFF01 points make 0xFF00 the highest index, the first that needs the long form. Colours and
    // texture coordinates are left empty, yet the map below still has a record for every point.
    o.positions.assign(0xFF01, PIVector3f{1, 2, 3});
    o.triangles.push_back({0xFEFF, 0xFF00, 0});
    scene.objects.push_back(o);
    const Bytes b = ExportScene(&scene);
    const std::vector<ChunkAt> chunks = Chunks(b);
    const ChunkAt* pols = Find(chunks, "POLS");
    ASSERT_NE(pols, nullptr);
    EXPECT_EQ(Slice(b, pols->body, pols->size),
              (Bytes{'F', 'A', 'C', 'E', 0, 3, 0xFE, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0}));
    // The last two TXUV records: index 0xFEFF in two bytes, 0xFF00 in four.
    const ChunkAt* uv = Find(chunks, "VMAP", 1);
    // Type, dimension and padded name, then 0xFF00 records of 10 bytes (2 of index, 8 of floats)
    // and a single one of 12.
    EXPECT_EQ(uv->size, 4u + 2u + 10u + 0xFF00u * 10u + 12u);
    EXPECT_EQ(Slice(b, uv->body + uv->size - 22, 2), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Slice(b, uv->body + uv->size - 12, 4), (Bytes{0xFF, 0, 0xFF, 0}));
}

// Covers both sides of the limit: 0x10000 objects are refused, while 0xFFFF are written with layer
// numbers 0 to 0xFFFE.
TEST_F(Lwo2ExportTest, AListLongerThanTheLayerNumbersIsRefusedWithoutAFile) {
    EXPECT_EQ(ExportLongList("dravik", 0x10000, "long.lwo"), kPIErrContentRefused);
    EXPECT_FALSE(std::filesystem::exists(dir_.SystemFile("long.lwo")));
    ASSERT_EQ(ExportLongList("dravik", 0xFFFF, "full.lwo"), 0);
    // The last layer is number 0xFFFE, named after its object.
    std::ifstream in(dir_.SystemFile("full.lwo"), std::ios::binary);
    Bytes head(8);
    // 200 bytes reach back past the last LAYR: that chunk takes 32 bytes, the empty bodies after
    // it 82 and the surface 66, 180 in all.
    std::string tail(200, '\0');
    in.read(reinterpret_cast<char*>(head.data()), 8);
    in.seekg(-200, std::ios::end);
    in.read(tail.data(), 200);
    ASSERT_TRUE(in);
    EXPECT_EQ(GetU32(head, 4), std::filesystem::file_size(dir_.SystemFile("full.lwo")) - 8);
    const size_t at = tail.rfind("LAYR");
    ASSERT_NE(at, std::string::npos);
    // Skips the tag and length. The body is 16 fixed bytes and "o65534" with its zero and pad, 24
    // together; no parent field follows, since every object of the long list is at the top level.
    EXPECT_EQ(Slice(Bytes(tail.begin(), tail.end()), at + 8, 24), Layr(0xFFFE, "o65534"));
}

TEST_F(Lwo2ExportTest, AssimpReadsTheFacesAndOneMeshPerLayer) {
    ASSERT_TRUE(HaveProgram("assimp")) << "assimp-utils is missing (scripts/install-deps)";
    // The expected faces are written out by hand from the strip rule, n - 2 for each mesh: 5
    // vertices give 3, and 4, 6, 3 and 7 give 2 + 4 + 1 + 5. The second case nests three levels
    // deep beside another root, so a child layer must still count as a mesh of its own.
    struct Case {
        std::vector<TestObject> objects;
        int faces;
    } cases[] = {
        {{Mesh("One", -1, 5)}, 3},
        {{Mesh("Root", -1, 4), Mesh("Child", 0, 6), Mesh("Grandchild", 1, 3), Mesh("Other", -1, 7)},
         2 + 4 + 1 + 5},
    };
    int k = 0;
    for (const Case& c : cases) {
        PlugInTestHost scene;
        scene.objects = c.objects;
        const std::string name = "case" + std::to_string(k++) + ".lwo";
        ASSERT_EQ(Export("dravik", &scene, name), 0);
        const AssimpInfo info = ReadWithAssimp(dir_.File(name));
        EXPECT_EQ(info.faces, c.faces) << name;
        EXPECT_EQ(info.meshes, int(c.objects.size())) << name;
    }
}

} // namespace
