// The FACT importer, loaded from the program folder's PlugIn/: exported scenes back through
// it, hand-made files of what the exporter never writes, and hostile files.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/plugins/fact/FactBytes.h"

namespace {

// Import() writes the given bytes and hands over to ImportFile(), which runs the importer on
// host_; Export() can fill the same folder from another host, so a scene can go out and come back
// in one test. The nodes stay in host_ until the next import, which frees them first, so pointers
// from an earlier Nodes() call must not be used after it.
class FactImportTest : public ::testing::Test {
protected:
    int32_t Import(const Bytes& bytes) {
        dir_.Write("in.fac", bytes);
        return ImportFile("in.fac");
    }
    int32_t ImportFile(const std::string& name) {
        // Callback is the same function for every host, so the host that is to receive the nodes
        // has to be made current before the call. This matters after Export() has switched to
        // another one.
        host_.MakeCurrent();
        // Leaves the host with nodes from this import alone, also when the import fails.
        host_.FreeNodes();
        file_ = PlugInFile(dir_.File(name));
        PIImport3DParams block{PlugInTestHost::Callback, &file_};
        return ProgramPlugIn("mirkel")(kPISelectorImport3D, int32_t(sizeof block), &block);
    }
    int32_t Export(PlugInTestHost* from, const std::string& name) {
        from->MakeCurrent();
        file_ = PlugInFile(dir_.File(name));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, from->First()};
        return ProgramPlugIn("tolvane")(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    // Names are counted strings, so the length decides where they end, not a terminator.
    static std::string Name(const PIObject* n) { return std::string(n->name.text, n->name.length); }
    static std::vector<int32_t> Words(const PIObject* n) {
        return std::vector<int32_t>(n->words, n->words + n->wordCount);
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

// Uneven steps in x, y and z make a swapped axis or vertex visible, and x sets the groups apart.
TestObject Mesh(const std::string& name, int parent, float x, int vertices) {
    TestObject o;
    o.name = name;
    o.parent = parent;
    for (int i = 0; i < vertices; ++i) {
        o.positions.push_back(
            {x + float(i) * 0.37f, float(i * i) * -1.25f, 0.3f * float(i) - 1.0f});
        // The blue part is 6, 7 or 8 for parents -1, 0 and 1, so colours taken from the wrong
        // group show. All parts stay within a byte for up to seven vertices: 40 * 6 = 240 and 255
        // - 30 * 6 = 75.
        o.colours.push_back({uint8_t(40 * i), uint8_t(255 - 30 * i), uint8_t(parent + 7)});
    }
    for (int i = 0; i + 2 < vertices; ++i)
        o.triangles.push_back({i, i + 2, i + 1});
    return o;
}

TEST_F(FactImportTest, AnExportedTreeComesBack) {
    PlugInTestHost scene;
    scene.objects.push_back(Mesh("Body with a name past thirty-one chars", -1, 0, 5));
    scene.objects.push_back(Mesh("Arm", 0, 10, 4));
    scene.objects.push_back(Mesh("Hand", 1, 20, 3));
    scene.objects[1].textureSize = 64;
    // These are multiples of 1/8 and the size is a power of two, so scaling to pixels and back
    // loses nothing and the exact comparison below holds: 0.125 * 64 = 8, and 8 / 64 = 0.125.
    scene.objects[1].uv = {{0.5f, 0.25f}, {0.125f, 1}, {1, 0}, {0.75f, 0.5f}};
    ASSERT_EQ(Export(&scene, "tree.fac"), 0);
    ASSERT_EQ(ImportFile("tree.fac"), 0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    // The hierarchy: Body at the top, Arm its child, Hand the Arm's.
    EXPECT_EQ(host_.Roots(), nodes[0]);
    EXPECT_EQ(nodes[0]->next, nullptr);
    EXPECT_EQ(nodes[0]->child, nodes[1]);
    EXPECT_EQ(nodes[1]->child, nodes[2]);
    EXPECT_EQ(nodes[1]->next, nullptr);
    for (size_t k = 0; k < 3; ++k) {
        const TestObject& o = scene.objects[k];
        const PIObject* n = nodes[k];
        // The first name is longer than 31 characters and returns cut; the other two return whole.
        EXPECT_EQ(Name(n), o.name.substr(0, 31));
        ASSERT_EQ(n->vertexCount, int32_t(o.positions.size()));
        for (size_t i = 0; i < o.positions.size(); ++i) {
            const PIVertex& v = n->vertices[i];
            EXPECT_FLOAT_EQ(v.x, o.positions[i].x);
            EXPECT_FLOAT_EQ(v.y, o.positions[i].y);
            // The original sign is expected, since the exporter's mirroring of z is undone by the
            // importer's.
            EXPECT_FLOAT_EQ(v.z, o.positions[i].z);
            const uint32_t colour = 0xFF000000u | uint32_t(o.colours[i][0]) << 16 |
                                    uint32_t(o.colours[i][1]) << 8 | o.colours[i][2];
            EXPECT_EQ(v.colour, colour) << o.name << " " << i;
            EXPECT_EQ(v.u, o.uv.empty() ? 0.0f : o.uv[i].u);
            EXPECT_EQ(v.v, o.uv.empty() ? 0.0f : o.uv[i].v);
        }
        // (i0, i1, i2) comes back as (i1, i2, i0).
        std::vector<int32_t> words;
        // The exporter writes (i0, i2, i1) and the importer reads corners in reverse, giving (i1,
        // i2, i0): another starting corner but the same winding. Each polygon is its corner count
        // followed by its indices from 0.
        for (const auto& t : o.triangles)
            words.insert(words.end(), {3, t[1], t[2], t[0]});
        EXPECT_EQ(Words(n), words) << o.name;
    }
}

TEST_F(FactImportTest, WhatTheExporterDoesNotWriteIsReadToo) {
    // A group moved by its transform (x + 5, z + 7), positions as doubles, element lists of
    // kind 1, a skipped kind-7 element, a polygon without a third corner.
    Bytes matrix = IdentityMatrix();
    // 0x4001 - 0x3FFF = 2 and the mantissa 0xA0 is 1.25, so 1.25 * 4 = 5. In the next line the
    // sign bit is set and 0xE0 is 1.75, which gives -7.
    const Bytes five{0x40, 0x01, 0, 0, 0xA0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes minusSeven{0xC0, 0x01, 0, 0, 0xE0, 0, 0, 0, 0, 0, 0, 0};
    // Elements 12 and 14 are the x and z of the translation, each element taking 12 bytes.
    std::copy(five.begin(), five.end(), matrix.begin() + 12 * 12);
    std::copy(minusSeven.begin(), minusSeven.end(), matrix.begin() + 14 * 12);
    Bytes ginf = Ginf("Quad", 0);
    // Offset 78 is where the first of GINF's four matrices starts; the other three stay identity.
    std::copy(matrix.begin(), matrix.end(), ginf.begin() + 78);
    Bytes dcor;
    for (const double c : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, -2.5})
        PutF64(&dcor, c);
    Bytes elem;
    // A kind-1 list: a header length of 8 that counts the two words after it, a zero word, and the
    // number of entries. Each entry is then two bytes, a colour and the corners.
    elem.insert(elem.end(), {0, 1});
    PutU32(&elem, 8);
    PutU32(&elem, 0);
    PutU32(&elem, 2);
    const Bytes quad = Polygon1(0x00ABCDEF, 1, 2, 3, 4), tri = Polygon1(0xFF123456, 1, 2, 3, 0);
    elem.insert(elem.end(), {0, 0});
    elem.insert(elem.end(), quad.begin() + 2, quad.end());
    elem.insert(elem.end(), {0, 0});
    elem.insert(elem.end(), tri.begin() + 2, tri.end());
    // An unknown kind is passed over by its length: 10 bytes of filler, after which the next
    // record must be found at the right place.
    elem.insert(elem.end(), {0, 7});
    PutU32(&elem, 10);
    elem.insert(elem.end(), 10, 0xEE);
    // Its second index is 0, meaning no corner, so it must add nothing to the words checked below.
    Append(&elem, Polygon1(0, 1, 0, 3, 0));
    // JUNK has an odd size of 3 and no padding byte after it, so the next chunk starts directly
    // behind its body.
    const Bytes file = File3DFL({
        Form("FHDR", {Chunk("FINF", Bytes(52, 0))}),
        Chunk("JUNK", {1, 2, 3}),
        Form("GRUP",
             {Form("GHDR", {Chunk("GINF", ginf)}), Chunk("DCOR", dcor), Chunk("ELEM", elem)}),
        Form("GRUP", {Chunk("CORD", Cord({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})),
                      Chunk("ELEM", Polygon1(0x00FF0000, 1, 2, 3, 0))}),
    });
    ASSERT_EQ(Import(file), 0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    const PIObject* q = nodes[0];
    EXPECT_EQ(Name(q), "Quad");
    ASSERT_EQ(q->vertexCount, 4);
    // 1 + 5 = 6. For z the translation is added before the sign changes: -(0 - 7) = 7 for vertex 0
    // and -(-2.5 - 7) = 9.5 for vertex 3.
    EXPECT_EQ(q->vertices[1].x, 6.0f);
    EXPECT_EQ(q->vertices[0].z, 7.0f);
    EXPECT_EQ(q->vertices[3].z, 9.5f);
    // Corners 1, 2, 3, 4 come back reversed and counted from 0, as 3, 2, 1, 0.
    EXPECT_EQ(Words(q), (std::vector<int32_t>{4, 3, 2, 1, 0, 3, 2, 1, 0}));
    // No CVRT: the polygons' colours, the later polygon last.
    EXPECT_EQ(q->vertices[0].colour, 0xFF123456u);
    // Only the quad uses vertex 3, so its colour remains there, with the alpha of 00 raised to FF.
    EXPECT_EQ(q->vertices[3].colour, 0xFFABCDEFu);
    // Without GINF: "Object", at the outer level.
    EXPECT_EQ(Name(nodes[1]), "Object");
    EXPECT_EQ(q->next, nodes[1]);
    EXPECT_EQ(q->child, nullptr);
    EXPECT_EQ(nodes[1]->vertices[2].colour, 0xFFFF0000u);
}

// Puts chunks straight into the group without a GHDR, in just the order given, which is what the
// out-of-order cases rely on.
Bytes Group(const std::vector<Bytes>& chunks) {
    return Form("GRUP", chunks);
}

const Bytes kTriangle = Cord({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});

// Files whose chunks are short, long or out of order, each bounded by its own bytes.
TEST_F(FactImportTest, MismatchedChunksAreReadWithinTheirSizes) {
    // CVRT before CORD changes nothing: the vertices keep their preset colours.
    ASSERT_EQ(Import(File3DFL({Group({Chunk("CVRT", Bytes(12, 0x11)), Chunk("CORD", kTriangle),
                                      Chunk("ELEM", Polygon1(0x00FF0000, 1, 2, 3, 0))})})),
              0);
    ASSERT_EQ(host_.Nodes().size(), 1u);
    // The polygon's red is not applied either, although it would be in a group without any CVRT,
    // as the previous test shows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host_.Nodes()[0]->vertices[i].colour, 0xFF00FFFFu);
    // A CVRT of two entries for three vertices, a CORD of 13 bytes: what fits is read, and
    // the next chunk is read where it starts.
    Bytes cvrt;
    PutU32(&cvrt, 0x00010203);
    PutU32(&cvrt, 0x00040506);
    // Three vertices and one spare byte, 37 in all. The spare byte must be skipped, or CVRT's tag
    // would be read one byte too early.
    Bytes cord = kTriangle;
    cord.push_back(0x99);
    ASSERT_EQ(Import(File3DFL(
                  {Group({Chunk("CORD", cord), Chunk("CVRT", cvrt), Chunk("TVRT", Bytes(12, 0)),
                          Chunk("ELEM", Polygon1(0, 3, 2, 1, 0))})})),
              0);
    const PIObject* n = host_.Nodes()[0];
    ASSERT_EQ(n->vertexCount, 3);
    EXPECT_EQ(n->vertices[0].colour, 0xFF010203u);
    EXPECT_EQ(n->vertices[1].colour, 0xFF040506u);
    // The two colours cover vertices 0 and 1; the third keeps its preset.
    EXPECT_EQ(n->vertices[2].colour, 0xFF00FFFFu);
    EXPECT_EQ(Words(n), (std::vector<int32_t>{3, 0, 1, 2}));
}

struct HostileCase {
    const char* what;
    Bytes file;
};

// GINF's count is the only thing that varies here: no group follows, so any count above 0
// announces children that do not exist.
Bytes WithChildren(uint32_t children) {
    return File3DFL({Group({Chunk("GINF", Ginf("Many", children)), Chunk("CORD", kTriangle)})});
}

// Chunk and Form work out sizes from the bytes, so a case is refused for the trait it names and
// not for a stray size. The exceptions give a size or change bytes on purpose.
std::vector<HostileCase> HostileFiles() {
    std::vector<HostileCase> cases;
    // Corners count from 1, so 3 is the last valid index and 4 is just past it.
    cases.push_back(
        {"ELEM index 4 in a 3-vertex group",
         File3DFL({Group({Chunk("CORD", kTriangle), Chunk("ELEM", Polygon1(0, 1, 2, 4, 0))})})});
    cases.push_back(
        {"ELEM index 255 in a 3-vertex group",
         File3DFL({Group({Chunk("CORD", kTriangle), Chunk("ELEM", Polygon1(0, 255, 2, 3, 0))})})});
    {
        // 70000 vertices: 3-byte indices, and 0xFFFFFF among them.
        std::vector<std::array<float, 3>> many(70000, {0, 0, 0});
        // 70000 vertices exceed what two bytes can count, so each corner takes three: 1, 2,
        // 0xFFFFFF and 0.
        Bytes elem{0, 0};
        PutU32(&elem, 0);
        elem.insert(elem.end(), {0, 0, 1, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0, 0, 0});
        cases.push_back({"ELEM index 0xFFFFFF in a 70000-vertex group",
                         File3DFL({Group({Chunk("CORD", Cord(many)), Chunk("ELEM", elem)})})});
    }
    {
        // A header length of 4 would go back 4 bytes, onto the entry count, and read its
        // last bytes as an entry whose polygon (1, 2, 3) ends the chunk exactly.
        const Bytes elem{0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 2, 3, 0};
        cases.push_back({"kind-1 header length 4",
                         File3DFL({Group({Chunk("CORD", kTriangle), Chunk("ELEM", elem)})})});
        // The list ends right after its header, so reading has to stop at the chunk's end and not
        // trust the count.
        Bytes endless{0, 1};
        PutU32(&endless, 8);
        PutU32(&endless, 0);
        PutU32(&endless, 0xFFFFFFFF);
        cases.push_back({"kind-1 list of 2^32 - 1 entries in 12 bytes",
                         File3DFL({Group({Chunk("CORD", kTriangle), Chunk("ELEM", endless)})})});
        Bytes skip{0, 9};
        // Close to 2^31: added to a position above 15, it no longer fits a signed 32-bit number,
        // so the length has to be compared with the bytes left.
        PutU32(&skip, 0x7FFFFFF0);
        cases.push_back({"an element skipping past its chunk",
                         File3DFL({Group({Chunk("CORD", kTriangle), Chunk("ELEM", skip)})})});
    }
    // A record with 1-byte indices needs 2 + 4 + 4 = 10 bytes and this one has 8.
    cases.push_back({"a polygon cut by its chunk's end",
                     File3DFL({Group({Chunk("CORD", kTriangle),
                                      Chunk("ELEM", Bytes{0, 0, 0, 0, 0, 0, 1, 2})})})});
    // As a signed 32-bit number this count would be negative.
    cases.push_back({"GINF announcing 2^31 children", WithChildren(0x80000000u)});
    cases.push_back({"GINF announcing one child and none following", WithChildren(1)});
    {
        Bytes file = WithChildren(1);
        Bytes more = Form("FHDR", {Chunk("FINF", Bytes(52, 0))});
        Append(&file, more);
        // The FHDR was added behind the finished form, so the outer size is written again,
        // big-endian and without the 8-byte header. Otherwise the new chunk would lie outside 3DFL
        // and never be met as a child.
        const uint32_t size = uint32_t(file.size() - 8);
        file[4] = uint8_t(size >> 24), file[5] = uint8_t(size >> 16), file[6] = uint8_t(size >> 8),
        file[7] = uint8_t(size);
        cases.push_back({"a child that is no group", file});
    }
    {
        // Each group announces one child, 400 deep, the last with nothing after it.
        std::vector<Bytes> groups;
        // The groups lie side by side in the file; only their counts nest them, so the depth is
        // not limited by the sizes of enclosing chunks.
        for (int i = 0; i < 400; ++i)
            groups.push_back(Group({Chunk("GINF", Ginf("Deep", 1))}));
        cases.push_back({"a chain of children deeper than the file", File3DFL(groups)});
    }
    cases.push_back(
        {"a group size past the file", File3DFL({Form("GRUP", {Chunk("CORD", kTriangle)}, 1000)})});
    {
        Bytes file = File3DFL({Group({Chunk("CORD", kTriangle)})});
        // The sizes still describe the full file, so the last CORD lacks 6 of its 36 bytes.
        file.resize(file.size() - 6);
        cases.push_back({"a file cut short", file});
    }
    cases.push_back(
        {"a chunk larger than its group", File3DFL({Group({Chunk("CORD", kTriangle, 400)})})});
    cases.push_back({"not 3DFL", Form("3DFM", {Group({Chunk("CORD", kTriangle)})})});
    cases.push_back({"a 3DFL smaller than its form type",
                     Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 2, '3', 'D', 'F', 'L'}});
    // The second CORD leaves one vertex, while the polygon read earlier still refers to three;
    // indices checked only when ELEM is read would slip through.
    cases.push_back(
        {"a CORD after ELEM leaving its corners behind",
         File3DFL({Group({Chunk("CORD", kTriangle), Chunk("ELEM", Polygon1(0, 1, 2, 3, 0)),
                          Chunk("CORD", Cord({{0, 0, 0}}))})})});
    cases.push_back({"an empty file", {}});
    return cases;
}

TEST_F(FactImportTest, HostileFilesAreRefused) {
    // One host serves all the cases, so anything a refused import leaves behind adds up and shows
    // in the final count.
    for (const HostileCase& c : HostileFiles()) {
        EXPECT_EQ(Import(c.file), 1) << c.what;
        EXPECT_EQ(host_.strayFrees, 0) << c.what;
        EXPECT_EQ(host_.strayHandles, 0) << c.what;
    }
    // The plug-in keeps nothing: once the nodes are freed, every block is back.
    host_.FreeNodes();
    EXPECT_EQ(host_.Outstanding(), 0u);
}

} // namespace
