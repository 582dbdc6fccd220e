// The stroke engine: dab spacing, line strokes, symmetry copies, back passes, the event gate,
// the dab weight and the settings a recorded step may not carry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/tools/ToolContext.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "platform/draw/OSINoise.h"

namespace {

class BrushStrokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OSIInitNoise(), 0);
        tip = Brush::Create();
        ASSERT_NE(tip, nullptr);
        e.brush = tip;
    }
    void TearDown() override { Brush::DeleteAll(); }

    ToolContext& At(float x, float y, float time, bool shift = false) {
        c.currentPlanePoint = {x, y, 0.0f};
        c.currentTime = time;
        c.hasTimes = 1;
        c.shiftDown = shift ? 1 : 0;
        return c;
    }
    struct Dab {
        OSIVector3 at;
        bool front;
    };
    std::vector<Dab> Dabs() {
        std::vector<Dab> out;
        OSIVector3 dab{}, previous{};
        bool front = true;
        while (e.NextDab(dab, previous, front)) {
            out.push_back({dab, front});
            if (out.size() > 1000) break; // an endless sequence fails below
        }
        return out;
    }

    BrushStroke e;
    Brush* tip = nullptr;
    ToolContext c;
};

TEST_F(BrushStrokeTest, DabsAreSpacedAlongThePathAndTheRestCarriesOver) {
    e.spacing = 0.5f;
    e.size = 50.0f; // step 50
    e.BeginStroke(At(0, 0, 1.0f));
    ASSERT_TRUE(e.PrepareStrokeStep(At(120, 0, 1.05f)));
    std::vector<Dab> dabs = Dabs();
    ASSERT_EQ(dabs.size(), 3u);
    EXPECT_NEAR(dabs[0].at.x, 40.0f, 1e-4);
    EXPECT_NEAR(dabs[1].at.x, 80.0f, 1e-4);
    EXPECT_NEAR(dabs[2].at.x, 120.0f, 1e-4);
    EXPECT_NEAR(e.pathRemainder, 20.0f, 1e-4);
    // 25 further: no dab, but the next segment starts there.
    ASSERT_TRUE(e.PrepareStrokeStep(At(145, 0, 1.10f)));
    EXPECT_TRUE(Dabs().empty());
    EXPECT_FLOAT_EQ(e.dabFrom.x, 145.0f);
    ASSERT_TRUE(e.PrepareStrokeStep(At(150, 0, 1.15f)));
    dabs = Dabs();
    ASSERT_EQ(dabs.size(), 1u);
    EXPECT_FLOAT_EQ(dabs[0].at.x, 150.0f);
}

TEST_F(BrushStrokeTest, ALineStrokeLaysItsDabsAtTheRelease) {
    e.spacing = 0.5f;
    e.size = 50.0f;
    e.BeginStroke(At(0, 0, 1.0f, true));
    ASSERT_TRUE(e.PrepareStrokeStep(At(60, 0, 1.05f)));
    EXPECT_TRUE(Dabs().empty());
    e.PrepareStrokeStepContinuous(At(100, 0, 1.1f));
    // The press's own step (50) plus the line's 100: 3 dabs at 1/3, 2/3 and 3/3.
    const std::vector<Dab> dabs = Dabs();
    ASSERT_EQ(dabs.size(), 3u);
    EXPECT_NEAR(dabs[0].at.x, 100.0f / 3.0f, 1e-3);
    EXPECT_NEAR(dabs[1].at.x, 200.0f / 3.0f, 1e-3);
    EXPECT_NEAR(dabs[2].at.x, 100.0f, 1e-4);
}

