/*
 * Checks the byte layout of light records and how reading copes with unknown, cut-off and damaged
 * chunks. SettingsChunk is nested in KeyRecord, and both build their body first because the size
 * comes before it; the tests compare these bytes with what a light writes or feed them to Read. A
 * light's settings travel in its keys, so a test must call SetKeyFrameAt before writing and
 * SetTime after reading to see them on the light itself.
 */
#include <gtest/gtest.h>

#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using LightRecordTest = CameraLightTest;

void PutFloats(Bytes& b, std::initializer_list<float> v) {
    for (float f : v)
        PutFloat(b, f);
}

// A settings chunk, with the soft-shadow sub-chunk only when asked for.
Bytes SettingsChunk(bool withSoftShadow, const Bytes& extra = {}) {
    Bytes sub;
    Put(sub, 0x10000);
    Put(sub, 12);
    PutFloats(sub, {0.5f, 0.25f, 0.125f});
    for (uint32_t tag : {0x10001u, 0x20000u, 0x20001u}) {
        Put(sub, tag);
        Put(sub, 4);
        PutFloat(sub, tag == 0x10001u ? 2.0f : tag == 0x20000u ? 30.0f : 20.0f);
    }
    // Sits before the soft-shadow sub-chunk, so when both are present a reader has to step over
    // the extra bytes correctly to reach the radius.
    sub.insert(sub.end(), extra.begin(), extra.end());
    if (withSoftShadow) {
        Put(sub, 0x30000);
        Put(sub, 4);
        PutFloat(sub, 3.0f);
    }
    Bytes b;
    Put(b, 4);
    Put(b, uint32_t(sub.size()));
    b.insert(b.end(), sub.begin(), sub.end());
    return b;
}

