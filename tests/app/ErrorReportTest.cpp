#include "tests/app/AppFixture.h"

namespace {
std::string Entry(int i) {
    OSIString s;
    s.GetIndString(1000, int16_t(i));
    return s.Std();
}
} // namespace

TEST_F(AppDeskTest, ReportErrorTable) {
    ASSERT_FALSE(Entry(6).empty()); // the shipped list has the entries the statuses take
    struct Case {
        int32_t status;
        int entry; // -1: the line is cleared
        bool beeps;
    } cases[] = {
        {257, 0, true},   {258, 6, true},  {259, 2, true}, // 258: a record too large
        {19248, 3, true}, {513, 4, true},  {0x7F0101, 0, true}, // high bits do not count: 257
        {1, -1, true},    {-39, -1, true},
    };
    for (const Case& c : cases) {
        desk->SetMessage("something else");
        const int beeps = HostBeepCount();
        ReportError(c.status);
        EXPECT_EQ(HostBeepCount(), beeps + 1) << c.status;
        EXPECT_EQ(desk->GetMessage().Std(), c.entry < 0 ? std::string() : Entry(c.entry))
            << c.status;
    }
}

TEST_F(AppDeskTest, StatusZeroAndRepeatsDoNotRepaint) {
    ReportError(257);
    Paint();
    const int beeps = HostBeepCount();
    ReportError(257); // same text: a beep and no repaint
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_FALSE(DeskHasUpdate());
    ReportError(0x10000); // low 16 bits 0: nothing at all
    ReportError(0);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(desk->GetMessage().Std(), Entry(0));
    ReportError(259);
    HostRect strip;
    ASSERT_TRUE(HostGetUpdateRect(desk->GetHandle(), &strip));
    EXPECT_EQ(strip.top, 768 - 20); // only the bottom strip
    EXPECT_EQ(strip.bottom, 768);
}

TEST_F(AppDeskTest, ReportWithoutTheListOnlyBeeps) {
    desk->SetMessage("kept");
    EXPECT_EQ(FreeErrorStrings(), 0);
    const int beeps = HostBeepCount();
    ReportError(257);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(desk->GetMessage().Std(), "kept");
}