TEST_F(BrushStrokeTest, SymmetryCopiesAndBackPasses) {
    struct Case {
        int32_t symmetry, depthMode;
        size_t dabs;
    };
    for (const Case& k : {Case{0, 0, 1}, Case{3, 0, 4}, Case{6, 0, 2}, Case{8, 0, 6}, Case{3, 2, 8},
                          Case{6, 2, 4}, Case{8, 2, 12}, Case{11, 0, 12}}) {
        SCOPED_TRACE(testing::Message() << "symmetry " << k.symmetry << " mode " << k.depthMode);
        e.symmetry = k.symmetry;
        e.depthMode = k.depthMode;
        e.BeginStroke(At(30, 40, 1.0f));
        ASSERT_TRUE(e.PrepareStrokeStep(At(30, 40, 1.5f)));
        const std::vector<Dab> dabs = Dabs();
        ASSERT_EQ(dabs.size(), k.dabs);
        for (size_t i = 0; i < dabs.size(); ++i) {
            EXPECT_EQ(dabs[i].front, k.depthMode != 2 || i % 2 == 0);
            EXPECT_NEAR(std::hypot(dabs[i].at.x, dabs[i].at.y), 50.0f, 1e-3); // about the centre
        }
    }
    // Symmetry 3: the dab rotated by quarter turns, counter-clockwise.
    e.symmetry = 3;
    e.depthMode = 0;
    e.BeginStroke(At(30, 40, 1.0f));
    ASSERT_TRUE(e.PrepareStrokeStep(At(30, 40, 1.5f)));
    const std::vector<Dab> dabs = Dabs();
    ASSERT_EQ(dabs.size(), 4u);
    EXPECT_NEAR(dabs[1].at.x, -40.0f, 1e-3);
    EXPECT_NEAR(dabs[1].at.y, 30.0f, 1e-3);
    EXPECT_NEAR(dabs[2].at.x, -30.0f, 1e-3);
    EXPECT_NEAR(dabs[2].at.y, -40.0f, 1e-3);
}

TEST_F(BrushStrokeTest, EventsCloserThanTheGateAreIgnored) {
    e.BeginStroke(At(0, 0, 2.0f));
    EXPECT_FALSE(e.PrepareStrokeStep(At(1, 0, 2.0f)));   // the drag sent with the press
    EXPECT_FALSE(e.PrepareStrokeStep(At(2, 0, 2.019f))); // still inside the gate
    EXPECT_TRUE(e.PrepareStrokeStep(At(3, 0, 2.021f)));
    EXPECT_FALSE(e.PrepareStrokeStep(At(4, 0, 2.03f))); // measured from the last accepted one
    EXPECT_TRUE(e.PrepareStrokeStep(At(5, 0, 2.045f)));
    // A replayed event has no time: never ignored.
    c.hasTimes = 0;
    EXPECT_TRUE(e.PrepareStrokeStep(c));
}

TEST_F(BrushStrokeTest, PressureScalesTheStrengthAndTiltModeTwoReadsThePen) {
    e.strength = 0.8f;
    e.tiltMode = 2;
    e.BeginStroke(At(0, 0, 1.0f));
    ToolContext& ctx = At(0, 0, 1.1f);
    ctx.tablet.pressure = 0.5f;
    ctx.tablet.tiltX = 0.3f;
    ctx.tablet.tiltY = -0.4f;
    ASSERT_TRUE(e.PrepareStrokeStep(ctx));
    EXPECT_FLOAT_EQ(e.effectiveStrength, 0.4f);
    EXPECT_TRUE(e.tiltActive);
    EXPECT_FLOAT_EQ(e.tiltH, 0.3f);
    EXPECT_FLOAT_EQ(e.tiltV, -0.4f);
    EXPECT_NEAR(e.tiltStretch, 0.0025f, 1e-6);
}

