// Stock meshes from the generated DATA resources: closed, genus 0, outward, well shaped at any
// size including mirrored ones; missing or damaged resources leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/mesh/MeshHelpers.h"
#include "tests/fixtures/ClosedSurface.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

// Loads the stock meshes from the built program's DATA resources and checks their shape, their
// winding and how loading fails. The fixture points the global program and user resource folders
// at the build output for each test and puts the old ones back afterwards. Two helpers walk a
// mesh's face list, one to measure the enclosed volume and one to find the thinnest triangle. The
// tests cover each shape at several sizes, then compare corner order between mirrored loads, then
// feed in missing, cut and altered resources through a sandbox.
class StockMeshTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        // The folders are process-wide settings, so they must be saved before the two set calls
        // overwrite them.
        savedProgram_ = OSIProgramFolder();
        savedUser_ = OSIUserResourceFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris");
        OSISetUserResourceFolder("");
    }
    void TearDown() override {
        OSISetProgramFolder(savedProgram_);
        OSISetUserResourceFolder(savedUser_);
        GeometryTest::TearDown();
    }

private:
    std::string savedProgram_, savedUser_;
};

// Sums a · (b × c) / 6 over the faces, the signed volume of the tetrahedron each makes with the
// origin. Corners (1,0,0), (0,1,0), (0,0,1) give +1/6, and swapping two of them gives -1/6. On a
// closed surface the total does not depend on where the origin lies, and it is positive when the
// faces wind outward.
double SignedVolume(const Object* o) {
    double v = 0.0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3 &a = f->corner[0].vertex->position, &b = f->corner[1].vertex->position,
                         &c = f->corner[2].vertex->position;
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
              double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

// Half the length of the cross product of two sides is a triangle's area. With no faces the result
// is HUGE_VAL, which passes any lower bound, so the caller checks the face count separately.
double SmallestFaceArea(const Object* o) {
    double smallest = HUGE_VAL;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        OSIVector3 e1, e2, n;
        f->corner[1].vertex->position.Subtract(e1, f->corner[0].vertex->position);
        f->corner[2].vertex->position.Subtract(e2, f->corner[0].vertex->position);
        e1.Cross(n, e2);
        smallest = std::min(
            smallest, 0.5 * std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z));
    }
    return smallest;
}

