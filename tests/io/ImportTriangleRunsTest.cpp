// Triangles of an import node, made in runs: a short run, a quad and a two-corner polygon, then a
// run long enough to be made on several threads. The faces must follow the words in order, each
// with the corners its words name (vertices told apart by their texture u, set to their number).
#include <string>
#include <vector>

#include "io/import/Import3D.h"
#include "tests/io/Import3DFixture.h"

namespace {

constexpr int kSide = 101; // vertices a row; 100 x 100 cells of two triangles

std::string Polygon(std::initializer_list<int> corners) {
    std::string s = "w " + std::to_string(corners.size());
    for (const int c : corners)
        s += " " + std::to_string(c);
    return s + "\n";
}

TEST_F(Import3DTest, TriangleRunsKeepTheWordOrderAndCorners) {
    EmptyDocument();
    Load({"node_importer"});
    std::string text = "node -1 Runs\n";
    for (int k = 0; k < kSide * kSide; ++k)
        text += "v " + std::to_string(k % kSide) + " " + std::to_string(k / kSide) + " " +
                std::to_string((k * 7) % 11) + " " + std::to_string(k) + " 0 ff000000\n";
    // The triangles the words list, in order; the quad's two are left to the triangulator.
    std::vector<std::vector<int>> triangles;
    auto cell = [&](int x, int y) {
        const int a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
        triangles.push_back({a, b, d});
        triangles.push_back({a, d, c});
        text += Polygon({a, b, d}) + Polygon({a, d, c});
    };
    cell(0, 0);
    cell(1, 0);
    text += Polygon({2, 3, 3 + kSide, 2 + kSide}); // a quad over cell (2, 0)
    text += Polygon({4, 5});                        // no face
    const size_t firstRun = triangles.size();
    for (int y = 1; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x)
            cell(x, y);
    ASSERT_GE(triangles.size() - firstRun, size_t(2 * kParallelRecords));
    ASSERT_EQ(ImportWithPlugIns(File("runs.qvn", text)), 0);
    Object* mesh = Roots().back();
    std::vector<std::vector<int>> faces;
    for (const MeshFace* f = mesh->faces; f; f = f->next)
        faces.push_back({int(f->corner[0].vertex->u), int(f->corner[1].vertex->u),
                         int(f->corner[2].vertex->u)});
    ASSERT_EQ(faces.size(), triangles.size() + 2);
    for (size_t i = 0; i < firstRun; ++i)
        EXPECT_EQ(faces[i], triangles[i]) << "face " << i;
    for (size_t i = firstRun; i < firstRun + 2; ++i)
        for (const int u : faces[i])
            EXPECT_TRUE(u == 2 || u == 3 || u == 3 + kSide || u == 2 + kSide) << "face " << i;
    size_t wrong = 0;
    for (size_t i = firstRun; i < triangles.size(); ++i)
        if (faces[i + 2] != triangles[i] && wrong++ < 5)
            ADD_FAILURE() << "face " << i + 2 << " is not triangle " << i;
    EXPECT_EQ(wrong, 0u);
}

} // namespace
