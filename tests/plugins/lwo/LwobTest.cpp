// The LWOB exporter yorrel and importer ganthe, loaded from the program folder's PlugIn/: the
// bytes written for small scenes, the limits of the format, hand-made and hostile files, and
// exported scenes back through the importer.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "tests/plugins/lwo/LwoBytes.h"

namespace {

// Builds a strip: n vertices give n - 2 triangles, and none below three vertices. Red rises and
// green falls by one per vertex, so a test can tell an averaged colour from the first vertex's.
// The channels are bytes and wrap, so callers choose a green of at least n - 1.
TestObject Mesh(const std::string& name, float x, int vertices,
                std::array<uint8_t, 3> colour = {200, 100, 50}) {
    TestObject o;
    o.name = name;
    for (int i = 0; i < vertices; ++i) {
        // Steps of 1, 0.5 and 0.25 are exact in a float, which lets the round-trip test compare
        // coordinates with plain equality.
        o.positions.push_back({x + float(i), 0.5f * float(i), 0.25f * float(i) - 1});
        o.colours.push_back({uint8_t(colour[0] + i), uint8_t(colour[1] - i), colour[2]});
    }
    for (int i = 0; i + 2 < vertices; ++i)
        o.triangles.push_back({i, i + 1, i + 2});
    return o;
}

// A SURF chunk as the exporter writes it.
Bytes Surf(const std::string& name, uint32_t rgb) {
    Bytes b = S0(name);
    // The five sub-chunks take 8, 10, 8, 8 and 8 bytes with their six-byte headers, so a SURF body
    // is 42 bytes plus the padded name. The long-name test counts on that sum.
    Append(&b, {'F', 'L', 'A', 'G', 0, 2, 0, 4});
    Append(&b, {'C', 'O', 'L', 'R', 0, 4, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0});
    Append(&b, {'D', 'I', 'F', 'F', 0, 2, 1, 0, 'S', 'P', 'E', 'C', 0, 2, 1, 0});
    Append(&b, {'G', 'L', 'O', 'S', 0, 2, 0, 128});
    return Chunk("SURF", b);
}

// An LWOB polygon: corners, then the surface number.
Bytes Polygon(std::initializer_list<uint16_t> corners, int16_t surface) {
    Bytes b;
    PutU16(&b, uint32_t(corners.size()));
    for (uint16_t c : corners)
        PutU16(&b, c);
    // Surface numbers start at 1. A negative one is stored in two's complement, -2 as 0xFFFE, and
    // tells the reader that a count of detail polygons follows.
    PutU16(&b, uint16_t(surface));
    return b;
}

class LwobTest : public LwoTest {
protected:
    Bytes ExportScene(PlugInTestHost* scene) { return ExportBytes("yorrel", scene); }
    // Takes chunks in file order and wraps them as an LWOB form. The result is the importer's, 0
    // on success, and the objects it made are then found in host_.
    int32_t Read(const std::vector<Bytes>& chunks) {
        return ImportBytes("ganthe", Form("LWOB", chunks));
    }
};

TEST_F(LwobTest, TheQueriesOfTheFourPlugIns) {
    struct Case {
        const char* plugin;
        int32_t kind;
        const char* name;
        int32_t unserved; // a work selector the plug-in does not serve
    } cases[] = {
        {"dravik", kPIKind3DExport, "Lightwave 2.0 LWO", kPISelectorImport3D},
        {"fesket", kPIKind3DImport, "Lightwave 2.0 LWO", kPISelectorExport3D},
        {"yorrel", kPIKind3DExport, "Lightwave 1.0 LWO", kPISelectorExport2D},
        {"ganthe", kPIKind3DImport, "Lightwave 1.0 LWO", kPISelectorImport2D},
    };
    for (const Case& c : cases) {
        PIEntryProc entry = ProgramPlugIn(c.plugin);
        PITypeParams type{nullptr, 0};
        EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
        EXPECT_EQ(type.kind, c.kind) << c.plugin;
        PINameParams name{};
        // The same block is used again for the file types below, so that answer must replace the
        // length as well as the text: ".LWO" has 4 characters where the name had 17.
        EXPECT_EQ(entry(kPISelectorName, int32_t(sizeof name), &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), c.name) << c.plugin;
        EXPECT_EQ(entry(kPISelectorFileTypes, int32_t(sizeof name), &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), ".LWO") << c.plugin;
        // The 77 is a marker. An unserved selector must answer 0 like a served one, so the
        // untouched block is what shows that nothing was done.
        PITypeParams untouched{nullptr, 77};
        EXPECT_EQ(entry(c.unserved, int32_t(sizeof untouched), &untouched), 0) << c.plugin;
        EXPECT_EQ(untouched.kind, 77) << c.plugin;
    }
}

TEST_F(LwobTest, AnEmptyListIsThirtySixBytes) {
    PlugInTestHost scene;
    // The FORM size leaves out its own 8-byte header: 4 bytes for the type and 8 for each of three
    // empty chunks make 28, and the file is 36 bytes long. No objects means no SURF chunk either.
    EXPECT_EQ(ExportScene(&scene), Join({{'F', 'O', 'R', 'M', 0, 0, 0, 28, 'L', 'W', 'O', 'B'},
                                         Chunk("PNTS", {}),
                                         Chunk("SRFS", {}),
                                         Chunk("POLS", {})}));
}

TEST_F(LwobTest, ObjectsShareOnePointListWithASurfaceEach) {
    PlugInTestHost scene;
    // The scene gathers the odd cases: two objects of one name, which must keep separate surfaces,
    // an object with no vertices, and points without triangles under a name holding a tab, which
    // is written as a space.
    scene.objects = {Mesh("Twin", 0, 3, {10, 20, 30}), Mesh("Twin", 5, 4, {100, 50, 7}),
                     Mesh("Bare", 9, 0), Mesh("Loose\tpoints", 1, 2)};
    scene.objects[1].parent = 0; // the tree is not kept
    // The points of all objects follow one another in list order with z negated. Mirroring one
    // axis turns the faces over, which is why the corners below are exchanged as well.
    Bytes points, polygons;
    for (const TestObject& o : scene.objects)
        for (const PIVector3f& p : o.positions)
            Append(&points, Floats({p.x, p.y, -p.z}));
    // Corners exchanged and offset by the points before the object.
    Append(&polygons, Polygon({0, 2, 1}, 1));
    // The first object has 3 points, so the second starts at 3. Its triangles {0, 1, 2} and {1, 2,
    // 3} become 0, 2, 1 and 1, 3, 2 with the corners exchanged, then 3, 5, 4 and 4, 6, 5.
    Append(&polygons, Polygon({3, 5, 4}, 2));
    Append(&polygons, Polygon({4, 6, 5}, 2));
    // Averages are cut, not rounded: the two loose points have reds 200 and 201 and greens 100 and
    // 99, which give 200 (C8) and 99 (63). That object has a surface and a SURF chunk although no
    // polygon uses them.
    const Bytes expected = Form(
        "LWOB", {Chunk("PNTS", points),
                 Chunk("SRFS", Join({S0("Twin"), S0("Twin"), S0("Bare"), S0("Loose points")})),
                 Chunk("POLS", polygons), Surf("Twin", 0x0B131E), // (10+11+12)/3, (20+19+18)/3, 30
                 Surf("Twin", 0x653007), // (100..103)/4 = 101, (50..47)/4 = 48, 7
                 Surf("Bare", 0),        // no vertices: black
                 Surf("Loose points", 0xC86332)});
    EXPECT_EQ(ExportScene(&scene), expected);
}

TEST_F(LwobTest, ALongNameAndTheSizesAgree) {
    PlugInTestHost scene;
    // With its end byte the name takes 256 bytes, already even, so no padding byte is added in
    // either chunk.
    scene.objects = {Mesh(std::string(255, 'n'), 0, 3)};
    const Bytes b = ExportScene(&scene);
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(Find(chunks, "SRFS")->size, 256u);
    EXPECT_EQ(Find(chunks, "SURF")->size, 42u + 256u);
}

TEST_F(LwobTest, AtMost65536PointsAreWritten) {
    PlugInTestHost scene;
    scene.objects = {Mesh("A", 0, 0), Mesh("B", 0, 0)};
    scene.objects[0].positions.assign(0x8000, PIVector3f{1, 2, 3});
    scene.objects[1].positions.assign(0x8000, PIVector3f{4, 5, 6});
    // The corners are exchanged to 0x7FFF, 1, 0 and then moved up by the 0x8000 points of the
    // first object, giving 0xFFFF, 0x8001, 0x8000. The first is the highest index that 16 bits can
    // hold.
    scene.objects[1].triangles = {{0x7FFF, 0, 1}};
    Bytes b = ExportScene(&scene);
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(Find(chunks, "PNTS")->size, 12u * 0x10000u);
    const ChunkAt* pols = Find(chunks, "POLS");
    EXPECT_EQ(Slice(b, pols->body, pols->size), Polygon({0xFFFF, 0x8001, 0x8000}, 2));
    // One point more would need index 0x10000. No triangle uses it, so the refusal rests on the
    // number of points and not on the corners, and no file may be left behind.
    scene.objects[1].positions.push_back({7, 8, 9});
    EXPECT_EQ(Export("yorrel", &scene, "over.lwo"), kPIErrContentRefused);
    EXPECT_FALSE(std::filesystem::exists(dir_.SystemFile("over.lwo")));
}

TEST_F(LwobTest, AtMost32767ObjectsAreWritten) {
    // A polygon names its surface in a signed 16-bit number whose negative half marks detail
    // polygons, so 0x7FFF is the last usable surface and 0x8000 objects are one too many.
    EXPECT_EQ(ExportLongList("yorrel", 0x8000, "long.lwo"), kPIErrContentRefused);
    EXPECT_FALSE(std::filesystem::exists(dir_.SystemFile("long.lwo")));
    ASSERT_EQ(ExportLongList("yorrel", 0x7FFF, "full.lwo"), 0);
    const std::vector<ChunkAt> chunks = Chunks(dir_.Read("full.lwo"));
    // Find counts from 0, so 0x7FFE is the last of 32767 SURF chunks and 0x7FFF must not exist.
    EXPECT_NE(Find(chunks, "SURF", 0x7FFE), nullptr);
    EXPECT_EQ(Find(chunks, "SURF", 0x7FFF), nullptr);
}

TEST_F(LwobTest, SurfacesBecomeObjects) {
    using Names = std::vector<std::string>;
    const Bytes fourPoints = Chunk("PNTS", Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}));
    // The parent's surface is -2, so it belongs to surface 2, "B". Both details name surface 1, so
    // if they were kept, "A" would not come back empty.
    Bytes detailed = Polygon({0, 1, 2}, -2);
    PutU16(&detailed, 2); // two detail polygons follow
    Append(&detailed, Polygon({1, 2, 3}, 1));
    Append(&detailed, Polygon({0, 3}, 1));
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        Names names;
        // The words expected for each object: per polygon its corner count, then its corners in
        // reverse, renumbered among the points that object uses in file order. Corners 3, 1, 4, 2
        // use points 1 to 4, become 2, 0, 3, 1 and are stored as 4, 1, 3, 0, 2. That polygon also
        // stands before the PNTS chunk holding points 2 to 4, so corners can't be judged until all
        // points are read.
        std::vector<std::vector<int32_t>> words;
    } cases[] = {
        {"no SRFS", {fourPoints, Chunk("POLS", Polygon({0, 1, 2}, 1))}, {}, {}},
        {"surface 0 and a surface beyond the names",
         {fourPoints, Chunk("SRFS", S0("A")),
          Chunk("POLS",
                Join({Polygon({0, 1, 2}, 0), Polygon({1, 2, 3}, 2), Polygon({0, 1, 3}, 1)}))},
         {"A"},
         {{3, 2, 1, 0}}},
        {"a surface without polygons",
         {fourPoints, Chunk("SRFS", Join({S0("A"), S0("Empty")})),
          Chunk("POLS", Polygon({3, 2, 1}, 1))},
         {"A", "Empty"},
         {{3, 0, 1, 2}, {}}},
        {"detail polygons dropped, their parent kept",
         {fourPoints, Chunk("SRFS", Join({S0("A"), S0("B")})), Chunk("POLS", detailed)},
         {"A", "B"},
         {{}, {3, 2, 1, 0}}},
        {"points and polygons in two chunks each",
         {Chunk("PNTS", Points({{9, 9, 9}, {0, 0, 0}})), Chunk("SRFS", S0("A")),
          Chunk("POLS", Polygon({3, 1, 4, 2}, 1)),
          Chunk("PNTS", Points({{1, 0, 0}, {0, 1, 0}, {2, 2, 2}})),
          Chunk("POLS", Polygon({1, 2}, 1))},
         {"A"},
         {{4, 1, 3, 0, 2, 2, 1, 0}}},
    };
    for (const Case& c : cases) {
        // A polygon whose surface has no name is dropped without failing the import, so even the
        // file without SRFS must answer 0, with no objects.
        ASSERT_EQ(Read(c.chunks), 0) << c.what;
        const std::vector<PIObject*> nodes = host_.Nodes();
        ASSERT_EQ(nodes.size(), c.names.size()) << c.what;
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_EQ(Name(nodes[k]), c.names[k]) << c.what;
            // The first surface at the top, the others its children.
            EXPECT_EQ(nodes[k] == host_.Roots(), k == 0) << c.what;
        }
        for (size_t k = 0; k < c.words.size() && k < nodes.size(); ++k)
            EXPECT_EQ(Words(nodes[k]), c.words[k]) << c.what << " " << k;
    }
}

