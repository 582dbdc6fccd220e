// The FACT exporter, loaded from the program folder's PlugIn/: its answers, the extended
// reals, and the bytes it writes for small scenes of the test host.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "plugins/fact/FactFormat.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/plugins/fact/FactBytes.h"

namespace {

// Exports the host's list to out.fac in a fresh folder; the file's bytes, or empty.
class FactExportTest : public ::testing::Test {
protected:
    // Returns the plug-in's own answer, 0 for success. The block refers to file_ and the host's
    // list by pointer, so both are members and outlive the call; the export's output is judged
    // from the file through Written().
    int32_t Export() {
        file_ = PlugInFile(dir_.File("out.fac"));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, host_.First()};
        return ProgramPlugIn("tolvane")(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    Bytes Written() const { return dir_.Read("out.fac"); }
    // The reference is to the element inside host_.objects, not to the local o, so triangles,
    // normals or uv set through it before Export() reach the plug-in. A parent is an index into
    // host_.objects, with -1 for the top level.
    TestObject& Add(const std::string& name, int vertices, int parent = -1) {
        TestObject o;
        o.name = name;
        o.parent = parent;
        // With z fixed at 2.5, a default scene has a flat extent: both mirrored z bounds come out
        // as -2.5.
        for (int i = 0; i < vertices; ++i)
            o.positions.push_back({float(i), float(i % 7), 2.5f});
        host_.objects.push_back(o);
        return host_.objects.back();
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

// The same value as an x86-64 long double (the 80-bit format, little-endian in memory), put
// in the file's order: sign and exponent, two zero bytes, the mantissa.
Bytes LongDoubleBytes(long double v) {
    // Stops the build where long double has another mantissa width, since the byte positions below
    // would then mean something else.
    static_assert(std::numeric_limits<long double>::digits == 64);
    uint8_t raw[16] = {};
    // Only 10 of the 16 bytes carry the value; the rest is padding with no defined content and
    // must not reach a comparison.
    std::memcpy(raw, &v, 10);
    // For 1.0, raw[9] is 0x3F, raw[8] is 0xFF and raw[7] is 0x80, which gives 3F FF 00 00 80 and
    // seven zeros: 12 bytes.
    Bytes b{raw[9], raw[8], 0, 0};
    for (int i = 7; i >= 0; --i)
        b.push_back(raw[i]);
    return b;
}

// The literal bytes for 1.0 tie the result to the format itself; the loop then compares against
// the processor's own conversion, so an error in LongDoubleBytes would not go unnoticed.
TEST(FactExtendedTest, ExtendedRealsAreTheEightyBitFormat) {
    uint8_t out[12];
    fact::FloatToExtended(1.0f, out);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    // The list takes in both infinities and two values below FLT_MIN, 1e-45f and FLT_MIN / 3.
    // Those are subnormal as floats but normal in the wider exponent range, so the writer has to
    // shift their mantissa up until the integer bit is set.
    const float values[] = {1.0f,      0.0f,       -2.5f,    1e-30f, FLT_MAX,     -FLT_MAX,
                            HUGE_VALF, -HUGE_VALF, 3.14159f, 1e-45f, FLT_MIN / 3, 123456.789f};
    for (const float v : values) {
        fact::FloatToExtended(v, out);
        EXPECT_EQ(Bytes(out, out + 12), LongDoubleBytes(v)) << v;
        float back = 0;
        fact::ExtendedToFloat(out, &back);
        // Exact equality is right here: every float fits the 64-bit mantissa and 15-bit exponent,
        // so nothing may be rounded on the way out or back.
        EXPECT_EQ(back, v) << v;
    }
    // Negative zero drops its sign.
    fact::FloatToExtended(-0.0f, out);
    // Kept out of the table because LongDoubleBytes would begin with 0x80 for -0.0, while the
    // writer is expected to give twelve zero bytes.
    EXPECT_EQ(Bytes(out, out + 12), Bytes(12, 0));
}

TEST(FactExtendedTest, ReadingCoversWhatTheDoubleCannotHold) {
    struct Case {
        Bytes bytes;
        double value;
    } cases[] = {
        {{0x7F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, HUGE_VAL},
        {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -HUGE_VAL},
        {{0x43, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, HUGE_VAL}, // 2^1024
        {{0x3C, 0x01, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},      // 2^-1022... below: zero
        {{0x3C, 0x00, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        {{0x3F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0}, // integer bit clear
    };
    // The exponent is stored with 16383 added: 0x3C01 is 15361, so this row is 2^-1022, the
    // smallest normal double. The next row, 0x3C00, is 2^-1023; a double could hold it as a
    // subnormal, but zero is the expected answer.
    cases[3].value = std::ldexp(1.0, -1022);
    for (const Case& c : cases) {
        // No row expects -1, so a conversion that leaves its output unwritten fails the
        // comparison.
        double d = -1;
        fact::ConvertFloat12To8(c.bytes.data(), &d);
        EXPECT_EQ(d, c.value) << int(c.bytes[0]) << " " << int(c.bytes[1]);
    }
    // The exponent is all ones as for infinity, but a mantissa bit below the integer bit is set
    // too, which makes it NaN. NaN never equals itself, hence isnan instead of a row in the table.
    const Bytes nan{0x7F, 0xFF, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    double d = 0;
    fact::ConvertFloat12To8(nan.data(), &d);
    EXPECT_TRUE(std::isnan(d));
    float f = 0;
    // 0x43F0 is 17392, and 17392 - 16383 = 1009. A double holds that, so only the narrowing to
    // float can produce the infinity.
    const Bytes huge{0x43, 0xF0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}; // 2^1009, past the float
    fact::ExtendedToFloat(huge.data(), &f);
    EXPECT_EQ(f, HUGE_VALF);
}

TEST_F(FactExportTest, TheEntryAnswersAndIgnoresOtherWork) {
    PIEntryProc entry = ProgramPlugIn("tolvane");
    PITypeParams type{PlugInTestHost::Callback, 0};
    EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
    EXPECT_EQ(type.kind, 1);
    PINameParams name{};
    EXPECT_EQ(entry(kPISelectorName, int32_t(sizeof name), &name), 0);
    EXPECT_EQ(std::string(name.text.text, name.text.length), "Norvane FACT");
    EXPECT_EQ(entry(kPISelectorFileTypes, int32_t(sizeof name), &name), 0);
    EXPECT_EQ(std::string(name.text.text, name.text.length), ".FAC");
    // Work it does not serve: 0, and the block untouched, word 1 included.
    for (const int32_t selector :
         {kPISelectorImport3D, kPISelectorExport2D, kPISelectorImport2D, PIFourCC("XXXX")}) {
        // The call announces 16 bytes but all 64 are filled and checked, so a write beyond the
        // announced size shows up as well.
        unsigned char block[64];
        std::memset(block, 0xA5, sizeof block);
        EXPECT_EQ(entry(selector, 16, block), 0);
        for (unsigned char b : block)
            ASSERT_EQ(b, 0xA5);
    }
}

TEST_F(FactExportTest, AnEmptyListGivesOnlyTheFileHeader) {
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    // Chunks() returns an empty list on any size mismatch, so this count also guards the indexing
    // below.
    ASSERT_EQ(chunks.size(), 4u) << "every size matches its bytes";
    EXPECT_EQ(chunks[0].tag, "FORM 3DFL");
    EXPECT_EQ(chunks[1].tag, "FORM FHDR");
    // 80 is the form type (4), FINF with its header (8 + 52) and TVER with its header (8 + 8). The
    // outer form adds 8 + 4 bytes before FHDR's own 8-byte header, which makes the file 100 bytes.
    EXPECT_EQ(chunks[1].size, 80u);
    EXPECT_EQ(chunks[2].tag, "FINF");
    EXPECT_EQ(chunks[2].size, 52u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(GetU32(b, chunks[2].body + 4 * size_t(k)), 0u);
    EXPECT_EQ(chunks[3].tag, "TVER");
    EXPECT_EQ(GetU32(b, chunks[3].body + 4), 0xAFD394F1u);
    EXPECT_EQ(b.size(), 100u);
    EXPECT_EQ(host_.Outstanding(), 0u);
}

TEST_F(FactExportTest, ZIsMirroredAndCornersSwapped) {
    TestObject& o = Add("Tri", 3);
    o.positions[1] = {1.0f, -2.0f, 2.5f};
    o.normals = {{0, 0, 1}, {0, 1, -0.5f}, {1, 0, 0}};
    o.colours = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    o.triangles = {{0, 1, 2}};
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty());
    const ChunkAt* cord = Find(chunks, "CORD");
    ASSERT_NE(cord, nullptr);
    ASSERT_EQ(cord->size, 36u);
    // A vertex takes 12 bytes, so offset 12 is the x of vertex 1, 16 its y and 20 its z. Only z
    // changes sign.
    EXPECT_EQ(GetF32(b, cord->body + 12), 1.0f);
    EXPECT_EQ(GetF32(b, cord->body + 16), -2.0f);
    EXPECT_EQ(GetF32(b, cord->body + 20), -2.5f);
    const ChunkAt* nvrt = Find(chunks, "NVRT");
    ASSERT_NE(nvrt, nullptr);
    EXPECT_EQ(GetF32(b, nvrt->body + 20), 0.5f);
    const ChunkAt* cvrt = Find(chunks, "CVRT");
    ASSERT_NE(cvrt, nullptr);
    // Colour 1 is (40, 50, 60), or 28 32 3C in hex, below an alpha of FF.
    EXPECT_EQ(GetU32(b, cvrt->body + 4), 0xFF28323Cu);
    const ChunkAt* elem = Find(chunks, "ELEM");
    ASSERT_NE(elem, nullptr);
    // Two zero bytes, a white colour, then corners counted from 1: triangle (0, 1, 2) is written
    // as 1, 3, 2 with 0 for the absent fourth. Mirroring z turns a face inside out, and swapping
    // two corners turns it back.
    EXPECT_EQ(
        Bytes(b.begin() + ptrdiff_t(elem->body), b.begin() + ptrdiff_t(elem->body + elem->size)),
        (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 3, 2, 0}));
    const ChunkAt* ginf = Find(chunks, "GINF");
    ASSERT_NE(ginf, nullptr);
    // The extent's z range is mirrored too: (-max z, -min z).
    EXPECT_EQ(GetF32(b, ginf->body + 20), -2.5f);
    EXPECT_EQ(GetF32(b, ginf->body + 32), -2.5f);
    EXPECT_EQ(GetU32(b, ginf->body + 36), 0x63600000u);
    EXPECT_EQ(Find(chunks, "TVRT"), nullptr);
    EXPECT_EQ(host_.Outstanding(), 0u) << "every element array went back";
}

TEST_F(FactExportTest, IndexWidthFollowsTheVertexCount) {
    for (const int vertices : {255, 256}) {
        // Without this the second round would export both strips, and Find would return the
        // 255-vertex group's ELEM again.
        host_.objects.clear();
        TestObject& o = Add("Strip", vertices);
        o.triangles = {{vertices - 1, 0, 1}, {0, 1, 2}};
        ASSERT_EQ(Export(), 0);
        const Bytes b = Written();
        const std::vector<ChunkAt> chunks = Chunks(b);
        const ChunkAt* elem = Find(chunks, "ELEM");
        ASSERT_NE(elem, nullptr);
        // Indices count from 1 and 0 means no corner, so 255 vertices still fit one byte while the
        // 256th needs index 256, two bytes.
        const size_t width = vertices == 255 ? 1 : 2;
        EXPECT_EQ(elem->size, 2 * (6 + 4 * width)) << vertices;
        // Skips the record's 6 leading bytes. Triangle (254, 0, 1) becomes 255, 2, 1, 0; with 256
        // vertices the first corner is 256, stored as 01 00.
        const Bytes first(b.begin() + ptrdiff_t(elem->body + 6),
                          b.begin() + ptrdiff_t(elem->body + 6 + 4 * width));
        const Bytes expected =
            vertices == 255 ? Bytes{255, 2, 1, 0} : Bytes{1, 0, 0, 2, 0, 1, 0, 0};
        EXPECT_EQ(first, expected);
    }
}

TEST_F(FactExportTest, AGroupWithoutFacesHasAnEmptyElementList) {
    Add("Points", 4);
    ASSERT_EQ(Export(), 0);
    const std::vector<ChunkAt> chunks = Chunks(Written());
    // The result points into chunks, so that vector has to stay alive; the file's bytes may go,
    // since each entry keeps its own tag and offsets.
    const ChunkAt* elem = Find(chunks, "ELEM");
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(elem->size, 0u);
}

TEST_F(FactExportTest, ChildCountsTravelInTheGroupInfo) {
    Add("Parent", 3).triangles = {{0, 1, 2}};
    Add("Child", 3, 0).triangles = {{0, 2, 1}};
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty());
    const ChunkAt* first = Find(chunks, "GINF", 0);
    const ChunkAt* second = Find(chunks, "GINF", 1);
    ASSERT_TRUE(first && second);
    // The word at 846 follows the 78 bytes of name fields and four matrices of 16 * 12 bytes: 78 +
    // 768 = 846.
    EXPECT_EQ(GetU32(b, first->body + 846), 1u);
    EXPECT_EQ(GetU32(b, first->body + 850), 1u);
    EXPECT_EQ(GetU32(b, second->body + 846), 0u);
    EXPECT_EQ(GetU32(b, second->body + 850), 0u);
    // The parent has to come first, because a reader finds children only by counting the groups
    // that follow it.
    EXPECT_LT(first->body, second->body);
    // Both groups are siblings in 3DFL; FINF sums them.
    const ChunkAt* finf = Find(chunks, "FINF");
    // Vertices add up to 3 + 3 = 6.
    EXPECT_EQ(GetU32(b, finf->body), 6u);
    EXPECT_EQ(GetU32(b, finf->body + 4), 2u);
    EXPECT_EQ(GetU32(b, finf->body + 8), 2u);
    // The transform in GINF is the identity, written as extended reals.
    const Bytes matrix(b.begin() + ptrdiff_t(first->body + 78),
                       b.begin() + ptrdiff_t(first->body + 270));
    EXPECT_EQ(matrix, IdentityMatrix());
}

TEST_F(FactExportTest, ATexturedGroupScalesItsCoordinatesToPixels) {
    TestObject& o = Add("Textured", 3);
    o.uv = {{0.5f, 0.25f}, {1, 1}, {0, 0}};
    o.textureSize = 256;
    o.triangles = {{0, 1, 2}};
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(Find(chunks, "FORM GHDR")->size, 2130u);
    const ChunkAt* tvrt = Find(chunks, "TVRT");
    ASSERT_NE(tvrt, nullptr);
    // File coordinates are in pixels: 0.5 * 256 = 128 and 0.25 * 256 = 64.
    EXPECT_EQ(GetF32(b, tvrt->body), 128.0f);
    EXPECT_EQ(GetF32(b, tvrt->body + 4), 64.0f);
    EXPECT_EQ(GetF32(b, tvrt->body + 8), 0.0f);
    const ChunkAt* tmei = Find(chunks, "TMEI");
    ASSERT_NE(tmei, nullptr);
    EXPECT_EQ(tmei->size, 174u);
    // The last two 16-bit words are 0x0100, the texture size of 256 in each direction.
    EXPECT_EQ(Bytes(b.begin() + ptrdiff_t(tmei->body + 4), b.begin() + ptrdiff_t(tmei->body + 12)),
              (Bytes{0, 0, 0, 0, 1, 0, 1, 0}));
    const ChunkAt* tmap = Find(chunks, "TMAP");
    ASSERT_NE(tmap, nullptr);
    EXPECT_EQ(tmap->size, 988u);
    // A length byte of 13 precedes the 13 characters of the name, 14 bytes in all.
    EXPECT_EQ(std::string(b.begin() + ptrdiff_t(tmap->body + 262),
                          b.begin() + ptrdiff_t(tmap->body + 262 + 14)),
              std::string("\x0D") + "Texture_0.png");
    // Differs from the untextured group's 0x63600000 in the single bit 0x00800000.
    EXPECT_EQ(GetU32(b, Find(chunks, "GINF")->body + 36), 0x63E00000u);
    // The order of a textured group's chunks.
    std::vector<std::string> order;
    // The walk records a form before its contents, so this flat list fixes the order of the chunks
    // but not their nesting.
    for (const ChunkAt& c : chunks)
        order.push_back(c.tag);
    const std::vector<std::string> expected = {
        "FORM 3DFL", "FORM FHDR", "FINF", "TVER", "FORM GRUP", "FORM GHDR", "TVER", "GINF",
        "GATR",      "TMAP",      "TMEI", "CORD", "TVRT",      "NVRT",      "CVRT", "ELEM"};
    EXPECT_EQ(order, expected);
}

TEST_F(FactExportTest, LongNamesAreStoredAsThirtyOneCharacters) {
    const std::string name(40, 'n');
    Add(name, 3);
    ASSERT_EQ(Export(), 0);
    const Bytes b = Written();
    const std::vector<ChunkAt> chunks = Chunks(b);
    const ChunkAt* ginf = Find(chunks, "GINF");
    ASSERT_NE(ginf, nullptr);
    // The length byte must be cut to 31 together with the text: the field from 41 up to 72 has
    // room for 31 characters, and a stored length of 40 would run past it.
    EXPECT_EQ(b[ginf->body + 40], 31);
    EXPECT_EQ(
        std::string(b.begin() + ptrdiff_t(ginf->body + 41), b.begin() + ptrdiff_t(ginf->body + 72)),
        std::string(31, 'n'));
}

// Both libraries of the program folder load through the registry's loader and answer the
// start-up queries with their kinds, names and file-type lists.
TEST(FactRegistryTest, BothPlugInsRegisterFromTheProgramFolder) {
    // The program folder is global to the process, so the tests that run later need the old value
    // back.
    const std::string saved = OSIProgramFolder();
    OSISetProgramFolder(BuildDir() + "/Quelvaris");
    ASSERT_EQ(ScanPlugInFolder(), 0);
    std::map<std::string, std::string> found;
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext) {
        PITypeParams type{PlugInTestHost::Callback, 0};
        (void)r->entry(kPISelectorType, int32_t(sizeof type), &type);
        PINameParams name{}, list{};
        (void)r->entry(kPISelectorName, int32_t(sizeof name), &name);
        (void)r->entry(kPISelectorFileTypes, int32_t(sizeof list), &list);
        // Both libraries give the same name, so the kind in the key keeps their entries apart. The
        // strings are copies and stay valid after the libraries are unloaded.
        found[std::to_string(type.kind) + " " + std::string(name.text.text, name.text.length)] =
            std::string(list.text.text, list.text.length);
    }
    // Comes after the loop because the records and their entry points belong to the loaded
    // libraries.
    UnloadPlugIns();
    OSISetProgramFolder(saved);
    EXPECT_EQ(found["1 Norvane FACT"], ".FAC");
    EXPECT_EQ(found["2 Norvane FACT"], "FACT .FAC .FACT");
}

} // namespace
