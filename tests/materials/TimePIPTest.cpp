// The time element's phase, shapes and levels over the document's time range, and the
// picture-in-picture element's rectangle, stretched coordinates and chunk.
#include <cmath>

#include "materials/elements/ConstantElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/TimeElement.h"
#include "scene/document/Project.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

// Each test starts with a document range of 0 to 10 and the time at 0, so with the default element
// the expected phase is simply the time divided by 10.
class TimeElementTest : public MaterialTest {
protected:
    void SetUp() override {
        MaterialTest::SetUp();
        project = Project::Get();
        ASSERT_TRUE(project);
        project->startTime = 0.0f;
        project->endTime = 10.0f;
        project->currentTime = 0.0f;
    }
    // The fixture owns the document. Deleting is also harmless when SetUp's assertion failed,
    // since the pointer is then null.
    void TearDown() override { delete project; }
    // Time reaches the element through the document's current time, not through an argument, so it
    // is set before evaluating. Red alone stands for the level because the output is grey, and the
    // (u, v) given has no influence.
    float At(const SETime& e, float t) {
        project->currentTime = t;
        return Eval(e, 0.3f, 0.7f).r;
    }
    Project* project = nullptr;
};

TEST_F(TimeElementTest, RampOverTheDocumentRangeAndBeyond) {
    std::unique_ptr<SETime> e(SETime::Create());
    ASSERT_TRUE(e);
    // The end of the range already belongs to the next cycle: 10 gives 0, not 1, and 12.5 gives
    // 1.25 cycles, of which the fraction 0.25 remains.
    const struct {
        float time, value;
    } table[] = {{0.0f, 0.0f}, {2.5f, 0.25f}, {10.0f, 0.0f}, {12.5f, 0.25f}, {7.5f, 0.75f}};
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(At(*e, row.time), row.value) << row.time;
    // Grey, no paint, at any (u, v); the constant query still says "varies".
    float w = -1.0f;
    project->currentTime = 2.5f;
    const OSIFloatColor c = Eval(*e, 5.0f, -3.0f, &w);
    EXPECT_EQ(c, (OSIFloatColor{0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(w, 0.0f);
    // A colour painted underneath must leave no trace in the result, so the input is deliberately
    // not grey.
    OSIFloatColor painted{0.9f, 0.1f, 0.4f}, out{};
    e->EvaluateColour(&out, painted, 0.0f, 0.0f);
    EXPECT_EQ(out, c);
    EXPECT_EQ(e->QueryConstant(&out), kConstVaries);
    // Two cycles repeat every 5 seconds.
    e->cycles = 2.0f;
    // 1.25 / 10 * 2 is 0.25, and 6.25 / 10 * 2 is 1.25, which wraps to the same phase.
    EXPECT_FLOAT_EQ(At(*e, 1.25f), 0.25f);
    EXPECT_FLOAT_EQ(At(*e, 6.25f), 0.25f);
}

TEST_F(TimeElementTest, ShapesOfAFixedPeriod) {
    std::unique_ptr<SETime> e(SETime::Create());
    e->period = 0.5f;
    // The mode sits above kTimeModeShift and the shape below it. Mode 1 takes the phase from the
    // period instead of the document range: with a period of 0.5, time 0.25 is phase 0.5 and time
    // 0.125 is phase 0.25.
    auto shapeAt = [&](int32_t shape, float t) {
        e->shapeAndMode = (1 << kTimeModeShift) | shape;
        return At(*e, t);
    };
    EXPECT_FLOAT_EQ(shapeAt(0, 0.25f), 0.5f); // ramp
    EXPECT_FLOAT_EQ(shapeAt(2, 0.25f), 0.0f); // square: 0.5 is not below 0.5
    EXPECT_FLOAT_EQ(shapeAt(1, 0.25f), 1.0f); // triangle
    EXPECT_FLOAT_EQ(shapeAt(4, 0.25f), 1.0f); // full cosine at half the cycle
    EXPECT_FLOAT_EQ(shapeAt(3, 0.0f), 0.0f);  // half cosine
    // Sampled just before the cycle ends, at phase 0.9998, because at 0.5 the phase would wrap and
    // the level drop back to 0.
    EXPECT_GT(shapeAt(3, 0.4999f), 0.999f);
    EXPECT_NEAR(shapeAt(5, 0.125f), std::sqrt(0.25f * 1.75f), 1e-6); // rising circle at f 0.25
    // The falling circle is sqrt(1 - f * f) with f = 0.25. The next shape uses g = 2f - 1 in place
    // of f, which makes it symmetric about the middle of the cycle.
    EXPECT_NEAR(shapeAt(6, 0.125f), std::sqrt(1.0f - 0.0625f), 1e-6);
    EXPECT_NEAR(shapeAt(7, 0.125f), std::sqrt(1.0f - 0.25f), 1e-6); // g = -0.5
    EXPECT_FLOAT_EQ(shapeAt(9, 0.125f), 0.25f);                     // an unknown shape is the ramp
    // A mode other than 0 and 1 takes the time itself as the phase.
    e->shapeAndMode = 2 << kTimeModeShift;
    EXPECT_FLOAT_EQ(At(*e, 3.75f), 0.75f);
}

TEST_F(TimeElementTest, LevelsClampBeforeTheAmount) {
    std::unique_ptr<SETime> e(SETime::Create());
    e->low = 1.0f;
    e->high = 0.0f;
    // The level runs from low at phase 0 to high at phase 1: 1 + (0 - 1) * 0.25 = 0.75.
    EXPECT_FLOAT_EQ(At(*e, 2.5f), 0.75f); // inverted
    e->low = 0.25f;
    e->high = 0.75f;
    EXPECT_FLOAT_EQ(At(*e, 5.0f), 0.5f);
    e->low = -1.0f;
    e->high = 2.0f;
    // Phase 0.2 gives -1 + 3 * 0.2 = -0.4, which clamps to 0; phase 0.8 below gives 1.4, which
    // clamps to 1.
    EXPECT_FLOAT_EQ(At(*e, 2.0f), 0.0f); // clamped for the first third
    EXPECT_FLOAT_EQ(At(*e, 8.0f), 1.0f); // and the last
    e->amount = 2.0f;
    // Clamping first gives 1 * 2 = 2. Multiplying the unclamped 1.4 would give 2.8, and clamping
    // last would give 1.
    EXPECT_FLOAT_EQ(At(*e, 8.0f), 2.0f);
}

TEST_F(TimeElementTest, EmptyRangeOrPeriodGivesPhaseZeroNeverNaN) {
    std::unique_ptr<SETime> e(SETime::Create());
    // A range of no length would make the phase a division by zero, at its start as well as before
    // and after it.
    project->endTime = project->startTime = 4.0f;
    for (float t : {0.0f, 4.0f, 7.0f})
        EXPECT_EQ(e->PhaseAt(t), 0.0f) << t;
    e->shapeAndMode = 1 << kTimeModeShift;
    e->period = 0.0f;
    EXPECT_EQ(e->PhaseAt(3.0f), 0.0f);
    // Times and phases too large to have a fraction.
    e->period = 1e-30f;
    // 3e30 / 1e-30 is beyond the range of a float, and an infinite quotient has no fraction to
    // take.
    EXPECT_EQ(e->PhaseAt(3e30f), 0.0f);
    e->shapeAndMode = 2 << kTimeModeShift;
    for (float t : {INFINITY, -INFINITY, NAN}) {
        const float f = e->PhaseAt(t);
        EXPECT_FALSE(std::isnan(f));
        EXPECT_FALSE(std::isnan(e->LevelAt(f)));
    }
}

TEST_F(TimeElementTest, ChunkRoundTripsAllSixFields) {
    std::unique_ptr<SETime> e(SETime::Create());
    e->amount = 0.75f;
    e->shapeAndMode = 0x103;
    e->cycles = 3.5f;
    e->period = 0.25f;
    e->low = -0.5f;
    e->high = 1.5f;
    int32_t size = 0;
    ASSERT_EQ(e->Write(nullptr, &size), kOSINoErr);
    // An 8-byte header and six fields of 12 bytes each (id, length, value). The length stored in
    // the header, 72, leaves the header itself out.
    EXPECT_EQ(size, 80);
    const Bytes bytes = ElementBytes(e.get());
    ASSERT_EQ(bytes.size(), 80u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 32),
              Words({23, 72, 0x10001, 4, 0x3F400000, 0x10002, 4, 0x103}));
    std::unique_ptr<ShaderElement> back = ReadElement(bytes);
    ASSERT_TRUE(back);
    auto* t = dynamic_cast<SETime*>(back.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->shapeAndMode, 0x103);
    EXPECT_EQ(t->cycles, 3.5f);
    EXPECT_EQ(t->period, 0.25f);
    EXPECT_EQ(t->low, -0.5f);
    EXPECT_EQ(t->high, 1.5f);
    EXPECT_EQ(t->amount, 0.75f);
    // An unknown field between two known ones is skipped.
    std::unique_ptr<ShaderElement> skipped =
        ReadElement(Words({23, 36, 0x10003, 4, 0x40000000, 0x10009, 4, 7, 0x10002, 4, 4}));
    // The fields also arrive out of order, 0x10003 before 0x10002, so reading must go by id and
    // step over the unknown one by its length.
    ASSERT_TRUE(skipped);
    EXPECT_EQ(static_cast<SETime*>(skipped.get())->cycles, 2.0f);
    EXPECT_EQ(static_cast<SETime*>(skipped.get())->shapeAndMode, 4);
}

using PIPTest = MaterialTest;

TEST_F(PIPTest, InsideStretchedOutsideUnchanged) {
    std::unique_ptr<SEPIP> e(SEPIP::Create());
    ASSERT_TRUE(e);
    float su = 0, sv = 0;
    EXPECT_EQ(e->Choose(0.25f, 0.25f, &su, &sv), e->Sub(1));
    // The default rectangle spans 0.1 to 0.4 both ways, so 0.25 lies halfway: (0.25 - 0.1) / 0.3 =
    // 0.5.
    EXPECT_FLOAT_EQ(su, 0.5f);
    EXPECT_FLOAT_EQ(sv, 0.5f);
    EXPECT_EQ(e->Choose(0.05f, 0.25f, &su, &sv), e->Sub(0));
    EXPECT_EQ(su, 0.05f);
    EXPECT_EQ(e->Choose(0.4f, 0.25f, &su, &sv), e->Sub(0)); // the upper bound is outside
    EXPECT_EQ(Eval(*e, 0.25f, 0.25f), (OSIFloatColor{0, 0, 0}));
    EXPECT_EQ(Eval(*e, 0.7f, 0.25f), (OSIFloatColor{1, 1, 1}));
    // Bounds given backwards mirror the inside.
    e->left = 0.4f;
    e->right = 0.1f;
    EXPECT_EQ(e->Choose(0.3f, 0.25f, &su, &sv), e->Sub(1));
    EXPECT_FLOAT_EQ(su, (0.3f - 0.4f) / (0.1f - 0.4f));
    // An empty rectangle holds nothing.
    e->right = e->left;
    EXPECT_EQ(e->Choose(0.4f, 0.25f, &su, &sv), e->Sub(0));
    EXPECT_EQ(e->Choose(NAN, 0.25f, &su, &sv), e->Sub(0));
}

TEST_F(PIPTest, AmountScalesColourAndPaint) {
    std::unique_ptr<SEPIP> e(SEPIP::Create());
    e->SetSub(1, SEPaint::Create());
    e->amount = 0.5f;
    float w = -1;
    EXPECT_EQ(Eval(*e, 0.7f, 0.7f, &w), (OSIFloatColor{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(w, 0.0f);
    Eval(*e, 0.2f, 0.2f, &w);
    // The paint element's weight is scaled by the amount just as its colour is; the constant
    // outside has no weight to scale.
    EXPECT_EQ(w, 0.5f);
    OSIFloatColor out;
    e->EvaluateColour(&out, {0.8f, 0.6f, 0.2f}, 0.2f, 0.2f);
    EXPECT_EQ(out, (OSIFloatColor{0.4f, 0.3f, 0.1f}));
}

TEST_F(PIPTest, ChunkIsTheBoundsThenBothElements) {
    std::unique_ptr<SEPIP> e(SEPIP::Create());
    int32_t size = 0;
    ASSERT_EQ(e->Write(nullptr, &size), kOSINoErr);
    // Header 8, five 12-byte fields for the amount and bounds, then two elements of 40 bytes, each
    // behind an 8-byte field header: 8 + 60 + 96 = 164.
    EXPECT_EQ(size, 164);
    const Bytes bytes = ElementBytes(e.get());
    ASSERT_EQ(bytes.size(), 164u);
    // Frame, amount, top 0.1, left 0.1, bottom 0.4, right 0.4, then the outside element.
    const uint32_t a = 0x3DCCCCCD, b = 0x3ECCCCCD;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 76),
              Words({15, 156, 0x10001, 4, 0x3F800000, 0x10002, 4, a, 0x10003, 4, a, 0x10004, 4, b,
                     0x10005, 4, b, 0x20001, 40}));
    // One bound and one element are changed from their defaults, so a reader that ignored the
    // chunk would not pass.
    e->top = 0.2f;
    e->SetSub(1, SEPaint::Create());
    std::unique_ptr<ShaderElement> back = ReadElement(ElementBytes(e.get()));
    ASSERT_TRUE(back);
    auto* p = static_cast<SEPIP*>(back.get());
    EXPECT_EQ(p->top, 0.2f);
    EXPECT_EQ(p->Sub(1)->GetTypeId(), 0);
    // A foreign field between the bounds and the elements is skipped.
    Bytes foreign =
        Cat({Words({15, 40, 0x10002, 4, 0x3F000000, 0x10077, 4, 1, 0x20002, 8, 19, 0})});
    // The payload of 40 is two 12-byte fields and a 16-byte one holding a bare element header,
    // type 19 with no content.
    std::unique_ptr<ShaderElement> f = ReadElement(foreign);
    ASSERT_TRUE(f);
    EXPECT_EQ(static_cast<SEPIP*>(f.get())->top, 0.5f);
    EXPECT_EQ(static_cast<SEPIP*>(f.get())->Sub(1)->GetTypeId(), 19);
}

} // namespace
} // namespace mattest