TEST_F(BrushStrokeTest, StrengthAtSamplePoints) {
    tip->SetPreset(1); // cone
    e.size = 40.0f;
    e.effectiveStrength = 1.0f;
    e.SetCenter(0, 0, 0);
    e.SetAxisX(2, 0, 0); // normalised
    e.SetAxisY(0, 1, 0);
    e.SetAxisZ(0, 0, 1);
    const float half = tip->ProfileValue(0.5f);
    EXPECT_NEAR(half, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(e.StrengthAt({20, 0, 0}), half);
    for (int32_t mode : {0, 1, 2}) {
        e.depthMode = mode;
        EXPECT_FLOAT_EQ(e.StrengthAt({20, 0, 20}), half * 0.5f) << mode;
        EXPECT_FLOAT_EQ(e.StrengthAt({20, 0, -20}), mode == 1 ? half : half * 0.5f) << mode;
    }
    e.depthMode = 0;
    EXPECT_FLOAT_EQ(e.StrengthAt({0, 0, 0}), tip->table[0]);
    // Outside the square: exactly 0 and no random value drawn.
    OSINoiseResetRandom();
    const float first = OSINoiseNextRandom();
    OSINoiseResetRandom();
    EXPECT_EQ(e.StrengthAt({41, 0, 0}), 0.0f);
    EXPECT_EQ(OSINoiseNextRandom(), first);
    // A corner of the square lies outside the round outline: the last sample, 0.
    EXPECT_EQ(e.StrengthAt({39, 39, 0}), 0.0f);
    // Negative strength and clamping.
    e.effectiveStrength = -3.0f;
    EXPECT_FLOAT_EQ(e.StrengthAt({0, 0, 0}), -1.0f);
    // A four-sided tip is a square turned by 45 degrees (corners on the axes): r grows as
    // (|x| + |y|) / size, and a point outside it keeps r = 1.
    e.effectiveStrength = 1.0f;
    tip->segments = 4;
    EXPECT_NEAR(e.StrengthAt({-5, 20, 0}), tip->ProfileValue(0.625f), 1e-4);
    EXPECT_NEAR(e.StrengthAt({15, 15, 0}), tip->ProfileValue(0.75f), 1e-4);
    EXPECT_NEAR(e.StrengthAt({30, 30, 0}), tip->table[255], 1e-6); // outside the square turned
}

TEST_F(BrushStrokeTest, EffectiveRadiusFollowsTheProfile) {
    e.size = 100.0f;
    for (float& v : tip->table)
        v = 0.0f;
    EXPECT_EQ(e.EffectiveRadius(), 0.0f);
    for (int i = 0; i < 256; ++i)
        tip->table[i] = i <= 127 ? 1.0f : 0.0f;
    EXPECT_FLOAT_EQ(e.EffectiveRadius(), 127.0f / 255.0f * 100.0f);
}

TEST_F(BrushStrokeTest, OutOfRangeSettingsAreRefused) {
    EXPECT_EQ(e.SetSymmetry(99), 1);
    EXPECT_EQ(e.SetSymmetry(-1), 1);
    EXPECT_EQ(e.symmetry, 0);
    EXPECT_EQ(e.SetSymmetry(11), 0);
    EXPECT_EQ(e.SetSpacing(1.5f), 1);
    EXPECT_EQ(e.SetSpacing(std::nanf("")), 1);
    EXPECT_EQ(e.SetSize(-1.0f), 1);
    EXPECT_EQ(e.SetSize(500.0f), 1);
    EXPECT_EQ(e.SetDepthMode(3), 1);
    EXPECT_FLOAT_EQ(e.size, 50.0f);
    // A symmetry forced past the setters still ends its dab sequence.
    e.symmetry = 99;
    e.BeginStroke(At(10, 0, 1.0f));
    ASSERT_TRUE(e.PrepareStrokeStep(At(10, 0, 1.5f)));
    EXPECT_EQ(Dabs().size(), 1u);
}

TEST_F(BrushStrokeTest, SaveAndRestoreKeepTheUsersSettings) {
    Brush* kept = Brush::Create();
    ASSERT_NE(kept, nullptr);
    kept->Unlink();
    e.savedBrush = kept;
    e.size = 70.0f;
    e.symmetry = 4;
    tip->SetPreset(2);
    const float dome = tip->table[100];
    e.SaveSettings();
    e.size = 10.0f;
    e.symmetry = 0;
    tip->SetPreset(4);
    e.RestoreSettings();
    EXPECT_EQ(e.size, 70.0f);
    EXPECT_EQ(e.symmetry, 4);
    EXPECT_EQ(tip->table[100], dome);
    delete kept;
}

} // namespace
