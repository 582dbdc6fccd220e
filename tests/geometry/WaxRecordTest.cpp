// The 'WAX ' record and its keyframes: chunk sizes and layout, a document round trip, long and
// unknown chunks, keys of another grid size (kept, not blended), and a table of damaged records
// that must read as status 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

// Builds 'WAX ' records byte by byte and passes them through the reader and writer, checking
// sizes, layout, values and status codes. Small builders make single chunks, operator+ joins them,
// and WaxRecord puts the header on last, so a test can spoil one field and leave the rest well
// formed. Reading restores the grid's dimensions and the keys but not the field: the grid holds -1
// until SetTime evaluates the keys, so tests that compare fields call it first. The fixture
// registers the Wax type ahead of each test body.
class WaxRecordTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        Wax::RegisterType();
    }
};

uint32_t FloatBits(float f) {
    // Copies the bits rather than converting the value, so 1.5f is stored as its float pattern and
    // not as the integer 1.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A record: header, then the given chunks.
Bytes WaxRecord(const Bytes& chunks) {
    Bytes b;
    Put(b, "WAX "_4cc);
    // The length counts the chunks only, not these 8 header bytes: one plain grid chunk gives 32
    // in a record of 40 bytes.
    Put(b, uint32_t(chunks.size()));
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes GridChunk(int32_t nx, int32_t ny, int32_t nz, int extra = 0, float sizeY = 20.0f) {
    Bytes b;
    Put(b, 4);
    // 24 is three counts and three sizes of 4 bytes each. Extra bytes are included in the declared
    // size, so with extra = 4 the chunk says 28 and stays consistent with what follows it.
    Put(b, uint32_t(24 + extra));
    for (int32_t n : {nx, ny, nz})
        Put(b, uint32_t(n));
    for (float s : {10.0f, sizeY, 30.0f})
        Put(b, FloatBits(s));
    for (int i = 0; i < extra; ++i)
        b.push_back(0xEE);
    return b;
}

// A grid chunk whose payload ends before the last size.
Bytes ShortGridChunk() {
    Bytes b;
    Put(b, 4);
    // The declared 20 matches the five words written, so the only thing wrong is the absent sixth
    // value; the chunk's framing is still correct.
    Put(b, 20);
    for (uint32_t v : {4u, 4u, 4u, FloatBits(1.0f), FloatBits(1.0f)})
        Put(b, v);
    return b;
}

// A keyframe chunk holding a values chunk of n declared values and `actual` written ones.
Bytes KeyChunk(int32_t n, int32_t actual, float fill = 0.25f) {
    Bytes body;
    Put(body, 0x200);
    // The chunk size follows the values really written while the count below is whatever the
    // caller claims. KeyChunk(64, 63) declares 4 + 252 = 256 bytes, though 64 values need 260.
    Put(body, uint32_t(4 + 4 * actual));
    Put(body, uint32_t(n));
    for (int i = 0; i < actual; ++i)
        Put(body, FloatBits(fill));
    Bytes b;
    Put(b, 0x1000);
    Put(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Takes the left side by value so it can be extended and returned. Lengths already written are not
// updated, so chunks have to be joined before WaxRecord or a key header measures them.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(WaxRecordTest, GridChunkAloneAndKeySizes) {
    Wax* w = Wax::Create(4, 4, 4);
    w->size = {1.5f, 2.5f, 3.5f};
    int32_t size = 0;
    // A null file makes Write report the size without writing. The third argument selects what is
    // counted: 4 gives the header and grid chunk, 8 + 8 + 24 = 40, and 0 leaves just the 8-byte
    // header.
    ASSERT_EQ(w->Write(nullptr, &size, 4), 0);
    EXPECT_EQ(size, 40);
    const Bytes b = Record(w, 4);
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(Word(b, 0), "WAX "_4cc);
    EXPECT_EQ(Word(b, 4), 32u);
    EXPECT_EQ(Word(b, 8), 4u);
    EXPECT_EQ(Word(b, 12), 24u);
    EXPECT_EQ(Word(b, 16), 4u);
    EXPECT_EQ(Word(b, 24), 4u);
    EXPECT_EQ(Word(b, 28), FloatBits(1.5f));
    EXPECT_EQ(Word(b, 36), FloatBits(3.5f));
    ASSERT_EQ(w->Write(nullptr, &size, 0), 0);
    EXPECT_EQ(size, 8);

    WaxKF* key = WaxKF::Create(64);
    ASSERT_EQ(key->Write(nullptr, &size, 0xFFFFFFFF), 0);
    EXPECT_EQ(size, 408);
    const Bytes kb = WriteWith([&](OSIFile* f) { return key->Write(f, nullptr, 0xFFFFFFFF); });
    EXPECT_EQ(kb.size(), 408u);
    delete key;
    WaxKF* none = WaxKF::Create(0);
    ASSERT_EQ(none->WriteValuesChunk(nullptr, &size, 0x200), 0);
    // With no values, the chunk is still its 8-byte header and a 4-byte count of zero.
    EXPECT_EQ(size, 12);
    delete none;
}

TEST_F(WaxRecordTest, RecordReadsBackTheSameAndEvaluatesToTheField) {
    MaterialType material;
    Wax* w = Wax::Create(10, 9, 8);
    w->size = {5, 6, 7};
    w->name = "Lump";
    int32_t lo[3], hi[3];
    w->AddEllipsoid({4.5f, 4, 3.5f}, {3, 3, 2}, 1.5f, lo, hi);
    ASSERT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    w->Regenerate();
    const int32_t faces = w->CountFaces(false);
    // 720 is 10 * 9 * 8, the whole grid. The copy is taken after Regenerate, as the field the
    // stored key has to reproduce.
    const std::vector<float> field(w->grid->Values(), w->grid->Values() + 720);
    const Bytes b = Record(w);
    int32_t declared = 0;
    ASSERT_EQ(w->Write(nullptr, &declared, 0xFFFFFFFF), 0);
    EXPECT_EQ(int32_t(b.size()), declared);

    OSIErr status = 0;
    auto* back = static_cast<Wax*>(ReadRecord(b, &status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->grid->nx, 10);
    EXPECT_EQ(back->grid->nz, 8);
    EXPECT_EQ(back->size.y, 6.0f);
    EXPECT_EQ(back->grid->Values()[100], -1.0f); // the field waits for the keys
    ASSERT_EQ(back->SetTime(0.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(std::vector<float>(back->grid->Values(), back->grid->Values() + 720), field);
    EXPECT_EQ(back->CountFaces(false), faces);
    back->AdoptLoadedIds();
    EXPECT_EQ(Record(back), b);
}

TEST_F(WaxRecordTest, LongGridChunksAndUnknownKeyChunksAreSteppedOver) {
    Bytes unknown;
    Put(unknown, 0x400);
    Put(unknown, 8);
    Put(unknown, 1);
    Put(unknown, 2);
    Bytes key = KeyChunk(64, 64);
    // An unknown sub-chunk ahead of the values: the key body grows by its 16 bytes.
    Bytes body(key.begin() + 8, key.end());
    // The body goes from 8 + 4 + 256 = 268 bytes to 284, which is why the key header is rebuilt
    // below instead of reusing the one from KeyChunk.
    body = unknown + body;
    Bytes wrapped;
    Put(wrapped, 0x1000);
    Put(wrapped, uint32_t(body.size()));
    OSIErr status = 0;
    auto* w =
        static_cast<Wax*>(ReadRecord(WaxRecord(GridChunk(4, 4, 4, 4) + wrapped + body), &status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size.z, 30.0f);
    ASSERT_EQ(w->CountKeyFrames(), 1);
    // The last of the 64 values is checked because a skip of the wrong length, here or in the grid
    // chunk's four spare bytes, would shift it.
    EXPECT_EQ(static_cast<WaxKF*>(w->KeyFrames())->values[63], 0.25f);
}

TEST_F(WaxRecordTest, DamagedRecordsReadAsStatusOne) {
    struct Case {
        const char* what;
        Bytes record;
    };
    // Two cases aim at 32-bit arithmetic: 1024 * 1024 * 4096 is 2^32, which wraps to 0, and
    // 0x40000000 values of 4 bytes wrap the same way, making the size look like the 4 bytes
    // present.
    const Case cases[] = {
        {"count 0", WaxRecord(GridChunk(0, 4, 4))},
        {"count 1", WaxRecord(GridChunk(4, 1, 4))},
        {"negative count", WaxRecord(GridChunk(4, 4, -8))},
        {"count past the limit", WaxRecord(GridChunk(4, 4, 1025))},
        {"product past the limit", WaxRecord(GridChunk(1024, 1024, 1024))},
        {"products that wrap in 32 bits", WaxRecord(GridChunk(1024, 1024, 4096))},
        {"short grid chunk", WaxRecord(ShortGridChunk())},
        {"values chunk shorter than its count", WaxRecord(GridChunk(4, 4, 4) + KeyChunk(64, 63))},
        {"values chunk longer than its count", WaxRecord(GridChunk(4, 4, 4) + KeyChunk(63, 64))},
        {"negative value count", WaxRecord(GridChunk(4, 4, 4) + KeyChunk(-1, 0))},
        {"huge value count", WaxRecord(GridChunk(4, 4, 4) + KeyChunk(0x40000000, 0))},
        {"size 0", WaxRecord(GridChunk(4, 4, 4, 0, 0.0f))},
        {"negative size", WaxRecord(GridChunk(4, 4, 4, 0, -20.0f))},
        {"size not a number", WaxRecord(GridChunk(4, 4, 4, 0, std::nanf("")))},
        {"infinite size", WaxRecord(GridChunk(4, 4, 4, 0, INFINITY))},
    };
    for (const Case& c : cases) {
        OSIErr status = 0;
        Object* o = ReadRecord(c.record, &status);
        EXPECT_EQ(status, kChunkErrDamaged) << c.what;
        EXPECT_EQ(o, nullptr) << c.what;
    }
    EXPECT_EQ(Object::RootList(), nullptr); // nothing half-read stays in the scene
}

TEST_F(WaxRecordTest, KeysOfAnotherGridSizeStayAndStopTheBlend) {
    struct Case {
        const char* what;
        Bytes record;
        std::vector<int32_t> counts; // the keys' value counts, in list order
    };
    // The grids need 64, 125 and 27 values. In the last case the first key fits and the second
    // does not, so one misfit is enough to stop the blend.
    const Case cases[] = {
        {"key of another grid", WaxRecord(GridChunk(4, 4, 4) + KeyChunk(27, 27)), {27}},
        {"key before a grid it does not fit",
         WaxRecord(KeyChunk(64, 64) + GridChunk(5, 5, 5)),
         {64}},
        {"keys that disagree",
         WaxRecord(GridChunk(3, 3, 3) + KeyChunk(27, 27) + KeyChunk(8, 8)),
         {27, 8}},
    };
    for (const Case& c : cases) {
        // Starts at 1 so that the check for 0 passes only if the reader sets it.
        OSIErr status = 1;
        auto* w = static_cast<Wax*>(ReadRecord(c.record, &status));
        ASSERT_EQ(status, 0) << c.what;
        ASSERT_NE(w, nullptr) << c.what;
        std::vector<int32_t> counts;
        for (ObjectKF* k = w->KeyFrames(); k; k = k->next)
            counts.push_back(static_cast<WaxKF*>(k)->ValueCount());
        EXPECT_EQ(counts, c.counts) << c.what;
        // Evaluating leaves the field (-1 everywhere) and the matrix as they were.
        w->localMatrix.Translate(1.0f, 2.0f, 3.0f);
        // The matrix is moved off its loaded state first, so a SetTime that reset it would show
        // up.
        const OSIMatrix before = w->localMatrix;
        ASSERT_EQ(w->SetTime(0.0f, 0x7FFFFFFF), 0) << c.what;
        const std::vector<float> field(w->grid->Values(),
                                       w->grid->Values() + w->grid->ValueCount());
        EXPECT_EQ(field, std::vector<float>(field.size(), -1.0f)) << c.what;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(w->localMatrix[i], before[i]) << c.what;
        // Saved as it stands, the record opens again with the same keys.
        w->AdoptLoadedIds();
        const Bytes again = Record(w);
        // The bytes are already in `again`, and w is not used past this point.
        Object::DeleteScene();
        auto* back = static_cast<Wax*>(ReadRecord(again, &status));
        ASSERT_EQ(status, 0) << c.what;
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_EQ(back->CountKeyFrames(), int32_t(c.counts.size())) << c.what;
        Object::DeleteScene();
    }
}

TEST_F(WaxRecordTest, ValuesChunkOfAnotherCountResizesTheKey) {
    WaxKF* key = WaxKF::Create(64);
    const Bytes whole = KeyChunk(27, 27, 0.5f);
    // Drops the 8-byte key header, since Read is given the key's body and its length: 8 + 4 + 108
    // = 120 bytes for 27 values.
    const Bytes chunk(whole.begin() + 8, whole.end());
    ASSERT_EQ(ReadWith(chunk, [&](OSIFile* f) { return key->Read(f, int32_t(chunk.size())); }), 0);
    EXPECT_EQ(key->ValueCount(), 27);
    EXPECT_EQ(key->values[26], 0.5f);
    delete key;
}

} // namespace
} // namespace geomtest
