// The steps of the seven FX with settings of their own (displace, rotate, flatten, spikes,
// stretch, waves, cogs): each stroke records a step of its FX's size under its id, which
// replays bit for bit with the tool's own settings left as they were; a step cut after its
// frame replays nothing; and one table of damaged steps (a wrong size, a value that is not a
// number, an all-zero frame) that every one of them refuses, the mesh untouched; live strokes in
// a frame without an inverse, or with a pointer that is no number, move nothing.
#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXCogs.h"
#include "tools/fx/FXDisplace.h"
#include "tools/fx/FXFlatten.h"
#include "tools/fx/FXRotate.h"
#include "tools/fx/FXSpikes.h"
#include "tools/fx/FXStretch.h"
#include "tools/fx/FXWaves.h"

namespace fxmesh {
namespace {

using Bytes = std::vector<uint8_t>;
using Settings = std::vector<int32_t>;

struct Kind {
    const char* name;
    OSIType id;
    int32_t bytes;     // the whole step, id and size included
    int32_t floatWord; // the byte offset of a float value of the payload, in the step
    std::function<std::unique_ptr<Tool>()> make;
    // Variant 0 or 1 of the tool's own settings.
    std::function<void(Tool&, int)> set;
    std::function<Settings(Tool&)> settings;
    // Press, drag and release with the context.
    std::function<void(Tool&, ToolContext&)> stroke;
};

template <class T> T& As(Tool& t) {
    return static_cast<T&>(t);
}

void AmountStroke(Tool& fx, ToolContext& c, float amount) {
    c.currentUnit = {amount, 0.5f};
    c.previousUnit = c.currentUnit;
    (void)fx.MouseDown(&c);
    (void)fx.MouseDrag(&c);
    (void)fx.MouseUp(&c);
}

const Kind kKinds[] = {
    {"displace", "fxDI"_4cc, 84, 80, [] { return std::make_unique<FXDisplace>(); },
     [](Tool& t, int v) { As<FXDisplace>(t).mirrored = v; },
     [](Tool& t) { return Settings{As<FXDisplace>(t).mirrored}; },
     [](Tool& fx, ToolContext& c) {
         c.currentUnit = {0.3f, 0.4f};
         (void)fx.MouseDown(&c);
         c.currentUnit = {0.6f, 0.55f};
         (void)fx.MouseDrag(&c);
         (void)fx.MouseUp(&c);
     }},
    {"rotate", "fxRO"_4cc, 136, 72, [] { return std::make_unique<FXRotate>(); },
     [](Tool& t, int v) {
         auto& r = As<FXRotate>(t);
         r.mode = v;
         r.lock = v ? 2 : 0;
         r.angleX = v ? 90.0f : 0.0f;
     },
     [](Tool& t) {
         auto& r = As<FXRotate>(t);
         return Settings{r.mode, r.lock, r.numericAxis, std::bit_cast<int32_t>(r.angleX)};
     },
     [](Tool& fx, ToolContext& c) {
         c.currentUnit = c.previousUnit = {0.3f, 0.3f};
         (void)fx.MouseDown(&c);
         (void)fx.MouseDrag(&c);
         for (int k = 1; k <= 3; ++k) {
             c.previousUnit = c.currentUnit;
             c.currentUnit = {0.3f + 0.07f * float(k), 0.3f + 0.05f * float(k)};
             (void)fx.MouseDrag(&c);
         }
         (void)fx.MouseUp(&c);
     }},
    {"flatten", "fxFL"_4cc, 80, 76, [] { return std::make_unique<FXFlatten>(); },
     [](Tool& t, int v) { As<FXFlatten>(t).mode = v ? 1 : 2; },
     [](Tool& t) { return Settings{As<FXFlatten>(t).mode}; },
     [](Tool& fx, ToolContext& c) { AmountStroke(fx, c, 0.8f); }},
    {"spikes", "fxSK"_4cc, 80, 76, [] { return std::make_unique<FXSpikes>(); },
     [](Tool& t, int v) { As<FXSpikes>(t).frequency = v ? 2 : 4; },
     [](Tool& t) { return Settings{As<FXSpikes>(t).frequency}; },
     [](Tool& fx, ToolContext& c) { AmountStroke(fx, c, 0.9f); }},
    {"stretch", "fxST"_4cc, 80, 72, [] { return std::make_unique<FXStretch>(); }, [](Tool&, int) {},
     [](Tool&) { return Settings{}; },
     [](Tool& fx, ToolContext& c) {
         c.currentUnit = {0.8f, 0.3f};
         (void)fx.MouseDown(&c);
         (void)fx.MouseDrag(&c);
         (void)fx.MouseUp(&c);
     }},
    {"waves", "fxWA"_4cc, 80, 76, [] { return std::make_unique<FXWaves>(); },
     [](Tool& t, int v) { As<FXWaves>(t).waveCount = v ? 3 : 7; },
     [](Tool& t) { return Settings{As<FXWaves>(t).waveCount}; },
     [](Tool& fx, ToolContext& c) { AmountStroke(fx, c, 0.8f); }},
    {"cogs", "fxCG"_4cc, 84, 80, [] { return std::make_unique<FXCogs>(); },
     [](Tool& t, int v) {
         As<FXCogs>(t).toothCount = v ? 3 : 5;
         As<FXCogs>(t).waveShape = v ? 1 : 0;
     },
     [](Tool& t) {
         return Settings{As<FXCogs>(t).toothCount, As<FXCogs>(t).waveShape};
     },
     [](Tool& fx, ToolContext& c) { AmountStroke(fx, c, 0.8f); }},
};

class FXSettingsStepTest : public FXMeshTest {
protected:
    // A stroke of the kind with variant 1 of its settings, recorded: the step's bytes.
    Bytes Record(const Kind& k, Tool& fx) {
        OSIFile f;
        EXPECT_EQ(f.OpenScratch(), 0);
        SetRecordingStream(&f);
        k.set(fx, 1);
        c.viewRotation = TurnedFrame();
        k.stroke(fx, c);
        SetRecordingStream(nullptr);
        Bytes b(size_t(f.Length()));
        EXPECT_EQ(f.Seek(0, 0), 0);
        if (!b.empty()) EXPECT_EQ(f.Read(b.data(), int32_t(b.size())), 0);
        return b;
    }
    // The bytes as the task stream, standing after the step's head.
    void Load(const Bytes& b) {
        file = std::make_unique<OSIFile>();
        ASSERT_EQ(file->OpenScratch(), 0);
        if (!b.empty()) ASSERT_EQ(file->Write(b.data(), int32_t(b.size())), 0);
        ASSERT_EQ(file->Seek(0, 8), 0);
    }
    static int32_t WordAt(const Bytes& b, size_t at) {
        return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 |
                       uint32_t(b[at + 2]) << 8 | b[at + 3]);
    }
    static void PutWord(Bytes& b, size_t at, uint32_t v) {
        for (int s = 0; s < 4; ++s)
            b[at + size_t(s)] = uint8_t(v >> (24 - 8 * s));
    }
    std::unique_ptr<OSIFile> file;
};

TEST_F(FXSettingsStepTest, AStrokeRecordsItsStepWhichReplaysBitForBitLeavingTheToolsSettings) {
    const Points saved = Positions(mesh);
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Tool> fx = k.make();
        const Bytes step = Record(k, *fx);
        const Points recorded = Positions(mesh);
        ASSERT_EQ(int32_t(step.size()), k.bytes);
        EXPECT_EQ(OSIType(WordAt(step, 0)), k.id);
        EXPECT_EQ(WordAt(step, 4), k.bytes - 8);
        EXPECT_FALSE(SameBytes(recorded, saved)) << "the stroke moved the mesh";
        ASSERT_EQ(Undo(), 0);
        ASSERT_TRUE(SameBytes(Positions(mesh), saved));

        // Replayed by the tool with its other settings: the recorded positions, its own undo
        // step, the stream at the step's end and the tool's settings as they were.
        k.set(*fx, 0);
        const Settings own = k.settings(*fx);
        Load(step);
        ToolContext player;
        player.object = mesh;
        const UndoRing ring = UndoGetRing();
        EXPECT_EQ(fx->ReplayStep(file.get(), k.bytes - 8, &player), 0);
        EXPECT_EQ(file->Position(), k.bytes);
        EXPECT_TRUE(SameBytes(Positions(mesh), recorded));
        EXPECT_NE(UndoGetRing().current, ring.current);
        EXPECT_EQ(k.settings(*fx), own);
        ASSERT_EQ(Undo(), 0);

        // Cut after its frame: nothing replayed, the read's status, the stream at the end.
        Load(Bytes(step.begin(), step.begin() + 72));
        const UndoRing before = UndoGetRing();
        EXPECT_NE(fx->ReplayStep(file.get(), k.bytes - 8, &player), 0);
        EXPECT_EQ(file->Position(), 72);
        EXPECT_TRUE(SameBytes(Positions(mesh), saved));
        EXPECT_EQ(UndoGetRing().current, before.current);
        EXPECT_EQ(k.settings(*fx), own);
    }
}

