// Texture projections: the point projections' directions and seam, the object mappings and their
// recorded kind, and boxes of zero extent.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/mesh/TextureMapping.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using TextureProjectionTest = GeometryTest;

constexpr OSIVector3 kMin{-1, -1, -1}, kCentre{0, 0, 0}, kMax{1, 1, 1};

TEST_F(TextureProjectionTest, PointProjectionsTable) {
    const struct {
        OSIVector3 p;
        float cylU, cylV, sphU, sphV;
    } cases[] = {
        {{0, 0, 1}, 0.0f, 0.0f, 0.0f, 0.0f},    // +z
        {{1, 0, 0}, 0.5f, 0.0f, 0.5f, 0.0f},    // +x
        {{-1, 0, 0}, -0.5f, 0.0f, -0.5f, 0.0f}, // -x
        {{0, 1, 0}, 0.0f, 1.0f, 0.0f, 1.0f},    // on the axis, top
        {{0, -1, 0}, 0.0f, -1.0f, 0.0f, -1.0f}, // bottom pole
        {{0, 0.5f, 0}, 0.0f, 0.5f, 0.0f, 1.0f}, // on the axis inside the box
        {{0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.0f},    // the centre
        {{1, 1, 0}, 0.5f, 1.0f, 0.5f, 0.5f},    // 45 degrees up
    };
    for (const auto& c : cases) {
        float u = 9, v = 9;
        ProjectCylindrical(c.p, kMin, kCentre, kMax, &u, &v);
        EXPECT_NEAR(u, c.cylU, 1e-6) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_NEAR(v, c.cylV, 1e-6) << c.p.x << " " << c.p.y << " " << c.p.z;
        ProjectSpherical(c.p, kMin, kCentre, kMax, &u, &v);
        EXPECT_NEAR(u, c.sphU, 1e-6) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_NEAR(v, c.sphV, 1e-6) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    float u = 0, v = 0;
    ProjectPlanar({0.5f, -0.5f, 7}, kMin, kCentre, kMax, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, -0.5f);
}

TEST_F(TextureProjectionTest, SeamLiesOnTheMinusZHalfPlane) {
    float u = 0, v = 0;
    ProjectCylindrical({1e-4f, 0, -1}, kMin, kCentre, kMax, &u, &v);
    EXPECT_GT(u, 0.999f);
    ProjectCylindrical({-1e-4f, 0, -1}, kMin, kCentre, kMax, &u, &v);
    EXPECT_LT(u, -0.999f);
    ProjectCylindrical({0, 0, -1}, kMin, kCentre, kMax, &u, &v);
    EXPECT_FLOAT_EQ(u, 1.0f);
}

TEST_F(TextureProjectionTest, ObjectMappingsAndTheirKind) {
    // Corners of the box, a point above the centre, the centre, a point on +z, points either side
    // of the seam and one on it.
    Mesh* m = MakeMesh({{-2, -2, -2},
                        {2, 2, 2},
                        {0, 2, 0},
                        {0, 0, 0},
                        {0, 0, 2},
                        {0.001f, 0, -2},
                        {-0.001f, 0, -2},
                        {0, 0, -2}},
                       {});
    const std::vector<MeshVertex*> vs = VertexTable(m);
    m->flags |= kObjectMappingMask;
    MapSpherical(m, nullptr);
    EXPECT_EQ(m->flags & kObjectMappingMask, 0x800000u);
    EXPECT_FLOAT_EQ(vs[2]->u, 0.5f);
    EXPECT_FLOAT_EQ(vs[2]->v, 1.0f);
    EXPECT_FLOAT_EQ(vs[3]->u, 0.5f);
    EXPECT_FLOAT_EQ(vs[3]->v, 0.5f);
    EXPECT_FLOAT_EQ(vs[4]->u, 0.5f);
    EXPECT_FLOAT_EQ(vs[4]->v, 0.5f);
    MapCylindrical(m, nullptr);
    EXPECT_EQ(m->flags & kObjectMappingMask, 0x400000u);
    EXPECT_FLOAT_EQ(vs[4]->u, 0.5f);
    EXPECT_FLOAT_EQ(vs[2]->v, 1.0f);
    EXPECT_FLOAT_EQ(vs[0]->v, 0.0f);
    EXPECT_GT(vs[5]->u, 0.99f);
    EXPECT_LT(vs[6]->u, 0.01f);
    EXPECT_FLOAT_EQ(vs[7]->u, 1.0f);
    // Through a matrix: the box and the points move together.
    OSIMatrix shift;
    shift.SetIdentity();
    shift.Translate(100, 0, 0);
    MapCylindrical(m, &shift);
    EXPECT_FLOAT_EQ(vs[4]->u, 0.5f);
    MapPlanar(m, nullptr);
    EXPECT_EQ(m->flags & kObjectMappingMask, 0u);
    EXPECT_FLOAT_EQ(vs[1]->u, 1.0f);
    m->flags |= 0x800000u;
    MapByRecordedKind(m, nullptr);
    EXPECT_EQ(m->flags & kObjectMappingMask, 0x800000u);
    EXPECT_FLOAT_EQ(vs[2]->v, 1.0f);
}

TEST_F(TextureProjectionTest, ZeroExtentGivesFiniteCoordinates) {
    // Flat in y (all at height 3) and a single point: no axis has any extent to divide by.
    Mesh* flat = MakeMesh({{0, 3, 0}, {10, 3, 0}, {5, 3, 4}}, {});
    Mesh* point = MakeMesh({{1, 1, 1}}, {});
    for (Mesh* m : {flat, point}) {
        for (void (*map)(Object*, const OSIMatrix*) : {MapPlanar, MapCylindrical, MapSpherical}) {
            map(m, nullptr);
            for (const MeshVertex* v = m->vertices; v; v = v->next) {
                EXPECT_TRUE(std::isfinite(v->u));
                EXPECT_TRUE(std::isfinite(v->v));
            }
        }
    }
    MapCylindrical(flat, nullptr);
    EXPECT_EQ(flat->vertices->v, 0.0f); // counted at the bottom of the box, as MapPlanar does
    float u = 9, v = 9;
    ProjectPlanar({5, 3, 0}, {5, 3, 0}, {5, 3, 0}, {5, 3, 0}, &u, &v);
    EXPECT_EQ(u, -1.0f);
    EXPECT_EQ(v, -1.0f);
}

} // namespace
} // namespace geomtest
