// Outline extrusion: the square with default parameters part by part, flat and shared kinds,
// closed solids with and without bevels (every edge in two faces, one winding, Euler
// characteristic 2, or 0 with a hole), dropped holes, part colours, the mitre limit, and a
// contour the cap leaves out.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/outline/OutlineExtrusion.h"
#include "tests/geometry/outline/OutlineTestSupport.h"

namespace outlinetest {
namespace {

int32_t Count(const MeshVertex* v) {
    int32_t n = 0;
    for (; v; v = v->next)
        ++n;
    return n;
}
int32_t Count(const MeshFace* f) {
    int32_t n = 0;
    for (; f; f = f->next)
        ++n;
    return n;
}
bool AllAtZ(const MeshVertex* v, float z) {
    for (; v; v = v->next) {
        if (v->position.z != z) return false;
    }
    return true;
}
bool AllColoured(const MeshVertex* v, uint32_t colour) {
    for (; v; v = v->next) {
        if (v->colour != colour) return false;
    }
    return true;
}
double FaceArea(const MeshFace* f) {
    const OSIVector3& a = f->corner[0].vertex->position;
    const OSIVector3& b = f->corner[1].vertex->position;
    const OSIVector3& c = f->corner[2].vertex->position;
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}
bool AllZeroArea(const MeshFace* f) {
    for (; f; f = f->next) {
        if (FaceArea(f) != 0.0) return false;
    }
    return true;
}

TEST(OutlineExtrusionTest, SquareWithDefaultsPartByPart) {
    std::unique_ptr<Outline> o = Polygons({Square(0, 0, 20)});
    OutlineExtrusion e;
    ASSERT_EQ(e.Build(o.get()), 0);
    // Cap, front ring, back ring and mirrored cap: 8 vertices each (corners and midpoints).
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(Count(e.VertexSlot(v)), 8) << v;
    for (int v = 4; v < 8; ++v)
        EXPECT_EQ(e.VertexSlot(v), nullptr) << v;
    EXPECT_TRUE(AllAtZ(e.VertexSlot(0), 25.0f));
    EXPECT_TRUE(AllAtZ(e.VertexSlot(1), 25.0f));
    EXPECT_TRUE(AllAtZ(e.VertexSlot(2), -25.0f));
    EXPECT_TRUE(AllAtZ(e.VertexSlot(3), -25.0f));
    EXPECT_EQ(Count(e.FaceSlot(0)), 6);
    EXPECT_EQ(Count(e.FaceSlot(4)), 6);
    EXPECT_EQ(Count(e.FaceSlot(2)), 16);
    EXPECT_EQ(Count(e.FaceSlot(1)), 16);
    EXPECT_EQ(Count(e.FaceSlot(3)), 16);
    EXPECT_TRUE(AllZeroArea(e.FaceSlot(1)));
    EXPECT_TRUE(AllZeroArea(e.FaceSlot(3)));
    EXPECT_TRUE(AllColoured(e.VertexSlot(0), 0xFFFF0000u));
    EXPECT_TRUE(AllColoured(e.VertexSlot(1), 0xFF0000FFu));
    EXPECT_TRUE(AllColoured(e.VertexSlot(2), 0xFF0000FFu));
    EXPECT_TRUE(AllColoured(e.VertexSlot(3), 0xFFFF0000u));
    // The side walls face outwards: the wall along y = 0 has normals towards -y.
    for (const MeshFace* f = e.FaceSlot(2); f; f = f->next) {
        const OSIVector3& a = f->corner[0].vertex->position;
        const OSIVector3& b = f->corner[1].vertex->position;
        const OSIVector3& c = f->corner[2].vertex->position;
        if (a.y != 0.0f || b.y != 0.0f || c.y != 0.0f) continue;
        const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        EXPECT_LT(ny, 0.0);
    }
    MeshVertex* vs = e.TakeVertices();
    MeshFace* fs = e.TakeFaces();
    EXPECT_EQ(Count(vs), 32);
    const SurfaceTopology t = MeasureSurface(fs);
    EXPECT_EQ(t.open + t.overused + t.misoriented, 0u);
    EXPECT_EQ(t.Euler(), 2);
    VertexListFree(&vs);
    FaceListFree(&fs);
}

TEST(OutlineExtrusionTest, KindsGiveClosedSolids) {
    struct Row {
        int32_t kind;
        double bevel;
        int32_t vertexSlots; // filled slots
    };
    const Row rows[] = {{1, 0.0, 2}, {1, 2.0, 4}, {2, 0.0, 4}, {2, -1.0, 4}, {2, 2.0, 8}};
    for (const Row& r : rows) {
        for (bool hole : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << r.kind << " bevel " << r.bevel
                                            << (hole ? " with hole" : ""));
            std::vector<std::vector<XY>> polys = {Square(0, 0, 30)};
            if (hole) {
                std::vector<XY> inner = Square(10, 10, 10);
                std::reverse(inner.begin(), inner.end());
                polys.push_back(inner);
            }
            std::unique_ptr<Outline> o = Polygons(polys);
            OutlineExtrusion e;
            e.SetBevelKind(r.kind);
            e.SetBevelSize(r.bevel);
            ASSERT_EQ(e.Build(o.get()), 0);
            int32_t filled = 0;
            for (int v = 0; v < OutlineExtrusion::kVertexSlots; ++v)
                filled += e.VertexSlot(v) != nullptr;
            EXPECT_EQ(filled, r.vertexSlots);
            MeshFace* fs = e.TakeFaces();
            const SurfaceTopology t = MeasureSurface(fs);
            EXPECT_EQ(t.open, 0u);
            EXPECT_EQ(t.overused, 0u);
            EXPECT_EQ(t.misoriented, 0u);
            EXPECT_EQ(t.Euler(), hole ? 0 : 2);
            FaceListFree(&fs);
        }
    }
}

TEST(OutlineExtrusionTest, FlatSharedAndOpenKinds) {
    {
        // Kind 0: only the front cap, at z = 0, whatever the depth.
        std::unique_ptr<Outline> o = Polygons({Square(0, 0, 10)});
        OutlineExtrusion e;
        e.SetBevelKind(0);
        e.SetDepth(80.0);
        ASSERT_EQ(e.Build(o.get()), 0);
        EXPECT_TRUE(AllAtZ(e.VertexSlot(0), 0.0f));
        for (int v = 1; v < 8; ++v)
            EXPECT_EQ(e.VertexSlot(v), nullptr);
        for (int f = 1; f < 9; ++f)
            EXPECT_EQ(e.FaceSlot(f), nullptr);
    }
    {
        // Kind 1 without a bevel: the whole solid in the face colour.
        std::unique_ptr<Outline> o = Polygons({Square(0, 0, 10)});
        OutlineExtrusion e;
        e.SetBevelKind(1);
        ASSERT_EQ(e.Build(o.get()), 0);
        EXPECT_TRUE(AllColoured(e.VertexSlot(0), 0xFFFF0000u));
        EXPECT_TRUE(AllColoured(e.VertexSlot(1), 0xFFFF0000u));
    }
    {
        // Kind 3 with a bevel, part by part: the seams stay behind and go with the builder.
        std::unique_ptr<Outline> o = Polygons({Square(0, 0, 10)});
        OutlineExtrusion e;
        e.SetBevelKind(3);
        e.SetBevelSize(1.0);
        ASSERT_EQ(e.Build(o.get()), 0);
        for (int f : {1, 3, 5, 7})
            EXPECT_EQ(e.FaceSlot(f), nullptr);
        MeshVertex* vs = nullptr;
        MeshFace* fs = nullptr;
        e.TakeFrontFace(&vs, &fs);
        e.TakeFrontBevel(&vs, &fs);
        e.TakeSide(&vs, &fs);
        e.TakeBackBevel(&vs, &fs);
        e.TakeBackFace(&vs, &fs);
        EXPECT_EQ(Count(vs), 8 * 8);
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(e.VertexSlot(v), nullptr);
        VertexListFree(&vs);
        FaceListFree(&fs);
    }
    {
        // Kind 2 with a bevel, part by part: the seam faces stay in the builder.
        std::unique_ptr<Outline> o = Polygons({Square(0, 0, 10)});
        OutlineExtrusion e;
        e.SetBevelSize(1.0);
        ASSERT_EQ(e.Build(o.get()), 0);
        MeshVertex* vs = nullptr;
        MeshFace* fs = nullptr;
        e.TakeSide(&vs, &fs);
        for (int f : {1, 3, 5, 7})
            EXPECT_NE(e.FaceSlot(f), nullptr);
        VertexListFree(&vs);
        FaceListFree(&fs);
    }
    {
        // Another kind builds nothing.
        std::unique_ptr<Outline> o = Polygons({Square(0, 0, 10)});
        OutlineExtrusion e;
        e.SetBevelKind(4);
        ASSERT_EQ(e.Build(o.get()), 0);
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(e.VertexSlot(v), nullptr);
    }
}

TEST(OutlineExtrusionTest, HolesKeptOrDropped) {
    // Both contours counter-clockwise as a font gives a letter's hole, reversed by mode 1.
    for (int32_t keep : {0, 1}) {
        std::vector<XY> outer = Square(0, 0, 30), inner = Square(10, 10, 10);
        std::reverse(outer.begin(), outer.end());
        std::unique_ptr<Outline> o = Polygons({outer, inner});
        OutlineExtrusion e;
        e.SetOrientationMode(1);
        e.SetKeepHoles(keep);
        ASSERT_EQ(e.Build(o.get()), 0);
        EXPECT_EQ(Contours(*o).size(), keep ? 2u : 1u);
        EXPECT_EQ(Count(e.VertexSlot(1)), keep ? 16 : 8);
        MeshFace* fs = e.TakeFaces();
        EXPECT_EQ(MeasureSurface(fs).Euler(), keep ? 0 : 2);
        FaceListFree(&fs);
    }
}

TEST(OutlineExtrusionTest, PartColours) {
    struct Row {
        float rgb[3];
        uint32_t word;
    };
    const Row rows[] = {{{1.5f, -0.2f, 0.999f}, 0xFFFF00FEu}, {{0.5f, 1.0f, 0.0f}, 0xFF7FFF00u}};
    for (const Row& r : rows) {
        MeshVertex* list = VertexListAllocate(2);
        OutlineExtrusion::SetListColor(list, r.rgb);
        EXPECT_TRUE(AllColoured(list, r.word));
        VertexListFree(&list);
    }
    std::unique_ptr<Outline> o = Polygons({Square(0, 0, 10)});
    OutlineExtrusion e;
    const float face[3] = {0, 1, 0}, bevel[3] = {0, 0, 1}, side[3] = {1, 1, 1};
    e.SetFaceColor(face);
    e.SetBevelColor(bevel);
    e.SetSideColor(side);
    e.SetBevelSize(1.0);
    ASSERT_EQ(e.Build(o.get()), 0);
    const uint32_t want[8] = {0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFFFFFFu,
                              0xFFFFFFFFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u};
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(AllColoured(e.VertexSlot(v), want[v])) << v;
}

TEST(OutlineExtrusionTest, MitresAreLimitedAtSharpCorners) {
    // A needle-sharp triangle: its tip's mitre would reach about 80 times the bevel size.
    std::unique_ptr<Outline> o = Polygons({{{0, 0}, {100, 1}, {0, 2}}});
    OutlineExtrusion e;
    e.SetBevelSize(2.0);
    ASSERT_EQ(e.Build(o.get()), 0);
    const OutlineContour* c = o->FirstContour();
    const OutlineContour* off = c->Offset();
    ASSERT_NE(off, nullptr);
    ASSERT_EQ(off->Count(), c->Count());
    double reach = 0.0;
    for (int32_t i = 0; i < c->Count(); ++i) {
        const OutlinePoint p = c->PointAt(i), q = off->PointAt(i);
        EXPECT_EQ(p.index, q.index);
        reach = std::max(reach, std::hypot(q.x - p.x, q.y - p.y));
    }
    EXPECT_NEAR(reach, 8.0, 1e-9);
    // Edges meeting at a right angle keep their whole mitre (the limit is 4 times the size).
    std::unique_ptr<Outline> square = Polygons({Square(0, 0, 10)});
    OutlineExtrusion s;
    s.SetBevelSize(2.0);
    ASSERT_EQ(s.Build(square.get()), 0);
    const OutlinePoint corner = square->FirstContour()->Offset()->PointAt(0);
    EXPECT_DOUBLE_EQ(corner.x, -2.0);
    EXPECT_DOUBLE_EQ(corner.y, -2.0);
}

TEST(OutlineExtrusionTest, ContourLeftOutOfTheCapIsSkippedByTheBands) {
    // The first contour flattens to two points (its third point has a kind no producer makes),
    // so the cap holds only the square's points; the seams must still join each cap vertex to
    // the ring vertex at its own place.
    std::unique_ptr<Outline> o(Outline::Create());
    ASSERT_EQ(o->BeginContour(), 0);
    o->SetSegmentKind(kSegmentLine);
    ASSERT_EQ(o->AddPoint(-5, -5), 0);
    ASSERT_EQ(o->AddPoint(-4, -5), 0);
    o->SetSegmentKind(7);
    ASSERT_EQ(o->AddPoint(-4, -4), 0);
    o->SetSegmentKind(kSegmentLine);
    ASSERT_EQ(o->BeginContour(), 0);
    const std::vector<XY> square = Square(0, 0, 10);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(o->AddPoint(square[i].x, square[i].y), 0);
        ASSERT_EQ(o->AddPoint(square[(i + 1) % 4].x, square[(i + 1) % 4].y), 0);
    }
    OutlineExtrusion e;
    ASSERT_EQ(e.Build(o.get()), 0);
    EXPECT_EQ(Count(e.VertexSlot(0)), 8);
    EXPECT_EQ(Count(e.VertexSlot(1)), 10);
    EXPECT_EQ(Count(e.FaceSlot(1)), 16);
    EXPECT_TRUE(AllZeroArea(e.FaceSlot(1)));
    EXPECT_TRUE(AllZeroArea(e.FaceSlot(3)));
}

} // namespace
} // namespace outlinetest
