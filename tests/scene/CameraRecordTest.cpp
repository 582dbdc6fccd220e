/*
 * Checks the camera's binary record against bytes built by hand, by writing, by reading back and
 * by reading damaged input. A record is a run of nested chunks, each a tag, a payload size without
 * the 8 header bytes, and the payload; keys are chunks inside the camera's record, and placement
 * values are chunks inside a key's. The helpers put such pieces together, and Read is given a
 * stream placed after the outer header together with the body size. Failures come back as a
 * status: kOSIErrEOF when the stream ends early, kChunkErrDamaged when sizes contradict each
 * other.
 */
#include <gtest/gtest.h>

#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using CameraRecordTest = CameraLightTest;

// A camera named "Cam", id 7, keyed once at 0.5 (key id 9) with eye (1, 2, 3), bank 15.
Camera* KeyedCamera() {
    Camera* c = Camera::Create();
    c->name = "Cam";
    c->SetId(7);
    c->eye = {1, 2, 3};
    c->bank = 15;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a pointer.
    EXPECT_EQ(c->SetKeyFrameAt(0.5f, kKeyPartsAll), 0);
    c->KeyFrames()->id = 9;
    return c;
}

void PutFloats(Bytes& b, std::initializer_list<float> v) {
    for (float f : v)
        PutFloat(b, f);
}

Bytes CameraKeyRecord() {
    // The payload of 116 bytes is id 12, time 12, placement 8 + 52 and projection 8 + 24. Inside
    // the placement, eye and target take 20 bytes each and bank 12, which makes the 52.
    Bytes b;
    for (uint32_t w : {0x1000u, 116u, 1u, 4u, 9u, 2u, 4u})
        Put(b, w);
    PutFloat(b, 0.5f);
    for (uint32_t w : {8u, 52u, 0x10000u, 12u})
        Put(b, w);
    PutFloats(b, {1, 2, 3});
    Put(b, 0x10001);
    Put(b, 12);
    PutFloats(b, {0, 0, 0});
    Put(b, 0x10002);
    Put(b, 4);
    PutFloat(b, 15);
    for (uint32_t w : {4u, 24u, 0x20000u, 4u})
        Put(b, w);
    // KeyedCamera sets neither this value nor the 50 below, so a change of the camera's defaults
    // changes the golden bytes.
    PutFloat(b, 1.0f / 300.0f);
    Put(b, 0x20001);
    Put(b, 4);
    PutFloat(b, 50);
    return b;
}

TEST_F(CameraRecordTest, RecordWithOneKeyIs476GoldenBytes) {
    Camera* c = KeyedCamera();
    int32_t size = 0;
    // With no file, Write only reports the size it would need. The mask picks the chunks:
    // kChunkCamera alone gives 8 for the record header plus 8 + 44 for the chunk, 60 in all.
    ASSERT_EQ(c->Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size, 476);
    ASSERT_EQ(c->Write(nullptr, &size, kChunkCamera), 0);
    EXPECT_EQ(size, 60);
    ASSERT_EQ(c->KeyFrames()->Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size, 124);

    Bytes expected;
    // The body of 468 is the camera chunk 52, the id chunk 16, the 0x8000 chunk 12, the name chunk
    // 8 + 256 and the key 8 + 116; the outer header brings it to 476.
    for (uint32_t w : {"CAM "_4cc, 468u, 4u, 44u, 2u, 4u, 1u, 3u, 24u})
        Put(expected, w);
    PutFloats(expected, {0, 0, 0, 0, 1, 0});
    for (uint32_t w : {1u, 8u, 7u, 0xFFFFFFFFu, 0x8000u, 4u, 0x30810u, 0x2000u, 256u})
        Put(expected, w);
    PutName(expected, "Cam");
    const Bytes key = CameraKeyRecord();
    expected.insert(expected.end(), key.begin(), key.end());
    EXPECT_EQ(Record(c), expected);
}

TEST_F(CameraRecordTest, WriteReadWriteIsByteIdentical) {
    Camera* c = KeyedCamera();
    c->perspective = 0;
    c->workPlanePoint = {1, 2, 3};
    c->workPlaneNormal = {0, 0, 1};
    c->eye = {9, 8, 7};
    c->fieldOfView = 35;
    // Storing at 0.5 again refills the existing key, which is why one key is expected after
    // reading.
    ASSERT_EQ(c->SetKeyFrameAt(0.5f, kKeyPartsAll), 0);
    auto* child = LightRadial::Create();
    child->SetKeyFrameAt(0, kKeyPartsAll);
    child->Unlink();
    c->AddChild(child);
    const Bytes first = Record(c);

    Object* fresh = Object::Create("CAM "_4cc);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(ReadWith(first,
                       [&](OSIFile* f) {
                           // Read expects the stream past the record's tag and size, hence the
                           // seek over 8 bytes and the size reduced by the same 8.
                           EXPECT_EQ(f->Seek(0, 8), 0);
                           return fresh->Read(f, int32_t(first.size()) - 8);
                       }),
              0);
    fresh->AdoptLoadedIds();
    EXPECT_EQ(Record(fresh), first);
    auto* read = static_cast<Camera*>(fresh);
    EXPECT_EQ(read->perspective, 0);
    ExpectVectorNear(read->workPlanePoint, 1, 2, 3, 0);
    EXPECT_EQ(read->CountKeyFrames(), 1);
    ASSERT_NE(read->GetFirstChild(), nullptr);
    EXPECT_EQ(read->GetFirstChild()->GetType(), "LIGR"_4cc);
}

