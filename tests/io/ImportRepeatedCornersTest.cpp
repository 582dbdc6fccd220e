// OBJ polygons whose corners come round again, through the real OBJ importer and the mesh build:
// a corner already in the chain closes the loop from the newest corner down to it, which is cut
// off at once and turned over, so the mesh holds each loop's faces in the order the loops close,
// then the faces of what is left. The faces are worked out by hand from the leftmost-vertex rule.
#include <fstream>
#include <string>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "io/import/Import3D.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/io/PlugInDocumentFixture.h"

namespace {

class ImportRepeatedCornersTest : public PlugInDocumentTest {
protected:
    ImportRepeatedCornersTest() : PlugInDocumentTest({ProgramPlugInPath("wumbric.so")}) {}
    // The mesh imported from one face line over four vertices, (0,0), (1,0), (0,1) and (1,1),
    // each carrying its file number as texture u: its faces as those numbers, corner by corner.
    std::vector<std::vector<int>> Import(const std::string& face) {
        const std::string path = dir.File("repeated.obj");
        std::ofstream(SystemPath(path)) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                               "vt 1 0\nvt 2 0\nvt 3 0\nvt 4 0\n"
                            << face << "\n";
        OSIFileSpec file;
        EXPECT_EQ(file.SetPath(path), 0);
        Object* last = Object::RootList();
        while (last && last->GetNextSibling())
            last = last->GetNextSibling();
        EXPECT_EQ(ImportWithPlugIns(file), 0);
        Object* mesh = last ? last->GetNextSibling() : Object::RootList();
        std::vector<std::vector<int>> faces;
        if (!mesh) return faces;
        for (MeshFace* f = mesh->faces; f; f = f->next)
            faces.push_back({int(f->corner[0].vertex->u), int(f->corner[1].vertex->u),
                             int(f->corner[2].vertex->u)});
        return faces;
    }
};

// The importer hands the corners over last first, so "f 1 2 3 1 2 3" reaches the triangulator
// as 3 2 1 3 2 1: the second 3 closes the loop 1 2 3 (newest first), whose triangle turned over
// is (1 3 2); then 2 and 1 make the chain 1 2 3 again, cut last as (3 2 1). In the mixed line
// the triangulator meets 1 2 3 1 4 2 1 3 4: the loops 3 2 1 and 2 4 1 (newest first) close at
// the two repeats of 1, giving (3 1 2) and (1 4 2), and 4 3 1 is left, cut as (3 4 1).
TEST_F(ImportRepeatedCornersTest, LoopsComeInTheOrderTheyClose) {
    const std::vector<int> loop{1, 3, 2}, rest{3, 2, 1};
    std::string manyLine = "f";
    std::vector<std::vector<int>> many;
    for (int i = 0; i < 3000; ++i) {
        manyLine += " 1 2 3";
        many.push_back(i < 2999 ? loop : rest);
    }
    struct Case {
        const char* what;
        std::string face;
        std::vector<std::vector<int>> faces;
    } cases[] = {
        {"a triangle twice", "f 1 2 3 1 2 3", {loop, rest}},
        {"a triangle four times", "f 1 2 3 1 2 3 1 2 3 1 2 3", {loop, loop, loop, rest}},
        {"two loops and a rest", "f 4 3 1 2 4 1 3 2 1", {{3, 1, 2}, {1, 4, 2}, {3, 4, 1}}},
        {"a triangle 3,000 times", manyLine, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::vector<int>> faces = Import(c.face);
        ASSERT_EQ(faces.size(), c.faces.size());
        for (size_t i = 0; i < faces.size(); ++i)
            ASSERT_EQ(faces[i], c.faces[i]) << "face " << i;
    }
}

} // namespace
