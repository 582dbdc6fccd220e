// Blob elements: the field table, degenerate and non-finite elements, bounds, the 84-byte record
// and its sub-chunks, list removal, and the blend of element lists between keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/blob/OvalElement.h"
#include "scene/object/KeyBlend.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using OvalElementTest = GeometryTest;

// A new element has radius 50, energy 1.5, oblateness 1 and direction +y, so it is a sphere around
// the origin and the field depends on the distance alone. The rows at distance r1 along the axes
// and the diagonal must therefore agree.
TEST_F(OvalElementTest, FieldTable) {
    OvalElement e;
    e.Update();
    // w is the squared distance over the squared radius: r1 is about 37.27, and (37.27 / 50)
    // squared gives 0.5556.
    const float r1 = 50.0f * std::sqrt(0.555556f); // w = 0.555556: the value 1
    struct Row {
        OSIVector3 p;
        float value;
        float tolerance;
    };
    const Row rows[] = {
        {{0, 0, 0}, 13.500135f, 1e-4f},
        {{r1, 0, 0}, 1.0f, 1e-4f},
        {{0, -r1, 0}, 1.0f, 1e-4f},
        {{0, 0, r1}, 1.0f, 1e-4f},
        {{r1 / std::sqrt(3.0f), r1 / std::sqrt(3.0f), -r1 / std::sqrt(3.0f)}, 1.0f, 1e-4f},
        {{50, 0, 0}, 0.0f, 0.0f},   // on the ellipsoid, w = 1
        {{0, 80, 0}, 0.0f, 0.0f},   // outside
        {{kNaN, 0, 0}, 0.0f, 0.0f}, // a point that is not a number
        {{kInf, 0, 0}, 0.0f, 0.0f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(e.Evaluate(r.p), r.value, r.tolerance) << r.p.x << " " << r.p.y << " " << r.p.z;
    // Energy scales the field; oblateness flattens it across the direction.
    e.energy = 3.0f;
    // The semi-axis across the direction becomes 50 * 0.5 = 25, while the one along it stays 50.
    // Doubling the energy from 1.5 to 3 doubles the value at the centre, from 13.500135 to
    // 27.00027. Update runs again after the fields change and before the next Evaluate.
    e.oblateness = 0.5f;
    e.Update();
    EXPECT_NEAR(e.Evaluate({0, 0, 0}), 27.00027f, 2e-4f);
    EXPECT_EQ(e.Evaluate({30, 0, 0}), 0.0f); // beyond 25 across the axis
    EXPECT_GT(e.Evaluate({0, 30, 0}), 0.0f); // within 50 along it
}

// Bounds and field are judged apart. An element loses its bounds when its radius, oblateness or
// centre is not finite, since the box is made from these. A bad energy or direction leaves the box
// alone but still makes the field 0 everywhere.
TEST_F(OvalElementTest, DegenerateElementsAddNothing) {
    struct Case {
        const char* what;
        float radius, energy, oblateness;
        OSIVector3 centre, direction;
        bool bounded; // still takes part in the bounds
    };
    const Case cases[] = {
        {"radius 0", 0.0f, 1.5f, 1.0f, {0, 0, 0}, {0, 1, 0}, true},
        {"negative radius", -5.0f, 1.5f, 1.0f, {0, 0, 0}, {0, 1, 0}, true},
        {"oblateness 0", 50.0f, 1.5f, 0.0f, {0, 0, 0}, {0, 1, 0}, true},
        {"NaN radius", kNaN, 1.5f, 1.0f, {0, 0, 0}, {0, 1, 0}, false},
        {"NaN energy", 50.0f, kNaN, 1.0f, {0, 0, 0}, {0, 1, 0}, true},
        {"infinite oblateness", 50.0f, 1.5f, kInf, {0, 0, 0}, {0, 1, 0}, false},
        {"NaN centre", 50.0f, 1.5f, 1.0f, {kNaN, 0, 0}, {0, 1, 0}, false},
        {"infinite direction", 50.0f, 1.5f, 1.0f, {0, 0, 0}, {0, kInf, 0}, true},
    };
    for (const Case& c : cases) {
        OvalElement e;
        e.radius = c.radius;
        e.energy = c.energy;
        e.oblateness = c.oblateness;
        e.centre = c.centre;
        e.direction = c.direction;
        e.Update();
        EXPECT_TRUE(e.IsDegenerate()) << c.what;
        for (const OSIVector3& p : {OSIVector3{0, 0, 0}, OSIVector3{1, 2, 3}, OSIVector3{0, 20, 0}})
            EXPECT_EQ(e.Evaluate(p), 0.0f) << c.what;
        // The box starts with a value no case would produce, so a refused call can be seen to have
        // left it as it was.
        OSIBox3 box{{7, 7, 7}, {7, 7, 7}};
        EXPECT_EQ(e.GetBounds(&box), c.bounded) << c.what;
        if (!c.bounded) {
            EXPECT_EQ(box.min.x, 7.0f) << c.what; // untouched
        }
    }
}

// The box is a cube around the centre, with the larger of radius and radius * oblateness as its
// half side, whatever the direction. At oblateness 0.5 that is 50: 10 - 50 = -40 and 30 + 50 = 80.
// GetBounds follows the fields without a call to Update.
TEST_F(OvalElementTest, BoundsUseTheLargerSemiAxisOnly) {
    OvalElement e;
    e.centre = {10, 20, 30};
    OSIBox3 box;
    e.oblateness = 0.5f;
    ASSERT_TRUE(e.GetBounds(&box));
    EXPECT_EQ(box.min.x, -40.0f);
    EXPECT_EQ(box.max.z, 80.0f);
    // Now the semi-axis across the direction is the larger, 50 * 2 = 100, and it is used on x as
    // well, although x is the direction: 20 - 100 = -80 and 10 + 100 = 110.
    e.oblateness = 2.0f;
    e.direction = {1, 0, 0};
    ASSERT_TRUE(e.GetBounds(&box));
    EXPECT_EQ(box.min.y, -80.0f);
    EXPECT_EQ(box.max.x, 110.0f);
    // With radius 0 the box shrinks to the centre point but is still reported as valid.
    e.radius = 0.0f;
    ASSERT_TRUE(e.GetBounds(&box));
    EXPECT_EQ(box.min.x, 10.0f);
    EXPECT_EQ(box.max.x, 10.0f);
}

// The float's bit pattern as a word, so floats in a record can be compared exactly with the words
// read from it.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(OvalElementTest, RecordLayoutAndSubChunks) {
    OvalElement e;
    e.centre = {1, 2, 3};
    e.radius = 7.5f;
    int32_t size = 0;
    ASSERT_EQ(e.Write(nullptr, &size), 0);
    EXPECT_EQ(size, 84);
    const Bytes b = WriteWith([&](OSIFile* f) { return e.Write(f, nullptr); });
    ASSERT_EQ(b.size(), 84u);
    // After the header come sub-chunks 0 to 4: centre, direction, radius, energy and oblateness.
    // Two of 8 + 12 bytes and three of 8 + 4 make the body of 76, and the 21 words make 84 bytes.
    const uint32_t expected[] = {"OVAL"_4cc, 76, 0,       12,         Bits(1), Bits(2), Bits(3),
                                 1,          12, Bits(0), Bits(1),    Bits(0), 2,       4,
                                 Bits(7.5f), 3,  4,       Bits(1.5f), 4,       4,       Bits(1.0f)};
    for (size_t i = 0; i < 21; ++i)
        EXPECT_EQ(Word(b, 4 * i), expected[i]) << i;

    // Only the radius sub-chunk, then an unknown one: only the radius changes.
    Bytes payload;
    // Read gets the body without the OVAL header. The radius comes first here, so the sub-chunks
    // need be neither complete nor in the writer's order, and tag 7 is passed over by its size of
    // 8.
    for (uint32_t v : {2u, 4u, Bits(9.0f), 7u, 8u, 1u, 2u})
        Put(payload, v);
    OvalElement r;
    ASSERT_EQ(ReadWith(payload, [&](OSIFile* f) { return r.Read(f, int32_t(payload.size())); }), 0);
    EXPECT_EQ(r.radius, 9.0f);
    EXPECT_EQ(r.energy, 1.5f);
    EXPECT_EQ(r.direction.y, 1.0f);
    EXPECT_EQ(r.selected, 0);
    // A centre sub-chunk too short for its three floats.
    Bytes shortChunk;
    // The tag is the centre's, but its 8 bytes hold two floats where three are needed.
    for (uint32_t v : {0u, 8u, Bits(1.0f), Bits(2.0f)})
        Put(shortChunk, v);
    OvalElement s;
    EXPECT_EQ(
        ReadWith(shortChunk, [&](OSIFile* f) { return s.Read(f, int32_t(shortChunk.size())); }),
        kChunkErrDamaged);
}

TEST_F(OvalElementTest, DeleteAtRemovesOnePosition) {
    OvalElement* head = nullptr;
    OvalElement::DeleteAt(&head, 0); // empty list: nothing
    EXPECT_EQ(head, nullptr);
    // Each element is put in front of the last, so the list runs 1, 2, 3 by radius.
    for (float r : {3.0f, 2.0f, 1.0f}) {
        OvalElement* e = OvalElement::Create();
        e->radius = r;
        e->next = head;
        head = e;
    }
    OvalElement::DeleteAt(&head, 5); // past the end: nothing
    EXPECT_EQ(OvalElement::CountList(head), 3);
    OvalElement::DeleteAt(&head, 1);
    ASSERT_EQ(OvalElement::CountList(head), 2);
    EXPECT_EQ(head->radius, 1.0f);
    EXPECT_EQ(head->next->radius, 3.0f);
    // Removing the first position has to move the caller's head pointer, which is why DeleteAt
    // takes its address.
    OvalElement::DeleteAt(&head, 0);
    EXPECT_EQ(head->radius, 3.0f);
    OvalElement::DeleteList(&head);
    EXPECT_EQ(head, nullptr);
}

TEST_F(OvalElementTest, KeyBlendStopsAtTheShorterListAndNormalises) {
    KeyFrameWeights w;
    w.w0 = 0.0f;
    w.w1 = 0.5f;
    w.w2 = 0.5f;
    w.w3 = 0.0f;
    OvalElement e[2], a[2], b[2], c[2], d[1];
    // The lists are linked through local arrays, so nothing here is freed. d stays a single
    // element, which makes it the shortest list.
    e[0].next = &e[1];
    for (OvalElement* k : {a, b, c})
        k[0].next = &k[1];
    b[0].direction = c[0].direction = {0, 0, 4};
    b[0].radius = 1;
    c[0].radius = 3;
    b[0].energy = 2;
    c[0].energy = -2;
    // A marker: b[1] and c[1] keep the default radius of 50, so a blend that went on to the second
    // element would overwrite the 7. The blend stops there even though d's weight is 0.
    e[1].radius = 7;
    // Only b and c have weight, one half each: radius (1 + 3) / 2 = 2 and energy (2 - 2) / 2 = 0.
    KeyBlendBlobElements(e, a, b, c, d, w);
    EXPECT_FLOAT_EQ(e[0].radius, 2.0f);
    EXPECT_FLOAT_EQ(e[0].energy, 0.0f);
    EXPECT_FLOAT_EQ(e[0].direction.z, 1.0f); // normalised
    EXPECT_EQ(e[1].radius, 7.0f);            // the after key's list is one short
    // z starts with the default direction, y = 1, so the 0 checked below must come from the blend.
    // A zero vector has no length to divide by and must not turn into NaN.
    OvalElement z, k0;
    k0.direction = {0, 0, 0};
    KeyBlendBlobElements(&z, &k0, &k0, &k0, &k0, w);
    EXPECT_EQ(z.direction.y, 0.0f); // a zero direction stays zero
}

} // namespace
} // namespace geomtest