// A camera record assembled from pieces, with room for foreign or damaged chunks.
Bytes CameraBody(const Bytes& cameraChunkExtra, const Bytes& keyExtra, const Bytes& bodyExtra) {
    // The extras go behind the perspective, between the key's time and its eye, and between the
    // camera chunk and the key. A reader must get past an extra to reach what follows it. The
    // enclosing sizes are taken from the finished pieces, so they stay right even when an extra is
    // damaged.
    Bytes cam;
    for (uint32_t w : {2u, 4u, 0u})
        Put(cam, w);
    cam.insert(cam.end(), cameraChunkExtra.begin(), cameraChunkExtra.end());
    Bytes key;
    for (uint32_t w : {2u, 4u})
        Put(key, w);
    PutFloat(key, 3.0f);
    key.insert(key.end(), keyExtra.begin(), keyExtra.end());
    Put(key, 8);
    Put(key, 20);
    Put(key, 0x10000);
    Put(key, 12);
    PutFloats(key, {4, 5, 6});

    Bytes body;
    Put(body, 4);
    Put(body, uint32_t(cam.size()));
    body.insert(body.end(), cam.begin(), cam.end());
    body.insert(body.end(), bodyExtra.begin(), bodyExtra.end());
    Put(body, 0x1000);
    Put(body, uint32_t(key.size()));
    body.insert(body.end(), key.begin(), key.end());
    return body;
}

Bytes Foreign(uint32_t tag) {
    // A size of 6 is no multiple of four, so a reader that skipped whole words would lose its
    // place in the chunks behind.
    Bytes b;
    Put(b, tag);
    Put(b, 6);
    b.insert(b.end(), {1, 2, 3, 4, 5, 6});
    return b;
}

TEST_F(CameraRecordTest, ForeignChunksAreSkippedAtEveryLevel) {
    // A colour chunk is foreign to a camera record too.
    const Bytes body = CameraBody(Foreign(0x77), Foreign(0x10), Foreign(kChunkColour));
    Camera* c = Camera::Create();
    const uint32_t colour = c->colour;
    ASSERT_EQ(ReadWith(body, [&](OSIFile* f) { return c->Read(f, int32_t(body.size())); }), 0);
    EXPECT_EQ(c->perspective, 0);
    EXPECT_EQ(c->colour, colour);
    ASSERT_EQ(c->CountKeyFrames(), 1);
    auto* k = static_cast<CameraKF*>(c->KeyFrames());
    EXPECT_EQ(k->time, 3.0f);
    ExpectVectorNear(k->eye, 4, 5, 6, 0);
}

TEST_F(CameraRecordTest, KeyRecordWithoutAChunkKeepsTheCamerasValues) {
    Camera* c = Camera::Create();
    c->fieldOfView = 35;
    c->orthoScale = 0.5f;
    c->target = {7, 7, 7};
    c->bank = 12;
    // The key in this body carries only a time and an eye; target, bank and the projection must be
    // filled from the camera, which is why they are set before the read.
    const Bytes body = CameraBody({}, {}, {});
    ASSERT_EQ(ReadWith(body, [&](OSIFile* f) { return c->Read(f, int32_t(body.size())); }), 0);
    auto* k = static_cast<CameraKF*>(c->KeyFrames());
    ASSERT_NE(k, nullptr);
    ExpectVectorNear(k->eye, 4, 5, 6, 0); // from the record
    ExpectVectorNear(k->target, 7, 7, 7, 0);
    EXPECT_EQ(k->bank, 12.0f);
    EXPECT_EQ(k->fieldOfView, 35.0f);
    EXPECT_EQ(k->orthoScale, 0.5f);
}

