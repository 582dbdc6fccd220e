// The Project record: the settings chunk byte for byte, the clamps and bounds on reading, and
// the workspace-state chunk through a test double of the application frame.
#include "scene/document/ProjectUiState.h"
#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

// Appends one sub-record: tag, payload length in bytes, then the floats. Three floats give a
// length of 12 and 20 bytes in all.
void PutSub(Bytes& b, uint32_t tag, std::initializer_list<float> floats) {
    Put(b, tag);
    Put(b, uint32_t(4 * floats.size()));
    for (float f : floats)
        PutFloat(b, f);
}
// The integer form has a fixed payload of 4 bytes, so it takes 12 bytes in all. Negative values
// are passed as their 32-bit pattern.
void PutSubInt(Bytes& b, uint32_t tag, uint32_t v) {
    Put(b, tag);
    Put(b, 4);
    Put(b, v);
}

// The settings chunk of a new Project, built from the offset table.
Bytes DefaultSettingsChunk() {
    Bytes b;
    Put(b, 4);
    // The payload is 19 sub-records of 12 bytes and three vectors of 20 bytes: 228 + 60 = 288.
    // Adding or removing a sub-record changes this length and the sizes the settings test expects.
    Put(b, 288);
    PutSub(b, 0x00010001, {0.0f});
    PutSub(b, 0x00010002, {10.0f});
    PutSub(b, 0x00010003, {0.0f});
    PutSub(b, 0x00010004, {20.0f});
    PutSubInt(b, 0x00010005, 0);
    PutSubInt(b, 0x00020002, 640);
    PutSubInt(b, 0x00020003, 480);
    PutSubInt(b, 0x00030001, 0);
    // The tags do not run in numeric order here. The test compares bytes, so this sequence is part
    // of what it checks.
    PutSub(b, 0x00010006, {10.0f});
    PutSubInt(b, 0x00030004, 0);
    PutSubInt(b, 0x00020001, 0xC2);
    PutSubInt(b, 0x00040001, 0);
    PutSubInt(b, 0x00040002, 2);
    PutSubInt(b, 0x00050001, 1);
    PutSub(b, 0x00050002, {0.0f, 0.0f, 0.0f});
    PutSub(b, 0x00050003, {0.3f, 0.3f, 0.3f});
    PutSub(b, 0x00050004, {1.0f, 1.0f, 1.0f});
    PutSubInt(b, 0x00050005, 3);
    PutSubInt(b, 0x00050007, 0);
    PutSub(b, 0x00050006, {0.5f});
    PutSub(b, 0x00050008, {1.0f});
    PutSubInt(b, 0x00050009, 1);
    return b;
}

// Records what the Project hands to the frame.
class TestUiState : public ProjectUiState {
public:
    void ResetForNewProject() override { ++resets; }
    void DeleteWindowParams() override { ++deletions; }
    // Works in two passes, like the records do: with runningSize it adds the size and writes
    // nothing, and without it the bytes go to the file. Both must agree: 4 for the tag, 4 for the
    // length and 12 of payload make the 20 added.
    [[nodiscard]] OSIErr WriteState(OSIFile* f, int32_t* runningSize) override {
        if (runningSize) {
            *runningSize += 20; // one tool sub-record of 12 bytes of payload
            return kOSINoErr;
        }
        EXPECT_EQ(f->WriteLong(int32_t("TOOL"_4cc)), 0);
        EXPECT_EQ(f->WriteLong(12), 0);
        EXPECT_EQ(f->WriteLong(int32_t("BRSH"_4cc)), 0);
        EXPECT_EQ(f->WriteLong(1), 0);
        return f->WriteLong(0x00100020);
    }
    // The return value says whether the tool is known, and the read status goes through err. The
    // list keeps the bytes left after the id, and the second stored long is left unread.
    bool ReadToolState(OSIType id, OSIFile* f, int32_t remaining, OSIErr* err) override {
        if (id != "BRSH"_4cc) return false;
        tools.push_back(remaining);
        *err = f->ReadLong(&toolOpen);
        return true;
    }
    bool ReadPalettePlacement(OSIType code, OSIFile* f, OSIErr* err) override {
        if (code != "COLR"_4cc) return false;
        // A palette sub-record of 12 bytes holds the code and these two longs.
        int32_t place[2];
        *err = f->ReadLongs(place, 2);
        ++palettes;
        return true;
    }
    bool ReadModelWindowParams(OSIFile*, int32_t, OSIErr*) override {
        ++modelWindows;
        return true;
    }
    bool ReadCameraWindowParams(OSIFile*, int32_t, OSIErr*) override {
        ++cameraWindows;
        return true;
    }

    int resets = 0, deletions = 0, palettes = 0, modelWindows = 0, cameraWindows = 0;
    int32_t toolOpen = 0;
    std::vector<int32_t> tools;
};

