// The 3DS importer, loaded from the program folder's PlugIn/: exported scenes back through it,
// hand-made files of what other programs write, a file written by assimp, and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/plugins/3ds/TdsAssimp.h"
#include "tests/plugins/3ds/TdsBytes.h"

namespace {

// Feeds files to the importer in "calvenn" and compares the nodes it makes in the test host with
// expected trees and values. The files come from the exporter, from chunks put together by hand,
// or from assimp, and all of them go through ImportFile. Tests then read the result from
// host_.Roots() or host_.Nodes(), often as one string made by Tree. Those nodes last until the
// next import or FreeNodes, so they must be read before either. Checks of Outstanding come after
// FreeNodes, so that what remains would be memory the importer kept.
class TdsImportTest : public ::testing::Test {
protected:
    int32_t Import(const Bytes& bytes) {
        dir_.Write("in.3ds", bytes);
        return ImportFile("in.3ds");
    }
    int32_t ImportFile(const std::string& name) {
        // The callback is a plain function that works on the current host. After an export from
        // another scene host, the nodes would otherwise land there.
        host_.MakeCurrent();
        // Drops the nodes of the import before, so pointers taken from it are no longer valid and
        // Roots() shows this file alone.
        host_.FreeNodes();
        file_ = PlugInFile(dir_.File(name));
        PIImport3DParams block{PlugInTestHost::Callback, &file_};
        return ProgramPlugIn("calvenn")(kPISelectorImport3D, int32_t(sizeof block), &block);
    }
    int32_t Export(PlugInTestHost* from, const std::string& name) {
        // The scene's host has to answer the exporter's questions; ImportFile switches back to
        // host_ afterwards.
        from->MakeCurrent();
        file_ = PlugInFile(dir_.File(name));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, from->First()};
        return ProgramPlugIn("sollum")(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    static std::string Name(const PIObject* n) { return std::string(n->name.text, n->name.length); }
    // The imported tree as names with their children in brackets, each with its vertex and
    // triangle counts: "A3/1(B0/0)".
    static std::string Tree(const PIObject* n) {
        std::string out;
        for (; n; n = n->next) {
            if (!out.empty()) out += " ";
            // A triangle takes four words, its corner count and three vertex indices, so 12 words
            // print as 3 triangles.
            out +=
                Name(n) + std::to_string(n->vertexCount) + "/" + std::to_string(n->wordCount / 4);
            // Siblings are followed by the loop and children by recursion, so the string keeps the
            // order of the host's links.
            if (n->child) out += "(" + Tree(n->child) + ")";
        }
        return out;
    }
    // Every node's creation index sits in its own block, in the order the nodes were made.
    void ExpectCreationIndices() const {
        std::vector<int32_t> seen;
        for (const PIObject* n : host_.Nodes()) {
            ASSERT_NE(n->own, nullptr);
            seen.push_back(*static_cast<const int32_t*>(n->own));
        }
        // Sorting makes the check independent of the order in which Nodes() lists them: the
        // indices must be 0 to n - 1 with no gap and no repeat.
        std::sort(seen.begin(), seen.end());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], int32_t(i));
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

// Makes a strip of vertices - 2 triangles. The argument x moves the whole mesh, so objects with
// equal counts still differ in their points.
TestObject Mesh(const std::string& name, int parent, float x, int vertices) {
    TestObject o;
    o.name = name;
    o.parent = parent;
    for (int i = 0; i < vertices; ++i) {
        // y grows with the square of i, so the points do not lie on a line. Factors such as 0.37
        // have no exact float form, which makes the exact comparison after a round trip
        // meaningful.
        o.positions.push_back({x + float(i) * 0.37f, float(i * i) * -1.25f, 0.3f * float(i) - 1});
        o.uv.push_back({0.125f * float(i), 1.0f - 0.25f * float(i)});
    }
    // The corners run i, i + 2, i + 1, so an importer that sorted or reversed them would be
    // noticed.
    for (int i = 0; i + 2 < vertices; ++i)
        o.triangles.push_back({i, i + 2, i + 1});
    return o;
}

// n empty main chunks, each inside the one before.
Bytes NestedMain(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) {
        PutU16(&b, 0x4D4D);
        // Each length covers its own header and all headers inside it, so every chunk ends at the
        // end of the file: two levels have lengths 12 and 6.
        PutU32(&b, uint32_t(6 * (n - i)));
    }
    return b;
}

// The points are in the file's axes, not the host's, and nothing is added to the keyframer; a case
// that wants a parent adds an ObjectNode beside it.
Bytes Triangle(const std::string& name, float x = 0) {
    return NamedObject(name, {Chunk(0x4100, {VertexList({{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}),
                                             FaceList({{0, 1, 2}})})});
}

TEST_F(TdsImportTest, AnExportedTreeComesBack) {
    PlugInTestHost scene;
    scene.objects.push_back(Mesh("Body", -1, 0, 5));
    scene.objects.push_back(Mesh("Arm", 0, 10, 4));
    scene.objects.push_back(Mesh("Hand", 1, 20, 3));
    scene.objects.push_back(Mesh("Leg", 0, 30, 3));
    scene.objects.push_back(Mesh("Lamp", -1, 40, 6));
    ASSERT_EQ(Export(&scene, "tree.3ds"), 0);
    ASSERT_EQ(ImportFile("tree.3ds"), 0);
    EXPECT_EQ(Tree(host_.Roots()), "Body5/3(Arm4/2(Hand3/1) Leg3/1) Lamp6/4");
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    // Relies on the nodes coming in the same order as the exported list, so node k is compared
    // with object k.
    for (size_t k = 0; k < nodes.size(); ++k) {
        const TestObject& o = scene.objects[k];
        const PIObject* n = nodes[k];
        EXPECT_EQ(Name(n), o.name);
        ASSERT_EQ(n->vertexCount, int32_t(o.positions.size()));
        for (size_t i = 0; i < o.positions.size(); ++i) {
            const PIVertex& v = n->vertices[i];
            // Exact equality is right here: the way out and back swaps axes and changes signs, and
            // neither rounds a float.
            EXPECT_EQ(v.x, o.positions[i].x);
            EXPECT_EQ(v.y, o.positions[i].y);
            EXPECT_EQ(v.z, o.positions[i].z);
            EXPECT_EQ(v.u, o.uv[i].u);
            EXPECT_EQ(v.v, o.uv[i].v);
            EXPECT_EQ(v.colour, 0xFF00FFFFu) << "the preset colour stays";
        }
        ASSERT_EQ(n->wordCount, int32_t(4 * o.triangles.size()));
        for (size_t t = 0; t < o.triangles.size(); ++t) {
            // Each polygon begins with its corner count, so triangle t starts at word 4 * t.
            EXPECT_EQ(n->words[4 * t], 3);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_EQ(n->words[4 * t + 1 + c], o.triangles[t][c]) << "corners keep their order";
        }
    }
    ExpectCreationIndices();
    // The nodes' own memory has to go first; only then does a count of 0 show that the importer
    // kept nothing else.
    host_.FreeNodes();
    EXPECT_EQ(host_.Outstanding(), 0u) << "the parent table went back";
    EXPECT_EQ(host_.strayFrees, 0);
}

// Depth first: each object, then its subtree; branching and depth vary with the position.
void AddSubtree(PlugInTestHost* scene, int parent, int depth, int* left) {
    // Adds between one and four children, with the bound worked out again as *left falls: at depth
    // 0 with 300 left it is 1 + 300 % 4 = 1, and with 299 left it is 4. A call with anything left
    // adds at least one object.
    for (int k = 0; *left > 0 && k < 1 + (depth * 7 + *left) % 4; ++k) {
        const int me = int(scene->objects.size());
        scene->objects.push_back(Mesh("N" + std::to_string(me), parent, float(me), 3));
        --*left;
        // Every third object stays a leaf and depth 9 is the deepest, so the tree has both short
        // and long branches.
        if (depth < 9 && (me % 3 != 0)) AddSubtree(scene, me, depth + 1, left);
    }
}

// The scene's tree as Tree gives it, or as AssimpInfo does (names only).
std::string SceneTree(const PlugInTestHost& scene, int parent, const std::string& counts) {
    // The text in counts follows every name: "3/1" fits the importer's tree, as AddSubtree makes
    // only meshes of 3 vertices and 1 triangle, and an empty one fits assimp's.
    std::string out;
    for (size_t k = 0; k < scene.objects.size(); ++k) {
        if (scene.objects[k].parent != parent) continue;
        if (!out.empty()) out += " ";
        out += scene.objects[k].name + counts;
        const std::string children = SceneTree(scene, int(k), counts);
        if (!children.empty()) out += "(" + children + ")";
    }
    return out;
}

TEST_F(TdsImportTest, ALargeTreeComesBack) {
    PlugInTestHost scene;
    // One call may return with objects left over, so further groups of roots are added until all
    // 300 are used. It ends because each call adds at least one.
    for (int left = 300; left > 0;)
        AddSubtree(&scene, -1, 0, &left);
    ASSERT_EQ(Export(&scene, "large.3ds"), 0);
    ASSERT_EQ(ImportFile("large.3ds"), 0);
    const std::string expected = SceneTree(scene, -1, "3/1");
    // Each bracket is an object with children, so this makes sure the generated scene is deep
    // enough to test anything.
    ASSERT_GT(std::count(expected.begin(), expected.end(), '('), 50);
    EXPECT_EQ(Tree(host_.Roots()), expected);
    const AssimpInfo info = ReadWithAssimp(dir_.File("large.3ds"));
    EXPECT_EQ(info.faces, 300);
    EXPECT_EQ(info.Tree(), SceneTree(scene, -1, ""));
}

TEST_F(TdsImportTest, HandMadeFilesGiveTheirTrees) {
    Bytes light, camera, material, ambient;
    PutF32(&light, 1);
    PutF32(&light, 2);
    PutF32(&light, 3);
    camera.assign(32, 0);
    PutName(&material, "Red");
    PutName(&ambient, "$AMBIENT$");
    PutU32(&ambient, 0);
    // 0xFFFF is -1 in the signed parent field, a node at the top.
    PutU16(&ambient, 0xFFFF);
    // This goes inside the face list chunk, behind the triangles. Other payloads below are filled
    // with 0x4D, which would read as main chunk ids if they were entered instead of skipped.
    Bytes smoothing;
    PutU32(&smoothing, 1);
    // Where every object has a node, the expected trees follow one rule: go down from the last
    // root through the last children while a node's own parent number is lower than the new one's,
    // and attach the object below the last node passed. With A -1, B 0, C 1, D 0, an E of 2 passes
    // A (-1) and D (0) and becomes D's child, although number 2 is C. With A 3, a B of 0 does not
    // pass A and becomes a root.
    struct Case {
        const char* what;
        Bytes file;
        std::string tree;
    } cases[] = {
        {"no keyframer data: the first object at the top, the others its children",
         File3DS({Triangle("A"), Triangle("B"), Triangle("C")}, {}), "A3/1(B3/1 C3/1)"},
        {"depth-first nodes",
         File3DS({Triangle("A"), Triangle("B"), Triangle("C"), Triangle("D"), Triangle("E")},
                 {ObjectNode("A", -1), ObjectNode("B", 0), ObjectNode("C", 1), ObjectNode("D", 0),
                  ObjectNode("E", -1)}),
         "A3/1(B3/1(C3/1) D3/1) E3/1"},
        {"a parent off the rightmost path: the last object down that path takes the child",
         File3DS({Triangle("A"), Triangle("B"), Triangle("C")},
                 {ObjectNode("A", -1), ObjectNode("B", -1), ObjectNode("C", 0)}),
         "A3/1 B3/1(C3/1)"},
        {"a parent number past the path's",
         File3DS({Triangle("A"), Triangle("B"), Triangle("C"), Triangle("D"), Triangle("E")},
                 {ObjectNode("A", -1), ObjectNode("B", 0), ObjectNode("C", 1), ObjectNode("D", 0),
                  ObjectNode("E", 2)}),
         "A3/1(B3/1(C3/1) D3/1(E3/1))"},
        {"parents numbered above their children",
         File3DS({Triangle("A"), Triangle("B"), Triangle("C"), Triangle("D")},
                 {ObjectNode("A", 3), ObjectNode("B", 0), ObjectNode("C", 5), ObjectNode("D", 4)}),
         "A3/1 B3/1(C3/1 D3/1)"},
        {"more object blocks than nodes: the extra ones under the first",
         File3DS({Triangle("A"), Triangle("B"), Triangle("C"), Triangle("D")},
                 {ObjectNode("A", -1), ObjectNode("B", -1)}),
         "A3/1(C3/1 D3/1) B3/1"},
        {"only object nodes count; other keyframer nodes are skipped",
         File3DS({Triangle("A"), Triangle("B")}, {Chunk(0xB001, {Chunk(0xB010, ambient)}),
                                                  ObjectNode("A", -1), ObjectNode("B", -1)}),
         "A3/1 B3/1"},
        {"a light and a camera become objects without vertices",
         File3DS({NamedObject("Lamp", {Chunk(0x4600, light)}),
                  NamedObject("Eye", {Chunk(0x4700, camera)}), Triangle("T")},
                 {ObjectNode("Lamp", -1), ObjectNode("Eye", -1), ObjectNode("T", -1)}),
         "Lamp0/0 Eye0/0 T3/1"},
        {"unknown chunks skipped by length at every level",
         Chunk(
             0x4D4D,
             {Chunk(0x0002, Bytes{3, 0, 0, 0}), Chunk(0x1234, Bytes(17, 0xEE)),
              Chunk(0x3D3D,
                    {Chunk(0xAFFF, {Chunk(0xA000, material)}), Chunk(0x0100, Bytes(4, 0)),
                     NamedObject(
                         "A", {Chunk(0x4100, {Chunk(0x4160, Bytes(48, 0x4D)),
                                              VertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                              FaceList({{0, 1, 2}}, Chunk(0x4150, smoothing))})})}),
              Chunk(0xB000, {Chunk(0xB00A, Bytes(15, 0x4D)), ObjectNode("A", -1)})}),
         "A3/1"},
        {"a face list of no triangles",
         File3DS({NamedObject("P", {Chunk(0x4100, {VertexList({{0, 0, 0}}), FaceList({})})})}, {}),
         "P1/0"},
        {"a mesh outside any named object is passed over",
         Chunk(0x4D4D,
               {Chunk(0x3D3D, {Chunk(0x4100, {VertexList({{0, 0, 0}}), FaceList({{0, 0, 0}})}),
                               Triangle("A")})}),
         "A3/1"},
        {"an empty file of chunks", Chunk(0x4D4D, Bytes{}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import(c.file), 0) << c.what;
        EXPECT_EQ(Tree(host_.Roots()), c.tree) << c.what;
        ExpectCreationIndices();
    }
    // Each import frees the nodes of the one before, so just the last case's are left to free
    // here.
    host_.FreeNodes();
    EXPECT_EQ(host_.Outstanding(), 0u);
}

TEST_F(TdsImportTest, PointsAreTurnedBackAndMappingsTakenOnlyWhole) {
    // In the file's axes. A point (x, y, z) there becomes (x, z, -y) in the host, so (1, 2, 3) is
    // expected as (1, 3, -2) and (-4, 5, -6) as (-4, -6, -5).
    const Bytes points = VertexList({{1, 2, 3}, {-4, 5, -6}});
    struct Case {
        const char* what;
        std::vector<Bytes> mesh;
        // The u expected of the second vertex. A mapping is taken when it has one pair per point
        // already read; otherwise u stays 0, even for vertices the list does have a pair for.
        float u1;
    } cases[] = {
        {"a mapping per vertex", {points, MappingList({{0.5f, 0.25f}, {2, -3}})}, 2},
        {"a mapping of the wrong count", {points, MappingList({{0.5f, 0.25f}})}, 0},
        {"a mapping before the points", {MappingList({{0.5f, 0.25f}, {2, -3}}), points}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Import(File3DS({NamedObject("M", {Chunk(0x4100, c.mesh)})}, {})), 0) << c.what;
        const PIObject* n = host_.Roots();
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->vertexCount, 2);
        const PIVertex& v = n->vertices[1];
        EXPECT_EQ(v.x, -4);
        EXPECT_EQ(v.y, -6);
        EXPECT_EQ(v.z, -5);
        EXPECT_EQ(v.u, c.u1) << c.what;
        EXPECT_EQ(n->vertices[0].y, 3);
        EXPECT_EQ(n->vertices[0].z, -2);
    }
}

TEST_F(TdsImportTest, LongNamesKeep255BytesAndTheFieldsAfterThem) {
    const std::string name(300, 'q');
    // The over-long name must be read to its zero although 255 bytes are kept. If reading stopped
    // there, the remaining q's would be taken for the fields, and the parent would be 0x7171 =
    // 29041 instead of -1.
    Bytes node;
    PutName(&node, name);
    PutU32(&node, 0);
    PutU16(&node, 0xFFFF);
    ASSERT_EQ(Import(File3DS({Triangle(name), Triangle("Second")},
                             {Chunk(0xB002, {Chunk(0xB010, node)}), ObjectNode("Second", 0)})),
              0);
    EXPECT_EQ(Tree(host_.Roots()), std::string(255, 'q') + "3/1(Second3/1)");
}

// Each of these once read for ever, recursed as deep as the file, or read outside its chunk.
TEST_F(TdsImportTest, MalformedChunksRefuseTheFile) {
    // Every length in these nested files is correct, so depth alone decides: 16 levels are
    // accepted and 17 refused.
    const Bytes nested = NestedMain(10000);
    const Bytes deepest16 = NestedMain(16);
    const Bytes deepest17 = NestedMain(17);
    // The name and the four flag bytes are there, but the chunk ends before the two bytes of the
    // parent number.
    Bytes shortNode;
    PutName(&shortNode, "A");
    PutU32(&shortNode, 0);
    Bytes unending{'A', 'B', 'C'};
    // Claims two points, 24 bytes, but holds one float. The chunk placed after it supplies enough
    // bytes to read on, so the end of the chunk has to be checked and not just the end of the
    // file.
    Bytes manyPoints;
    PutU16(&manyPoints, 2);
    PutF32(&manyPoints, 1);
    // The third argument of Chunk is the length written in place of the true one. A length below 6
    // does not even cover the header, and 0 would never move a reader forward. The 200 inside
    // object A still lies within the file thanks to the 300 bytes after it, so it is the parent's
    // end that must stop it.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a chunk of length 0", File3DS({Chunk(0x1234, Bytes{}, 0), Triangle("A")}, {})},
        {"a chunk of length 2", File3DS({Chunk(0x1234, Bytes{}, 2), Triangle("A")}, {})},
        {"a chunk of length 0 in the keyframer",
         File3DS({Triangle("A")}, {Chunk(0xB002, Bytes{}, 0)})},
        {"a chunk of length 5 at the top", Chunk(0x4D4D, Bytes{}, 5)},
        {"a chunk past its parent",
         File3DS({NamedObject("A", {Chunk(0x4100, {Chunk(0x4110, Bytes(20, 0), 200)})}),
                  Chunk(0x1234, Bytes(300, 0))},
                 {})},
        {"a chunk past the file", Chunk(0x4D4D, Bytes(10, 0), 100)},
        {"half a header at the end", Joined(Triangle("A"), Bytes{0x4D, 0x4D, 1})},
        {"10000 nested main chunks", nested},
        {"17 nested main chunks", deepest17},
        {"a name without its zero", File3DS({Chunk(0x4000, unending)}, {})},
        {"a node name without its zero",
         File3DS({Triangle("A"), Triangle("B")},
                 {Chunk(0xB002, {Chunk(0xB010, unending)}), ObjectNode("B", 0)})},
        {"a node without its parent field",
         File3DS({}, {Chunk(0xB002, {Chunk(0xB010, shortNode)})})},
        {"points past their chunk",
         File3DS({NamedObject("A", {Chunk(0x4100, {Chunk(0x4110, manyPoints),
                                                   Chunk(0x1234, Bytes(40, 0))})})},
                 {})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import(c.file), 1) << c.what;
        // Objects read before the bad chunk may already be nodes in the host, which frees them;
        // anything still outstanding after that is the importer's.
        host_.FreeNodes();
        EXPECT_EQ(host_.Outstanding(), 0u) << c.what;
    }
    EXPECT_EQ(Import(deepest16), 0) << "16 levels are still read";
}

TEST_F(TdsImportTest, AFileWrittenByAssimpImportsWithItsFaces) {
    const std::string obj = dir_.File("scene.obj");
    // Face corners in an OBJ file count from 1 through the whole file, so the second object's
    // triangle uses 5, 6 and 7.
    dir_.Write("scene.obj", [] {
        const std::string text = "o Box\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\n"
                                 "vt 1 1\nvt 0 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
                                 "o Tri\nv 2 0 0\nv 3 0 0\nv 3 1 1\nf 5 6 7\n";
        return Bytes(text.begin(), text.end());
    }());
    // Starts at a value other than 0, so a run that never sets it is not taken for a success.
    int status = -1;
    const std::string log =
        RunProgram({"assimp", "export", SystemPath(obj), dir_.SystemFile("made.3ds")}, &status, ErrorOutput::kWithOutput);
    ASSERT_EQ(status, 0) << log;
    ASSERT_EQ(ImportFile("made.3ds"), 0);
    int32_t faces = 0, vertices = 0;
    // Counts are summed over the nodes, so the test does not depend on how assimp divides the
    // scene into objects.
    for (const PIObject* n : host_.Nodes()) {
        faces += n->wordCount / 4;
        vertices += n->vertexCount;
        // Words at multiples of 4 are corner counts; the three after each must name a vertex of
        // the same node.
        for (int32_t w = 0; w < n->wordCount; ++w)
            if (w % 4) {
                EXPECT_LT(n->words[w], n->vertexCount);
            }
    }
    EXPECT_EQ(faces, 3);
    // The scene has 4 + 3 points. More are allowed, since a writer may repeat a point for
    // different faces.
    EXPECT_GE(vertices, 7);
}

} // namespace
