// The LWO2 importer fesket, loaded from the program folder's PlugIn/: hand-made files of the
// layer tree, maps and polygons, hostile lengths, and exported scenes back through it.
#include <cmath>

#include "tests/plugins/lwo/LwoBytes.h"

namespace {

Bytes Lwo2(const std::vector<Bytes>& chunks) {
    return Form("LWO2", chunks);
}

// One triangle on three points.
Bytes Triangle() {
    return Chunk("POLS", Faces({{0, 1, 2}}));
}
Bytes ThreePoints() {
    return Chunk("PNTS", Points({{0, 0, 1}, {1, 0, 2}, {0, 1, 3}}));
}
// A layer with its points and one triangle.
Bytes LayerWithTriangle(uint16_t number, const std::string& name, int parent = -1) {
    return Join({Chunk("LAYR", Layr(number, name, parent)), ThreePoints(), Triangle()});
}

class Lwo2ImportTest : public LwoTest {
protected:
    int32_t Read(const std::vector<Bytes>& chunks) { return ImportBytes("fesket", Lwo2(chunks)); }
    // The nodes by name, depth first, with the name of each one's parent ("" at the top).
    std::vector<std::pair<std::string, std::string>> Tree() const {
        std::vector<std::pair<std::string, std::string>> out;
        struct Walk {
            static void Go(const PIObject* n, const std::string& parent,
                           std::vector<std::pair<std::string, std::string>>* out) {
                for (; n; n = n->next) {
                    out->push_back({Name(n), parent});
                    Go(n->child, Name(n), out);
                }
            }
        };
        Walk::Go(host_.Roots(), "", &out);
        return out;
    }
};

TEST_F(Lwo2ImportTest, LayerParentNumbersBuildTheTree) {
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        std::vector<std::pair<std::string, std::string>> tree;
    } cases[] = {
        {"a child after its parent",
         {LayerWithTriangle(0, "A"), LayerWithTriangle(1, "B", 0)},
         {{"A", ""}, {"B", "A"}}},
        {"a parent that comes later",
         {LayerWithTriangle(1, "B", 0), LayerWithTriangle(0, "A")},
         {{"B", ""}, {"A", ""}}},
        {"a parent that does not exist",
         {LayerWithTriangle(0, "A"), LayerWithTriangle(1, "B", 7)},
         {{"A", ""}, {"B", ""}}},
        {"a parent without polygons",
         {Chunk("LAYR", Layr(0, "A")), LayerWithTriangle(1, "B", 0)},
         {{"B", ""}}},
        {"a layer without the parent field after a child",
         {LayerWithTriangle(0, "A"), LayerWithTriangle(1, "B", 0), LayerWithTriangle(2, "C")},
         {{"A", ""}, {"B", "A"}, {"C", ""}}},
        {"two layers of one number: the first depth first",
         {LayerWithTriangle(0, "A"), LayerWithTriangle(5, "X1", 0), LayerWithTriangle(5, "X2"),
          LayerWithTriangle(6, "Kid", 5)},
         {{"A", ""}, {"X1", "A"}, {"Kid", "X1"}, {"X2", ""}}},
        {"objects before any layer",
         {ThreePoints(), Triangle(), Triangle()},
         {{"LWO Object", ""}, {"LWO Object", ""}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(c.chunks), 0) << c.what;
        EXPECT_EQ(Tree(), c.tree) << c.what;
        // What the host holds is the nodes' own: the points went back.
        size_t blocks = 0;
        for (const PIObject* n : host_.Nodes())
            blocks += 1 + (n->vertices ? 1 : 0) + (n->words ? 1 : 0) + (n->own ? 1 : 0);
        EXPECT_EQ(host_.Outstanding(), blocks) << c.what;
    }
}

TEST_F(Lwo2ImportTest, PointsAndPolygonsOfALayer) {
    Bytes quad = Faces({}, 0);
    PutU16(&quad, 0xFC04); // flag bits over a corner count of 4
    for (uint16_t c : {0, 1, 2, 3})
        PutU16(&quad, c);
    ASSERT_EQ(Read({Chunk("LAYR", Layr(0, "Quad")),
                    Chunk("PNTS", Points({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, -1}})),
                    Chunk("POLS", quad)}),
              0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const PIObject* n = nodes[0];
    EXPECT_EQ(Name(n), "Quad");
    ASSERT_EQ(n->vertexCount, 4);
    EXPECT_EQ(n->vertices[1].x, 4);
    EXPECT_EQ(n->vertices[1].y, 5);
    EXPECT_EQ(n->vertices[1].z, -6);
    EXPECT_EQ(n->vertices[3].z, 1);
    // No maps: the presets of the node's vertices stay.
    EXPECT_EQ(n->vertices[2].colour, 0xFF00FFFFu);
    EXPECT_EQ(n->vertices[2].u, 0);
    EXPECT_EQ(Words(n), (std::vector<int32_t>{4, 3, 2, 1, 0}));
}

// A TXUV or RGBA map over the three points.
Bytes Map(const char* type, uint16_t dimension, const std::vector<std::vector<float>>& records) {
    Bytes b(type, type + 4);
    PutU16(&b, dimension);
    Append(&b, S0("map"));
    for (size_t i = 0; i < records.size(); ++i) {
        Append(&b, Vx(uint32_t(i)));
        for (float v : records[i])
            PutF32(&b, v);
    }
    return Chunk("VMAP", b);
}

TEST_F(Lwo2ImportTest, MapsGiveTextureCoordinatesAndColours) {
    ASSERT_EQ(Read({ThreePoints(),
                    Map("TXUV", 3, {{0.25f, 0.75f, 9}, {1, 0, 9}, {0.5f, 0.5f, 9}, {7, 7, 7}}),
                    Map("RGBA", 4, {{1.2f, -0.1f, 0.999f, 0.5f}, {0, 1, 0.5f, 1}}),
                    Map("WGHT", 1, {{0.5f}}), Triangle()}),
              0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const PIVertex* v = nodes[0]->vertices;
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[0].v, 0.75f);
    EXPECT_EQ(v[1].u, 1);
    EXPECT_EQ(v[2].v, 0.5f);
    // Clamped and cut toward zero; the mask byte stays; a point without a record keeps white.
    EXPECT_EQ(v[0].colour, 0xFFFF00FEu);
    EXPECT_EQ(v[1].colour, 0xFF00FF7Fu);
    EXPECT_EQ(v[2].colour, 0xFFFFFFFFu);
}

TEST_F(Lwo2ImportTest, AMapAfterThePolygonsChangesNothing) {
    ASSERT_EQ(Read({ThreePoints(), Triangle(), Map("TXUV", 2, {{0.5f, 0.5f}}),
                    Map("RGBA", 3, {{0, 0, 0}})}),
              0);
    const PIVertex& v = host_.Nodes().at(0)->vertices[0];
    EXPECT_EQ(v.u, 0);
    EXPECT_EQ(v.colour, 0xFF00FFFFu);
}

TEST_F(Lwo2ImportTest, AnOddForeignChunkIsSkippedWithItsPadByte) {
    Bytes comment = Chunk("DESC", {'h', 'i', '!'});
    comment.push_back(0); // IFF pad byte
    ASSERT_EQ(Read({comment, LayerWithTriangle(0, "After")}), 0);
    ASSERT_EQ(host_.Nodes().size(), 1u);
    EXPECT_EQ(Name(host_.Nodes()[0]), "After");
    // A FORM that ends right after an odd chunk may leave its pad byte out.
    ASSERT_EQ(Read({LayerWithTriangle(0, "Before"), Chunk("DESC", {'x'})}), 0);
    EXPECT_EQ(host_.Nodes().size(), 1u);
}

TEST_F(Lwo2ImportTest, FilesThatAreRefused) {
    // 178956971 points: 24 bytes each is 8 bytes past 2^32.
    Bytes hugePoints = Form("LWO2", {}, 0x80000010);
    Append(&hugePoints, Chunk("PNTS", Floats({1, 2, 3}), 0x80000004));
    // 3.1 million points claimed, one present: a file cut short of its point chunk.
    Bytes cutPoints = Form("LWO2", {}, 0x80000010);
    Append(&cutPoints, Chunk("PNTS", Floats({1, 2, 3}), 0x023EA0A0));
    Bytes shortLayer = Chunk("LAYR", {0, 1, 0, 0});
    // A name that runs to the end of its chunk without a zero byte.
    const Bytes longName = Chunk("LAYR", Join({Slice(Layr(0, ""), 0, 16), Bytes(6, 'a')}));
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"an LWOB file", Form("LWOB", {ThreePoints()})},
        {"not a FORM", Join({Bytes{'F', 'O', 'R', 'X'}, Bytes(8, 0)})},
        {"a chunk past the FORM", Lwo2({Chunk("PNTS", {}, 48)})},
        {"points not in whole records", Lwo2({Chunk("PNTS", Bytes(13, 0))})},
        {"a PNTS count beyond any memory", hugePoints},
        {"a PNTS chunk longer than the file", cutPoints},
        {"a layer shorter than its fields", Lwo2({shortLayer})},
        {"a layer name past its chunk", Lwo2({longName, ThreePoints()})},
        {"a polygon past its chunk",
         Lwo2({ThreePoints(), Chunk("POLS", Slice(Faces({{0, 1, 2}}), 0, 10))})},
        {"a map record past its chunk",
         Lwo2({ThreePoints(),
               Chunk("VMAP", Join({{'T', 'X', 'U', 'V', 0, 2}, S0("m"), Vx(0), Floats({1})}))})},
        {"a truncated file", Slice(Lwo2({LayerWithTriangle(0, "A")}), 0, 40)},
    };
    for (const Case& c : cases) {
        host_.allocRequests = 0;
        host_.largestAlloc = 0;
        EXPECT_EQ(ImportBytes("fesket", c.file), 1) << c.what;
        EXPECT_LE(host_.allocRequests, 16) << c.what;
        EXPECT_LE(host_.largestAlloc, 4096) << c.what;
    }
}

