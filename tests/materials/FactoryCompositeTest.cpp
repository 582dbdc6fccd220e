// Making elements by type, menu entry, chunk and clone; the composite chunks with their nested
// sub-element chunks.
#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TileElements.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

using FactoryTest = MaterialTest;
using CompositeTest = MaterialTest;

const Bytes kWhiteChunk =
    Words({1, 32, 0x10001, 4, 0x3F800000, 0x10002, 12, 0x3F800000, 0x3F800000, 0x3F800000});
const Bytes kBlackChunk = Words({1, 32, 0x10001, 4, 0x3F800000, 0x10002, 12, 0, 0, 0});

TEST_F(FactoryTest, EveryTypeIdMakesItsClassWithDefaults) {
    const std::set<int32_t> absent = {};
    struct Entry {
        int32_t menu;
        const char* name;
        int32_t size;
    };
    const std::map<int32_t, Entry> table = {
        {0, {8, "", 20}},
        {1, {0, "", 40}},
        {2, {9, "", 320}}, // no picture: an empty name
        {3, {16, "Checkboard", 224}},
        {4, {10, "Clouds", 128}},
        {5, {18, "Marble", 140}},
        {6, {14, "Dots", 128}},
        {7, {12, "Noise", 128}},
        {8, {11, "Rough", 128}},
        {9, {17, "Bricks", 224}},
        {10, {13, "Rust", 128}},
        {11, {26, "Turbulence", 80}},
        {12, {27, "Twirl", 80}},
        {13, {20, "Parquet", 164}},
        {14, {21, "Mixer", 164}},
        {15, {22, "PIP", 164}},
        {16, {15, "Gradient", 128}},
        {17, {19, "Wood", 140}},
        {18, {7, "", 20}},
        {19, {6, "", 8}},
        {20, {23, "Add", 116}},
        {21, {24, "Sub", 116}},
        {22, {25, "Mul", 116}},
        {23, {10, "", 80}}, // the time element shows as the clouds entry
    };
    for (int32_t id = -1; id <= 24; ++id) {
        std::unique_ptr<ShaderElement> e(ShaderElement::CreateByType(id));
        if (id < 0 || id > 23 || absent.count(id)) {
            EXPECT_FALSE(e) << id;
            continue;
        }
        ASSERT_TRUE(e) << id;
        const Entry& want = table.at(id);
        EXPECT_EQ(e->GetTypeId(), id);
        EXPECT_EQ(e->GetMenuIndex(), want.menu) << id;
        EXPECT_TRUE(e->GetName() == OSIString(want.name)) << id;
        EXPECT_EQ(e->amount, id == 19 ? 0.0f : 1.0f);
        int32_t size = 0;
        EXPECT_EQ(e->Write(nullptr, &size), kOSINoErr);
        EXPECT_EQ(size, want.size) << id;
        const Bytes bytes = ElementBytes(e.get());
        EXPECT_EQ(bytes.size(), size_t(size)) << id;
        // Every menu entry but the coloured ones makes what its element reports.
        if (want.menu >= 6 && id != 23 && id != 2) { // 9 asks for a file; 23 has no entry
            std::unique_ptr<ShaderElement> m(ShaderElement::CreateByMenuIndex(want.menu));
            ASSERT_TRUE(m);
            EXPECT_EQ(m->GetTypeId(), id);
        }
        // Read back and cloned, the element writes the same bytes.
        std::unique_ptr<ShaderElement> back = ReadElement(bytes);
        ASSERT_TRUE(back) << id;
        EXPECT_EQ(ElementBytes(back.get()), bytes);
        std::unique_ptr<ShaderElement> clone(ShaderElement::Clone(e.get()));
        ASSERT_TRUE(clone);
        EXPECT_EQ(ElementBytes(clone.get()), bytes);
    }
}

TEST_F(FactoryTest, MenuEntries) {
    const OSIFloatColor colours[] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0},
                                     {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int32_t i = 0; i < 6; ++i) {
        std::unique_ptr<ShaderElement> e(ShaderElement::CreateByMenuIndex(i));
        auto* c = dynamic_cast<SEColor*>(e.get());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->colour, colours[i]);
        EXPECT_EQ(c->GetMenuIndex(), i == 5 ? 0 : i);
    }
    std::unique_ptr<ShaderElement> value(ShaderElement::CreateByMenuIndex(7));
    EXPECT_EQ(value->amount, 1.0f);
    EXPECT_FALSE(ShaderElement::CreateByMenuIndex(28));
    EXPECT_FALSE(ShaderElement::CreateByMenuIndex(-1));
}