class ProjectTest : public DocumentTest {
protected:
    // A Project record holding the chunk.
    Bytes ProjectRecord(uint32_t tag, const Bytes& payload) {
        Bytes b;
        Put(b, "PROJ"_4cc);
        // The record length covers the chunk's own tag and length as well: a payload of 12 bytes
        // gives 20.
        Put(b, uint32_t(payload.size() + 8));
        Put(b, tag);
        Put(b, uint32_t(payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    }
    [[nodiscard]] OSIErr ReadProject(const Bytes& record) {
        return ReadWith(record, [](OSIFile* f) { return ReadRecords(f, int32_t(f->Length())); });
    }
};

TEST_F(ProjectTest, SettingsChunkMatchesTheOffsetTable) {
    Project* p = Project::Get();
    const Bytes record = Record(p, kProjectChunkSettings);
    Bytes expected;
    Put(expected, "PROJ"_4cc);
    // The record body is the 8-byte chunk header and the 288 bytes of sub-records.
    Put(expected, 296);
    const Bytes chunk = DefaultSettingsChunk();
    ASSERT_EQ(chunk.size(), 296u);
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_TRUE(SameBytes(record, expected));
    int32_t size = 0;
    EXPECT_EQ(p->Write(nullptr, &size, kProjectChunkSettings), 0);
    // The size pass also counts the record's type and length: 8 + 296 = 304.
    EXPECT_EQ(size, 304);
    EXPECT_EQ(p->flags, 0x8C0u);
}

TEST_F(ProjectTest, ReadSettingsAreClampedAndBounded) {
    // One of the two member pointers is set in each case, and the other is null. The payload is
    // kept as raw bits so that a NaN or a negative integer can be stored, and a double holds each
    // expected value exactly.
    struct Case {
        uint32_t tag;
        uint32_t bits;
        float Project::*floatField;
        int32_t Project::*intField;
        double expected;
    };
    auto f = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    };
    // Integers are read as signed: 0x80000000 is the lowest value and rises to a height of 1,
    // while 0xFFFFFFFF is -1 and rises to 0 for the codec index and the grid detail.
    const Case cases[] = {
        {0x00010006, f(0.0f), &Project::frameRate, nullptr, 1.0},
        {0x00010006, f(1000.0f), &Project::frameRate, nullptr, 600.0},
        {0x00010006, 0x7FC00000, &Project::frameRate, nullptr, 1.0}, // NaN
        {0x00010006, f(24.0f), &Project::frameRate, nullptr, 24.0},
        {0x00020002, 0, nullptr, &Project::outputWidth, 1},
        {0x00020002, 0x7FFFFFFF, nullptr, &Project::outputWidth, kProjectMaxOutputSide},
        {0x00020003, 0x80000000, nullptr, &Project::outputHeight, 1},
        {0x00040001, 0xFFFFFFFF, nullptr, &Project::movieCodecIndex, 0},
        {0x00040001, 100000, nullptr, &Project::movieCodecIndex, kProjectMaxCodecIndex},
        // The vector grid detail sizes the trace grid.
        {0x00050009, 0x7FFFFFFF, nullptr, &Project::vector508, kProjectMaxGridDetail},
        {0x00050009, 0xFFFFFFFF, nullptr, &Project::vector508, 0},
        {0x00050009, 2, nullptr, &Project::vector508, 2},
    };
    for (const Case& c : cases) {
        Bytes payload;
        PutSubInt(payload, c.tag, c.bits);
        ASSERT_EQ(ReadProject(ProjectRecord(4, payload)), 0);
        Project* p = Project::Instance();
        if (c.floatField)
            EXPECT_EQ(p->*c.floatField, float(c.expected)) << std::hex << c.tag;
        else
            EXPECT_EQ(p->*c.intField, int32_t(c.expected)) << std::hex << c.tag;
        // Removing the Project keeps a value read in one case from showing up in the next.
        Object::DeleteScene();
    }
    // Start 5 and end 5 give end 5.01; an unknown sub-tag is skipped; render flags keep their
    // known bits with the first-pass exponent no larger than the oversampling one.
    Bytes payload;
    PutSub(payload, 0x00010001, {5.0f});
    PutSub(payload, 0x00010002, {5.0f});
    PutSubInt(payload, 0x00099999, 7);
    // The result is 0x309: the upper half is dropped, 0x300 and the lowest bit stay, and 0x30
    // gives way to 0x08.
    PutSubInt(payload, 0x00020001, 0xFFFF0331);
    ASSERT_EQ(ReadProject(ProjectRecord(4, payload)), 0);
    Project* p = Project::Instance();
    EXPECT_FLOAT_EQ(p->endTime, 5.01f);
    EXPECT_EQ(p->renderFlags, 0x309u);
    EXPECT_EQ(p->outputWidth, 640); // missing sub-tags keep their values
    // A known sub-tag too short for its value is damage.
    Bytes shortValue;
    Put(shortValue, 0x00010001);
    Put(shortValue, 2);
    // Put appends four bytes, and the last two are cut off below. The payload then holds exactly
    // the two bytes it declares, so the error comes from the short value and not from a file that
    // ends early.
    Put(shortValue, 0);
    EXPECT_EQ(ReadProject(ProjectRecord(4, Bytes(shortValue.begin(), shortValue.end() - 2))), 1);
}

TEST_F(ProjectTest, NewProjectAfterCloseHasDefaults) {
    MakeDocument(DocPath());
    Project* p = Project::Instance();
    p->currentTime = 3.0f;
    p->outputWidth = 100;
    // Puts a step into the undo ring, so that the zeros checked at the end show that closing has
    // emptied it.
    ASSERT_EQ(RecordFlagsChange(p, p->flags, p->flags | kObjectLocked), 0);
    EXPECT_EQ(CloseDocument(), 0);
    // Get makes a new Project after the close, so neither the edited time nor the width may
    // survive.
    p = Project::Get();
    EXPECT_EQ(p->currentTime, 0.0f);
    EXPECT_EQ(p->startTime, 0.0f);
    EXPECT_EQ(p->endTime, 10.0f);
    EXPECT_EQ(p->outputWidth, 640);
    EXPECT_EQ(p->outputHeight, 480);
    EXPECT_EQ(p->renderFlags, 0xC2u);
    const UndoRing ring = UndoGetRing();
    EXPECT_EQ(ring.current, 0);
    EXPECT_EQ(ring.oldest, 0);
    EXPECT_EQ(ring.newest, 0);
}

TEST_F(ProjectTest, WorkspaceStateGoesThroughTheFrame) {
    TestUiState ui;
    // The frame has to be in place before Get, or the reset made for the new Project would not be
    // counted.
    SetProjectUiState(&ui);
    Project* p = Project::Get();
    EXPECT_EQ(ui.resets, 1);
    const Bytes record = Record(p, kProjectChunkWorkspace);
    // Record header, chunk header, and the 20 bytes the frame reported and wrote.
    ASSERT_EQ(record.size(), 8u + 8u + 20u);
    Object::DeleteScene();
    EXPECT_EQ(ui.deletions, 1);

    // Unknown palettes and tools are passed over; the records after them are still read.
    Bytes payload;
    Put(payload, "PLTE"_4cc);
    Put(payload, 12);
    Put(payload, "NONE"_4cc);
    Put(payload, 0);
    Put(payload, 0);
    Put(payload, "TOOL"_4cc);
    Put(payload, 8);
    Put(payload, "NONE"_4cc);
    Put(payload, 5);
    Put(payload, "XXXX"_4cc);
    Put(payload, 0);
    Put(payload, "PLTE"_4cc);
    Put(payload, 12);
    Put(payload, "COLR"_4cc);
    Put(payload, 1);
    Put(payload, 2);
    Put(payload, "MWIN"_4cc);
    Put(payload, 0);
    Put(payload, "CWIN"_4cc);
    Put(payload, 0);
    // Leaves out the two 8-byte headers, so the tool sub-record that was written is read back as
    // the last one in this payload.
    const Bytes stored = Bytes(record.begin() + 16, record.end());
    payload.insert(payload.end(), stored.begin(), stored.end());
    ASSERT_EQ(ReadProject(ProjectRecord(kProjectChunkWorkspace, payload)), 0);
    EXPECT_EQ(ui.palettes, 1);
    EXPECT_EQ(ui.modelWindows, 1);
    EXPECT_EQ(ui.cameraWindows, 1);
    // The stored tool declares 12 bytes, of which the id takes 4. The unknown tool is refused
    // before it is noted, so one entry remains.
    EXPECT_EQ(ui.tools, std::vector<int32_t>({8}));
    EXPECT_EQ(ui.toolOpen, 1);
    EXPECT_EQ(ui.deletions, 2); // the records before the chunk's own

    // While undo replays, the chunk is skipped whole.
    Object::BeginReread();
    // The same payload raised these counts a moment ago, so unchanged counts prove that nothing in
    // it was handed on.
    ASSERT_EQ(ReadProject(ProjectRecord(kProjectChunkWorkspace, payload)), 0);
    Object::EndReread();
    EXPECT_EQ(ui.palettes, 1);
    EXPECT_EQ(ui.deletions, 2);

    // Sub-records shorter than the ids they must hold give a status.
    for (OSIType tag : {"TOOL"_4cc, "PLTE"_4cc}) {
        Bytes bad;
        Put(bad, tag);
        // A declared length of 2 cannot hold the 4-byte id, even though the file has enough bytes
        // after it.
        Put(bad, 2);
        Put(bad, 0);
        EXPECT_EQ(ReadProject(ProjectRecord(kProjectChunkWorkspace, bad)), 1);
        Object::DeleteScene();
    }
    // The frame is a local object, so the global pointer to it must be cleared before the test
    // returns.
    SetProjectUiState(nullptr);
}

} // namespace
} // namespace scenetest
