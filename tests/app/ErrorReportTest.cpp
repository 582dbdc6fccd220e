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

// A failure naming a file that is on the line when a document opens (a notice from the start)
// is fitted again to the room the document's bar leaves it, so that it never runs under the
// bar's labels or the document's name; without the document it has its room back.
TEST_F(AppDeskTest, AFailureNamingAFileIsFittedAgainWhenTheBarBesideItChanges) {
    desk->SetBarMode(0);
    desk->SetDocumentName(OSIString());
    const size_t room = std::min<size_t>(150, size_t(OSIString::kMax) - dir.Path().size() - 11);
    OSIFileSpec deep;
    ASSERT_EQ(deep.SetPath(dir.File(std::string(room, 'd') + "/R0129.RES")), kOSINoErr);
    const std::string path = deep.PathStd();
    ReportDamagedFile(deep, DamagedFile::kBrushSetPartly);
    const std::string atStart = desk->GetMessage().Std();
    const size_t name = atStart.rfind("/R0129.RES");
    ASSERT_NE(name, std::string::npos) << atStart;
    const std::string after = atStart.substr(name + 10);
    ExpectMessageNames("", path, after);

    desk->SetBarMode(1);
    desk->SetDocumentName(OSIString("some.CMF"));
    ASSERT_FALSE(desk->MessageFits(OSIString(atStart.c_str())))
        << "the document's bar must leave the line less room than the desk alone";
    const std::string beside = desk->GetMessage().Std();
    EXPECT_TRUE(desk->MessageFits(OSIString(beside.c_str()))) << beside;
    ASSERT_GT(beside.size(), 1 + after.size()) << beside;
    EXPECT_EQ(beside.substr(0, 1), "\x85") << beside;
    EXPECT_EQ(beside.substr(beside.size() - after.size()), after) << beside;
    const std::string kept = beside.substr(1, beside.size() - 1 - after.size());
    EXPECT_LT(kept.size(), atStart.size() - 1 - after.size()) << beside;
    EXPECT_EQ(path.substr(path.size() - kept.size()), kept) << beside;

    desk->SetBarMode(0);
    desk->SetDocumentName(OSIString());
    EXPECT_EQ(desk->GetMessage().Std(), atStart);
    // Still the failure shown: the first command clears it.
    ClearMessageLine();
    EXPECT_TRUE(desk->GetMessage().IsEmpty());
    // A text set on the line directly is never refitted.
    desk->SetBarMode(0);
    desk->SetDocumentName(OSIString());
    desk->SetMessage(OSIString(atStart.c_str()));
    desk->SetBarMode(1);
    desk->SetDocumentName(OSIString("some.CMF"));
    EXPECT_EQ(desk->GetMessage().Std(), atStart);
}
