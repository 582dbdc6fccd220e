// Brush tips: presets, the falloff table and the 144-byte record.
#include <gtest/gtest.h>

#include <vector>

#include "palettes/brush/Brush.h"
#include "platform/draw/OSINoise.h"
#include "platform/io/OSIFile.h"
#include "tests/fixtures/TempDir.h"

namespace {

// Checks brush tips on their own: the record they are stored in, the falloff table worked out from
// a preset's points, and the list that links the brushes. The list is shared by the whole program,
// so each test ends by emptying it. A brush taken out with Unlink is no longer covered by that and
// has to be deleted by whoever took it.
class BrushTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OSIInitNoise(), 0); }
    void TearDown() override { Brush::DeleteAll(); }
    TempDir dir;
};

TEST_F(BrushTest, TheDefaultBrushRecord) {
    Brush* b = Brush::Create();
    ASSERT_NE(b, nullptr);
    int32_t size = 0;
    // With no file, Write only reports the record's size.
    ASSERT_EQ(b->Write(nullptr, &size, 0), 0);
    EXPECT_EQ(size, 144);
    OSIFile f;
    ASSERT_EQ(f.SetPath(dir.File("b")), 0);
    ASSERT_EQ(f.Open(1), 0);
    ASSERT_EQ(b->Write(&f, nullptr, ~0u), 0);
    ASSERT_EQ(f.Close(), 0);
    const std::vector<uint8_t> bytes = dir.Read("b");
    ASSERT_EQ(bytes.size(), 144u);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 16);
    // Big-endian: the tag, the body size 0x88 = 136 (144 less the 8 bytes of tag and size), then
    // the floats 0 and 1.
    EXPECT_EQ(head, (std::vector<uint8_t>{0x42, 0x52, 0x53, 0x48, 0, 0, 0, 0x88, 0, 0, 0, 0, 0x3F,
                                          0x80, 0, 0}));
    const std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0, 0, 0, 0x20, 0, 0, 0, 0}));
    // Read back into another brush.
    Brush* c = Brush::Create();
    ASSERT_NE(c, nullptr);
    // Gives c a different table first; otherwise two new brushes would match even if Read did
    // nothing.
    c->SetPreset(4);
    ASSERT_EQ(f.Open(0), 0);
    int32_t tag = 0, body = 0;
    ASSERT_EQ(f.ReadLong(&tag), 0);
    ASSERT_EQ(f.ReadLong(&body), 0);
    ASSERT_EQ(c->Read(&f, body), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(c->table[i], b->table[i]);
}

TEST_F(BrushTest, PresetTables) {
    Brush* b = Brush::Create();
    ASSERT_NE(b, nullptr);
    b->SetPreset(1); // cone
    EXPECT_FLOAT_EQ(b->table[0], 1.0f);
    // Sample 128 lies at 128 / 255 of the radius, where the cone has fallen to about 0.498.
    EXPECT_NEAR(b->table[128], 0.5f, 0.01f);
    EXPECT_EQ(b->table[255], 0.0f);
    b->SetPreset(4); // ring
    // The ring is highest at its last sample but one and drops to 0 at the rim.
    EXPECT_FLOAT_EQ(b->table[254], 1.0f);
    EXPECT_EQ(b->table[255], 0.0f);
    EXPECT_EQ(b->ProfileValue(1.0f), 0.0f);
    EXPECT_EQ(b->ProfileValue(-0.2f), b->table[0]);
    // 0.5 x 255 = 127.5, halfway between two samples, so the result is their mean.
    EXPECT_FLOAT_EQ(b->ProfileValue(0.5f), 0.5f * (b->table[127] + b->table[128]));
    b->SetPreset(6); // terraces
    EXPECT_EQ(b->points[4][1], 1.0f);
    EXPECT_EQ(b->points[5][1], 0.6666667f);
    EXPECT_EQ(b->points[10][1], 0.33333334f);
    b->SetPreset(0);
    EXPECT_FLOAT_EQ(b->points[0][1], 1.0f);
    EXPECT_NEAR(b->points[15][1], 0.0f, 1e-6);
}

TEST_F(BrushTest, StockBrushesAndTheList) {
    Brush::CreateStockBrushes();
    EXPECT_EQ(Brush::Count(), Brush::kStockCount);
    int32_t n = 0;
    for (Brush* b = Brush::FirstBrush(); b; b = b->next, ++n) {
        ASSERT_NE(b->preview, nullptr);
        if (n == 8) {
            EXPECT_EQ(b->segments, 4);
        }
        if (n == 12) {
            EXPECT_FLOAT_EQ(b->noise, 0.5f);
        }
    }
    Brush* second = Brush::FirstBrush()->next;
    second->Unlink();
    EXPECT_EQ(Brush::Count(), Brush::kStockCount - 1);
    // Unlinking also drops the preview, while the brush itself lives on until the delete below.
    EXPECT_EQ(second->preview, nullptr);
    delete second;
}

// The segment counts serve only as labels, so the order of the list can be read back as numbers.
TEST_F(BrushTest, NewBrushesGoAtTheEndWhicheverWasTakenOut) {
    auto make = [](int32_t sides) {
        Brush* b = Brush::Create();
        EXPECT_NE(b, nullptr);
        if (b) b->segments = sides;
        return b;
    };
    auto order = [] {
        std::vector<int32_t> out;
        for (Brush* b = Brush::FirstBrush(); b; b = b->next)
            out.push_back(b->segments);
        // The stored count must agree with a walk through the links.
        EXPECT_EQ(Brush::Count(), int32_t(out.size()));
        return out;
    };
    Brush* a = make(1);
    make(2);
    Brush* c = make(3);
    Brush* d = make(4);
    delete d; // the last
    // Appending straight after the last brush was deleted fails if the list still remembers that
    // one as its end.
    make(5);
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 5}));
    a->Unlink(); // the first
    delete a;
    Brush* f = make(6);
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 5, 6}));
    delete c;    // one between
    f->Unlink(); // the last, kept aside (as the palette's private brush is)
    make(7);
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 5, 7}));
    delete f; // not in the list: nothing changes
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 5, 7}));
    Brush::DeleteAll();
    EXPECT_EQ(order(), std::vector<int32_t>{});
    // An emptied list must take new brushes as if it were fresh.
    make(8);
    make(9);
    EXPECT_EQ(order(), (std::vector<int32_t>{8, 9}));
}

} // namespace