TEST_F(LwobTest, OnlyThePointsASurfaceUsesWithItsColour) {
    Bytes surf = Surf("Red", 0xFF0000);
    // Surface 1 uses points 1, 3 and 4 of five, so its object must have three vertices: file point
    // 1 becomes vertex 0 and file point 3 becomes vertex 1. The SURF chunks come after the
    // polygons and are matched to surfaces by name.
    ASSERT_EQ(Read({Chunk("PNTS", Points({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}})),
                    Chunk("SRFS", Join({S0("Red"), S0("Red"), S0("Plain")})),
                    Chunk("POLS", Join({Polygon({1, 3, 4}, 1), Polygon({4, 1, 2}, 2),
                                        Polygon({0, 1, 2}, 3)})),
                    surf, Surf("Plain", 0x123456), Surf("Plain", 0x00FF00)}),
              0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    ASSERT_EQ(nodes[0]->vertexCount, 3);
    EXPECT_EQ(nodes[0]->vertices[0].x, 1);
    // z changes sign on the way in, as it does on the way out: the file's 3 becomes -3.
    EXPECT_EQ(nodes[0]->vertices[0].z, -3);
    EXPECT_EQ(nodes[0]->vertices[1].y, 8);
    EXPECT_EQ(Words(nodes[0]), (std::vector<int32_t>{3, 2, 1, 0}));
    for (int i = 0; i < 3; ++i) {
        // Colours are held as alpha, red, green, blue from the top byte down, with alpha full. The
        // second "Red" shows the colour of a surface that no SURF chunk reached.
        EXPECT_EQ(nodes[0]->vertices[i].colour, 0xFFFF0000u);
        // Two surfaces of one name: only the first takes the colour; a later COLR wins.
        EXPECT_EQ(nodes[1]->vertices[i].colour, 0xFF00FFFFu);
        EXPECT_EQ(nodes[2]->vertices[i].colour, 0xFF00FF00u);
        EXPECT_EQ(nodes[0]->vertices[i].u, 0);
    }
}