TEST_F(StockMeshTest, EveryStockMeshIsClosedOutwardAndWellShaped) {
    // One negative size mirrors the shape and two amount to a half turn, so both signs of the
    // determinant are covered; the last size is strongly uneven.
    const OSIVector3 sizes[] = {{100, 100, 100}, {100, -100, 100}, {-100, -100, 100}, {20, 5, 1}};
    for (int n : {kStockSphere, kStockCylinder, kStockBox, kStockCone}) {
        for (const OSIVector3& s : sizes) {
            Mesh* m = Mesh::CreateFromDataResource(n, s);
            ASSERT_NE(m, nullptr) << n;
            EXPECT_EQ(m->CountVertices(false), kStockVertices);
            EXPECT_EQ(m->CountFaces(false), kStockFaces);
            const SurfaceTopology t = MeasureSurface(m);
            EXPECT_TRUE(IsClosedSurface(t)) << n;
            EXPECT_EQ(t.Euler(), 2) << n;
            EXPECT_GT(SignedVolume(m), 0.0) << n << " size " << s.x << " " << s.y;
            const double small = std::min({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            // Area grows with the square of length, so the limit does too: 0.01 for the sizes of
            // 100 and 0.000001 where the smallest side is 1.
            EXPECT_GT(SmallestFaceArea(m), 1e-6 * small * small) << n;
            // Every edge has a face on each side.
            ASSERT_EQ(m->BuildEdgeList(), 0);
            int edges = 0;
            for (const MeshEdge* e = m->edges; e; e = e->next, ++edges)
                EXPECT_NE(e->neighbour, nullptr);
            // Each triangle has three sides and each edge is shared by two triangles.
            EXPECT_EQ(edges, kStockFaces * 3 / 2);
            const OSIBox3 box = MeshGetBounds(m, nullptr);
            EXPECT_NEAR(box.max.x - box.min.x, std::fabs(s.x), 1e-3 * std::fabs(s.x));
            EXPECT_NEAR(box.max.y - box.min.y, std::fabs(s.y), 1e-3 * std::fabs(s.y));
            delete m;
        }
    }
    EXPECT_EQ(Object::RootList(), nullptr);
}

TEST_F(StockMeshTest, MirroredSizeFlipsTheFacesAndMapsPlanar) {
    Mesh* plain = Mesh::CreateFromDataResource(kStockBox, {100, 100, 100});
    Mesh* mirrored = Mesh::CreateFromDataResource(kStockBox, {100, -100, 100});
    Mesh* twice = Mesh::CreateFromDataResource(kStockBox, {-100, -100, 100});
    ASSERT_TRUE(plain && mirrored && twice);
    std::vector<MeshVertex*> pv = VertexTable(plain), mv = VertexTable(mirrored),
                             tv = VertexTable(twice);
    // The meshes own separate vertices, so pointers can only be compared as positions in their own
    // tables.
    auto indexOf = [](const std::vector<MeshVertex*>& t, const MeshVertex* v) {
        return std::find(t.begin(), t.end(), v) - t.begin();
    };
    const MeshFace *pf = plain->faces, *mf = mirrored->faces, *tf = twice->faces;
    // A single mirroring swaps corners 1 and 2 to keep the face outward; two mirrorings cancel, so
    // the order stays as in the plain mesh.
    EXPECT_EQ(indexOf(pv, pf->corner[1].vertex), indexOf(mv, mf->corner[2].vertex));
    EXPECT_EQ(indexOf(pv, pf->corner[1].vertex), indexOf(tv, tf->corner[1].vertex));
    for (const MeshVertex* v : pv) {
        EXPECT_GE(v->u, 0.0f);
        EXPECT_LE(v->u, 1.0f);
        EXPECT_EQ(v->colour >> 24, 0xFFu);
    }
    // Planar mapping is the kind recorded as no mapping bits set.
    EXPECT_EQ(plain->flags & kObjectMappingMask, 0u);
}

TEST_F(StockMeshTest, MissingShortOrDamagedResourcesGiveNull) {
    ResourceSandbox sandbox;
    const std::string stock = BuildDir() + "/Quelvaris/Resources/DATA/";
    auto readFile = [](const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        Bytes b;
        if (!f) return b;
        // An int, so that a byte of 0xFF stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            b.push_back(uint8_t(c));
        std::fclose(f);
        return b;
    };
    const Bytes positions = readFile(stock + "R0100.RES");
    const Bytes table = readFile(stock + "R0200.RES");
    // Three 4-byte floats per vertex. This also stops the test if the file could not be read, as
    // readFile then returns no bytes.
    ASSERT_EQ(positions.size(), size_t(12 * kStockVertices));
    // No resources at all.
    EXPECT_EQ(Mesh::CreateFromDataResource(kStockSphere, {1, 1, 1}), nullptr);
    sandbox.PutProgramResource("DATA", 100, positions);
    EXPECT_EQ(Mesh::CreateFromDataResource(kStockSphere, {1, 1, 1}), nullptr); // no face table
    Bytes shortTable(table.begin(), table.end() - 4);
    sandbox.PutProgramResource("DATA", 200, shortTable);
    EXPECT_EQ(Mesh::CreateFromDataResource(kStockSphere, {1, 1, 1}), nullptr);
    Bytes badIndex = table;
    // Only the byte at offset 1206 changes and the length stays right, so the refusal has to come
    // from the contents.
    badIndex[100 * 12 + 4 + 2] = 0x7F; // one corner far beyond the vertex table
    sandbox.PutProgramResource("DATA", 200, badIndex);
    EXPECT_EQ(Mesh::CreateFromDataResource(kStockSphere, {1, 1, 1}), nullptr);
    // Checked before the final load, which does create an object.
    EXPECT_EQ(Object::RootList(), nullptr);
    // With the intact table back the same call succeeds, so the refusals above came from the
    // damage and not from the sandbox.
    sandbox.PutProgramResource("DATA", 200, table);
    EXPECT_NE(Mesh::CreateFromDataResource(kStockSphere, {1, 1, 1}), nullptr);
}

} // namespace
} // namespace geomtest
