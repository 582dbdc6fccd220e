// The empty, paint, colour and value elements: defaults, constant queries, evaluation, chunks.
#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/ConstantElements.h"
#include "platform/host/Host.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

using ConstantElementTest = MaterialTest;

// Write with no stream reports the size alone, 20 bytes: an 8-byte frame plus one 12-byte field.
// The words are type 18 (0x12), payload 12, field id 0x10001, field length 4 and the float bits of
// 0.5.
TEST_F(ConstantElementTest, ValueChunkIsTheDocumentedTwentyBytes) {
    std::unique_ptr<SEValue> e(SEValue::CreateValue(0.5f));
    ASSERT_TRUE(e);
    int32_t size = 0;
    EXPECT_EQ(e->Write(nullptr, &size), kOSINoErr);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(ElementBytes(e.get()), Words({0x12, 0x0C, 0x10001, 4, 0x3F000000}));
}

// The sizes follow from the fields each chunk holds: none is the bare 8-byte frame, paint and
// value add a 12-byte amount field (20), and colour adds a further 8 + 12 bytes for its three
// floats (40).
TEST_F(ConstantElementTest, ChunkSizesAndAmounts) {
    std::unique_ptr<ShaderElement> none(SENone::Create()), paint(SEPaint::Create()),
        colour(SEColor::Create()), value(SEValue::Create());
    struct Case {
        ShaderElement* e;
        int32_t size;
        float amount;
        int32_t type, menu;
    } cases[] = {{none.get(), 8, 0.0f, 19, 6},
                 {paint.get(), 20, 1.0f, 0, 8},
                 {colour.get(), 40, 1.0f, 1, 0},
                 {value.get(), 20, 1.0f, 18, 7}};
    for (const Case& c : cases) {
        int32_t size = 0;
        EXPECT_EQ(c.e->Write(nullptr, &size), kOSINoErr);
        EXPECT_EQ(size, c.size);
        // The bytes really written must match the size reported without a stream.
        EXPECT_EQ(ElementBytes(c.e).size(), size_t(c.size));
        EXPECT_EQ(c.e->amount, c.amount);
        EXPECT_EQ(c.e->GetTypeId(), c.type);
        EXPECT_EQ(c.e->GetMenuIndex(), c.menu);
        EXPECT_TRUE(c.e->GetName().IsEmpty());
    }
}