TEST_F(LwobTest, FilesThatAreRefused) {
    const Bytes points = Chunk("PNTS", Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    const Bytes names = Chunk("SRFS", S0("A"));
    // A sub-chunk length of 0x9000 read as signed moves 28672 bytes back, where a sub-chunk
    // in the chunk before leads forward onto it again: a walk that never ends.
    Bytes longSub = S0("A");
    Append(&longSub, {'S', 'M', 'A', 'N', 0x90, 0x00});
    Append(&longSub, Bytes(8, 0));
    // The walk, with offsets from the start of the file: the bad sub-chunk stands at 28702 and its
    // data at 28708, and 28672 bytes back is 36. That is byte 16 of the JUNK body, which starts at
    // 20. The header planted there has its data at 42, and its length of 28660 leads to 28702
    // again. Changing a size in front of these chunks breaks the loop.
    Bytes junk(28672, 0);
    const Bytes back = Join({{'X', 'X', 'X', 'X'}, {uint8_t(28660 >> 8), uint8_t(28660 & 0xFF)}});
    std::copy(back.begin(), back.end(), junk.begin() + 16);
    // The negative surface is needed for the next two bytes to be read as a detail count and not
    // as the start of another polygon.
    Bytes detailsPast = Polygon({0, 1, 2}, -1);
    PutU16(&detailsPast, 0xFFFF); // far more detail polygons than the chunk holds
    Append(&detailsPast, Polygon({0, 1, 2}, 1));
    struct Case {
        const char* what;
        // Whole files, since Read can't make another form type. Among them, 14 bytes of points are
        // one 12-byte record and 2 bytes over, corner 3 is the first index past three points, and
        // the SRFS chunk claims 100 bytes while holding 2.
        Bytes file;
    } cases[] = {
        {"a SURF sub-chunk of length 0x9000",
         Form("LWOB", {Chunk("JUNK", junk), Chunk("SURF", longSub), points, names})},
        {"a corner beyond the points",
         Form("LWOB", {points, names, Chunk("POLS", Polygon({0, 1, 3}, 1))})},
        {"detail polygons past their chunk",
         Form("LWOB", {points, names, Chunk("POLS", detailsPast)})},
        {"points not in whole records", Form("LWOB", {Chunk("PNTS", Bytes(14, 0))})},
        {"a chunk past the FORM", Form("LWOB", {Chunk("SRFS", S0("A"), 100)})},
        {"an LWO2 file", Form("LWO2", {points})},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ImportBytes("ganthe", c.file), 1) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
    }
    // The LWO2 importer refuses an LWOB file; this one takes it.
    const Bytes lwob = Form("LWOB", {points, names, Chunk("POLS", Polygon({0, 1, 2}, 1))});
    // The same bytes go to both importers, so the different answers come from the form type alone.
    EXPECT_EQ(ImportBytes("fesket", lwob), 1);
    EXPECT_EQ(ImportBytes("ganthe", lwob), 0);
    EXPECT_EQ(host_.Nodes().size(), 1u);
    // The refused files went through this host too, so anything a failed import had kept would
    // still be counted here.
    host_.FreeNodes();
    EXPECT_EQ(host_.Outstanding(), 0u);
}