TEST_F(FactoryTest, ReadNewRefusals) {
    int32_t at = 0;
    EXPECT_FALSE(ReadElement(Words({99, 12, 0x10001, 4, 0}), &at));
    EXPECT_EQ(at, 8); // the payload stays unread
    std::unique_ptr<ShaderElement> none = ReadElement(Words({19, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetTypeId(), 19);
    const Bytes damaged[] = {
        Words({18}),                        // short frame
        Words({18, 12, 0x10001, 4}),        // payload past the end
        Words({18, uint32_t(-4)}),          // negative payload
        Words({18, 12, 0x10001, 2, 0}),     // a known field too short for its value
        Words({18, 12, 0x10001, 40, 0}),    // a field past its chunk
        Words({18, 10, 0x10001, 4, 0}),     // a field past the payload
        Words({20, 16, 0x20001, 8, 99, 0}), // a nested element of no type
        Words({20, 16, 0x20001, 8, 19, 4}), // a nested chunk past its field
    };
    for (const Bytes& b : damaged)
        EXPECT_FALSE(ReadElement(b)) << b.size();
}

TEST_F(FactoryTest, DeepAndWideTreesAreRefused) {
    // Twirls nested n deep around an SENone.
    auto nested = [](int n) {
        Bytes b = Words({19, 0});
        for (int i = 0; i < n; ++i)
            b = Cat({Words({12, uint32_t(8 + b.size()), 0x20001, uint32_t(b.size())}), b});
        return b;
    };
    std::unique_ptr<ShaderElement> ok = ReadElement(nested(kMaxElementDepth - 1));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(ReadElement(nested(kMaxElementDepth)));
    // One Add holding many replacements of its first sub-element.
    Bytes fields;
    for (int i = 0; i < kMaxElementsPerRead; ++i)
        fields = Cat({fields, Words({0x20001, 8, 19, 0})});
    EXPECT_FALSE(ReadElement(Cat({Words({20, uint32_t(fields.size())}), fields})));
    // The count starts over for every tree.
    EXPECT_TRUE(ReadElement(nested(3)));
}

TEST_F(CompositeTest, StreamErrorsComeBackUnchanged) {
    OSIFile closed; // never opened: every write fails with 1
    std::unique_ptr<ShaderElement> e(SEParquet::Create());
    EXPECT_EQ(e->Write(&closed, nullptr), kOSIErrOpen);
    e.reset(SEBricks::Create());
    EXPECT_EQ(e->Write(&closed, nullptr), kOSIErrOpen);
    // A chunk cut inside a nested element reads as nothing.
    Bytes whole = ElementBytes(e.get());
    whole.resize(whole.size() - 3);
    EXPECT_FALSE(ReadElement(whole));
}

TEST_F(CompositeTest, AddChunkIsTheDocumentedBytes) {
    std::unique_ptr<SEAdd> e(SEAdd::Create());
    const Bytes want = Cat({Words({20, 108, 0x10001, 4, 0x3F800000, 0x20001, 40}), kWhiteChunk,
                            Words({0x20002, 40}), kBlackChunk});
    EXPECT_EQ(ElementBytes(e.get()), want);
}

TEST_F(CompositeTest, ScalarFieldsOfTheBases) {
    std::unique_ptr<SENoise> noise(SENoise::Create());
    Bytes b = ElementBytes(noise.get());
    EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 32),
              Words({120, 0x10001, 4, 0x3F800000, 0x10002, 4, 0x3F800000}));
    std::unique_ptr<SEMarble> marble(SEMarble::Create());
    b = ElementBytes(marble.get());
    EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 44), Words({0x10003, 4, 0x3F000000}));
    std::unique_ptr<SEBricks> bricks(SEBricks::Create());
    b = ElementBytes(bricks.get());
    EXPECT_EQ(Bytes(b.begin() + 8 + 48, b.begin() + 8 + 60), Words({0x10005, 4, 0x3DB851EC}));
    std::unique_ptr<SETwirl> twirl(SETwirl::Create());
    b = ElementBytes(twirl.get());
    EXPECT_EQ(Bytes(b.begin() + 8 + 12, b.begin() + 8 + 24), Words({0x10002, 4, 0x3F000000}));
}