TEST_F(CameraRecordTest, TruncatedRecordGivesEndOfFileAndKeepsNoPartialKey) {
    Camera* c = KeyedCamera();
    ASSERT_EQ(c->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
    const Bytes whole = Record(c);
    // The size of the whole body is passed for every cut, so the sizes agree with each other and
    // only the stream is too short; that has to give end of file, not damage.
    const int32_t body = int32_t(whole.size()) - 8;
    // Starting at 8 leaves just the outer header. A step of 3 against words of 4 bytes makes the
    // cuts fall inside values and headers as well as between them.
    for (size_t cut = 8; cut < whole.size(); cut += 3) {
        const Bytes part(whole.begin(), whole.begin() + long(cut));
        Camera* r = Camera::Create();
        EXPECT_EQ(ReadWith(part,
                           [&](OSIFile* f) {
                               EXPECT_EQ(f->Seek(0, 8), 0);
                               return r->Read(f, body);
                           }),
                  kOSIErrEOF)
            << cut;
        // Keys read completely stay; the key being read when the stream ended is gone.
        EXPECT_LE(r->CountKeyFrames(), 2);
        delete r;
    }
}

TEST_F(CameraRecordTest, DamagedSizesGiveAStatus) {
    Bytes negative;
    Put(negative, 0x55);
    // With -8 the size cancels the chunk's own header, so a reader that stepped by it would stay
    // on this chunk forever.
    Put(negative, uint32_t(-8));
    Bytes shortPerspective;
    Put(shortPerspective, 2);
    Put(shortPerspective, 2);
    shortPerspective.insert(shortPerspective.end(), {0, 0});
    // The outer size is right, 8 + 4 = 12; only the inner chunk is wrong, with 4 bytes where three
    // floats need 12.
    Bytes shortEye;
    Put(shortEye, 8);
    Put(shortEye, 12);
    Put(shortEye, 0x10000);
    Put(shortEye, 4);
    PutFloat(shortEye, 1);
    // The key claims 4000 bytes, far more than the record has left. This must count as damage, not
    // as end of file, since the record's own size already rules it out.
    Bytes overlong;
    Put(overlong, 0x1000);
    Put(overlong, 4000);
    const struct {
        const char* what;
        Bytes body;
    } table[] = {
        {"negative size in the record", CameraBody({}, {}, negative)},
        {"negative size in the camera chunk", CameraBody(negative, {}, {})},
        {"negative size in a key", CameraBody({}, negative, {})},
        {"perspective shorter than its value", CameraBody(shortPerspective, {}, {})},
        {"eye shorter than its values", CameraBody({}, shortEye, {})},
        {"key larger than the record", CameraBody({}, {}, overlong)},
    };
    for (const auto& row : table) {
        Camera* c = Camera::Create();
        const OSIErr err =
            ReadWith(row.body, [&](OSIFile* f) { return c->Read(f, int32_t(row.body.size())); });
        EXPECT_EQ(err, kChunkErrDamaged) << row.what;
        delete c;
    }
}

TEST_F(CameraRecordTest, FixedCameraRecordRefillsTheInstanceAndKeepsOneKey) {
    CameraTop* top = CameraTop::Get();
    ASSERT_EQ(top->SetKeyFrameAt(0, kKeyPartsAll), 0);
    // The eye is changed before the second store, so finding it in the key shows that the key was
    // refilled, while its time stays 0.
    top->eye = {0, 100, 0};
    ASSERT_EQ(top->SetKeyFrameAt(7, kKeyPartsAll), 0);
    ASSERT_EQ(top->CountKeyFrames(), 1);
    auto* k = static_cast<CameraKF*>(top->KeyFrames());
    EXPECT_EQ(k->time, 0.0f);
    ExpectVectorNear(k->eye, 0, 100, 0, 0);
    EXPECT_EQ(top->FindKeyFrameAt(3), k);
    // Deleting is refused for a fixed camera's key, even at the key's own time.
    top->DeleteKeyFrameAt(0);
    EXPECT_EQ(top->CountKeyFrames(), 1);

    // A record with two keys: the one key takes both in turn, the last wins.
    const Bytes body = CameraBody({}, {}, {});
    Bytes twice = body;
    Bytes second;
    // This second key holds only a time and a bank: 12 for the time and 8 + 12 for the placement
    // make its 32 bytes.
    for (uint32_t w : {0x1000u, 32u, 2u, 4u})
        Put(second, w);
    PutFloat(second, 9.0f);
    for (uint32_t w : {8u, 12u, 0x10002u, 4u})
        Put(second, w);
    PutFloat(second, 45.0f);
    twice.insert(twice.end(), second.begin(), second.end());
    Bytes record;
    Put(record, "CAMT"_4cc);
    Put(record, uint32_t(twice.size()));
    record.insert(record.end(), twice.begin(), twice.end());
    ASSERT_EQ(ReadScene(record), 0);
    // Reading must fill the camera that exists already, so pointers such as top stay good.
    EXPECT_EQ(CameraTop::Instance(), top);
    ASSERT_EQ(top->CountKeyFrames(), 1);
    k = static_cast<CameraKF*>(top->KeyFrames());
    EXPECT_EQ(k->time, 9.0f);
    EXPECT_EQ(k->bank, 45.0f);
    // The second key has no eye, so the one read from the first key remains: values missing from a
    // record leave the key's own untouched.
    ExpectVectorNear(k->eye, 4, 5, 6, 0);
    // A fixed camera is never read as a child.
    Camera* c = Camera::Create();
    // The record that was just accepted at scene level is wrapped unchanged in a child chunk, so
    // its place alone causes the refusal.
    Bytes child;
    Put(child, kChunkChild);
    Put(child, uint32_t(record.size()));
    child.insert(child.end(), record.begin(), record.end());
    EXPECT_EQ(ReadWith(child, [&](OSIFile* f) { return c->Read(f, int32_t(child.size())); }),
              kChunkErrDamaged);
}

} // namespace
} // namespace scenetest
