#include <gtest/gtest.h>

#include "buildtools/rescomp/ResText.h"
#include "buildtools/rescomp/ResWind.h"

using rescomp::Bytes;

namespace {
const char* kSource = "name \"Picker\"\n"
                      "title \"Colours\" \"Farben\"\n"
                      "position centred\n"
                      "size 200 300\n"
                      "minsize 0 0\n"
                      "maxsize 400 -1\n"
                      "flags 0xFFFF8480\n"
                      "control \"BUTT\" id -1 flags 0x30 rect 10 -20 30 90 title \"OK\" \"\\x81\" "
                      "params 1 -2 2147483647\n"
                      "control \"TE\\x00T\" id 7 flags 0x0 rect 0 0 0 0 title params 0 0 0\n";
} // namespace

TEST(RescompWind, LayoutIsExactAndRoundTrips) {
    const Bytes b = rescomp::CompileWind(kSource);
    // Numbers are stored high byte first: the sizes in 16 bits, so 300 is 0x01 0x2C and -1 is 0xFF
    // 0xFF, and the flags in 32.
    const Bytes header = {6,   'P', 'i', 'c',  'k',  'e',  'r',  2,    7,    'C', 'o',
                          'l', 'o', 'u', 'r',  's',  6,    'F',  'a',  'r',  'b', 'e',
                          'n', 0,   0,   0x83, 0x00, 0,    200,  1,    0x2C, 0,   0,
                          0,   0,   1,   0x90, 0xFF, 0xFF, 0xFF, 0xFF, 0x84, 0x80};
    ASSERT_GT(b.size(), header.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + long(header.size())), header);
    // Type, id and flags take four bytes each, the rectangle four 16-bit values (-20 is 0xFF
    // 0xEC). Then come the title count, the titles with their lengths, and three 32-bit params.
    const Bytes firstRecord = {'B',  'U',  'T',  'T',  0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                               0,    0x30, 0,    10,   0xFF, 0xEC, 0,    30,   0, 90,
                               2,    2,    'O',  'K',  1,    0x81, 0,    0,    0, 1,
                               0xFF, 0xFF, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(b.begin() + long(header.size()),
                    b.begin() + long(header.size() + firstRecord.size())),
              firstRecord);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{'E', 'N', 'D', ' '}));
    EXPECT_EQ(rescomp::DecompileWind(b), kSource);
    EXPECT_EQ(rescomp::CompileWind(rescomp::DecompileWind(b)), b);
}

TEST(RescompWind, BadSourcesAreErrors) {
    // 40000 is over the signed 16-bit limit of 32767 and 0x100000000 needs 33 bits. A type has
    // exactly four characters, and "END " is refused because it marks the end of the controls.
    const char* bad[] = {
        "size 1\n",
        "size 1 40000\n",
        "flags 0x100000000\n",
        "name \"a\"\nname \"b\"\n",
        "control \"BUTT\" id 1 flags 0 rect 0 0 0 0 title params 0 0 0\nsize 1 1\n",
        "control \"BUT\" id 1 flags 0 rect 0 0 0 0 title params 0 0 0\n",
        "control \"END \" id 1 flags 0 rect 0 0 0 0 title params 0 0 0\n",
        "control \"BUTT\" id 1 flags 0 rect 0 0 0 title params 0 0 0\n",
        "control \"BUTT\" id 1 flags 0 rect 0 0 0 0 title x params 0 0 0\n",
        "control \"BUTT\" id 1 flags 0 rect 0 0 0 0 title params 0 0 0 0\n",
        "position somewhere\n",
        "colour 1\n",
    };
    for (const char* s : bad)
        EXPECT_THROW(rescomp::CompileWind(s), rescomp::ResError) << s;
}

TEST(RescompWind, DamagedResourcesAreErrors) {
    const Bytes good = rescomp::CompileWind(kSource);
    // The end marker comes last, so no shorter piece may pass as complete.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(rescomp::DecompileWind(Bytes(good.begin(), good.begin() + long(n))),
                     rescomp::ResError)
            << n;
    Bytes trailing = good;
    trailing.push_back(0);
    EXPECT_THROW(rescomp::DecompileWind(trailing), rescomp::ResError);
}