TEST_F(CompositeTest, ReadingKeepsDefaultsOfMissingFieldsAndSkipsForeignSlots) {
    std::unique_ptr<ShaderElement> e = ReadElement(Words({5, 12, 0x10001, 4, 0x3F000000}));
    auto* marble = dynamic_cast<SEMarble*>(e.get());
    ASSERT_TRUE(marble);
    EXPECT_EQ(marble->amount, 0.5f);
    EXPECT_EQ(marble->scale, 1.0f);
    EXPECT_EQ(marble->turbulence, 0.5f);
    EXPECT_EQ(static_cast<SEColor*>(marble->Sub(1))->colour, (OSIFloatColor{0, 0, 0}));

    // A twirl given a second and third sub-element skips them by their sizes.
    e = ReadElement(Cat({Words({12, 2 * 48 + 8 + 8, 0x20002, 40}), kBlackChunk,
                         Words({0x20003, 40}), kBlackChunk, Words({0x20001, 8, 19, 0})}));
    auto* twirl = dynamic_cast<SETwirl*>(e.get());
    ASSERT_TRUE(twirl);
    EXPECT_EQ(twirl->Sub(0)->GetTypeId(), 19);

    // Two first sub-elements: the second replaces the first.
    e = ReadElement(Cat({Words({20, 16 + 48, 0x20001, 8, 19, 0, 0x20001, 40}), kBlackChunk}));
    ASSERT_TRUE(e);
    EXPECT_EQ(static_cast<SEAdd*>(e.get())->Sub(0)->GetMenuIndex(), 1);

    // A checkerboard chunk without flags keeps the alternate tiles; bricks keep none.
    e = ReadElement(Words({3, 0}));
    EXPECT_EQ(static_cast<SE3Subs*>(e.get())->tileFlags, kTileAlternate);
    e = ReadElement(Words({9, 0}));
    EXPECT_EQ(static_cast<SE3Subs*>(e.get())->tileFlags, 0);

    // Only the mix control replaced: the inputs stay white and red.
    e = ReadElement(Words({14, 12 + 16, 0x10001, 4, 0x3F800000, 0x20003, 8, 19, 0}));
    auto* mixer = static_cast<SEMixer*>(e.get());
    EXPECT_EQ(mixer->Sub(0)->GetMenuIndex(), 0);
    EXPECT_EQ(mixer->Sub(1)->GetMenuIndex(), 2);
    EXPECT_EQ(mixer->Sub(2)->GetTypeId(), 19);
}

TEST_F(CompositeTest, CopiesKeepTheTileFlag) {
    std::unique_ptr<SECheckboard> board(SECheckboard::Create());
    board->tileFlags = 0;
    std::unique_ptr<ShaderElement> copy(ShaderElement::Clone(board.get()));
    EXPECT_EQ(static_cast<SE3Subs*>(copy.get())->tileFlags, 0);
    std::unique_ptr<SEBricks> bricks(SEBricks::Create());
    bricks->tileFlags = kTileAlternate;
    copy.reset(ShaderElement::Clone(bricks.get()));
    EXPECT_EQ(static_cast<SE3Subs*>(copy.get())->tileFlags, kTileAlternate);
    // A copy of another class is refused and changes nothing.
    EXPECT_EQ(bricks->CopyFrom(board.get()), kOSIErrMemory);
    EXPECT_EQ(bricks->tileFlags, kTileAlternate);
}

// A sub-element that counts its calls and answers a status of its own.
struct Probe : SENone {
    std::vector<std::string>* log;
    std::string tag;
    OSIErr status;
    Probe(std::vector<std::string>* l, std::string t, OSIErr s) : log(l), tag(t), status(s) {}
    [[nodiscard]] OSIErr Prepare(float, const OSIMatrix&, Camera*) override {
        log->push_back("prepare " + tag);
        return status;
    }
    [[nodiscard]] OSIErr SaveExternals(const OSIFileSpec&, PlugInRecord*) override {
        log->push_back("save " + tag);
        return status;
    }
};

TEST_F(CompositeTest, PrepareNeverStopsAndSavingStopsAtTheFirstFailure) {
    std::vector<std::string> log;
    std::unique_ptr<SEMixer> mixer(SEMixer::Create());
    mixer->SetSub(0, new Probe(&log, "a", 0));
    mixer->SetSub(1, new Probe(&log, "b", 259));
    mixer->SetSub(2, new Probe(&log, "c", 0));
    OSIMatrix m;
    m.SetIdentity();
    EXPECT_EQ(mixer->Prepare(0.0f, m, nullptr), kOSINoErr);
    EXPECT_EQ(mixer->SaveExternals(OSIFileSpec(), nullptr), 259);
    EXPECT_EQ(
        log, (std::vector<std::string>{"prepare a", "prepare b", "prepare c", "save a", "save b"}));
}

} // namespace
} // namespace mattest