TEST_F(FXSettingsStepTest, DamagedStepsAreRefusedAndLeaveTheMeshByteForByte) {
    enum class Damage { kSize, kNaN, kZeroFrame };
    const struct {
        const char* what;
        Damage damage;
    } damages[] = {
        {"a payload 4 bytes longer", Damage::kSize},
        {"a value that is not a number", Damage::kNaN},
        {"an all-zero frame", Damage::kZeroFrame},
    };
    const Points saved = Positions(mesh);
    for (const Kind& k : kKinds) {
        std::unique_ptr<Tool> fx = k.make();
        const Bytes step = Record(k, *fx);
        ASSERT_EQ(int32_t(step.size()), k.bytes) << k.name;
        Restore(saved);
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(k.name) + ": " + d.what);
            Bytes b = step;
            int32_t size = k.bytes - 8;
            if (d.damage == Damage::kSize) {
                size += 4;
                PutWord(b, 4, uint32_t(size));
                b.insert(b.end(), {0, 0, 0, 0});
            }
            if (d.damage == Damage::kNaN)
                PutWord(b, size_t(k.floatWord),
                        std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()));
            if (d.damage == Damage::kZeroFrame) std::fill(b.begin() + 8, b.begin() + 72, 0);
            Load(b);
            k.set(*fx, 0);
            const Settings own = k.settings(*fx);
            ToolContext player;
            player.object = mesh;
            const UndoRing ring = UndoGetRing();
            EXPECT_NE(fx->ReplayStep(file.get(), size, &player), 0);
            EXPECT_EQ(file->Position(), 8 + size);
            EXPECT_TRUE(SameBytes(Positions(mesh), saved));
            EXPECT_EQ(UndoGetRing().current, ring.current);
            EXPECT_EQ(k.settings(*fx), own);
        }
    }
}

