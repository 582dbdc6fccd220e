// The OBJ importer, loaded from the program folder's PlugIn/: a table of small files and the
// nodes they give, hostile references, a round trip through the exporter, a file that assimp
// wrote, and the host refusing memory at every request.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>

#include "plugins/sdk/PIFileRef.h"
#include "tests/plugins/obj/ObjFiles.h"

using namespace objtest;

namespace {

// The import as text: per node, depth first, its depth, name, vertices as "x,y,z" and
// polygons as the x of their corners (the tests put vertex k at x = k), z and texture
// coordinates left to other tests.
std::string Describe(const PlugInTestHost& host) {
    std::ostringstream out;
    // A named struct lets the function call itself. The loop follows next through a node's
    // siblings and the recursion follows child, so a node's children are printed right after it
    // and before its next sibling.
    struct Walk {
        static void Go(const PIObject* n, int depth, std::ostringstream& out) {
            for (; n; n = n->next) {
                out << depth << ":" << std::string(n->name.text, n->name.length) << " [";
                // words holds one record after another: a corner count, then that many vertex
                // indices. Both the read of the count and the inner loop move w, so the outer loop
                // has no step of its own. The words 3 2 1 0 over vertices with x 1, 2, 3 print as
                // "(3 2 1)", and a count of 0 prints as "()".
                for (int32_t w = 0; w < n->wordCount;) {
                    const int32_t corners = n->words[w++];
                    out << "(";
                    for (int32_t c = 0; c < corners; ++c, ++w)
                        out << (c ? " " : "") << n->vertices[n->words[w]].x;
                    out << ")";
                }
                out << "] v";
                // The blank goes before each number, so a node without vertices ends in a bare
                // "v", as in "1:ear [] v".
                for (int32_t i = 0; i < n->vertexCount; ++i)
                    out << " " << n->vertices[i].x;
                out << "\n";
                Go(n->child, depth + 1, out);
            }
        }
    };
    // Without a root the walk writes nothing, which is how a file that gives no nodes comes out as
    // "".
    Walk::Go(host.Roots(), 0, out);
    return out.str();
}

// Each test gets its own folder and host. Within a test host_ is shared by every Run, and the
// comparisons count on it holding just the nodes of the latest import.
class ObjImportTest : public ::testing::Test {
protected:
    // Imports text; the description, with "failed" for a nonzero result.
    std::string Run(const std::string& text) {
        dir_.Write("in.obj", Bytes(text));
        const int32_t result = Import(&host_, dir_.File("in.obj"));
        return result ? "failed" : Describe(host_);
    }
    TempDir dir_;
    PlugInTestHost host_;
};

// x equals the vertex's 1-based number in the file, so a corner printed by Describe can be read
// directly as the reference that named it.
const char* const kFour = "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\n";

// A face's corners come out in reverse, so "f 1 2 3" gives (3 2 1). A node lists the vertices its
// faces use, in file order and once each: "f 4 2 4" gives v 2 4. The root is the first group, or a
// node named Object when a face comes before any group, and later groups hang below it at depth 1.
TEST_F(ObjImportTest, FilesAndTheNodesTheyGive) {
    struct Case {
        const char* what;
        std::string text;
        std::string nodes;
    } cases[] = {
        {"vertex lines only", kFour, ""},
        {"nothing at all", "", ""},
        {"faces before any group", std::string(kFour) + "f 1 2 3\ng a\nf 2 3 4\ng b\nf 4 1 2\n",
         "0:Object [(3 2 1)] v 1 2 3\n1:a [(4 3 2)] v 2 3 4\n1:b [(2 1 4)] v 1 2 4\n"},
        {"the first group is the root", std::string(kFour) + "g a\nf 1 2 3\ng b\nf 2 3 4\n",
         "0:a [(3 2 1)] v 1 2 3\n1:b [(4 3 2)] v 2 3 4\n"},
        {"references with texture and normal", std::string(kFour) + "f 1/1/1 2/2/2 3/3/3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"references with normals only", std::string(kFour) + "f 1//1 2//2 3//3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"negative references", std::string(kFour) + "f -1 -2 -3\n",
         "0:Object [(2 3 4)] v 2 3 4\n"},
        {"negative from the vertices read so far", "v 1 0 0\nv 2 0 0\nf -1 -2 -2\nv 3 0 0\n",
         "0:Object [(1 1 2)] v 1 2\n"},
        {"a quad stays one polygon, reversed", std::string(kFour) + "f 1 2 3 4\n",
         "0:Object [(4 3 2 1)] v 1 2 3 4\n"},
        {"fewer corners and more", std::string(kFour) + "f 2\nf 3 1\nf 1 2 3 4 1\nf\n",
         "0:Object [(2)(1 3)(1 4 3 2 1)()] v 1 2 3 4\n"},
        {"CR LF line ends", "v 1 0 0\r\nv 2 0 0\r\nv 3 0 0\r\n\r\nf 1 2 3\r\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"CR line ends", "v 1 0 0\rv 2 0 0\rv 3 0 0\rf 1 2 3\r", "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a last face line without a line break", std::string(kFour) + "f 1 2 3",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a last vertex line without a line break", "f 1 2 3\nv 1 0 0\nv 2 0 0\nv 3 0 0",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"lines indented with tabs and blanks",
         "\tv 1 0 0\n \t v 2 0 0\n\t\tv 3 0 0\n\tg\tleft\n\tf 1 2 3\n",
         "0:left [(3 2 1)] v 1 2 3\n"},
        {"references separated by tabs", std::string(kFour) + "f\t1\t2 \t3\t\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a vertex used by two groups", std::string(kFour) + "g a\nf 1 2 3\ng b\nf 3 4 1\n",
         "0:a [(3 2 1)] v 1 2 3\n1:b [(1 4 3)] v 1 3 4\n"},
        {"unused vertices are left out", std::string(kFour) + "f 4 2 4\n",
         "0:Object [(4 2 4)] v 2 4\n"},
        {"other lines are ignored",
         "# v 9 9 9\nvn 0 0 1\nv 1 0 0\nvp 1\no thing\ns 1\nusemtl x\nv 2 0 0\nv 3 0 0\n"
         "mtllib y\nf 1 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"group names: first word, any g line", std::string(kFour) + "g a b\nf 1 2 3\ngear\n",
         "0:a [(3 2 1)] v 1 2 3\n1:ear [] v\n"},
        {"a group line without a name", std::string(kFour) + "g\nf 1 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a reference to a vertex further on", "v 1 0 0\nf 1 2 3\nv 2 0 0\nv 3 0 0\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a zero reference names the first vertex", std::string(kFour) + "f 0 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a reference that is no number gives 0", std::string(kFour) + "f x 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        // References that name no vertex of the file drop their face, and only that face.
        {"positive past the last vertex", std::string(kFour) + "f 1 2 5\nf 1 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"negative before the first vertex", std::string(kFour) + "f -5 -1 -2\nf 1 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"negative before the first vertex read so far",
         "v 1 0 0\nf -2 -1 -1\nv 2 0 0\nv 3 0 0\nf 1 2 3\n", "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a file without vertices", "g a\nf 1 2 3\nf 0 0 0\nf -1 -1 -1\n", "0:a [] v\n"},
        {"a reference past every integer",
         std::string(kFour) + "f 1 2 " + std::string(400, '9') + "\nf 1 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a negative reference past every integer",
         std::string(kFour) + "f 1 2 -" + std::string(400, '9') + "/7/7\nf 1 2 3\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
        {"a long piece that is a good reference",
         std::string(kFour) + "f 1 2 " + std::string(300, '0') + "3/" + std::string(300, '5') +
             "\n",
         "0:Object [(3 2 1)] v 1 2 3\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.text), c.nodes) << c.what;
    // Checked once after the last row, so a nonzero count tells that some import raised it, but
    // not which.
    EXPECT_EQ(host_.strayFrees, 0);
}

// The files of a pair differ only in blanks, tabs or the last line break, so both must give the
// same nodes and the same five floats per vertex. Describe prints x alone, which is why the floats
// are compared apart.
TEST_F(ObjImportTest, TwinFilesImportAlike) {
    struct Pair {
        const char* what;
        std::string a, b;
    } pairs[] = {
        {"tab-indented", "v 1 2 3\nv 4 5 6\nvt 0.5 0.25\nv 7 8 9\ng x\nf 1 2 3\n",
         "\tv 1 2 3\n\t v\t4 5 6\n\tvt\t0.5\t0.25\n\t\tv 7\t8 9\n\tg\tx\n\tf 1 2 3\n"},
        {"tab-separated references", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1/1/1 2/2/2 3/3/3\n",
         "v 1 2 3\nv 4 5 6\nv 7 8 9\nf\t1/1/1\t2/2/2\t3/3/3\n"},
        {"without the last line break", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n",
         "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3"},
    };
    for (const Pair& p : pairs) {
        const std::string a = Run(p.a);
        // Copied out before the second Run, since host_ then holds the nodes of the other file.
        std::vector<float> first;
        for (const PIObject* n : host_.Nodes())
            for (int32_t i = 0; i < n->vertexCount; ++i)
                first.insert(first.end(), {n->vertices[i].x, n->vertices[i].y, n->vertices[i].z,
                                           n->vertices[i].u, n->vertices[i].v});
        // Two failed or empty imports would also compare equal, so the first must show its face: x
        // 1, 4 and 7, reversed.
        ASSERT_NE(a.find("(7 4 1)"), std::string::npos) << p.what << ": " << a;
        EXPECT_EQ(Run(p.b), a) << p.what;
        std::vector<float> second;
        for (const PIObject* n : host_.Nodes())
            for (int32_t i = 0; i < n->vertexCount; ++i)
                second.insert(second.end(), {n->vertices[i].x, n->vertices[i].y, n->vertices[i].z,
                                             n->vertices[i].u, n->vertices[i].v});
        EXPECT_EQ(second, first) << p.what;
    }
}

// The file is read through a buffer of kPIFileBufferSize bytes: a comment in front moves each
// byte of the lines below onto the buffer's edge in turn (blanks, line ends, CR LF, the file's
// end), and the import stays that of the lines alone.
TEST_F(ObjImportTest, LinesAcrossTheBuffersEdgeReadAlike) {
    // One text holds the cases that can straddle the edge: indents of tabs and blanks, CR LF, a
    // lone CR after the vt line, empty lines, and an end without a line break.
    const std::string lines =
        "\t v 1 2 3\r\nv 4 5 6\n\n  vt 0.5 0.25\rg x\nv 7 8 9\r\n\r\n \tf 1 2 3";
    // Reads host_ when called, not when defined, so each call gives the points of the latest Run.
    auto points = [this] {
        std::vector<float> out;
        for (const PIObject* n : host_.Nodes())
            for (int32_t i = 0; i < n->vertexCount; ++i)
                out.insert(out.end(), {n->vertices[i].x, n->vertices[i].y, n->vertices[i].z,
                                       n->vertices[i].u, n->vertices[i].v});
        return out;
    };
    const std::string alone = Run(lines);
    ASSERT_EQ(alone, "0:x [(7 4 1)] v 1 4 7\n");
    const std::vector<float> first = points();
    // k is the number of bytes of lines that still fit into the first buffer, so byte k opens the
    // next one. With k = 3 the tab, the blank and the v lie before the edge and the blank after v
    // behind it; k = lines.size() puts the file's end on the edge. The 2 taken off below stands
    // for the # and the line end. lines must stay at least 2 bytes shorter than the buffer, or
    // that unsigned count would wrap.
    for (size_t k = 0; k <= lines.size(); ++k) {
        // The comment and its line end take the buffer's first kPIFileBufferSize - k bytes.
        const std::string comment = "#" + std::string(kPIFileBufferSize - k - 2, 'c') + "\n";
        EXPECT_EQ(Run(comment + lines), alone) << "byte " << k << " on the edge";
        EXPECT_EQ(points(), first) << "byte " << k << " on the edge";
    }
}

TEST_F(ObjImportTest, PositionsAndTextureCoordinates) {
    // The vt line that counts lands on the first vertex, although two have been read by then. A v
    // followed by a blank makes a vertex of zeros, so the file has five vertices and reference 5
    // is the 1e40 line.
    ASSERT_EQ(Run("vt 0.9 0.9\nv 1.5 -2 3e1\nv -0.25 .5 -1.\nvt 0.125 0.75\nv 1 2\nv \nv\n"
                  "v 1e40 +2 -1e-50\nf 1 2 3 4 5\n"),
              "0:Object [(inf 0 1 -0.25 1.5)] v 1.5 -0.25 1 0 inf\n")
        << "the texture line before any vertex is dropped, a bare v is no vertex line";
    const PIObject* n = host_.Roots();
    // The columns are x, y, z, u, v. z is the file's with its sign turned: 3e1 becomes -30, and a
    // missing z becomes -0. 1e40 is too large for a float and gives infinity; -1e-50 is too small
    // and gives zero.
    const float expected[5][5] = {{1.5f, -2, -30, 0.125f, 0.75f},
                                  {-0.25f, 0.5f, 1, 0, 0},
                                  {1, 2, -0.0f, 0, 0},
                                  {0, 0, -0.0f, 0, 0},
                                  {HUGE_VALF, 2, 0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const PIVertex& v = n->vertices[i];
        // Float equality takes -0 and 0 as equal, so the sign of a zero is not tested here.
        EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.u, v.v}),
                  std::vector<float>(expected[i], expected[i] + 5))
            << "vertex " << i;
        // No line of the file gives a colour, so each vertex must carry the value that
        // HostWrappersTest expects in a new vertex array.
        EXPECT_EQ(v.colour, 0xFF00FFFFu);
    }
}

TEST_F(ObjImportTest, NumbersReadAlikeInACommaLocale) {
    // In "1,5" the number must end at the comma, giving x = 1. A reader that followed the German
    // locale would take 1.5 from it and cut "1.5" down to 1, so both x values would show the
    // mistake.
    const std::string text = "v 1.5 -2.25 3e-1\nvt 0.125 .5\nv 1,5 2 3\nf 1 2 2\n";
    ASSERT_EQ(Run(text), "0:Object [(1 1 1.5)] v 1.5 1\n");
    const PIVertex first = host_.Roots()->vertices[0];
    // The locale belongs to the whole process. If it cannot be set, the old one stays in force, so
    // leaving the test at this point needs no reset.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the German locale is missing (package locales-all)";
    // No ASSERT may stand between here and the reset to "C": a return in between would leave the
    // comma locale to later tests of the process.
    const std::string inComma = Run(text);
    // Without a root a zeroed vertex stands in, so the comparisons below fail instead of reading
    // through null.
    const PIVertex again = host_.Roots() ? host_.Roots()->vertices[0] : PIVertex{};
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(inComma, "0:Object [(1 1 1.5)] v 1.5 1\n");
    EXPECT_EQ((std::vector<float>{again.x, again.y, again.z, again.u, again.v}),
              (std::vector<float>{first.x, first.y, first.z, first.u, first.v}));
    // Two equally wrong runs would pass the comparison above, so the values themselves are pinned
    // too; the file's z of 3e-1 arrives as -0.3.
    EXPECT_EQ((std::vector<float>{first.x, first.y, first.z, first.u, first.v}),
              (std::vector<float>{1.5f, -2.25f, -0.3f, 0.125f, 0.5f}));
}

TEST_F(ObjImportTest, LongLinesAndNames) {
    // The references cycle 1 2 3 4 1 and so on, which makes a line of 6001 characters.
    std::string face = "f";
    for (int k = 0; k < 3000; ++k)
        face += " " + std::to_string(k % 4 + 1);
    const std::string name(300, 'n');
    // Only the start is compared: 2 characters for "0:", the 255 kept of the 300-character name,
    // and 2 for " [". The thousands of corners that follow are checked through the node below.
    ASSERT_EQ(Run(std::string(kFour) + "g " + name + "\n" + face + "\n" + "#" +
                  std::string(100000, 'c') + "\nf 1 2 3\n")
                  .substr(0, 2 + 255 + 2),
              "0:" + std::string(255, 'n') + " [");
    const PIObject* n = host_.Roots();
    // One count word and 3000 indices, then one count word and 3 indices. The small face stands
    // after a comment of over 100000 characters, so its 4 words also show that reading went on
    // correctly behind that line.
    ASSERT_EQ(n->wordCount, 3001 + 4);
    EXPECT_EQ(n->words[0], 3000);
    EXPECT_EQ(n->vertexCount, 4);
}

TEST_F(ObjImportTest, ARoundTripThroughTheExporter) {
    // The exporter reads from a host of its own, so whatever host_ holds afterwards came out of
    // the file.
    PlugInTestHost scene;
    for (int k = 0; k < 2; ++k) {
        TestObject o;
        o.name = "part" + std::to_string(k);
        for (int i = 0; i < 6; ++i) {
            // The coordinates are multiples of 1/16 or coarser, so four decimals are enough to
            // write each of them exactly.
            o.positions.push_back(
                {float(i) * 0.5f + float(k), float(i * i) * -0.25f, 0.125f * float(i) - 1});
            o.uv.push_back({float(i) / 8, 1 - float(i) / 16});
        }
        // The triangles use all six vertices. The importer leaves out unused ones, which would
        // change the count and the indices checked below.
        o.triangles = {{0, 1, 2}, {2, 1, 3}, {3, 4, 5}, {5, 0, 3}};
        // The first object has no texture and the second has one; texture coordinates are expected
        // back from both.
        o.textureSize = k ? 8 : 0;
        scene.objects.push_back(o);
    }
    ASSERT_EQ(Export(&scene, dir_.File("trip.obj")), 0);
    ASSERT_EQ(Import(&host_, dir_.File("trip.obj")), 0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const TestObject& o = scene.objects[k];
        const PIObject* n = nodes[k];
        EXPECT_EQ(std::string(n->name.text, n->name.length), o.name);
        ASSERT_EQ(n->vertexCount, 6);
        for (int i = 0; i < 6; ++i) {
            const PIVertex& v = n->vertices[i];
            // The tolerance is half a step of the fourth decimal. z must come back with the
            // scene's sign although the import turns it, so the exporter has to turn it as well.
            EXPECT_NEAR(v.x, o.positions[size_t(i)].x, 5e-5f);
            EXPECT_NEAR(v.y, o.positions[size_t(i)].y, 5e-5f);
            EXPECT_NEAR(v.z, o.positions[size_t(i)].z, 5e-5f);
            EXPECT_NEAR(v.u, o.uv[size_t(i)].u, 5e-5f);
            EXPECT_NEAR(v.v, o.uv[size_t(i)].v, 5e-5f);
        }
        // Written i0, i2, i1 and reversed on reading: i1, i2, i0, the same turn.
        std::vector<int32_t> words;
        // Triangle {2, 1, 3} is expected as the words 3 1 3 2. The indices count from 0 in both
        // nodes, whatever numbers the file gave the second group's vertices.
        for (const auto& t : o.triangles)
            words.insert(words.end(), {3, t[1], t[2], t[0]});
        EXPECT_EQ(std::vector<int32_t>(n->words, n->words + n->wordCount), words);
    }
    EXPECT_EQ(nodes[0]->child, nodes[1]) << "the second group is the first one's child";
}

TEST_F(ObjImportTest, AFileThatAssimpWrote) {
    // A grid of 9 x 7 squares as an OFF file, turned into OBJ by assimp.
    const int w = 9, h = 7;
    // The second line of an OFF file counts vertices, faces and edges, here 80, 63 and 0.
    std::ostringstream off;
    off << "OFF\n" << (w + 1) * (h + 1) << " " << w * h << " 0\n";
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            off << x << " " << y << " " << (x * y) % 3 << "\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x runs fastest in the vertex list, so point (x, y) has index y * 10 + x. The four
            // indices go round the square: the first one is 0 1 11 10, and swapping the last two
            // would make its outline cross itself.
            const int a = y * (w + 1) + x;
            off << "4 " << a << " " << a + 1 << " " << a + w + 2 << " " << a + w + 1 << "\n";
        }
    dir_.Write("grid.off", Bytes(off.str()));
    int status = -1;
    // The folder goes in as $1 instead of being pasted into the script, so blanks in its path do
    // no harm; the second "sh" only fills $0. exec puts assimp in the shell's place, so the status
    // is assimp's own.
    const std::string said =
        RunProgram({"sh", "-c", "cd \"$1\" && exec assimp export grid.off grid.obj", "sh",
                    dir_.SystemFolder()},
                   &status, ErrorOutput::kWithOutput);
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(Import(&host_, dir_.File("grid.obj")), 0);
    // Summed over all nodes, so the test does not depend on how many groups assimp writes.
    int32_t faces = 0, vertices = 0;
    for (const PIObject* n : host_.Nodes()) {
        vertices += n->vertexCount;
        // Each step skips a polygon's count word and its corners: 5 words for a square.
        for (int32_t at = 0; at < n->wordCount; at += n->words[at] + 1)
            ++faces;
    }
    // The 63 squares must stay whole; split into triangles they would count 126.
    EXPECT_EQ(faces, w * h);
    // Each grid point must arrive once. A corner repeated for its neighbouring squares would raise
    // the sum above 80.
    EXPECT_EQ(vertices, (w + 1) * (h + 1));
}

TEST_F(ObjImportTest, TheHostRefusingMemoryAnywhereFailsCleanly) {
    const std::string text = std::string(kFour) + "vt 0 0\ng a\nf 1 2 3\n" + std::string(600, ' ') +
                             "#" + std::string(2000, 'c') + "\ng b\nf 2 3 4 1\n";
    dir_.Write("in.obj", Bytes(text));
    host_.allocRequests = 0;
    // This import gets all its memory and only counts the requests, so the loop below knows how
    // many there are to refuse.
    ASSERT_EQ(Import(&host_, dir_.File("in.obj")), 0);
    const int requests = host_.allocRequests;
    ASSERT_GE(requests, 8) << "line buffers, nodes, the table, word and vertex arrays";
    // A node's array that cannot be had says memory ran out; the importer's own buffers fail
    // the import.
    int saidMemory = 0;
    // Requests are numbered from the last reset, so the counter goes back to 0 in each round.
    // Request n is the same one as in the counting run, because the file is the same.
    for (int n = 1; n <= requests; ++n) {
        host_.allocRequests = 0;
        host_.failAllocAt = n;
        const int32_t status = Import(&host_, dir_.File("in.obj"));
        EXPECT_TRUE(status == 1 || status == kPIErrMemory) << "request " << n << ": " << status;
        saidMemory += status == kPIErrMemory;
        // Nodes built before the refusal are still in the host's hands and go back first. Anything
        // outstanding after that would be memory the importer had kept.
        host_.FreeNodes();
        EXPECT_EQ(host_.Outstanding(), 0u) << "request " << n;
    }
    // The loop accepts either code for any request, so only this total ties kPIErrMemory to the
    // arrays: 2 nodes with 2 arrays each.
    EXPECT_EQ(saidMemory, 4) << "the vertex and word arrays of both groups";
    EXPECT_EQ(host_.strayFrees, 0);
}

} // namespace
