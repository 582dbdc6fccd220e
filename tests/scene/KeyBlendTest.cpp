/*
 * Checks the blending of four neighbouring animation keys into one value, for scalars, colours,
 * matrices, quaternions and linked lists of mesh vertices. WeightsAt supplies the four weights,
 * and the expected numbers follow from them, mostly at the midpoint. The inner two keys then weigh
 * more than 1 together and the outer two less than 0, so results can overshoot the keys, and much
 * of the testing is about where that gets clamped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

// These are the Catmull-Rom weights for a position s between the second and third key. They add up
// to 1; at s = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625, and at s = 0 or 1 only one inner
// key counts.
KeyFrameWeights WeightsAt(float s) {
    KeyFrameWeights w;
    const float s2 = s * s, s3 = s2 * s;
    w.s = s;
    w.w0 = -0.5f * s3 + s2 - 0.5f * s;
    w.w1 = 1.5f * s3 - 2.5f * s2 + 1.0f;
    w.w2 = -1.5f * s3 + 2.0f * s2 + 0.5f * s;
    w.w3 = 0.5f * s3 - 0.5f * s2;
    return w;
}

OSIMatrix RotationZ(float degrees) {
    OSIMatrix m;
    m.SetRotation(float(degrees * kOSIPi / 180.0), 0, 0, 1);
    return m;
}

void ExpectMatrixNear(const OSIMatrix& a, const OSIMatrix& b, float tol) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

TEST(KeyBlendTest, ColoursAndClamps) {
    const KeyFrameWeights w = WeightsAt(0.5f);
    const float one[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
    float out[3];
    KeyBlendColour(out, one, one, zero, zero, w);
    for (float c : out)
        EXPECT_FLOAT_EQ(c, 0.5f);
    KeyBlendColour(out, zero, one, one, zero, w); // 1.125 before the clamp
    for (float c : out)
        EXPECT_EQ(c, 1.0f);

    TestObject o;
    TestKF k[4];
    // The fourth key differs so that its negative weight cannot cancel the overshoot: glow is 10 *
    // (1 - -0.0625) = 10.625, and smoothing is 1.0625 + 0.0625 = 1.125.
    for (int i = 0; i < 4; ++i) {
        k[i].glowIntensity = i < 3 ? 10.0f : 0.0f;
        k[i].smoothingCos = i < 3 ? 1.0f : -1.0f;
    }
    o.BlendGlowKeys(&k[0], &k[1], &k[2], &k[3], w); // 10.625
    EXPECT_EQ(o.glowIntensity, 10.0f);
    o.BlendSmoothingKeys(&k[0], &k[1], &k[2], &k[3], w); // 1.125
    EXPECT_EQ(o.smoothingCos, 1.0f);
    k[1].glowColour[0] = k[2].glowColour[0] = 0.0f;
    k[1].glowColour[2] = k[2].glowColour[2] = 0.2f;
    o.BlendGlowKeys(&k[0], &k[1], &k[2], &k[3], w);
    EXPECT_EQ(o.glowColour[0], 0.0f); // -0.125 clamped
    // The outer keys hold 1 here, so the blend is 0.2 * 1.125 - 0.125 = 0.1, in range and not
    // clamped.
    EXPECT_FLOAT_EQ(o.glowColour[2], 0.1f);
}

TEST(KeyBlendTest, ScalarsVectorsAndArrays) {
    const KeyFrameWeights w = WeightsAt(0.5f);
    EXPECT_FLOAT_EQ(KeyBlendFloat(0, 0, 10, 0, w), 5.625f);
    OSIVector3 v;
    KeyBlendVector3(v, {0, 1, 2}, {0, 1, 2}, {10, 1, 2}, {10, 1, 2}, w);
    EXPECT_FLOAT_EQ(v.x, 5.0f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 2.0f);
    const float a[2] = {0, 4}, b[2] = {0, 4}, c[2] = {10, 4}, d[2] = {10, 4};
    // The -1 entries reveal writes beyond the count: a count of 0 must leave the array alone, and
    // a count of 2 must spare the third element.
    float out[3] = {-1, -1, -1};
    KeyBlendFloatArray(0, out, a, b, c, d, w);
    EXPECT_EQ(out[0], -1.0f);
    KeyBlendFloatArray(2, out, a, b, c, d, w);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], 4.0f);
    EXPECT_EQ(out[2], -1.0f);
}

TEST(KeyBlendTest, MatrixBlendKeepsIdenticalKeys) {
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(1, -2, 3);
    m.Rotate(0.7f, 1, 2, 3);
    m.Scale(2, 2, 2);
    OSIMatrix out;
    for (float s : {0.0f, 0.3f, 1.0f}) {
        KeyBlendMatrix(out, m, m, m, m, WeightsAt(s));
        ExpectMatrixNear(out, m, 1e-5f);
    }
}

TEST(KeyBlendTest, RotationTurnsHalfWayBetweenTheInnerKeys) {
    const OSIMatrix r0 = RotationZ(0), r90 = RotationZ(90), wild = RotationZ(170);
    OSIMatrix out;
    // Rotation uses only the two inner keys. The outer ones are turned by 170 degrees, so any
    // share of theirs would push the result off 45.
    KeyBlendMatrix(out, wild, r0, r90, wild, WeightsAt(0.5f));
    const OSIMatrix r45 = RotationZ(45);
    ExpectMatrixNear(out, r45, 1e-5f);
    // Translation and scale follow the weights through all four keys.
    OSIMatrix t[4];
    const float xs[4] = {0, 0, 10, 0};
    for (int i = 0; i < 4; ++i) {
        t[i].SetIdentity();
        t[i].Translate(xs[i], 0, 0);
        t[i].Scale(1 + xs[i], 1, 1);
    }
    // Only the third key differs, with offset 10 and scale 11. The offset gives 10 * 0.5625 =
    // 5.625, and the scale 0.4375 * 1 + 0.5625 * 11 = 6.625.
    KeyBlendMatrix(out, t[0], t[1], t[2], t[3], WeightsAt(0.5f));
    EXPECT_FLOAT_EQ(out[3], 5.625f);
    EXPECT_FLOAT_EQ(out[0], 6.625f);
}

TEST(KeyBlendTest, Quaternions) {
    const Quaternion q{0, 0, std::sin(0.3f), std::cos(0.3f)};
    const Quaternion neg{-q.x, -q.y, -q.z, -q.w};
    const Quaternion id{0, 0, 0, 1};
    Quaternion a, b;
    QuaternionBlend(id, q, 0.5f, a);
    QuaternionBlend(id, neg, 0.5f, b); // the same rotation, taken the short way
    // Compared as matrices, since a quaternion and its negative stand for the same rotation.
    OSIMatrix ma, mb;
    QuaternionToMatrix(a, ma);
    QuaternionToMatrix(b, mb);
    ExpectMatrixNear(ma, mb, 1e-6f);
    QuaternionBlend(q, q, 0.7f, a); // nearly equal: the linear branch gives q back
    EXPECT_FLOAT_EQ(a.z, q.z);
    EXPECT_FLOAT_EQ(a.w, q.w);
    // Matrix to quaternion and back, through each branch of the conversion.
    for (auto [angle, x, y, z] :
         {std::tuple{0.5f, 0.f, 0.f, 1.f}, std::tuple{3.0f, 1.f, 0.f, 0.f},
          std::tuple{3.0f, 0.f, 1.f, 0.f}, std::tuple{3.0f, 0.f, 0.f, 1.f}}) {
        OSIMatrix m, back;
        // The diagonal of a rotation matrix sums to 1 + 2 cos(angle): positive for 0.5 radians,
        // negative for 3.0, where the axis decides which diagonal element is largest.
        m.SetRotation(angle, x, y, z);
        Quaternion r;
        MatrixToQuaternion(m, r);
        QuaternionToMatrix(r, back);
        ExpectMatrixNear(back, m, 1e-5f);
    }
}

TEST(KeyBlendTest, MeshVerticesBlendAndStopAtTheShortestList) {
    const KeyFrameWeights w = WeightsAt(0.5f);
    MeshVertex v[3];
    v[0].next = &v[1];
    v[1].next = &v[2];
    for (MeshVertex& x : v)
        x.colour = 0x80000000;
    // A marker that shows whether the third vertex was written.
    v[2].position = {9, 9, 9};
    MeshKeyVertex k[4][3];
    for (auto& key : k) {
        key[0].next = &key[1];
        key[1].next = &key[2];
    }
    // Overshooting channels: (0, 255, 255, 0) blends to 286.875 -> 255, (255, 0, 0, 255) to
    // -31.875 -> 0.
    const uint32_t c[4] = {0x00FF00FF, 0x0000FFFF, 0x0000FF00, 0x00FF0000};
    for (int i = 0; i < 4; ++i) {
        k[i][0].colour = c[i];
        k[i][0].x = i < 2 ? 0.0f : 10.0f;
        // Blends to 0.5625 * (1 + 2) - 0.0625 * 3 = 1.5.
        k[i][0].u = float(i);
    }
    k[1][1].colour = k[2][1].colour = 0x00404040;
    k[3][0].next = &k[3][1];
    k[3][1].next = nullptr; // one key is a vertex short
    // The fourth key ends after two vertices, so blending stops there although the mesh and the
    // other keys have a third.
    KeyBlendMeshVertices(v, k[0], k[1], k[2], k[3], w);
    EXPECT_FLOAT_EQ(v[0].position.x, 5.0f);
    EXPECT_EQ(v[0].colour, 0x8000FF7Fu); // alpha kept; red 0, green 255, blue 127.5 -> 127
    EXPECT_FLOAT_EQ(v[0].u, 1.5f);
    EXPECT_EQ(v[1].colour, 0x80484848u); // 0x40 * 1.125 = 72
    EXPECT_EQ(v[2].position.x, 9.0f);    // beyond the short key: untouched
    EXPECT_EQ(v[2].colour, 0x80000000u);
}

TEST(KeyBlendTest, VertexChannelsTruncateAndClamp) {
    // Weights picked so the red channel comes out at 255.9 and at -3.2.
    KeyFrameWeights w;
    w.w0 = 0;
    // With the other weights at 0, red is 255.9 before conversion. Rounding it up to 256 would
    // spill out of its byte into the alpha above, which has to stay 0x12.
    w.w1 = 255.9f / 255.0f;
    w.w2 = w.w3 = 0;
    MeshVertex v;
    v.colour = 0x12000000;
    MeshKeyVertex k;
    k.colour = 0x00FF0000;
    KeyBlendMeshVertices(&v, &k, &k, &k, &k, w);
    EXPECT_EQ(v.colour, 0x12FF0000u);
    // A negative channel has to end at 0 and not wrap round to a large byte value.
    w.w1 = -3.2f / 255.0f;
    KeyBlendMeshVertices(&v, &k, &k, &k, &k, w);
    EXPECT_EQ(v.colour, 0x12000000u);
}

} // namespace
} // namespace scenetest
