// Lathe profiles: counts of the revolved mesh, ring placement, the closed solid it makes, and the
// profiles that cannot be revolved.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/EditTestSupport.h"

namespace geomtest {
namespace {

using LatheProfileTest = GeometryTest;

int CountRoots() {
    int n = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        ++n;
    return n;
}

// A cylinder profile of radius r and height h: top centre, top rim, bottom rim, bottom centre.
LatheProfile* Cylinder(float r, float h) {
    LatheProfile* p = LatheProfile::Create(4);
    p->points[0] = {0, h, 0};
    p->points[1] = {r, h, 0};
    p->points[2] = {r, 0, 0};
    p->points[3] = {0, 0, 0};
    return p;
}

TEST_F(LatheProfileTest, CountsForEveryProfileAndRingNumber) {
    const struct { int32_t points, rings; } cases[] = {{3, 1}, {3, 5}, {4, 3}, {7, 12}, {20, 64}};
    for (const auto& c : cases) {
        LatheProfile* p = LatheProfile::Create(c.points);
        for (int32_t k = 0; k < c.points; ++k)
            p->points[size_t(k)] = {1.0f, float(-k), 0.0f};
        Mesh* m = p->BuildMesh(c.rings);
        delete p;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->CountVertices(false), 2 + c.rings * (c.points - 2)) << c.points;
        EXPECT_EQ(m->CountFaces(false), c.rings * (2 * c.points - 4)) << c.points;
        delete m;
    }
}

TEST_F(LatheProfileTest, ThreePointsJoinEachRingVertexToBothPoles) {
    LatheProfile* p = LatheProfile::Create(3);
    p->points[0] = {0, 1, 0};
    p->points[1] = {2, 0, 0};
    p->points[2] = {0, -1, 0};
    Mesh* m = p->BuildMesh(4);
    delete p;
    ASSERT_NE(m, nullptr);
    const std::vector<MeshVertex*> vs = VertexTable(m);
    // Rings are added in front of the poles: ring 3, 2, 1, 0, then pole 1 and pole 2.
    ASSERT_EQ(vs.size(), 6u);
    EXPECT_EQ(vs[4]->position.y, 1.0f);
    EXPECT_EQ(vs[5]->position.y, -1.0f);
    for (int i = 0; i < 4; ++i) {
        const float a = float(i) * 6.28318f / 4.0f;
        const OSIVector3& q = vs[size_t(3 - i)]->position;
        EXPECT_FLOAT_EQ(q.x, 2.0f * std::cos(a)) << i;
        EXPECT_FLOAT_EQ(q.z, 2.0f * std::sin(a)) << i;
    }
    int top = 0, bottom = 0;
    for (const MeshFace* f = m->faces; f; f = f->next) {
        top += f->corner[0].vertex == vs[4];
        bottom += f->corner[0].vertex == vs[5];
    }
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 4);
    m->Update();
    EXPECT_TRUE(IsClosedSurface(m));
}

TEST_F(LatheProfileTest, RevolvedCylinderIsAClosedOutwardPrism) {
    for (int32_t rings : {3, 8, 40}) {
        LatheProfile* p = Cylinder(2.0f, 3.0f);
        Mesh* m = p->BuildMesh(rings);
        delete p;
        ASSERT_NE(m, nullptr);
        m->Update();
        EXPECT_TRUE(IsClosedSurface(m)) << rings;
        // A regular polygon of `rings` sides around a circle of radius 2, times the height.
        const double prism = 0.5 * rings * 4.0 * std::sin(2.0 * 3.14159265358979 / rings) * 3.0;
        EXPECT_NEAR(SignedVolume(m), prism, prism * 1e-5) << rings;
        // Planar mapping over the box: u runs 0..1 along x.
        float lo = 1.0f, hi = 0.0f;
        for (const MeshVertex* v = m->vertices; v; v = v->next) {
            lo = std::min(lo, v->u);
            hi = std::max(hi, v->u);
        }
        EXPECT_FLOAT_EQ(lo, 0.0f);
        EXPECT_FLOAT_EQ(hi, 1.0f);
        delete m;
    }
}

TEST_F(LatheProfileTest, ProfilesThatCannotBeRevolvedAreRefused) {
    const int before = CountRoots();
    for (int32_t n : {0, 1, 2}) {
        LatheProfile* p = LatheProfile::Create(n);
        ASSERT_NE(p, nullptr);
        for (int32_t k = 0; k < n; ++k)
            p->points[size_t(k)] = {1, float(k), 0};
        EXPECT_EQ(p->BuildMesh(8), nullptr) << n;
        delete p;
    }
    LatheProfile* p = Cylinder(1.0f, 1.0f);
    EXPECT_EQ(p->BuildMesh(0), nullptr);
    EXPECT_EQ(p->BuildMesh(-3), nullptr);
    delete p;
    EXPECT_EQ(CountRoots(), before);
}

TEST_F(LatheProfileTest, OneRingIsJoinedToItself) {
    LatheProfile* p = Cylinder(1.0f, 1.0f);
    Mesh* m = p->BuildMesh(1);
    delete p;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->CountVertices(false), 4);
    EXPECT_EQ(m->CountFaces(false), 4);
    // Every face has a repeated corner.
    for (const MeshFace* f = m->faces; f; f = f->next) {
        const bool repeated = f->corner[0].vertex == f->corner[1].vertex ||
                              f->corner[1].vertex == f->corner[2].vertex ||
                              f->corner[0].vertex == f->corner[2].vertex;
        EXPECT_TRUE(repeated);
    }
}

} // namespace
} // namespace geomtest
