// Vectors and ray tests: the triangle-hit tolerance, plane, sphere, cylinder and box hits, the
// corner distance, and the up vector of a viewing direction.
#include "platform/types/OSIRay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

// The cases bracket how far outside an edge a hit still counts: 0.04 past the u or v edge is
// accepted and 0.06 is refused, and on the long edge, where x + y = 1, the pair is 0.02 and 0.06.
// The point (0.5, 0.5) lies exactly on that edge.
TEST(Ray, TriangleHitTolerance) {
    // Each of the first three triangles lies in a different coordinate plane, so a fault in one
    // choice of projection axes cannot hide behind the other two. The fourth has a zero normal and
    // leaves no plane to hit.
    const OSIVector3 xy[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};   // projected onto Z
    const OSIVector3 yz[3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};   // onto X
    const OSIVector3 zx[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};   // onto Y
    const OSIVector3 line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}; // no area
    struct Case {
        const char* name;
        const OSIVector3* tri;
        OSIRay ray;
        bool hit;
        // Counted in multiples of the direction vector, not in distance: from z = 4 with direction
        // z = -2 the plane z = 0 is reached at t = 2. It may be negative, since a triangle behind
        // the origin still counts as a hit.
        float t;
    } cases[] = {
        {"centre from above", xy, {{0.5f, 0.5f, 1}, {0, 0, -1}}, true, 1},
        {"0.02 past the long edge", xy, {{1.02f, 0, 1}, {0, 0, -1}}, true, 1},
        {"0.06 past the long edge", xy, {{1.06f, 0, 1}, {0, 0, -1}}, false, 0},
        {"0.04 left of the v edge", xy, {{-0.04f, 0.5f, 1}, {0, 0, -1}}, true, 1},
        {"0.06 left of the v edge", xy, {{-0.06f, 0.5f, 1}, {0, 0, -1}}, false, 0},
        {"0.04 below the u edge", xy, {{0.5f, -0.04f, 1}, {0, 0, -1}}, true, 1},
        {"0.06 below the u edge", xy, {{0.5f, -0.06f, 1}, {0, 0, -1}}, false, 0},
        {"back face from below", xy, {{0.2f, 0.2f, -1}, {0, 0, 1}}, true, 1},
        {"behind the origin", xy, {{0.2f, 0.2f, -1}, {0, 0, -1}}, true, -1},
        {"t in units of the direction", xy, {{0.2f, 0.2f, 4}, {0, 0, -2}}, true, 2},
        {"slanted ray", xy, {{0, 0, 1}, {0.25f, 0.25f, -1}}, true, 1},
        {"parallel to the plane", xy, {{0.2f, 0.2f, 0}, {1, 0, 0}}, false, 0},
        {"plane X", yz, {{3, 0.3f, 0.3f}, {-1, 0, 0}}, true, 3},
        {"plane X, outside", yz, {{3, 0.6f, 0.6f}, {-1, 0, 0}}, false, 0},
        {"plane Y", zx, {{0.3f, -2, 0.3f}, {0, 1, 0}}, true, 2},
        {"plane Y, outside", zx, {{-0.1f, -2, 0.3f}, {0, 1, 0}}, false, 0},
        {"collinear corners", line, {{1, 0, 1}, {0, 1, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no case expects, so a write to t on a miss shows up below.
        float t = 42;
        EXPECT_EQ(c.ray.HitTriangle(c.tri[0], c.tri[1], c.tri[2], t), c.hit);
        if (c.hit)
            EXPECT_FLOAT_EQ(t, c.t);
        else
            EXPECT_EQ(t, 42);  // t is written only on a hit
    }
}

TEST(Ray, DistancesToPointsAndTriangles) {
    OSIRay ray{{0, 0, 0}, {1, 0, 0}};
    float t, d;
    // t is the position along the ray of the point nearest to the target, and d is the distance
    // left over. For (3, 4, 0) and a ray along X that is 3 along and 4 aside.
    ray.DistanceToPoint({3, 4, 0}, t, d);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(d, 4);
    ray.DistanceToPoint({-2, 0, 0}, t, d);  // on the line, behind
    EXPECT_EQ(t, -2);
    EXPECT_EQ(d, 0);

    OSIRay down{{0.2f, 0.2f, 5}, {0, 0, -1}};
    // When the ray hits the triangle, the distance is exactly 0 and t is that of the hit: from z =
    // 5 down to z = 0.
    down.DistanceToTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, t, d);
    EXPECT_EQ(d, 0);
    EXPECT_FLOAT_EQ(t, 5);

    // A miss: the nearest corner answers; with equal distances the first corner keeps it.
    OSIRay away{{0, 0, 0}, {1, 0, 0}};
    // The corners lie 1, 1 and 2 away from the X axis. The first two tie, so t = 2 comes from the
    // first; a comparison that accepts equality would give 5.
    away.DistanceToTriangle({2, 1, 0}, {5, 0, 1}, {9, 0, 2}, t, d);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(t, 2);
    // The first corner is now 3 away, so the second wins with distance 1 at t = 5.
    away.DistanceToTriangle({2, 3, 0}, {5, 0, 1}, {9, 0, 2}, t, d);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(t, 5);
}

TEST(Ray, PlaneHits) {
    OSIRay ray{{0, 10, 0}, {0, -2, 0}};
    float t = 0;
    // Solves 10 - 2t = 1, so t = 4.5 in units of the direction, which PointAt then turns back into
    // y = 1.
    EXPECT_TRUE(ray.HitPlane({5, 1, 5}, {0, 1, 0}, t));
    EXPECT_FLOAT_EQ(t, 4.5f);
    OSIVector3 p;
    ray.PointAt(p, t);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_TRUE(ray.HitPlane({0, 20, 0}, {0, 1, 0}, t));  // behind: negative t
    EXPECT_FLOAT_EQ(t, -5);
    OSIRay flat{{0, 10, 0}, {1, 0, 0}};
    // A ray parallel to the plane is a miss that still overwrites t, with 1e8. HitTriangle and
    // HitSphere leave t alone on a miss, so callers cannot treat these methods alike.
    EXPECT_FALSE(flat.HitPlane({0, 0, 0}, {0, 1, 0}, t));
    EXPECT_EQ(t, 1e8f);
}

TEST(Ray, SphereHits) {
    struct Case {
        const char* name;
        OSIRay ray;
        OSIVector3 centre;
        float radius;
        bool hit;
        // A true distance, unlike the t of planes and triangles: with direction (0, 0, -5) the
        // near surface at z = -8 gives 8, not 1.6. A ray from inside reports where it leaves the
        // sphere, and touching the surface counts as a hit.
        float t;
    } cases[] = {
        {"from the centre", {{0, 0, 0}, {0, 0, 1}}, {0, 0, 0}, 1, true, 1},
        {"from outside, long direction", {{0, 0, 0}, {0, 0, -5}}, {0, 0, -10}, 2, true, 8},
        {"grazing", {{0, 2, 0}, {0, 0, -1}}, {0, 0, -10}, 2, true, 10},
        {"passing by", {{0, 2.1f, 0}, {0, 0, -1}}, {0, 0, -10}, 2, false, 0},
        {"wholly behind", {{0, 0, 0}, {0, 0, 1}}, {0, 0, -10}, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = 42;
        EXPECT_EQ(c.ray.HitSphere(c.centre, c.radius, t), c.hit);
        EXPECT_FLOAT_EQ(t, c.hit ? c.t : 42);
    }
}

TEST(Ray, CylinderHits) {
    // The axis runs from y = 0 to y = 10. Whether a ray hits depends on where it passes closest to
    // the axis, not on where it enters: the slanted hit enters at (-3, 12.5), above b, but counts
    // because its closest approach is at y = 9.5.
    const OSIVector3 a{0, 0, 0}, b{0, 10, 0};
    struct Case {
        const char* name;
        OSIRay ray;
        float radius;
        bool hit;
        // Distance again, not multiples of the direction: from x = -5 to the side at x = -1 is 4,
        // although the direction has length 2.
        float t;
    } cases[] = {
        {"across the side", {{-5, 5, 0}, {2, 0, 0}}, 1, true, 4},
        {"from inside", {{0, 5, 0}, {0, 0, 1}}, 1, true, 1},
        {"slanted across the side",
         {{-10, 19.5f, 0}, {1, -1, 0}}, 3, true, 7 * std::sqrt(2.0f)},
        // Closest approach at y = 10.5, beyond b, though the chord reaches down to y = 7.5.
        {"closest approach beyond b", {{-10, 20.5f, 0}, {1, -1, 0}}, 3, false, 0},
        {"passing outside", {{-5, 5, 2}, {1, 0, 0}}, 1, false, 0},
        {"cylinder behind", {{5, 5, 0}, {1, 0, 0}}, 1, false, 0},
        {"parallel to the axis", {{0.5f, -5, 0}, {0, 1, 0}}, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = 42;
        EXPECT_EQ(c.ray.HitCylinder(a, b, c.radius, t), c.hit);
        if (c.hit)
            EXPECT_NEAR(t, c.t, 1e-5);
        else
            EXPECT_EQ(t, 1e20f);
    }
    float t = 42;
    OSIRay ray{{-5, 0, 0}, {1, 0, 0}};
    // With both ends equal there is no axis direction to work with, so the call must report a miss
    // and the same 1e20 as the other misses.
    EXPECT_FALSE(ray.HitCylinder(a, a, 1, t));  // no axis
    EXPECT_EQ(t, 1e20f);
}

TEST(Ray, BoxHits) {
    const OSIVector3 lo{-1, -1, -1}, hi{1, 1, 1};
    struct Case {
        const char* name;
        OSIRay ray;
        bool hit;
    } cases[] = {
        {"from inside", {{0, 0, 0}, {0.3f, -0.2f, 0.1f}}, true},
        {"towards +Z face", {{0, 0, -5}, {0, 0, 1}}, true},
        {"towards -X face", {{-5, 0.5f, 0.5f}, {1, 0, 0}}, true},
        {"towards +Y face, slanted", {{0.5f, 5, 0}, {-0.1f, -1, 0}}, true},
        {"along an edge", {{1, 1, -5}, {0, 0, 1}}, true},
        {"pointing away", {{0, 0, -5}, {0, 0, -1}}, false},
        {"passing beside", {{1.01f, 0, -5}, {0, 0, 1}}, false},
        {"zero direction", {{0, 0, 0}, {0, 0, 0}}, false},
        {"zero direction outside", {{0, 0, -5}, {0, 0, 0}}, false},
    };
    // Only the yes or no answer is checked, as HitBox returns no t. Running exactly along an edge
    // counts as a hit, while a zero direction is a miss even from inside the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ray.HitBox(lo, hi), c.hit);
    }
}

TEST(Vector, OrthogonalUp) {
    struct Case {
        // The expected value is Y with its part along v removed, then scaled to length 1: for (1,
        // 1, 0) that is (-0.5, 0.5, 0) before scaling. A vertical or zero v leaves nothing to
        // scale, so -Z is the answer there.
        OSIVector3 v, up;
    } cases[] = {
        {{0, 5, 0}, {0, 0, -1}},
        {{0, -2, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, -3}, {0, 1, 0}},
        {{1, 1, 0}, {-std::sqrt(0.5f), std::sqrt(0.5f), 0}},
    };
    for (const Case& c : cases) {
        OSIVector3 out;
        OrthogonalUp(c.v, out);
        EXPECT_NEAR(out.x, c.up.x, 1e-6);
        EXPECT_NEAR(out.y, c.up.y, 1e-6);
        EXPECT_NEAR(out.z, c.up.z, 1e-6);
    }
    // Unit, perpendicular to v, in the plane of v and Y, on the +Y side; out may be v.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> any(-10, 10);
    for (int i = 0; i < 100; ++i) {
        // up starts as a copy of v, so the next call reads and writes the same object while v
        // keeps the input for the checks.
        OSIVector3 v{any(rng), any(rng), any(rng)}, up = v, n;
        OrthogonalUp(up, up);
        EXPECT_NEAR(Dot(up, up), 1, 1e-5);
        // Dividing by the length of v turns the dot product into a cosine, so one tolerance suits
        // short and long vectors.
        EXPECT_NEAR(Dot(up, v) / std::sqrt(Dot(v, v)), 0, 1e-5);
        EXPECT_GT(up.y, 0);
        // n is the normal of the plane through v and Y; up lies in that plane when its dot product
        // with n is zero.
        v.Cross(n, {0, 1, 0});
        EXPECT_NEAR(Dot(up, n), 0, 1e-4);
    }
}

TEST(Vector, ArithmeticAndNormalisers) {
    OSIVector3 a{1, 2, 3}, b{4, 5, 6}, out;
    a.Cross(out, b);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.y, 6);
    EXPECT_EQ(out.z, -3);
    // The first component written, -3, would spoil the other two if the method did not read its
    // operands before storing.
    a.Cross(a, b);  // out may be an operand
    EXPECT_EQ(a.x, -3);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(a.z, -3);
    // Each call returns its result for the next one while out is both source and target: (3, 4,
    // 5), then (6, 8, 10), then (7, 8, 10).
    b.Subtract(out, {1, 1, 1}).Scale(out, 2).Add(out, {1, 0, 0});
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.y, 8);
    EXPECT_EQ(out.z, 10);
    OSIVector2 d;
    OSIVector2{5, 3}.Subtract(d, {2, 7});
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, -4);

    OSIVector3 zero{0, 0, 0}, v{0, 3, 4};
    // A zero vector has no direction and must stay zero; dividing by its length would give NaN.
    Vector3Normalize(zero);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
    Vector3Normalize(v);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    OSIDoubleVector2 w{3, -4}, none{0, 0};
    w.Normalize();
    none.Normalize();
    EXPECT_DOUBLE_EQ(w.x, 0.6);
    EXPECT_DOUBLE_EQ(w.y, -0.8);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}
