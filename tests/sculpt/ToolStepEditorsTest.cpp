// The rule the step editors of the paint bucket, the height-map projections and the morph tool
// share: a step that cannot be read whole as their own opens no window and is reported, the
// file untouched; one that changed under an open window is refused at OK, reported, and the
// window stays with the file as it was.
#include "tests/sculpt/ReliefMorphSupport.h"

namespace viewtest {
namespace {

using ToolStepEditorsTest = ReliefMorphTest;

TEST_F(ToolStepEditorsTest, AStepThatCannotBeReadOrChangedUnderTheWindowIsRefused) {
    const struct {
        const char* name;
        Bytes step;
        std::function<OSIWindow*()> editor;
    } editors[] = {
        {"paint bucket", BucketStep(0x00336699u), [] { return EditorOf<PaintBucketOptions>(); }},
        {"height map", ReliefStep("rwSP"_4cc, IdentityMatrix(), 0.5f),
         [] { return EditorOf<ReliefworksMapOptions>(); }},
        {"morph", MorphStep(IdentityMatrix(), 1, 0.5f, 0.5f),
         [] { return EditorOf<MorphMorphOptions>(); }},
    };
    enum class Damage { kLonger, kCut, kChangedUnderIt };
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"a payload 4 bytes longer", Damage::kLonger},
        {"the file cut inside the step", Damage::kCut},
        {"the step's size changed under the open window", Damage::kChangedUnderIt},
    };
    for (const auto& ed : editors)
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(ed.name) + ": " + k.what);
            Bytes step = ed.step;
            if (k.damage == Damage::kLonger) {
                Put(step, 0);
                const uint32_t size = WordAt(step, 4) + 4;
                for (int s = 0; s < 4; ++s)
                    step[4 + s] = uint8_t(size >> (24 - 8 * s));
            }
            if (k.damage == Damage::kCut) step.resize(step.size() / 2);
            WriteFile(step);
            Tool* tool = Tool::FindTool(WordAt(ed.step, 0));
            ASSERT_NE(tool, nullptr);
            int beeps = HostBeepCount();
            EXPECT_EQ(tool->EditStep(&task, 8), 0);
            OSIWindow* w = ed.editor();
            if (k.damage != Damage::kChangedUnderIt) {
                EXPECT_EQ(w, nullptr);
                EXPECT_EQ(HostBeepCount(), beeps + 1) << "reported";
                EXPECT_EQ(Disk(), original);
                continue;
            }
            ASSERT_NE(w, nullptr);
            Bytes changed = original;
            changed[15] ^= 4; // the step's size
            dir.Write("steps.tsk", changed);
            beeps = HostBeepCount();
            Press(w, 0);
            Drain();
            EXPECT_EQ(HostBeepCount(), beeps + 1) << "reported";
            EXPECT_EQ(ed.editor(), w) << "the window stays";
            EXPECT_EQ(Disk(), changed);
            Press(w, 1);
            Drain();
            EXPECT_EQ(ed.editor(), nullptr);
        }
}

} // namespace
} // namespace viewtest