TEST_F(FXSettingsStepTest, LiveStrokesInAFlatFrameOrWithAPointerThatIsNoNumberMoveNothing) {
    OSIMatrix flat;
    flat.SetIdentity();
    flat[10] = 0.0f; // z squashed away: no inverse
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Points saved = Positions(mesh);
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Tool> fx = k.make();
        k.set(*fx, 0);
        // Each kind's own stroke, in a frame that cannot be inverted.
        c.viewRotation = flat;
        k.stroke(*fx, c);
        EXPECT_TRUE(SameBytes(Positions(mesh), saved)) << "flat frame";
        Restore(saved);
        // A press, then a drag whose pointer is not a number.
        c.viewRotation = TurnedFrame();
        c.currentUnit = c.previousUnit = {0.3f, 0.4f};
        (void)fx->MouseDown(&c);
        c.currentUnit = {nan, nan};
        EXPECT_EQ(fx->MouseDrag(&c) & 0x7FFFFFFF, 0) << "pointer NaN";
        (void)fx->MouseUp(&c);
        EXPECT_TRUE(SameBytes(Positions(mesh), saved)) << "pointer NaN";
        Restore(saved);
        c.viewRotation.SetIdentity();
    }
}

// Without the window templates the options beep and open nothing, and so does no step editor.
TEST_F(FXSettingsStepTest, WindowsThatCannotBeMadeOpenNothing) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Tool> fx = k.make();
        const Bytes step = Record(k, *fx);
        ASSERT_EQ(int32_t(step.size()), k.bytes);
        Load(step);
        OSISetProgramFolder(folder.File("no program"));
        const int beeps = HostBeepCount();
        const bool options = fx->HasOptions() == 0x01000000;
        EXPECT_EQ(options, k.id != "fxST"_4cc) << "stretch has a step editor only";
        if (options) {
            EXPECT_EQ(fx->OpenOptions(), 0);
            EXPECT_EQ(HostBeepCount(), beeps + 1);
        }
        EXPECT_EQ(fx->EditStep(file.get(), 0), 0);
        EXPECT_EQ(OSIWindow::GetFront(false), nullptr);
        OSISetProgramFolder(BuildDir() + "/Quelvaris");
    }
}

} // namespace
} // namespace fxmesh