TEST_F(LwobTest, AnExportedSceneComesBackOneObjectPerSurface) {
    PlugInTestHost scene;
    scene.objects = {Mesh("Body", 0, 5, {10, 200, 30}), Mesh("Arm", 10, 4, {250, 5, 99}),
                     Mesh("Spare", 20, 3, {1, 2, 3})};
    scene.objects[1].parent = 0;
    // The three points are still written, but no polygon refers to them, so the importer gives the
    // object no vertices. Its name comes back from the surface list.
    scene.objects[2].triangles.clear(); // no polygons: an empty object
    ASSERT_EQ(Export("yorrel", &scene, "scene.lwo"), 0);
    ASSERT_EQ(Import("ganthe", "scene.lwo"), 0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    // The importer builds this tree itself: the first surface is the root and the rest are its
    // children in order. "Spare" had no parent in the scene and still returns below "Body".
    EXPECT_EQ(host_.Roots(), nodes[0]);
    EXPECT_EQ(nodes[0]->child, nodes[1]);
    EXPECT_EQ(nodes[1]->next, nodes[2]);
    // The cut averages with full alpha: Body has red 10 to 14, so 12 (0C), and green 200 to 196,
    // so 198 (C6). Arm has 251.5 and 3.5, cut to FB and 03. The last entry is not compared, as the
    // third object has no vertices.
    const uint32_t colours[] = {0xFF0CC61E, 0xFFFB0363, 0};
    for (size_t k = 0; k < 2; ++k) {
        const TestObject& o = scene.objects[k];
        const PIObject* n = nodes[k];
        EXPECT_EQ(Name(n), o.name);
        ASSERT_EQ(n->vertexCount, int32_t(o.positions.size()));
        for (size_t i = 0; i < o.positions.size(); ++i) {
            EXPECT_EQ(n->vertices[i].x, o.positions[i].x);
            EXPECT_EQ(n->vertices[i].y, o.positions[i].y);
            EXPECT_EQ(n->vertices[i].z, o.positions[i].z);
            EXPECT_EQ(n->vertices[i].colour, colours[k]) << k;
        }
        // The exporter writes triangle a, b, c as a, c, b and the importer reverses that to b, c,
        // a. The corners start elsewhere but run the same way round, so the face still looks to
        // the same side.
        std::vector<int32_t> words;
        for (const auto& t : o.triangles)
            words.insert(words.end(), {3, t[1], t[2], t[0]});
        EXPECT_EQ(Words(n), words) << k;
    }
    EXPECT_EQ(Name(nodes[2]), "Spare");
    EXPECT_EQ(nodes[2]->vertexCount, 0);
    EXPECT_EQ(nodes[2]->wordCount, 0);
}

} // namespace
