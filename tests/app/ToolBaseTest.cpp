// What every tool does unless it overrides it: skip recorded steps, describe them by name,
// measure its button by the icon-size preference, and take part in a document's tool state.
#include "app/prefs/Preferences.h"
#include "tests/app/ToolTestSupport.h"

namespace {
// A stream over bytes in a file of the test's folder, positioned at its start.
class Stream {
public:
    Stream(const TempDir& dir, const std::vector<uint8_t>& bytes) {
        dir.Write("stream.bin", bytes);
        EXPECT_EQ(file.SetPath(dir.File("stream.bin")), kOSINoErr);
        EXPECT_EQ(file.Open(1), kOSINoErr);
    }
    OSIFile file;
};

// A tool with a state record of its own: tag, length, id and one word.
class StatefulTool : public ProbeTool {
public:
    explicit StatefulTool(OSIType toolId) : ProbeTool(toolId) {}
    OSIErr WriteState(OSIFile* stream, int32_t* size) override {
        if (size) {
            *size += 16;
            return kOSINoErr;
        }
        for (int32_t word : {int32_t("TOOL"_4cc), 8, int32_t(id), value})
            if (OSIErr err = stream->WriteLong(word)) return err;
        return kOSINoErr;
    }
    OSIErr ReadState(OSIFile* stream, int32_t size) override {
        if (size != 4) return kOSIErrOpen;
        return stream->ReadLong(&value);
    }
    int32_t value = 0;
};
} // namespace

TEST_F(ToolSetTest, BaseStepsAreSkippedAndDescribedByName) {
    RegisterNavigationTools();
    ASSERT_EQ(Tool::CreateAllTools(), kOSINoErr);
    Tool* zoom = Tool::FindTool("bmZO"_4cc);
    Stream s(dir, std::vector<uint8_t>(20, 0xAB));
    ToolContext context;
    EXPECT_EQ(zoom->ReplayStep(&s.file, 6, &context), kOSINoErr);
    EXPECT_EQ(s.file.Position(), 6);
    EXPECT_EQ(zoom->ReplayContinue(&s.file, 2, &context), kOSINoErr);
    EXPECT_EQ(zoom->ReplayEnd(&s.file, 0, &context), kOSINoErr);
    EXPECT_EQ(s.file.Position(), 8);
    OSIString text("untouched");
    EXPECT_EQ(zoom->DescribeStep(&s.file, 4, text), kOSINoErr);
    EXPECT_EQ(text.Std(), "Zoom");
    EXPECT_EQ(s.file.Position(), 12);
    // A step running past the end, or backwards, is refused and leaves everything as it was.
    text = "untouched";
    EXPECT_EQ(zoom->DescribeStep(&s.file, 9, text), kOSIErrEOF);
    EXPECT_EQ(zoom->ReplayStep(&s.file, -12, &context), kOSIErrOpen);
    EXPECT_EQ(text.Std(), "untouched");
    EXPECT_EQ(s.file.Position(), 12);
    EXPECT_EQ(zoom->EditStep(&s.file, 0), kOSINoErr);
    EXPECT_EQ(zoom->GetName(text).Std(), "Zoom");
    EXPECT_EQ(zoom->CopyName(text).Std(), "Zoom");
}

TEST_F(ToolSetTest, ButtonsFollowTheIconSizePreference) {
    RegisterNavigationTools();
    ASSERT_EQ(Tool::CreateAllTools(), kOSINoErr);
    Tool* move = Tool::FindTool("bmMO"_4cc);
    const int32_t saved = gPreferences.TICS;
    struct Case {
        int32_t tics;
        int16_t advance, width, height;
    } cases[] = {{2, 56, 64, 56}, {1, 42, 48, 42}, {0, 28, 32, 28}, {7, 56, 64, 56}};
    for (const Case& c : cases) {
        gPreferences.TICS = c.tics;
        OSIPoint p;
        EXPECT_EQ(move->ButtonAdvance(p).v, c.advance) << c.tics;
        EXPECT_EQ(p.h, 0);
        move->IconSize(p);
        EXPECT_EQ(p.h, c.width) << c.tics;
        EXPECT_EQ(p.v, c.height) << c.tics;
    }
    // At full size and without decoration the button is the picture itself.
    gPreferences.TICS = 2;
    OSIRect r;
    EXPECT_EQ(move->DrawIcon(0, r), move->picture.get());
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 56);
    gPreferences.TICS = saved;
    // Negative coordinates truncate toward zero.
    EXPECT_EQ(ToolScaleToIconSize(-7, 0), -3);
    EXPECT_EQ(ToolScaleToIconSize(-7, 1), -5);
}

TEST_F(ToolSetTest, DocumentStateGoesThroughEveryToolAndSkipsUnknownIds) {
    StatefulTool first("zzA0"_4cc), second("zzB0"_4cc);
    ProbeTool plain("zzC0"_4cc); // writes nothing
    first.value = 11;
    second.value = 22;
    int32_t total = 0;
    ASSERT_EQ(WriteToolDocumentState(nullptr, &total), kOSINoErr);
    EXPECT_EQ(total, 32);
    Stream s(dir, {});
    ASSERT_EQ(WriteToolDocumentState(&s.file, nullptr), kOSINoErr);
    EXPECT_EQ(s.file.Position(), total);
    first.value = second.value = 0;
    ASSERT_EQ(s.file.Seek(0, 0), kOSINoErr);
    // Records in list order: the most recent tool first.
    for (int32_t expected : {22, 11}) {
        int32_t tag = 0, length = 0;
        OSIType toolId = 0;
        ASSERT_EQ(s.file.ReadLong(&tag), kOSINoErr);
        ASSERT_EQ(s.file.ReadLong(&length), kOSINoErr);
        ASSERT_EQ(s.file.ReadLong(&toolId), kOSINoErr);
        OSIErr err = 1;
        EXPECT_TRUE(ReadToolDocumentRecord(toolId, &s.file, length - 4, &err));
        EXPECT_EQ(err, kOSINoErr);
        EXPECT_EQ(static_cast<StatefulTool*>(Tool::FindTool(toolId))->value, expected);
    }
    OSIErr err = 0;
    EXPECT_FALSE(ReadToolDocumentRecord("ctnm"_4cc, &s.file, 4, &err));
    EXPECT_EQ(err, kOSINoErr);
}
