// The deformations of the one-amount FX and of contrast on a cylinder standing on the y axis
// (radius 20, height 100, centred on the origin): the neutral amount and the masked vertex for
// every one, then each FX's own figures at the edges of the view.
#include <functional>
#include <memory>

#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXBend.h"
#include "tools/fx/FXContrast.h"
#include "tools/fx/FXRelief.h"
#include "tools/fx/FXShift.h"
#include "tools/fx/FXSwell.h"

namespace fxmesh {
namespace {

// Every one-amount FX, made fresh.
std::vector<std::unique_ptr<FXParam>> ParamLeaves() {
    // emplace_back can call unique_ptr's explicit constructor, so each raw pointer goes straight
    // into the vector, which then owns it. FXContrast is left to its own test, where the neutral
    // amount is 0 and not 0.5.
    std::vector<std::unique_ptr<FXParam>> out;
    out.emplace_back(new FXBulge);
    out.emplace_back(new FXTwist);
    out.emplace_back(new FXNoise);
    out.emplace_back(new FXButton);
    out.emplace_back(new FXBank);
    out.emplace_back(new FXBend);
    out.emplace_back(new FXTaper);
    out.emplace_back(new FXBelly);
    out.emplace_back(new FXNormalDisplace);
    out.emplace_back(new FXPushPull);
    out.emplace_back(new FXRadialShear);
    out.emplace_back(new FXScale);
    out.emplace_back(new FXBottle);
    return out;
}

// The height p.y plays no part, so one expected figure serves a whole ring wherever it stands:
// (12, 50, 16) and (20, -50, 0) both give 20.
float RadiusAboutY(const OSIVector3& p) {
    return std::hypot(p.x, p.z);
}

using FXDeformTest = FXMeshTest;

// Every FX runs at the neutral 0.5 and at both edges on the same mesh. The neutral amount is
// checked on all vertices, the edges on the masked vertex alone, since the others are meant to
// move there.
TEST_F(FXDeformTest, TheMiddleOfTheViewMovesNothingAndAMaskedVertexNeverMoves) {
    const Points saved = Positions(mesh);
    const int masked = At(4, 1);
    // The top byte of the colour is the vertex's weight. Clearing it gives weight 0 and leaves the
    // lower 24 bits as they were.
    Vertex(masked)->colour &= 0x00FFFFFFu;
    for (const auto& fx : ParamLeaves()) {
        for (float amount : {0.5f, 0.0f, 1.0f}) {
            SCOPED_TRACE(fx->name.Std() + " at " + std::to_string(amount));
            // Each drag must start from the undeformed cylinder, or one FX's result would become
            // the next one's input. The index follows the vertex list, so saved[i] belongs to the
            // i-th vertex from the head.
            size_t i = 0;
            for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i)
                v->position = saved[i];
            EXPECT_EQ(Drag(*fx, amount, TurnedFrame()), int32_t(0x80000002u));
            const Points now = Positions(mesh);
            // The round trip through the turned frame rounds by a few units of the last place.
            if (amount == 0.5f) {
                for (size_t k = 0; k < now.size(); ++k)
                    ASSERT_LT(Distance(now[k], saved[k]), 2e-4f) << k;
            }
            // Checked at all three amounts. The tolerance is the same as above, because a vertex
            // of weight 0 is also allowed the rounding of the turned frame.
            EXPECT_LT(Distance(now[size_t(masked)], saved[size_t(masked)]), 2e-4f);
        }
    }
}

// A table of one FX, one amount and one check per row. The checks compare with saved, the cylinder
// before the drag, and read the result in the mesh's own axes because Drag is given no frame here.
TEST_F(FXDeformTest, EachFXGivesItsFiguresAtTheEdges) {
    const Points saved = Positions(mesh);
    // Puts back colours as well as positions. The top byte 0xFF gives every vertex full weight,
    // which all the figures in the table assume.
    auto reset = [&] {
        size_t i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) {
            v->position = saved[i];
            v->colour = 0xFF336699u;
        }
    };
    auto near = [](const OSIVector3& p, const OSIVector3& q, float tol) {
        return Distance(p, q) <= tol;
    };
    struct Case {
        const char* what;
        // A factory instead of an object, so that each row gets a fresh FX with its default
        // settings and nothing gathered from an earlier drag.
        std::function<FXParam*()> make;
        float amount;
        std::function<void(const Points& now)> check;
    };
    // The short value matters in the bank row: with full precision the expected place of the
    // vertex at (20, 50) would shift by about 1.4e-4, more than the 1e-4 allowed there.
    const float pi = 3.14159f;
    const Case cases[] = {
        {"bulge at 0: the middle ring to a tenth, top and bottom fixed",
         [] { return new FXBulge; }, 0.0f,
         [&](const Points& now) {
             // Rings count from the bottom: 0 lies at y = -50, 2 at the middle and 4 at y = 50.
             // The middle radius goes from 20 to 2 while its height must stay exactly the same.
             for (int k = 0; k < kAround; ++k) {
                 EXPECT_NEAR(RadiusAboutY(now[size_t(At(2, k))]), 2.0f, 1e-4);
                 EXPECT_EQ(now[size_t(At(2, k))].y, saved[size_t(At(2, k))].y);
                 EXPECT_TRUE(near(now[size_t(At(0, k))], saved[size_t(At(0, k))], 1e-5f));
                 EXPECT_TRUE(near(now[size_t(At(4, k))], saved[size_t(At(4, k))], 1e-5f));
             }
         }},
        {"twist at 1: the top turns -90, the bottom +90, the middle not", [] { return new FXTwist; },
         1.0f,
         [&](const Points& now) {
             // Vertex 0 of a ring lies on +x: -90 about y takes it to -z, +90 to +z.
             EXPECT_TRUE(near(now[size_t(At(4, 0))], {0, 50, -20}, 1e-3f));
             EXPECT_TRUE(near(now[size_t(At(0, 0))], {0, -50, 20}, 1e-3f));
             EXPECT_TRUE(near(now[size_t(At(2, 0))], saved[size_t(At(2, 0))], 1e-5f));
         }},
        {"bank at the right edge: half a turn about the box centre, z kept",
         [] { return new FXBank; }, 1.0f,
         [&](const Points& now) {
             // The box is centred on the origin, so a plain rotation of x and y will do: (20, 50)
             // goes to about (-20, -50).
             const float s = std::sin(pi), co = std::cos(pi);
             for (size_t k = 0; k < now.size(); ++k) {
                 const OSIVector3 p = saved[k];
                 EXPECT_TRUE(near(now[k], {p.x * co - p.y * s, p.x * s + p.y * co, p.z}, 1e-4f));
                 // Stricter than the line above: z must come through bit for bit equal in value,
                 // not just within the tolerance.
                 EXPECT_EQ(now[k].z, p.z);
             }
         }},
        {"bend at the right edge: the centre line rolls into a full circle",
         [] { return new FXBend; }, 1.0f,
         [&](const Points& now) {
             // Vertex 2 of a ring lies on the centre line's plane (x = 0): the top meets the
             // bottom, mid-height is a diameter (height / pi) off to +x.
             EXPECT_TRUE(near(now[size_t(At(4, 2))], {0, -50, 20}, 0.01f));
             // The height of 100 becomes the circumference, so the diameter is 100 / pi, about
             // 31.83. The circle starts at the bottom, y = -50, and the middle ring is halfway
             // round it.
             EXPECT_TRUE(near(now[size_t(At(2, 2))], {kHeight / pi, -50, 20}, 0.01f));
         }},
        {"bend at the left edge: the same circle towards -x", [] { return new FXBend; }, 0.0f,
         [&](const Points& now) {
             EXPECT_TRUE(near(now[size_t(At(4, 2))], {0, -50, 20}, 0.01f));
             EXPECT_TRUE(near(now[size_t(At(2, 2))], {-kHeight / pi, -50, 20}, 0.01f));
         }},
        {"taper at the left edge: the top onto the centre line, the bottom kept",
         [] { return new FXTaper; }, 0.0f,
         [&](const Points& now) {
             // The whole top ring collapses to radius 0, so its vertices coincide and only the
             // distance from the axis is worth testing.
             for (int k = 0; k < kAround; ++k) {
                 EXPECT_LT(RadiusAboutY(now[size_t(At(4, k))]), 1e-5f);
                 EXPECT_TRUE(near(now[size_t(At(0, k))], saved[size_t(At(0, k))], 1e-5f));
             }
         }},
        {"belly at the right edge: a barrel of 1.9 in the middle, about 1.03 at the ends",
         [] { return new FXBelly; }, 1.0f,
         [&](const Points& now) {
             for (int k = 0; k < kAround; ++k) {
                 // The middle radius is 1.9 x 20 = 38. The end rings are compared as a ratio,
                 // where 1.0285 stands for a radius of about 20.57.
                 EXPECT_NEAR(RadiusAboutY(now[size_t(At(2, k))]), 1.9f * kRadius, 1e-3);
                 EXPECT_NEAR(RadiusAboutY(now[size_t(At(4, k))]) / kRadius, 1.0285f, 0.001);
                 EXPECT_NEAR(RadiusAboutY(now[size_t(At(0, k))]) / kRadius, 1.0285f, 0.001);
             }
         }},
        {"push-pull at the left edge: -100 along z", [] { return new FXPushPull; }, 0.0f,
         [&](const Points& now) {
             for (size_t k = 0; k < now.size(); ++k)
                 EXPECT_TRUE(near(now[k], {saved[k].x, saved[k].y, saved[k].z - 100}, 1e-4f));
         }},
        {"radial shear at the right edge: mid-height by height / 2, ends kept",
         [] { return new FXRadialShear; }, 1.0f,
         [&](const Points& now) {
             // All vertices of the middle ring move by the same +50 along x, whatever side they
             // are on: the one at x = 20 goes to 70, its opposite from -20 to 30.
             for (int k = 0; k < kAround; ++k) {
                 const OSIVector3 m = saved[size_t(At(2, k))];
                 EXPECT_TRUE(near(now[size_t(At(2, k))], {m.x + kHeight / 2, m.y, m.z}, 1e-4f));
                 EXPECT_TRUE(near(now[size_t(At(4, k))], saved[size_t(At(4, k))], 1e-5f));
                 EXPECT_TRUE(near(now[size_t(At(0, k))], saved[size_t(At(0, k))], 1e-5f));
             }
         }},
        {"scale at the left edge: a tenth about the centre", [] { return new FXScale; }, 0.0f,
         [&](const Points& now) {
             for (size_t k = 0; k < now.size(); ++k) {
                 const OSIVector3 p = saved[k];
                 EXPECT_TRUE(near(now[k], {p.x * 0.1f, p.y * 0.1f, p.z * 0.1f}, 1e-5f));
             }
         }},
        {"bottle at the right edge: 1.9 at the top, 1.009 at the base",
         [] { return new FXBottle; }, 1.0f,
         [&](const Points& now) {
             // In radii: 1.9 x 20 = 38 at the top and 1.009 x 20 = 20.18 at the base, so the base
             // is not quite fixed.
             for (int k = 0; k < kAround; ++k) {
                 EXPECT_NEAR(RadiusAboutY(now[size_t(At(4, k))]), 1.9f * kRadius, 1e-3);
                 EXPECT_NEAR(RadiusAboutY(now[size_t(At(0, k))]), 1.009f * kRadius, 1e-3);
             }
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The reset comes before the drag, since the row before has left its deformation in the
        // mesh. The check has to run after the drag has returned.
        reset();
        std::unique_ptr<FXParam> fx(tc.make());
        EXPECT_EQ(Drag(*fx, tc.amount), int32_t(0x80000002u));
        tc.check(Positions(mesh));
    }
}

TEST_F(FXDeformTest, TwistTurnsAHalfMaskedVertexByItsShare) {
    // The top byte 0x80 is 128 of 255, a weight of about 0.502.
    Vertex(At(4, 0))->colour = 0x80336699u;
    FXTwist twist;
    (void)Drag(twist, 1.0f);
    const OSIVector3 p = Vertex(At(4, 0))->position;
    const double turned = std::atan2(double(p.z), double(p.x));
    // The angle is scaled by the weight: -1.5708 x 0.502 gives about -0.788 radians, a little over
    // 45 degrees. It is negative because the full turn takes +x towards -z.
    EXPECT_NEAR(turned, -3.14159 / 2 * 128.0 / 255.0, 1e-5);
    // Rules out a straight blend between the start and the fully turned position, which would cut
    // across the circle and leave a radius of about 14 instead of 20.
    EXPECT_NEAR(RadiusAboutY(p), kRadius, 1e-4);
}

TEST_F(FXDeformTest, ButtonsFarthestVertexKeepsAHundredthOfTheBump) {
    // On the depth axis two vertices at z = +-10; the farthest from it at (30, 40).
    Mesh* lens = geomtest::MakeMesh({{0, 0, 10}, {0, 0, -10}, {30, 40, 5}, {-30, -40, -5}},
                                    {{0, 2, 1}, {0, 1, 3}});
    ASSERT_NE(lens, nullptr);
    for (MeshVertex* v = lens->vertices; v; v = v->next)
        v->colour = 0xFFFFFFFFu;
    c.object = lens;
    FXButton button;
    (void)Drag(button, 1.0f);
    // The farthest vertex is at a squared distance of 30 x 30 + 40 x 40 = 2500 from the axis. The
    // falloff is the factor of that square which makes the exponential 0.01 there, about -0.00184.
    EXPECT_NEAR(button.falloff * 2500.0f, std::log(0.01f), 1e-5);
    const Points now = Positions(lens);
    EXPECT_NEAR(now[0].z, 19.0f, 1e-4);   // 1.9 on the axis
    EXPECT_NEAR(now[1].z, -19.0f, 1e-4);
    EXPECT_NEAR(now[2].z, 5.0f * 1.009f, 1e-4); // 1 + 0.9 x 0.01
    // The bump scales depth alone, so x must not change even by rounding.
    EXPECT_EQ(now[2].x, 30.0f);
}

TEST_F(FXDeformTest, BendTakesTheNearZeroFormBelowAHundredthAndTheRadiusFormFromIt) {
    // k = (a - 0.5) x 12.56636 at full weight; vertex 2 of the top ring is on the centre line,
    // where the near-zero form moves it by about height x k and the radius form by half that.
    FXBend bend;
    const Points saved = Positions(mesh);
    // The four values stand 0.000005 to either side of the 0.01 limit, for both signs. Turning the
    // amount into a float shifts k by less than a millionth, so each stays on its own side.
    for (double k : {0.009995, -0.009995, 0.010005, -0.010005}) {
        SCOPED_TRACE(k);
        Restore(saved);
        // The inverse of the formula above: k = 0.009995 needs an amount of about 0.500795.
        const float amount = float(0.5 + k / 12.56636);
        (void)Drag(bend, amount);
        const float x = Vertex(At(4, 2))->position.x;
        const bool nearZero = std::fabs(k) < 0.01;
        // Dividing by height x k removes the sign, so both directions share one expectation. At k
        // = 0.009995 the vertex moves by about 1, at 0.010005 by about 0.5.
        EXPECT_NEAR(x / float(kHeight * k), nearZero ? 1.0f : 0.5f, 0.01);
    }
}

TEST_F(FXDeformTest, NormalDisplacementMovesAlongTheUndeformedNormalsAndDoesNotAccumulate) {
    // Copied before any drag, so the expected positions rest on the normals of the undeformed
    // cylinder whatever happens to the mesh afterwards.
    std::vector<OSIVector3> normals;
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        normals.push_back(v->normal);
    const Points saved = Positions(mesh);
    FXNormalDisplace nd;
    for (float amount : {1.0f, 0.0f}) {
        Restore(saved);
        (void)Drag(nd, amount);
        (void)nd.MouseDrag(&c); // a second event to the same amount
        // Read after two events at the same amount. If the second had started from the first one's
        // result, the vertices would stand 90 away instead of 45.
        const Points now = Positions(mesh);
        const float d = amount == 1.0f ? 45.0f : -45.0f; // 0.9 x the largest half size (50)
        for (size_t k = 0; k < now.size(); ++k) {
            const OSIVector3& n = normals[k];
            EXPECT_TRUE(Distance(now[k], {saved[k].x + d * n.x, saved[k].y + d * n.y,
                                          saved[k].z + d * n.z}) < 1e-3f)
                << k;
        }
    }
}

TEST_F(FXDeformTest, PushPullMovesATinyAndAHugeMeshByTheSameDistance) {
    for (float scale : {0.01f, 100.0f}) {
        SCOPED_TRACE(scale);
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            v->position = {v->position.x * scale, v->position.y * scale, v->position.z * scale};
        // Taken after the scaling, so the comparison below measures the drag alone.
        const Points saved = Positions(mesh);
        FXPushPull pp;
        (void)Drag(pp, 1.0f);
        // The allowance grows with the scale, 0.00011 at 0.01 and 0.1001 at 100, because floats
        // lie further apart at larger coordinates.
        for (size_t k = 0; k < saved.size(); ++k)
            EXPECT_NEAR(Vertex(int(k))->position.z - saved[k].z, 100.0f, 1e-3 * scale + 1e-4);
    }
}

TEST_F(FXDeformTest, ContrastPutsFreeVerticesOnTheInnerOrOuterSphere) {
    // Radii 10, 30 and 20 (the middle one) about the box centre, and two at 21.2.
    Mesh* star = geomtest::MakeMesh({{10, 0, 0},
                                     {-10, 0, 0},
                                     {0, 30, 0},
                                     {0, -30, 0},
                                     {0, 0, 20},
                                     {0, 0, -20},
                                     {15, 15, 0},
                                     {-15, -15, 0}},
                                    {{0, 2, 4}, {1, 3, 5}, {0, 6, 2}, {1, 7, 3}});
    ASSERT_NE(star, nullptr);
    for (MeshVertex* v = star->vertices; v; v = v->next)
        v->colour = 0xFF000000u;
    c.object = star;
    const Points saved = Positions(star);
    FXContrast contrast;
    (void)Drag(contrast, 0.0f);
    // Compared byte for byte: at 0 the positions must not even be rounded. This also means that
    // the next drag starts from the original star.
    EXPECT_TRUE(SameBytes(Positions(star), saved)) << "0 changes nothing";
    (void)Drag(contrast, 1.0f);
    EXPECT_EQ(contrast.minRadius, 10.0f);
    EXPECT_EQ(contrast.maxRadius, 30.0f);
    // In the order of the vertex list. The split is halfway between 10 and 30: the vertices at
    // exactly 20 go inward, those at 21.2 outward.
    const float expected[] = {10, 10, 30, 30, 10, 10, 30, 30};
    const Points now = Positions(star);
    for (size_t k = 0; k < now.size(); ++k) {
        EXPECT_NEAR(std::hypot(now[k].x, now[k].y, now[k].z), expected[k], 1e-4) << k;
        // Along its own ray.
        const float r0 = std::hypot(saved[k].x, saved[k].y, saved[k].z);
        // The ratio x / radius must be the same before and after, written as a product to avoid
        // dividing. For the vertex at (15, 15, 0) both sides come to about 450.
        EXPECT_NEAR(now[k].x * r0, saved[k].x * expected[k], 1e-2) << k;
    }
}

} // namespace
} // namespace fxmesh
