/*
 * Checks how an object's keys are stored, ordered, blended, deleted and written. Keys fills the
 * list through SetKeyFrameAt, ValueAt evaluates through SetTime, and Times exposes the raw list
 * order. SetKeyFrameAt copies o.value into a key and SetTime writes the blended result back into
 * o.value, so a test sets the field before the one and reads it after the other. The list starts
 * newest first and is sorted by an evaluation between two keys, so earlier calls decide what
 * KeyFrames() returns as the head.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using KeyFrameTest = SceneTest;

// Sets keys (time, value) in the given order: each new key goes to the head of the list.
void Keys(TestObject& o, std::initializer_list<std::pair<float, float>> keys) {
    for (auto [t, v] : keys) {
        o.value = v;
        // A failed ASSERT returns from this helper alone; the calling test carries on with the
        // keys set so far.
        ASSERT_EQ(o.SetKeyFrameAt(t, 0x7FFFFFFF), 0);
    }
}

float ValueAt(TestObject& o, float t) {
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The call
    // overwrites o.value and may reorder the list.
    EXPECT_EQ(o.SetTime(t, 0x7FFFFFFF), 0);
    return o.value;
}

std::vector<float> Times(const Object& o) {
    std::vector<float> v;
    for (ObjectKF* k = o.KeyFrames(); k; k = k->next)
        v.push_back(k->time);
    return v;
}

TEST_F(KeyFrameTest, CatmullRomWeightsAndHeldEnds) {
    TestObject two;
    Keys(two, {{0, 0}, {10, 10}});
    KeyFrameWeights w;
    // s = (5 - 0) / (10 - 0) = 0.5, and w0 = (-s^3 + 2s^2 - s) / 2 = (-0.125 + 0.5 - 0.5) / 2 =
    // -0.0625; w3 equals it by symmetry.
    two.GetKeyFrameWeights(5, &w);
    EXPECT_FLOAT_EQ(w.s, 0.5f);
    EXPECT_FLOAT_EQ(w.w0, -0.0625f);
    EXPECT_FLOAT_EQ(w.w1, 0.5625f);
    EXPECT_FLOAT_EQ(w.w2, 0.5625f);
    EXPECT_FLOAT_EQ(w.w3, -0.0625f);
    EXPECT_EQ(w.before, w.current); // the first interval uses the first key twice
    EXPECT_EQ(w.next, w.after);     // and the last interval the last key twice
    // The last key counts twice: 0.5625 * 10 - 0.0625 * 10 = 5.
    EXPECT_FLOAT_EQ(ValueAt(two, 5), 5.0f);

    TestObject three;
    Keys(three, {{0, 0}, {10, 10}, {20, 0}});
    // At 5 the key after the interval holds 0 instead of a repeated 10, so nothing is taken off
    // 0.5625 * 10 = 5.625; 15 mirrors it. 25 and -3 lie outside the keys and hold the end values,
    // while 10, 20 and 0 fall on keys.
    const struct {
        float t, value;
    } cases[] = {{5, 5.625f}, {10, 10}, {25, 0}, {-3, 0}, {15, 5.625f}, {20, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ValueAt(three, c.t), c.value) << "t " << c.t;
    // Weights sum to 1 at every s.
    for (float t = 0; t < 20; t += 0.37f) {
        three.GetKeyFrameWeights(t, &w);
        EXPECT_NEAR(w.w0 + w.w1 + w.w2 + w.w3, 1.0f, 1e-6f) << t;
    }
}

TEST_F(KeyFrameTest, ListIsSortedOnlyWhenATimeBetweenKeysIsEvaluated) {
    TestObject o;
    Keys(o, {{0, 0}, {10, 10}});
    EXPECT_EQ(Times(o), (std::vector<float>{10, 0}));
    // Both times fall on a key, which leaves the list in insertion order.
    ValueAt(o, 0);
    ValueAt(o, 10);
    EXPECT_EQ(Times(o), (std::vector<float>{10, 0}));
    EXPECT_FLOAT_EQ(ValueAt(o, 5), 5.0f);
    EXPECT_EQ(Times(o), (std::vector<float>{0, 10}));
}

TEST_F(KeyFrameTest, SingleKeyHoldsEverywhere) {
    TestObject o;
    Keys(o, {{7, 3}});
    for (float t : {-100.0f, 0.0f, 7.0f, 8.0f, 1e9f})
        EXPECT_EQ(ValueAt(o, t), 3.0f);
    // The only key of an object stays.
    EXPECT_EQ(o.DeleteKeyFrameAt(7), 0);
    EXPECT_EQ(o.CountKeyFrames(), 1);
}

TEST_F(KeyFrameTest, NoKeysLeaveTheObjectAlone) {
    TestObject o;
    o.value = 42;
    KeyFrameWeights w;
    // A non-null junk pointer that the test compares but does not dereference: the null expected
    // below must have been written by GetKeyFrameWeights.
    w.current = reinterpret_cast<ObjectKF*>(&o);
    o.GetKeyFrameWeights(1, &w);
    EXPECT_EQ(w.current, nullptr);
    EXPECT_EQ(ValueAt(o, 1), 42.0f);
    // A class without keyframes stores nothing and reports success.
    Object plain;
    EXPECT_EQ(plain.SetKeyFrameAt(1, 0xFFFFFFFF), 0);
    EXPECT_EQ(plain.CountKeyFrames(), 0);
}

TEST_F(KeyFrameTest, FindDeleteAndEqualTimes) {
    TestObject o;
    Keys(o, {{1, 0}, {2, 0}});
    ObjectKF* first = o.KeyFrames()->next; // time 1
    // A second key at time 1 added directly: the one nearer the head is found.
    ObjectKF* dup = nullptr;
    // Unlike SetKeyFrameAt, this does not look for a key at the same time, so it can create a
    // duplicate.
    ASSERT_EQ(o.NewKeyFrame(&dup), 0);
    dup->time = 1;
    EXPECT_EQ(o.FindKeyFrameAt(1), dup);
    EXPECT_EQ(o.FindKeyFrameById(first->id), first);
    EXPECT_EQ(o.FindKeyFrameById(-1), nullptr);
    // Removes dup alone and leaves the older key at time 1. Deleting at 3, where no key exists,
    // also counts as success.
    EXPECT_EQ(o.DeleteKeyFrameAt(1), 0);
    EXPECT_EQ(o.FindKeyFrameAt(1), first);
    EXPECT_EQ(o.DeleteKeyFrameAt(3), 0);
    EXPECT_EQ(o.CountKeyFrames(), 2);
    TestKF stranger;
    o.DeleteKeyFrame(&stranger); // not in the list: left alone
    EXPECT_EQ(o.CountKeyFrames(), 2);
    o.DeleteKeyFrame(first);
    EXPECT_EQ(Times(o), (std::vector<float>{2}));
    // Setting a key at an existing time stores into that key.
    o.value = 9;
    ASSERT_EQ(o.SetKeyFrameAt(2, 0x7FFFFFFF), 0);
    EXPECT_EQ(o.CountKeyFrames(), 1);
    EXPECT_EQ(static_cast<TestKF*>(o.KeyFrames())->value, 9.0f);
}

TEST_F(KeyFrameTest, BitThirtyOneReachesTheChildren) {
    auto* p = new TestObject;
    auto* c = new TestObject;
    c->Unlink();
    p->AddChild(c);
    p->value = 1;
    c->value = 2;
    ASSERT_EQ(p->SetKeyFrameAt(0, 0x7FFFFFFF), 0);
    EXPECT_EQ(c->CountKeyFrames(), 0);
    ASSERT_EQ(p->SetKeyFrameAt(10, 0xFFFFFFFF), 0);
    EXPECT_EQ(c->CountKeyFrames(), 1);
    c->value = 4;
    // A second key makes the last check depend on the time: a single key would hold 2 everywhere,
    // but now 10 must give 2 and 20 would give 4. The 0 set next is in neither key, so it shows
    // whether the child was evaluated.
    ASSERT_EQ(c->SetKeyFrameAt(20, 0x7FFFFFFF), 0);
    c->value = 0;
    ASSERT_EQ(p->SetTime(10, 0x7FFFFFFF), 0);
    EXPECT_EQ(c->value, 0.0f);
    ASSERT_EQ(p->SetTime(10, 0xFFFFFFFF), 0);
    EXPECT_EQ(c->value, 2.0f);
}

TEST_F(KeyFrameTest, PartMaskSelectsPlacementOrState) {
    TestObject o;
    o.local.Translate(1, 2, 3);
    o.value = 5;
    ASSERT_EQ(o.SetKeyFrameAt(0, kKeyPartPlacement), 0);
    auto* k = static_cast<TestKF*>(o.KeyFrames());
    EXPECT_EQ(k->placement[3], 1.0f);
    EXPECT_EQ(k->value, 0.0f);
    // The time is the same, so the state goes into the key that k already points to, and the
    // placement-only call before it explains why its value was still 0.
    ASSERT_EQ(o.SetKeyFrameAt(0, kKeyPartState), 0);
    EXPECT_EQ(k->value, 5.0f);
}

TEST_F(KeyFrameTest, KeyFrameChunksAndSortByTime) {
    TestKF k;
    k.time = 1.5f;
    k.value = 2.0f;
    k.glowColour[1] = 0.5f;
    k.glowIntensity = 3;
    k.smoothingCos = -0.5f;
    Bytes expected;
    Put(expected, 0x1000);
    // Id, time, value, glow and smoothing: 8 bytes of header plus 4, 4, 4, 16 and 4 bytes of data,
    // 72 in all. The record's own header is not counted, so the whole record is 80 bytes.
    Put(expected, 12 + 12 + 12 + 24 + 12);
    Put(expected, 1);
    Put(expected, 4);
    Put(expected, uint32_t(k.id));
    Put(expected, 2);
    Put(expected, 4);
    PutFloat(expected, 1.5f);
    Put(expected, 8);
    Put(expected, 4);
    PutFloat(expected, 2.0f);
    Put(expected, 0x20000);
    Put(expected, 16);
    for (float v : {1.0f, 0.5f, 1.0f, 3.0f})
        PutFloat(expected, v);
    Put(expected, 0x40000);
    Put(expected, 4);
    PutFloat(expected, -0.5f);
    EXPECT_EQ(WriteWith([&](OSIFile* f) { return k.Write(f, nullptr, 0xFFFFFFFF); }), expected);
    int32_t size = 0;
    // With a null file nothing is written and the byte count, header included, comes back in size.
    ASSERT_EQ(k.Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size_t(size), expected.size());
    // A partial mask writes only the selected chunks.
    EXPECT_EQ(WriteWith([&](OSIFile* f) { return k.Write(f, nullptr, 0x2); }).size(), 8u + 12u);

    TestKF back;
    EXPECT_EQ(ReadWith(expected,
                       [&](OSIFile* f) {
                           // Read starts after the 8-byte record header and takes the length
                           // without it, here 72.
                           EXPECT_EQ(f->Seek(0, 8), 0);
                           return back.Read(f, int32_t(expected.size()) - 8);
                       }),
              0);
    // The stored id goes to loadedId and the key keeps its own, so loading a key does not give two
    // live keys the same id.
    EXPECT_EQ(back.loadedId, k.id);
    EXPECT_NE(back.id, k.id);
    EXPECT_EQ(back.time, 1.5f);
    EXPECT_EQ(back.value, 2.0f);
    EXPECT_EQ(back.glowColour[1], 0.5f);
    EXPECT_EQ(back.glowIntensity, 3.0f);
    EXPECT_EQ(back.smoothingCos, -0.5f);

    // Sorting keeps equal times in their order.
    TestKF a, b, c, d;
    a.time = 3;
    b.time = 1;
    c.time = 3;
    d.time = 0;
    a.next = &b;
    b.next = &c;
    c.next = &d;
    ObjectKF* head = ObjectKF::SortByTime(&a);
    std::vector<ObjectKF*> order;
    for (ObjectKF* x = head; x; x = x->next)
        order.push_back(x);
    EXPECT_EQ(order, (std::vector<ObjectKF*>{&d, &b, &a, &c}));
    d.next = b.next = a.next = c.next = nullptr;
}

} // namespace
} // namespace scenetest
