// Brush tips as records and thumbnails: every preset and stock brush written, read and written
// again byte for byte; records with values that are not finite refused (and passed over by the
// set's loader, which keeps the others); the thumbnail's mound taken from the preview pools and
// given back, its side count, its noise repeatable, and the default brush's picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/draw/OSINoise.h"
#include "platform/io/OSIFile.h"
#include "scene/object/MeshRecords.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/fixtures/ListCount.h"
#include "tests/fixtures/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

class BrushRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OSIInitNoise(), 0);
        savedProgram_ = OSIProgramFolder();
        OSISetProgramFolder(dir.File("program"));
        OSISetUserResourceFolder(dir.File("user"));
    }
    void TearDown() override {
        Brush::DeleteAll();
        OSISetUserResourceFolder("");
        OSISetProgramFolder(savedProgram_);
    }
    Bytes Write(const Brush& b) {
        OSIFile f;
        EXPECT_EQ(f.SetPath(dir.File("rec")), 0);
        EXPECT_EQ(f.Open(1), 0);
        EXPECT_EQ(b.Write(&f, nullptr, ~0u), 0);
        EXPECT_EQ(f.Truncate(), 0);
        EXPECT_EQ(f.Close(), 0);
        return dir.Read("rec");
    }
    // Reads a whole record (tag and size first) into the brush; the status of Read and where
    // the stream stands after it.
    OSIErr Read(Brush& b, const Bytes& record, int32_t* endsAt = nullptr) {
        std::ofstream(dir.SystemFile("in"), std::ios::binary)
            .write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        OSIFile f;
        EXPECT_EQ(f.SetPath(dir.File("in")), 0);
        EXPECT_EQ(f.Open(0), 0);
        int32_t tag = 0, size = 0;
        EXPECT_EQ(f.ReadLong(&tag), 0);
        EXPECT_EQ(f.ReadLong(&size), 0);
        const OSIErr err = b.Read(&f, size);
        if (endsAt) *endsAt = f.Position();
        (void)f.Close();
        return err;
    }
    static void PutFloat(Bytes& b, size_t at, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(u >> (24 - 8 * i));
    }

    TempDir dir;

private:
    std::string savedProgram_;
};

TEST_F(BrushRecordTest, EveryPresetAndStockBrushWritesReadsAndWritesTheSameBytes) {
    Brush* into = Brush::Create();
    ASSERT_NE(into, nullptr);
    std::vector<Brush*> sources;
    for (int kind = 0; kind <= 10; ++kind) {
        Brush* b = Brush::Create();
        ASSERT_NE(b, nullptr);
        b->SetPreset(kind);
        sources.push_back(b);
    }
    Brush* firstStock = nullptr;
    Brush::CreateStockBrushes();
    for (Brush* b = sources.back()->next; b; b = b->next) {
        if (!firstStock) firstStock = b;
        sources.push_back(b);
    }
    ASSERT_EQ(sources.size(), 11u + 14u);
    for (size_t i = 0; i < sources.size(); ++i) {
        const Bytes first = Write(*sources[i]);
        ASSERT_EQ(first.size(), 144u);
        ASSERT_EQ(Read(*into, first), 0) << i;
        EXPECT_EQ(Write(*into), first) << i;
        EXPECT_EQ(std::memcmp(into->table, sources[i]->table, sizeof into->table), 0) << i;
    }
}

TEST_F(BrushRecordTest, AValueNotFiniteIsADamagedRecordAndTheBrushStays) {
    Brush* src = Brush::Create();
    Brush* b = Brush::Create();
    ASSERT_TRUE(src && b);
    src->SetPreset(1);
    const Bytes good = Write(*src);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        size_t offset;
        float value;
    };
    for (const Case& c : {Case{"NaN in a control y", 12 + 8 * 5, nan},
                          Case{"+inf in a control x", 8 + 8 * 3, inf},
                          Case{"NaN noise", 140, nan}}) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        PutFloat(bad, c.offset, c.value);
        b->SetPreset(4);
        const Bytes before = Write(*b);
        int32_t endsAt = 0;
        EXPECT_EQ(Read(*b, bad, &endsAt), 1);
        EXPECT_EQ(endsAt, 144) << "read whole, the next record follows";
        EXPECT_EQ(Write(*b), before);
        for (float v : b->table)
            EXPECT_TRUE(std::isfinite(v));
    }
    // What the record may hold: a noise outside 0..1 and any side count.
    for (const auto& [noise, sides] : {std::pair{1.5f, 0}, std::pair{-0.25f, 2}, std::pair{0.f, 40}}) {
        Bytes odd = good;
        PutFloat(odd, 140, noise);
        for (int i = 0; i < 4; ++i)
            odd[136 + size_t(i)] = uint8_t(uint32_t(sides) >> (24 - 8 * i));
        ASSERT_EQ(Read(*b, odd), 0);
        EXPECT_EQ(b->noise, noise);
        EXPECT_EQ(b->segments, sides);
    }
}

