/*
 * Exercises the control records that OSIResControl::Create makes from a small index or from a
 * four-character code packed into an integer. The checks cover default size and flags, the labels
 * of the value fields, a read that runs out of bytes, and the linking of records into a chain.
 * Expected values stand in literal tables, and Code turns their text codes into the integers that
 * Create takes and the type field holds.
 */
#include "tests/resedit/ResEditTestSupport.h"

namespace {
using ResControl = ResEditTest;

struct Defaults {
    const char* code;
    int width, height, flags;
};
// A row's position is the index passed to Create, so the order matters: COLR in third place is
// expected from Create(2).
const Defaults kDefaults[] = {
    {"BUTT", 64, 16, 0x10},  {"DBUT", 68, 20, 0x10}, {"COLR", 51, 37, 0x10},
    {"GRUP", 128, 128, 0},   {"CHKB", 64, 16, 0x10}, {"PICT", 64, 64, 0},
    {"USER", 32, 32, 0},     {"RADB", 64, 16, 0x10}, {"TABB", 192, 192, 0x10},
    {"TEXT", 64, 16, 0},     {"EDIT", 64, 16, 0x30}, {"NEDI", 64, 16, 0x30},
    {"SLID", 155, 20, 0x30}, {"SLDR", 64, 16, 0x10}, {"LIST", 128, 128, 0x10},
    {"HSCR", 128, 9, 0x10},  {"VSCR", 9, 128, 0x10}, {"MENU", 64, 18, 0x10},
    {"PRAD", 48, 48, 0x10},  {"ARPU", 64, 18, 0x10},
};

// The first character lands in the top byte, so "BUTT" becomes 0x42555454. The casts to uint8_t
// stop a negative char from spreading its sign into the higher bytes.
OSIType Code(const char* s) {
    return OSIType(uint8_t(s[0])) << 24 | OSIType(uint8_t(s[1])) << 16 |
           OSIType(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}
} // namespace

TEST_F(ResControl, KindDefaultsByIndexAndCode) {
    for (int i = 0; i < 20; ++i) {
        const Defaults& d = kDefaults[i];
        for (int32_t arg : {int32_t(i), int32_t(Code(d.code))}) {
            std::unique_ptr<OSIResControl> c(OSIResControl::Create(arg));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->type, Code(d.code)) << d.code;
            EXPECT_EQ(c->rect.left, 0);
            EXPECT_EQ(c->rect.top, 0);
            EXPECT_EQ(c->rect.right, d.width) << d.code;
            EXPECT_EQ(c->rect.bottom, d.height) << d.code;
            EXPECT_EQ(c->flags, d.flags) << d.code;
            // The combined value is 0 only when each of the five is 0.
            EXPECT_EQ(c->id | c->p1 | c->p2 | c->p3 | c->text.Count(), 0);
        }
    }
    for (int32_t arg : {20, -1, int32_t("END "_4cc)}) {
        std::unique_ptr<OSIResControl> c(OSIResControl::Create(arg));
        EXPECT_EQ(c->type, "????"_4cc);
        EXPECT_EQ(c->rect.right, 32);
        EXPECT_EQ(c->rect.bottom, 32);
        EXPECT_EQ(c->flags, 0);
    }
}

TEST_F(ResControl, LabelsInTheOrderTextP3P1P2) {
    struct Case {
        const char* code;
        const char* labels[4];
    };
    const Case cases[] = {
        {"BUTT", {"Name", "", "", ""}},
        {"COLR", {"", "Red ( float )", "Green ( float )", "Blue ( float )"}},
        {"CHKB", {"Name", "0/1 Value", "", ""}},
        {"RADB", {"Name", "Value ( 0/1 )", "Sub ID", ""}},
        {"TABB", {"", "Window ID", "Sub ID", ""}},
        {"SLID", {"", "Value ( float )", "Minimum ( float )", "Maximum ( float )"}},
        {"HSCR", {"", "Value", "Visible", "Total"}},
        {"PRAD", {"Name", "Pict ID", "Sub ID", ""}},
        {"ARPU", {"Name", "Menu ID", "", ""}},
        {"USER", {"", "", "", ""}},
        {"LIST", {"", "Menu ID", "", ""}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OSIResControl> r(OSIResControl::Create(int32_t(Code(c.code))));
        OSIString out[4];
        r->GetPropertyLabels(out[0], out[1], out[2], out[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i].Std(), c.labels[i]) << c.code << i;
    }
    // Index 99 gives the fallback kind, which leaves the caller's strings as they were.
    std::unique_ptr<OSIResControl> base(OSIResControl::Create(99));
    OSIString keep[4] = {"k", "k", "k", "k"};
    base->GetPropertyLabels(keep[0], keep[1], keep[2], keep[3]);
    EXPECT_EQ(keep[3].Std(), "k");
}

TEST_F(ResControl, ReadStopsAfterTheRectangle) {
    // Sixteen bytes, high byte first: id 5, a second four-byte value, then the rectangle's 16-bit
    // sides, ending with right = 4. The text would come next, so Read reports the end of the file
    // but keeps what it has read.
    dir.Write("cut", {0, 0, 0, 5, 0, 0, 0, 0x10, 0, 1, 0, 2, 0, 3, 0, 4});
    OSIFile f;
    ASSERT_EQ(f.SetPath(dir.File("cut")), 0);
    ASSERT_EQ(f.Open(0), 0);
    std::unique_ptr<OSIResControl> c(OSIResControl::Create(0));
    EXPECT_EQ(c->Read(f), kOSIErrEOF);
    EXPECT_EQ(c->id, 5);
    EXPECT_EQ(c->rect.right, 4);
    EXPECT_EQ(c->text.Count(), 0);
    EXPECT_EQ(c->p1 | c->p2 | c->p3, 0);
    (void)f.Close();

    OSIResControl* a = OSIResControl::Create(0);
    OSIResControl* b = OSIResControl::Create(1);
    // Append returns the head: the new record itself for an empty chain, otherwise the old head.
    EXPECT_EQ(OSIResControl::Append(nullptr, a), a);
    EXPECT_EQ(OSIResControl::Append(a, b), a);
    EXPECT_EQ(a->next, b);
    delete a;
    delete b;
}
