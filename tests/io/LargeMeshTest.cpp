// A mesh of more vertices and faces than a fixed count allows: an OBJ grid of 2,100 x 2,100
// vertices (8.8 M triangles) imported through the real OBJ importer, its import undone and
// redone, the document saved and opened again, and its deletion undone and redone, the mesh the
// same each time. Its files take a few hundred megabytes: the suite runs alone.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "io/import/Import3D.h"
#include "scene/document/Undo.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/io/PlugInDocumentFixture.h"

namespace {

constexpr int kSide = 2100;
constexpr int64_t kGridVertices = int64_t(kSide) * kSide;
constexpr int64_t kGridFaces = 2 * int64_t(kSide - 1) * (kSide - 1);

// The grid: heights from a small pattern, two triangles a cell. Written with stdio in large
// blocks: the file is about 300 MB.
void WriteGrid(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(SystemPath(path).c_str(), "w"), std::fclose);
    ASSERT_TRUE(f);
    std::fputs("g Terrain\n", f.get());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            std::fprintf(f.get(), "v %d %d %d\n", x, y, (x * 7 + y * 3) % 11);
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int a = y * kSide + x + 1, b = a + 1, c = a + kSide, d = c + 1;
            std::fprintf(f.get(), "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
        }
}

// What a mesh holds, in list order: its counts and a hash of every position and of every
// face's corners as vertex numbers.
struct Digest {
    int64_t vertices = 0, faces = 0;
    uint64_t hash = 1469598103934665603ull;
    bool operator==(const Digest&) const = default;
};

void Mix(uint64_t* h, uint64_t word) {
    *h = (*h ^ word) * 1099511628211ull;
}

Digest DigestOf(Object* mesh) {
    Digest d;
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        v->index = int32_t(d.vertices++);
        for (float c : {v->position.x, v->position.y, v->position.z}) {
            uint32_t w;
            std::memcpy(&w, &c, 4);
            Mix(&d.hash, w);
        }
    }
    for (const MeshFace* f = mesh->faces; f; f = f->next, ++d.faces)
        for (const MeshCorner& c : f->corner)
            Mix(&d.hash, uint64_t(c.vertex->index));
    return d;
}

Object* Named(const char* name) {
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        if (o->name.Std() == name) return o;
    return nullptr;
}

class LargeMeshRunsAloneTest : public PlugInDocumentTest {
protected:
    LargeMeshRunsAloneTest() : PlugInDocumentTest({ProgramPlugInPath("wumbric.so")}) {}
};

TEST_F(LargeMeshRunsAloneTest, AGridPastFixedCountsImportsSavesReopensAndUndoes) {
    const std::string obj = dir.File("terrain.obj");
    WriteGrid(obj);
    ASSERT_FALSE(HasFatalFailure());
    OSIFileSpec file;
    ASSERT_EQ(file.SetPath(obj), 0);
    ASSERT_EQ(ImportWithPlugIns(file), 0);
    std::remove(obj.c_str());
    Object* mesh = Named("Terrain");
    ASSERT_NE(mesh, nullptr);
    const Digest made = DigestOf(mesh);
    // Past the counts a record was once refused at: 4,194,304 vertices, 8,388,608 faces.
    EXPECT_EQ(made.vertices, kGridVertices);
    EXPECT_EQ(made.faces, kGridFaces);
    ASSERT_GT(made.vertices, int64_t(1) << 22);
    ASSERT_GT(made.faces, int64_t(1) << 23);

    // The import undone and redone.
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(Named("Terrain"), nullptr);
    ASSERT_EQ(Redo(), 0);
    mesh = Named("Terrain");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(DigestOf(mesh), made);

    // Saved, closed and opened again.
    ASSERT_EQ(SaveDocument(), 0);
    EXPECT_FALSE(Modified());
    ASSERT_EQ(CloseDocument(), 0);
    OSIFileSpec document;
    ASSERT_EQ(document.SetPath(dir.File("scene.cmf")), 0);
    ASSERT_EQ(ReadDocument(document), 0);
    mesh = Named("Terrain");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(DigestOf(mesh), made);

    // Deleted, the deletion undone and redone.
    mesh->Select(nullptr);
    ASSERT_EQ(DeleteSelectedObjects(), 0);
    EXPECT_EQ(Named("Terrain"), nullptr);
    ASSERT_EQ(Undo(), 0);
    mesh = Named("Terrain");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(DigestOf(mesh), made);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(Named("Terrain"), nullptr);
}

} // namespace