TEST_F(BrushRecordTest, TheLoaderPassesOverADamagedRecordAndKeepsTheOthers) {
    Bytes set;
    for (int32_t sides : {5, 6, 7}) {
        Brush* b = Brush::Create();
        ASSERT_NE(b, nullptr);
        b->segments = sides;
        const Bytes r = Write(*b);
        set.insert(set.end(), r.begin(), r.end());
    }
    Brush::DeleteAll();
    PutFloat(set, 144 + 12, std::numeric_limits<float>::quiet_NaN()); // the middle one's y0
    OSIFileSpec spec;
    ASSERT_EQ(spec.SetToUserResource("PREF"_4cc, 129), 0);
    std::ofstream(SystemPath(spec.PathStd()), std::ios::binary)
        .write(reinterpret_cast<const char*>(set.data()), std::streamsize(set.size()));
    BrushPalette::LoadBrushes();
    std::vector<int32_t> sides;
    for (Brush* b = Brush::FirstBrush(); b; b = b->next)
        sides.push_back(b->segments);
    EXPECT_EQ(sides, (std::vector<int32_t>{5, 7}));
}

TEST_F(BrushRecordTest, TheMoundComesFromThePoolsAndGoesBack) {
    ASSERT_EQ(Brush::InitPreviewPools(), 0);
    ASSERT_EQ(ListCount(Brush::vertexPool), 513);
    ASSERT_EQ(ListCount(Brush::facePool), 992);
    Brush* b = Brush::Create();
    ASSERT_NE(b, nullptr);
    struct Case {
        int32_t segments, sides;
    };
    for (const Case& c : {Case{32, 32}, Case{0, 3}, Case{2, 3}, Case{40, 32}, Case{5, 5}}) {
        SCOPED_TRACE(c.segments);
        b->segments = c.segments;
        EXPECT_EQ(b->PreviewSides(), c.sides);
        ASSERT_TRUE(b->BuildPreviewMesh());
        EXPECT_EQ(ListCount(b->previewVertices), 16 * c.sides + 1);
        EXPECT_EQ(ListCount(b->previewFaces), 31 * c.sides);
        EXPECT_EQ(ListCount(Brush::vertexPool), 513 - (16 * c.sides + 1));
        EXPECT_EQ(ListCount(Brush::facePool), 992 - 31 * c.sides);
        b->PlacePreviewVertices();
        // Every face's normal points up, out of the mound seen from above.
        for (MeshFace* f = b->previewFaces; f; f = f->next)
            EXPECT_GT(f->normal.y, 0.0f);
        b->ReleasePreviewMesh();
        EXPECT_EQ(b->previewVertices, nullptr);
        EXPECT_EQ(ListCount(Brush::vertexPool), 513);
        EXPECT_EQ(ListCount(Brush::facePool), 992);
    }
    // A thumbnail leaves the pools whole.
    b->segments = 32;
    b->RenderPreview();
    EXPECT_EQ(ListCount(Brush::vertexPool), 513);
    EXPECT_EQ(ListCount(Brush::facePool), 992);
}

TEST_F(BrushRecordTest, NoisyThumbnailsRepeatAndTheDefaultOneMatchesItsPicture) {
    Brush* b = Brush::Create();
    ASSERT_NE(b, nullptr);
    b->RenderPreview();
    const rescomp::Picture plain = golden::FromImage(*b->preview);
    EXPECT_EQ(golden::CountDiffering(plain, golden::Load(plain, "sculpt/golden/brush-thumbnail")),
              0);
    // The backdrop where the mound does not reach, worked out from its rule: at the top left
    // corner a = 2 x 48, k = 26, r = 99, grey 64 + 78; above the middle k = 0, r = 96.
    EXPECT_EQ(plain.pixels[0] & 0xFFFFFFu, 0x8E8E8Eu);
    EXPECT_EQ(plain.pixels[27] & 0xFFFFFFu, 0x8F8F8Fu);
    // The mound's lit side is orange: more red than green, more green than blue.
    const uint32_t lit = plain.pixels[size_t(14 * 54 + 22)];
    EXPECT_GT((lit >> 16) & 0xFF, (lit >> 8) & 0xFF);
    EXPECT_GT((lit >> 8) & 0xFF, lit & 0xFF);
    b->noise = 1.0f;
    b->RenderPreview();
    const rescomp::Picture first = golden::FromImage(*b->preview);
    (void)OSINoiseNextRandom(); // the shared sequence moved on between the two
    b->RenderPreview();
    EXPECT_EQ(golden::CountDiffering(first, golden::FromImage(*b->preview)), 0);
    EXPECT_GT(golden::CountDiffering(first, plain), 0);
}

} // namespace