// Each polygon chunk's node holds the points its polygons name, in point order, so many polygon
// chunks after a long point list cost what their polygons name, not a copy of every point each.
TEST_F(Lwo2ImportTest, APolygonChunkTakesThePointsItNames) {
    ASSERT_EQ(Read({Chunk("PNTS", Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}})),
                    Chunk("POLS", Faces({{4, 2, 0}}))}),
              0);
    ASSERT_EQ(host_.Nodes().size(), 1u);
    const PIObject* n = host_.Nodes()[0];
    ASSERT_EQ(n->vertexCount, 3);
    EXPECT_EQ(n->vertices[0].x, 0);
    EXPECT_EQ(n->vertices[1].x, 2);
    EXPECT_EQ(n->vertices[2].x, 4);
    EXPECT_EQ(Words(n), (std::vector<int32_t>{3, 0, 1, 2}));

    // 20000 points and 100 polygon chunks, empty or of one triangle: a file of 243 KB that
    // copying every point into each node made two million vertices of.
    std::vector<Bytes> chunks{Chunk("PNTS", Bytes(12 * 20000, 0))};
    for (int k = 0; k < 100; ++k)
        chunks.push_back(Chunk("POLS", k % 2 ? Faces({}) : Faces({{19999, 7, 0}})));
    ASSERT_EQ(Read(chunks), 0);
    int64_t vertices = 0;
    for (const PIObject* m : host_.Nodes())
        vertices += m->vertexCount;
    EXPECT_EQ(host_.Nodes().size(), 100u);
    EXPECT_EQ(vertices, 50 * 3);

    // A corner past the points stays past the node's points: the host refuses the node.
    ASSERT_EQ(Read({ThreePoints(), Chunk("POLS", Faces({{0, 1, 3}}))}), 0);
    const PIObject* bad = host_.Nodes().at(0);
    EXPECT_EQ(bad->vertexCount, 2);
    EXPECT_EQ(Words(bad), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(Lwo2ImportTest, AnExportedTreeComesBack) {
    PlugInTestHost scene;
    auto mesh = [](const std::string& name, int parent, float x, int vertices) {
        TestObject o;
        o.name = name;
        o.parent = parent;
        for (int i = 0; i < vertices; ++i) {
            o.positions.push_back({x + 0.5f * float(i), float(i * i) - 2, 0.25f * float(i) - 1});
            o.colours.push_back({uint8_t(40 * i), uint8_t(255 - 30 * i), uint8_t(17 * i)});
            o.uv.push_back({0.1f * float(i), 1.0f - 0.2f * float(i)});
        }
        for (int i = 0; i + 2 < vertices; ++i)
            o.triangles.push_back({i, i + 2, i + 1});
        return o;
    };
    scene.objects = {mesh("Body", -1, 0, 5), mesh("Arm", 0, 10, 4), mesh("Hand", 1, 20, 3),
                     mesh("Tail", 0, 30, 3), mesh("Stone", -1, 40, 4)};
    ASSERT_EQ(Export("dravik", &scene, "tree.lwo"), 0);
    ASSERT_EQ(Import("fesket", "tree.lwo"), 0);
    EXPECT_EQ(
        Tree(),
        (std::vector<std::pair<std::string, std::string>>{
            {"Body", ""}, {"Arm", "Body"}, {"Hand", "Arm"}, {"Tail", "Body"}, {"Stone", ""}}));
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        const TestObject& o = scene.objects[k];
        const PIObject* n = nodes[k];
        ASSERT_EQ(n->vertexCount, int32_t(o.positions.size())) << k;
        for (size_t i = 0; i < o.positions.size(); ++i) {
            const PIVertex& v = n->vertices[i];
            EXPECT_EQ(v.x, o.positions[i].x);
            EXPECT_EQ(v.y, o.positions[i].y);
            EXPECT_EQ(v.z, o.positions[i].z);
            EXPECT_EQ(v.u, o.uv[i].u);
            EXPECT_EQ(v.v, o.uv[i].v);
            EXPECT_EQ(v.colour, 0xFF000000u | uint32_t(o.colours[i][0]) << 16 |
                                    uint32_t(o.colours[i][1]) << 8 | o.colours[i][2])
                << k << " " << i;
        }
        // The triangles with their front side: the same corners in the same turn.
        std::vector<int32_t> words;
        for (const auto& t : o.triangles)
            words.insert(words.end(), {3, t[1], t[2], t[0]});
        EXPECT_EQ(Words(n), words) << k;
    }
}

} // namespace
