// The one walk over a task stream: every step of a sound stream in order with its offset, the
// end step last; a damaged stream (no end step, a size below 0 or past the end, a cut header,
// a stroke step where none may stand) gives the steps before the damage and stops there, with
// the stream back at the damaged step; and a reader that reads too little or too much of a
// payload does not put the walk out of step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tools/TaskStepWalk.h"
#include "platform/io/OSIFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t w) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(w >> s));
}

Bytes Step(OSIType id, int32_t size, int32_t payloadBytes = -1) {
    Bytes b;
    Put(b, id);
    Put(b, uint32_t(size));
    b.resize(b.size() + size_t(payloadBytes >= 0 ? payloadBytes : (size > 0 ? size : 0)), 0xAB);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

constexpr OSIType kBrush = "toSP"_4cc;
constexpr OSIType kFX = "fxBU"_4cc;

struct Walked {
    std::vector<std::string> steps; // "<id>@<offset>"
    TaskStepWalk::Stop stop = TaskStepWalk::Stop::kNone;
    int32_t position = -1; // of the stream after the walk
};

std::string Name(OSIType id) {
    std::string s;
    for (int sh = 24; sh >= 0; sh -= 8)
        s += char(id >> sh);
    return s;
}

Walked Walk(const Bytes& bytes, OSIType previous = 0, int32_t start = 0) {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    if (!bytes.empty()) {
        EXPECT_EQ(f.Write(bytes.data(), int32_t(bytes.size())), 0);
    }
    EXPECT_EQ(f.Seek(0, start), 0);
    Walked w;
    TaskStepWalk walk(f, previous);
    int guard = 0;
    while (walk.Next() && ++guard < 1000)
        w.steps.push_back(Name(walk.Id()) + "@" + std::to_string(walk.Offset()));
    w.stop = walk.Stopped();
    w.position = f.Position();
    return w;
}

using Stop = TaskStepWalk::Stop;

TEST(TaskStepWalkTest, ASoundStreamGivesEveryStepThenStopsAfterTheEndStep) {
    const Bytes stream =
        Cat({Step(kBrush, 180), Step(kTaskStrokeContinue, 92), Step(kTaskStrokeEnd, 92),
             Step(kTaskUndoStep, 0), Step(kFX, 68), Step(kTaskRedoStep, 0), Step(kTaskEndStep, 0)});
    const Walked w = Walk(stream);
    EXPECT_EQ(w.steps, (std::vector<std::string>{"toSP@0", "bCON@188", "bEND@288", "UNDO@388",
                                                 "fxBU@396", "REDO@472", "END @480"}));
    EXPECT_EQ(w.stop, Stop::kEndStep);
    // Bytes after the end step are never read.
    EXPECT_EQ(Walk(Cat({Step(kTaskEndStep, 0), Step(kFX, 4)})).steps,
              std::vector<std::string>{"END @0"});
}

TEST(TaskStepWalkTest, DamagedStreamsGiveTheStepsBeforeTheDamageAndStopThere) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> steps;
        int32_t damageAt; // where the stream stands afterwards
    };
    const Bytes fx = Step(kFX, 68);
    const std::vector<Case> cases = {
        {"empty file", {}, {}, 0},
        {"no end step", Cat({fx, fx}), {"fxBU@0", "fxBU@76"}, 152},
        {"a header cut short", Cat({fx, Bytes{0x45, 0x4E, 0x44}}), {"fxBU@0"}, 76},
        {"a size below zero", Cat({fx, Step(kFX, -8, 0), Step(kTaskEndStep, 0)}), {"fxBU@0"}, 76},
        {"the most negative size", Cat({Step(kFX, int32_t(0x80000000u), 0)}), {}, 0},
        {"a size past the end", Cat({fx, Step(kFX, 1000, 12)}), {"fxBU@0"}, 76},
        {"a size just past the end", Cat({Step(kFX, 69, 68)}), {}, 0},
        {"a stroke step first", Cat({Step(kTaskStrokeContinue, 92), Step(kTaskEndStep, 0)}), {}, 0},
        {"a stroke step after an undo",
         Cat({Step(kTaskUndoStep, 0), Step(kTaskStrokeEnd, 92), Step(kTaskEndStep, 0)}),
         {"UNDO@0"},
         8},
        {"a stroke step after a bEND",
         Cat({Step(kBrush, 180), Step(kTaskStrokeEnd, 92), Step(kTaskStrokeContinue, 92),
              Step(kTaskEndStep, 0)}),
         {"toSP@0", "bEND@188"},
         288},
    };
    for (const Case& c : cases) {
        const Walked w = Walk(c.bytes);
        EXPECT_EQ(w.steps, c.steps) << c.what;
        EXPECT_EQ(w.stop, Stop::kDamaged) << c.what;
        EXPECT_EQ(w.position, c.damageAt) << c.what;
    }
}

TEST(TaskStepWalkTest, AWalkThatStartsInsideAStrokeTakesItsRecords) {
    // The brush step editor walks a stroke's records from just after its header.
    const Bytes records = Cat({Step(kTaskStrokeContinue, 92), Step(kTaskStrokeEnd, 92),
                               Step(kFX, 68), Step(kTaskEndStep, 0)});
    EXPECT_EQ(Walk(records, kBrush).steps,
              (std::vector<std::string>{"bCON@0", "bEND@100", "fxBU@200", "END @276"}));
    EXPECT_EQ(Walk(records, kTaskEndStep).steps, std::vector<std::string>{});
}

TEST(TaskStepWalkTest, AReaderThatReadsTooLittleOrTooMuchDoesNotMoveTheWalk) {
    const Bytes stream = Cat({Step(kFX, 68), Step(kFX, 8), Step(kTaskEndStep, 0)});
    OSIFile f;
    ASSERT_EQ(f.OpenScratch(), 0);
    ASSERT_EQ(f.Write(stream.data(), int32_t(stream.size())), 0);
    ASSERT_EQ(f.Seek(0, 0), 0);
    TaskStepWalk walk(f);
    std::vector<int32_t> offsets;
    int32_t word = 0;
    while (walk.Next()) {
        offsets.push_back(walk.Offset());
        // The first payload read only in part, the second read beyond its end.
        for (int i = 0; i < (offsets.size() == 1 ? 1 : 5); ++i)
            (void)f.ReadLong(&word);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 76, 92}));
    EXPECT_EQ(walk.Stopped(), Stop::kEndStep);

    // Back to the header of the step handed out, for a writer that copies it on.
    ASSERT_EQ(f.Seek(0, 0), 0);
    TaskStepWalk again(f);
    ASSERT_TRUE(again.Next());
    ASSERT_TRUE(again.Next());
    ASSERT_EQ(again.BackToHeader(), 0);
    EXPECT_EQ(f.Position(), 76);
}

} // namespace