Bytes KeyRecord(const Bytes& settings, const Bytes& extra = {}) {
    Bytes body;
    for (uint32_t w : {1u, 4u, 11u, 2u, 4u})
        Put(body, w);
    PutFloat(body, 0.25f);
    // Placed between the time and the placement: a wrongly skipped extra chunk would spoil the
    // placement and settings behind it.
    body.insert(body.end(), extra.begin(), extra.end());
    Put(body, 8);
    Put(body, 24);
    PutFloats(body, {1, 2, 3, 4, 5, 6});
    body.insert(body.end(), settings.begin(), settings.end());
    Bytes b;
    Put(b, 0x1000);
    Put(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST_F(LightRecordTest, RecordWithOneKeyIs440GoldenBytes) {
    Light* l = LightSpot::Create();
    l->name = "Spot";
    l->SetId(3);
    l->colour = {0.5f, 0.25f, 0.125f};
    l->intensity = 2;
    l->outerConeAngle = 30;
    l->innerConeAngle = 20;
    l->softShadowRadius = 3;
    l->position = {1, 2, 3};
    l->target = {4, 5, 6};
    ASSERT_EQ(l->SetKeyFrameAt(0.25f, kKeyPartsAll), 0);
    // KeyRecord writes 11 as the key's id, so the key needs that id for the bytes to match.
    l->KeyFrames()->id = 11;
    int32_t size = 0;
    ASSERT_EQ(l->Write(nullptr, &size, 0xFFFFFFFF), 0);
    // 44 bytes of words, 256 of name and a 140-byte key record. The key's body is 24 for id and
    // time, 32 for placement and 76 for settings, plus its 8-byte header. The size word in the
    // record is 440 - 8 = 432.
    EXPECT_EQ(size, 440);
    // size still holds 440 here, so the expected 40 also shows that the call sets the count and
    // does not add to it.
    ASSERT_EQ(l->KeyFrames()->Write(nullptr, &size, kLightKFChunkPlacement), 0);
    EXPECT_EQ(size, 40);

    Bytes expected;
    for (uint32_t w :
         {"LIGS"_4cc, 432u, 1u, 8u, 3u, 0xFFFFFFFFu, 0x8000u, 4u, 0x3B10u, 0x2000u, 256u})
        Put(expected, w);
    PutName(expected, "Spot");
    const Bytes key = KeyRecord(SettingsChunk(true));
    expected.insert(expected.end(), key.begin(), key.end());
    EXPECT_EQ(Record(l), expected);

    const Bytes placementOnly = WriteWith(
        [&](OSIFile* f) { return l->KeyFrames()->Write(f, nullptr, kLightKFChunkPlacement); });
    ASSERT_EQ(placementOnly.size(), 40u);
    // Words are stored high byte first, so byte 7 is the low byte of the size: 40 - 8 = 32.
    EXPECT_EQ(placementOnly[7], 32);
}

TEST_F(LightRecordTest, WriteReadWriteIsByteIdentical) {
    for (OSIType type : {"LIGP"_4cc, "LIGS"_4cc, "LIGR"_4cc}) {
        Light* l = static_cast<Light*>(Object::Create(type));
        l->intensity = 0.75f;
        l->position = {-5, 6, 7};
        ASSERT_EQ(l->SetKeyFrameAt(1, kKeyPartsAll), 0);
        // A child with a key of its own makes the comparison cover nested records as well as the
        // light's own chunks.
        Camera* child = Camera::Create();
        child->Unlink();
        l->AddChild(child);
        ASSERT_EQ(child->SetKeyFrameAt(0, kKeyPartsAll), 0);
        const Bytes first = Record(l);

        Object* fresh = Object::Create(type);
        ASSERT_EQ(ReadWith(first,
                           [&](OSIFile* f) {
                               EXPECT_EQ(f->Seek(0, 8), 0);
                               return fresh->Read(f, int32_t(first.size()) - 8);
                           }),
                  0);
        // Records contain ids, and reading keeps the stored ones apart from the live ones. Without
        // this step the second write would carry different ids and the bytes would not match.
        fresh->AdoptLoadedIds();
        EXPECT_EQ(Record(fresh), first);
        // The settings reach the light at its next evaluation.
        auto* read = static_cast<Light*>(fresh);
        // Reading fills the key but not the light, which still has its default intensity.
        EXPECT_EQ(read->intensity, 1.0f);
        // The one key is at time 1, but a single key holds at every time, so evaluating at 0 gives
        // its exact values.
        ASSERT_EQ(read->SetTime(0, kKeyPartsAll), 0);
        EXPECT_EQ(read->intensity, 0.75f);
        ExpectVectorNear(read->position, -5, 6, 7, 0);
    }
}

TEST_F(LightRecordTest, ForeignChunksAreSkippedAndMissingSettingsKeepTheKeyDefaults) {
    Bytes foreign;
    Put(foreign, 0x5);
    // Two data bytes make this chunk 10 bytes long, so what follows is no longer on a 4-byte
    // boundary: sizes are taken as they stand, without padding.
    Put(foreign, 2);
    foreign.insert(foreign.end(), {9, 9});
    Bytes body;
    body.insert(body.end(), foreign.begin(), foreign.end());
    Put(body, kChunkColour);
    Put(body, 4);
    Put(body, 0x12345678);
    // The foreign chunk now occurs at three levels: in the light's record, in the key and in the
    // settings.
    const Bytes key = KeyRecord(SettingsChunk(false, foreign), foreign);
    body.insert(body.end(), key.begin(), key.end());
    // Flags placed after the key show that reading the key stopped exactly at its end.
    Put(body, 0x8000);
    Put(body, 4);
    Put(body, 0x3B50);

    Light* l = LightParallel::Create();
    const uint32_t colour = l->Object::colour; // the object colour, not the light's
    ASSERT_EQ(ReadWith(body, [&](OSIFile* f) { return l->Read(f, int32_t(body.size())); }), 0);
    EXPECT_EQ(l->flags, 0x3B50u);
    EXPECT_EQ(l->Object::colour, colour);
    auto* k = static_cast<LightKF*>(l->KeyFrames());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->loadedId, 11);
    EXPECT_EQ(k->time, 0.25f);
    ExpectVectorNear(k->target, 4, 5, 6, 0);
    EXPECT_EQ(k->colour, (OSIFloatColor{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(k->intensity, 2.0f);
    EXPECT_EQ(k->innerConeAngle, 20.0f);
    // The settings had no soft-shadow sub-chunk, so this is the key's default and not the 3 that
    // SettingsChunk(true) would store.
    EXPECT_EQ(k->softShadowRadius, 10.0f);
}

TEST_F(LightRecordTest, TruncatedRecordGivesEndOfFile) {
    Light* l = LightSpot::Create();
    ASSERT_EQ(l->SetKeyFrameAt(0, kKeyPartsAll), 0);
    ASSERT_EQ(l->SetKeyFrameAt(1, kKeyPartsAll), 0);
    const Bytes whole = Record(l);
    const int32_t body = int32_t(whole.size()) - 8;
    // Starts at 8 to keep the header whole and stops short of the full size, which would read
    // successfully. Read is told the full body length each time, so it must notice that the data
    // ends early. With two keys, some cuts fall after a complete first key.
    for (size_t cut = 8; cut < whole.size(); cut += 2) {
        const Bytes part(whole.begin(), whole.begin() + long(cut));
        Light* r = LightSpot::Create();
        EXPECT_EQ(ReadWith(part,
                           [&](OSIFile* f) {
                               EXPECT_EQ(f->Seek(0, 8), 0);
                               return r->Read(f, body);
                           }),
                  kOSIErrEOF)
            << cut;
        // Deleting the light after every cut also exercises the cleanup of a partly read record.
        delete r;
    }
}

TEST_F(LightRecordTest, DamagedSizesGiveAStatus) {
    Bytes negative;
    Put(negative, 0x66);
    // Stored as 0xFFFFFFFF, which is -1 as a signed size.
    Put(negative, uint32_t(-1));
    Bytes shortPlacement;
    Put(shortPlacement, 8);
    // 20 bytes hold five floats, one fewer than the six of position and target.
    Put(shortPlacement, 20);
    PutFloats(shortPlacement, {1, 2, 3, 4, 5});
    Bytes shortColour;
    Put(shortColour, 0x10000);
    // 8 bytes hold two floats where a colour needs three.
    Put(shortColour, 8);
    PutFloats(shortColour, {1, 2});
    // A valid flags chunk comes first, so the damage is met after reading has already begun well.
    auto record = [](const Bytes& key) {
        Bytes b;
        Put(b, 0x8000);
        Put(b, 4);
        Put(b, 0);
        b.insert(b.end(), key.begin(), key.end());
        return b;
    };
    const struct {
        const char* what;
        Bytes body;
    } table[] = {
        {"negative size in the record", record(negative)},
        {"negative size in a key", record(KeyRecord(SettingsChunk(true), negative))},
        {"negative size in the settings", record(KeyRecord(SettingsChunk(true, negative)))},
        {"placement shorter than its values", record(KeyRecord({}, shortPlacement))},
        {"colour shorter than its values", record(KeyRecord(SettingsChunk(true, shortColour)))},
    };
    for (const auto& row : table) {
        Light* l = LightRadial::Create();
        EXPECT_EQ(
            ReadWith(row.body, [&](OSIFile* f) { return l->Read(f, int32_t(row.body.size())); }),
            kChunkErrDamaged)
            << row.what;
        // A key whose reading failed must not stay linked to the light, even though its id and
        // time were valid.
        EXPECT_EQ(l->KeyFrames(), nullptr) << row.what;
        delete l;
    }
}

} // namespace
} // namespace scenetest
