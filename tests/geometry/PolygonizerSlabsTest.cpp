// Slab-parallel polygonising against one plain walk of every slice: the same points, bit for
// bit, in the same order and the same triangles, for several thread counts and for fields
// shorter than, equal to and much taller than a slab.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "geometry/volume/FieldGrid.h"
#include "geometry/volume/FieldMesh.h"
#include "geometry/volume/Polygonizer.h"
#include "geometry/volume/PolygonizerSlabs.h"
#include "platform/types/OSIParallel.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/VolumeTestSupport.h"

namespace geomtest {
namespace {

// One walk of all slices with a ring of two, numbering the crossings in the order they come.
FieldSurface OneWalk(const FieldGrid& g, const float extent[6]) {
    FieldSurface s;
    Polygonizer* p = Polygonizer::Create(g.nx - 1, g.ny - 1, g.nz - 1, 2);
    EXPECT_NE(p, nullptr);
    if (!p) return s;
    p->SetExtent(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
    const int32_t start[3] = {0, 0, 0};
    const int32_t end[3] = {g.nx - 1, g.ny - 1, g.nz - 1};
    p->SetCellRange(start, end);
    const int64_t layer = p->LayerSize();
    uint32_t next = 0;
    for (int64_t y = 0;; ++y) {
        PolygonizerCell* slice = p->NextSlice(g.Values() + y * layer, g.Values() + (y + 1) * layer);
        if (!slice) break;
        for (PolygonizerCell* c = slice; c < slice + p->GetSliceCellCount(); ++c) {
            const PolygonizerCaseRow* row = p->Row(c);
            for (int k = 0; k < 3; ++k) {
                if (!(row->bytes[0] & (kCaseEdge5 << k))) continue;
                c->edge[k].vertex = reinterpret_cast<MeshVertex*>(uintptr_t(next++));
                s.points.insert(s.points.end(), {c->edge[k].x, c->edge[k].y, c->edge[k].z});
            }
            const uint8_t* t = row->Triangles();
            for (int i = 0; i < 3 * row->TriangleCount(); ++i)
                s.triangles.push_back(
                    uint32_t(reinterpret_cast<uintptr_t>(p->EdgeVertex(c, t[i])->vertex)));
        }
    }
    delete p;
    return s;
}

// Blobs with a ripple: many small parts, saddles and crossings at every height, and values of
// exactly 0 where the ripple is cut off.
void FillRippled(FieldGrid* g) {
    FillField(g, [&](int x, int y, int z) {
        const float a = 0.9f * std::sin(0.7f * x + 0.3f * y) * std::cos(0.5f * z - 0.4f * y) +
                        0.35f * std::sin(1.3f * y + 0.2f * x);
        return std::fmax(-1.0f, std::fmin(1.0f, std::round(a * 8.0f) / 8.0f));
    });
}

struct Case {
    const char* what;
    int nx, ny, nz;
    size_t leastTriangles; // so the comparison has a surface to compare
};

TEST(PolygonizerSlabsTest, SameMeshAsOneWalkAtAnyThreadCount) {
    const Case cases[] = {
        {"one slice, all border", 9, 2, 7, 0}, {"three slices", 11, 4, 6, 20},
        {"about one slab", 10, 14, 9, 100},    {"many slabs", 17, 61, 13, 1000},
        {"one cell wide", 3, 30, 3, 20},       {"tall and thin", 5, 90, 4, 200},
    };
    const float extent[6] = {-3.0f, -1.0f, 2.0f, 5.0f, 7.5f, 4.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldGrid* g = FieldGrid::Create(c.nx, c.ny, c.nz);
        ASSERT_NE(g, nullptr);
        FillRippled(g);
        const FieldSurface want = OneWalk(*g, extent);
        EXPECT_GE(want.triangles.size() / 3, c.leastTriangles);
        const int32_t counts[3] = {c.nx, c.ny, c.nz};
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            OSISetParallelThreadsForTesting(threads);
            FieldSurface got;
            got.points.assign(5, 1.0f); // replaced, not added to
            ASSERT_EQ(PolygonizeFieldSlabs(g->Values(), counts, extent, &got), kOSINoErr);
            ASSERT_EQ(got.points.size(), want.points.size());
            if (!want.points.empty()) {
                EXPECT_EQ(std::memcmp(got.points.data(), want.points.data(),
                                      want.points.size() * sizeof(float)),
                          0);
            }
            EXPECT_EQ(got.triangles, want.triangles);
        }
        OSISetParallelThreadsForTesting(0);
        delete g;
    }
}

TEST(PolygonizerSlabsTest, EmptyFieldsAndFieldsWithoutCellsGiveNothing) {
    const float extent[6] = {0, 0, 0, 1, 1, 1};
    FieldGrid* g = FieldGrid::Create(6, 40, 5);
    ASSERT_NE(g, nullptr);
    FillField(g, [](int, int, int) { return -0.5f; });
    FieldSurface s;
    s.points.assign(3, 0.0f);
    s.triangles.assign(3, 0u);
    const int32_t counts[3] = {6, 40, 5};
    EXPECT_EQ(PolygonizeFieldSlabs(g->Values(), counts, extent, &s), kOSINoErr);
    EXPECT_TRUE(s.points.empty());
    EXPECT_TRUE(s.triangles.empty());
    const int32_t flat[3] = {6, 1, 5};
    s.points.assign(3, 0.0f);
    EXPECT_EQ(PolygonizeFieldSlabs(g->Values(), flat, extent, &s), kOSINoErr);
    EXPECT_TRUE(s.points.empty());
    delete g;
}

using PolygonizerSlabsMeshTest = GeometryTest;

// The object mesh from the whole field and from the field layer by layer: the same vertices at
// the same places in list order, and the same faces through them.
TEST_F(PolygonizerSlabsMeshTest, WholeFieldMeshEqualsTheLayeredOne) {
    FieldGrid* g = FieldGrid::Create(13, 47, 11);
    ASSERT_NE(g, nullptr);
    FillRippled(g);
    const int32_t counts[3] = {13, 47, 11};
    const float extent[6] = {-6.0f, -23.0f, -5.0f, 6.0f, 23.0f, 5.0f};
    const int64_t layer = int64_t(13) * 11;
    Mesh* layered = Mesh::Create(0, 0);
    Mesh* whole = Mesh::Create(0, 0);
    ASSERT_TRUE(layered && whole);
    ASSERT_EQ(
        BuildFieldMesh(layered, counts, extent, [&](int32_t y) { return g->Values() + y * layer; }),
        kOSINoErr);
    OSISetParallelThreadsForTesting(4);
    ASSERT_EQ(BuildFieldMeshOfValues(whole, counts, extent, g->Values()), kOSINoErr);
    OSISetParallelThreadsForTesting(0);
    std::vector<MeshVertex*> a, b;
    for (MeshVertex* v = layered->vertices; v; v = v->next)
        a.push_back(v);
    for (MeshVertex* v = whole->vertices; v; v = v->next)
        b.push_back(v);
    ASSERT_GT(a.size(), 500u);
    ASSERT_EQ(a.size(), b.size());
    int differences = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i]->position, &b[i]->position, sizeof(OSIVector3)) != 0) ++differences;
        a[i]->work[0] = b[i]->work[0] = double(i); // numbered for the faces
    }
    EXPECT_EQ(differences, 0);
    const MeshFace* f = layered->faces;
    const MeshFace* h = whole->faces;
    size_t faces = 0;
    for (; f && h; f = f->next, h = h->next, ++faces) {
        for (int k = 0; k < 3; ++k)
            if (f->corner[k].vertex->work[0] != h->corner[k].vertex->work[0]) ++differences;
    }
    EXPECT_TRUE(!f && !h) << "face counts differ";
    EXPECT_GT(faces, 1000u);
    EXPECT_EQ(differences, 0);
    delete layered;
    delete whole;
    delete g;
}

} // namespace
} // namespace geomtest