TEST_F(ConstantElementTest, ConstantQueries) {
    OSIFloatColor c;
    std::unique_ptr<SENone> none(SENone::Create());
    // The query has to fill in black as well as return its class, since the next check reads c.
    EXPECT_EQ(none->QueryConstant(&c), kConstZero);
    EXPECT_EQ(c, (OSIFloatColor{0, 0, 0}));

    std::unique_ptr<SEPaint> paint(SEPaint::Create());
    paint->amount = 0.5f;
    // The factor travels in the red channel, with green and blue left at 0.
    EXPECT_EQ(paint->QueryConstant(&c), kConstPaintFactor);
    EXPECT_EQ(c, (OSIFloatColor{0.5f, 0, 0}));
    float w = 0;
    // Evaluate gives black for paint and puts the amount into the weight, so the caller can add
    // the painted colour later.
    EXPECT_EQ(Eval(*paint, 0.3f, 0.7f, &w), (OSIFloatColor{0, 0, 0}));
    EXPECT_EQ(w, 0.5f);
    paint->EvaluateColour(&c, {0.2f, 0.4f, 0.9f}, 0, 0);
    EXPECT_EQ(c, (OSIFloatColor{0.2f, 0.4f, 0.9f})); // unscaled

    std::unique_ptr<SEColor> colour(SEColor::CreateRGB(0.5f, 0.5f, 0.5f));
    // Grey matches none of the preset colours at entries 0 to 4, so it reports 5.
    EXPECT_EQ(colour->GetMenuIndex(), 5);
    EXPECT_EQ(colour->QueryConstant(&c), kConstValue);
    // With amount 0 the answer is black, although the stored colour is still grey.
    colour->amount = 0.0f;
    EXPECT_EQ(colour->QueryConstant(&c), kConstZero);
    EXPECT_EQ(c, (OSIFloatColor{0, 0, 0}));
    colour->amount = 1.0f;
    colour->colour = {-1.0f, 0.0f, 0.0f};
    // A colour with no component above zero counts as zero too, here (-1, 0, 0) at amount 1.
    EXPECT_EQ(colour->QueryConstant(&c), kConstZero);
    colour->colour = {0.0f, 1.0f, 0.0f};
    colour->amount = 7.0f;
    // The entry is found from the colour alone: pure green stays entry 3 even at amount 7.
    EXPECT_EQ(colour->GetMenuIndex(), 3);
    // The product is not clamped: 7 x (0, 1, 0) gives a green of 7.
    EXPECT_EQ(Eval(*colour, 0, 0, &w), (OSIFloatColor{0, 7, 0}));
    EXPECT_EQ(w, 0.0f);

    std::unique_ptr<SEValue> value(SEValue::CreateValue(0.1f));
    EXPECT_EQ(value->QueryConstant(&c), kConstValue);
    EXPECT_EQ(c, (OSIFloatColor{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(Eval(*value, 5, 5, &w), (OSIFloatColor{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(w, 0.0f);
    value->amount = -0.5f;
    EXPECT_EQ(value->QueryConstant(&c), kConstZero);
}

// 0.1 and 1/3 have no exact binary form, so the exact comparisons hold only if the chunk keeps the
// float bits unrounded.
TEST_F(ConstantElementTest, ColourChunkRoundTripsExactly) {
    std::unique_ptr<SEColor> e(SEColor::CreateRGB(0.1f, 1.0f / 3.0f, -2.5e-7f));
    e->amount = 0.7f;
    std::unique_ptr<ShaderElement> back = ReadElement(ElementBytes(e.get()));
    ASSERT_TRUE(back);
    auto* c = dynamic_cast<SEColor*>(back.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->amount, 0.7f);
    EXPECT_EQ(c->colour, e->colour);
}

TEST_F(ConstantElementTest, UnknownFieldsAreSkippedAndNoneIgnoresItsFields) {
    // An SEValue with a foreign field between the frame and the amount.
    const Bytes value = Cat({Words({18, 14 + 12, 0x7777, 6}), Bytes{1, 2, 3, 4, 5, 6},
                             Words({0x10001, 4, 0x3E800000})});
    // The payload of 26 is 14 for the foreign field (8 header, 6 data) plus 12 for the amount. Six
    // bytes leave the amount off a word boundary, so the reader must step by the stated length
    // without rounding up.
    std::unique_ptr<ShaderElement> e = ReadElement(value);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->amount, 0.25f);

    std::unique_ptr<ShaderElement> none = ReadElement(Words({19, 12, 0x10001, 4, 0x3F800000}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->amount, 0.0f);

    // With an empty payload the colour keeps its default, white.
    std::unique_ptr<ShaderElement> bare = ReadElement(Words({1, 0}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(static_cast<SEColor*>(bare.get())->colour, (OSIFloatColor{1, 1, 1}));
}

TEST_F(ConstantElementTest, ElementsWithoutOptionsBeep) {
    std::unique_ptr<ShaderElement> none(SENone::Create()), paint(SEPaint::Create()),
        value(SEValue::Create()), add(SEAdd::Create());
    ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless));
    // Taking the count first makes the checks measure a difference, whatever the count starts
    // from.
    const int before = HostBeepCount();
    none->OpenOptions(0, nullptr);
    paint->OpenOptions(0, nullptr);
    value->OpenOptions(0, nullptr);
    EXPECT_EQ(HostBeepCount(), before + 3);
    add->OpenOptions(0, nullptr); // no window template here: nothing opens, nothing beeps
    EXPECT_EQ(HostBeepCount(), before + 3);
    HostShutdown();
}

TEST_F(ConstantElementTest, BaseBehaviour) {
    struct Bare : ShaderElement {};
    Bare b;
    OSIFloatColor c{1, 1, 1};
    // The base class answers "varies" and still overwrites the white in c with black.
    EXPECT_EQ(b.QueryConstant(&c), kConstVaries);
    EXPECT_EQ(c, (OSIFloatColor{0, 0, 0}));
    Bare other;
    // The base refuses a copy even from an element of the same class.
    EXPECT_EQ(b.CopyFrom(&other), kOSIErrMemory);
    EXPECT_EQ(b.amount, 1.0f);
}

} // namespace
} // namespace mattest
