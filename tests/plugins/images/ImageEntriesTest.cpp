// The nine image plug-in libraries answer the start-up queries as the table of plug-ins gives
// them, and leave every block of a selector they do not serve untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;

namespace {

// Both tests walk the rows: the first compares kind, name and types with the library's replies,
// the second needs only kind, to tell which selector the library serves.
struct Answer {
    const char* library;
    int32_t kind;
    const char* name;
    const char* types;
};
const Answer kAnswers[] = {
    {"brantel", 4, "PNG", ".PNG"},
    {"nivrel", 4, "TIFF", ".TIF"},
    {"pashko", 4, "Norvane Image", ".IMG"},
    {"zendry", 8, "Norvane Image", "ZUKO .IMG"},
    {"oblent", 4, "BMP", ".BMP"},
    {"vantuk", 4, "Targa", ".TGA"},
    {"quadle", 4, "JPEG Minimum", ".JPG"},
    {"frimsy", 4, "JPEG Normal", ".JPG"},
    {"tessock", 4, "JPEG Lossless", ".JPG"},
};

// The block starts zeroed, so an entry that returns 0 without filling it yields an empty string,
// which matches no row. The text is taken by its length, not up to a terminator.
std::string Text(PIEntryProc entry, int32_t selector) {
    PINameParams p{};
    EXPECT_EQ(entry(selector, int32_t(sizeof p), &p), 0);
    return std::string(p.text.text, p.text.length);
}

TEST(ImageEntriesTest, StartUpAnswers) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.library);
        PIEntryProc entry = ProgramPlugIn(a.library);
        ASSERT_NE(entry, nullptr);
        // No row has kind 0, so a query left unanswered fails the comparison below.
        PITypeParams type{nullptr, 0};
        EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
        EXPECT_EQ(type.kind, a.kind);
        EXPECT_EQ(Text(entry, kPISelectorName), a.name);
        EXPECT_EQ(Text(entry, kPISelectorFileTypes), a.types);
    }
}

TEST(ImageEntriesTest, OtherSelectorsTouchNothing) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.library);
        // Kind 4 rows export; zendry, the one row of kind 8, imports, so it must ignore
        // kPISelectorExport2D.
        const int32_t own = a.kind == 4 ? kPISelectorExport2D : kPISelectorImport2D;
        for (int32_t selector : {kPISelectorExport3D, kPISelectorImport3D, kPISelectorExport2D,
                                 kPISelectorImport2D, PIFourCC("XXXX")}) {
            // The served selector would take the filler bytes below for real parameters, pointers
            // included.
            if (selector == own) continue;
            uint8_t block[64];
            std::memset(block, 0xA5, sizeof block);
            EXPECT_EQ(ProgramPlugIn(a.library)(selector, int32_t(sizeof block), block), 0);
            for (uint8_t b : block)
                ASSERT_EQ(b, 0xA5);
        }
    }
}

} // namespace
