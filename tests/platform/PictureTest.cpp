/*
 * Builds PICT files in memory, stores them as program resources in a sandbox and loads them by
 * number with OSILoadPicture. Header makes the fixed front part with the frame, Put appends pixels
 * after hand-written run bytes, and Load joins storing and loading. Intact files are checked pixel
 * by pixel, damaged ones must give null. The last test feeds the loader from the resource compiler
 * instead, so that the two must agree on the format.
 */
#include <gtest/gtest.h>

#include <memory>

#include "buildtools/rescomp/ResPict.h"
#include "platform/image/OSIImage.h"
#include "tests/fixtures/TempDir.h"

using rescomp::Bytes;

namespace {
// The frame sits at bytes 10 to 17 as four signed 16-bit numbers, high byte first; -32768 becomes
// 80 00. The other bytes of the 41 stay zero.
Bytes Header(int top, int left, int bottom, int right) {
    Bytes b(41, 0);
    const int v[4] = {top, left, bottom, right};
    for (int i = 0; i < 4; ++i) {
        b[10 + 2 * i] = uint8_t(uint16_t(v[i]) >> 8);
        b[11 + 2 * i] = uint8_t(v[i]);
    }
    return b;
}
// Pixels are stored high byte first: 0x80112233 gives 80 11 22 33.
void Put(Bytes* b, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) b->push_back(uint8_t(w >> s));
}
// Uses number 500 each time, so the file stored last must be the one loaded. The caller owns the
// result, which is null when loading fails.
std::unique_ptr<OSIImage> Load(const ResourceSandbox& box, const Bytes& file) {
    box.PutProgramResource("PICT", 500, file);
    return std::unique_ptr<OSIImage>(OSILoadPicture(500));
}
// The 3 x 2 picture: row 0 one colour repeated, row 1 three literal pixels.
Bytes ThreeByTwo() {
    // A run byte holds the count less one, and its high bit marks literals: 0x02 repeats one pixel
    // three times, 0x82 announces three separate pixels.
    Bytes b = Header(0, 0, 2, 3);
    b.push_back(0x02);
    Put(&b, {0x80112233u});
    b.push_back(0x82);
    Put(&b, {0x00FF0000u, 0x0000FF00u, 0xFF0000FFu});
    return b;
}
}  // namespace

TEST(Picture, ThreeByTwoExampleDecodes) {
    ResourceSandbox box;
    auto im = Load(box, ThreeByTwo());
    ASSERT_TRUE(im);
    EXPECT_EQ(im->Width(), 3);
    EXPECT_EQ(im->Height(), 2);
    const uint32_t expect[6] = {0x80112233u, 0x80112233u, 0x80112233u,
                                0x00FF0000u, 0x0000FF00u, 0xFF0000FFu};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(im->GetPixels()[i], expect[i]) << i;
}

TEST(Picture, RunsPastTheRowEndAreCut) {
    ResourceSandbox box;
    // The size is the difference of the sides, 9 - 7 by 7 - 5, so the offset must not matter.
    Bytes b = Header(5, 7, 7, 9);  // 2 x 2 at an offset frame
    b.push_back(0x05);             // six repeats: cut to two
    Put(&b, {1});
    b.push_back(0x82);  // three literals: two land, the third is read and dropped
    Put(&b, {2, 3, 4});
    auto im = Load(box, b);
    ASSERT_TRUE(im);
    const uint32_t expect[4] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(im->GetPixels()[i], expect[i]) << i;
}

TEST(Picture, MissingNumberIsNull) {
    ResourceSandbox box;
    EXPECT_EQ(OSILoadPicture(4321), nullptr);
}

TEST(Picture, DamagedFilesAreNull) {
    ResourceSandbox box;
    const Bytes good = ThreeByTwo();
    struct Case {
        const char* what;
        Bytes file;
    };
    // The short frame ends after 15 bytes, inside the frame's 10 to 17. The sides over 16 bits are
    // 32767 + 32768 = 65535 long.
    std::vector<Case> cases = {
        {"empty", {}},
        {"frame cut short", Bytes(good.begin(), good.begin() + 15)},
        {"header only", Header(0, 0, 2, 3)},
        {"zero width", Header(0, 3, 2, 3)},
        {"zero height", Header(4, 0, 4, 3)},
        {"negative width", Header(0, 3, 2, 0)},
        {"negative height", Header(2, 0, 0, 3)},
        {"width over 16 bits", Header(0, -32768, 1, 32767)},
        {"height over 16 bits", Header(-32768, 0, 32767, 1)},
        {"huge frame, tiny data", Header(0, 0, 32767, 32767)},
    };
    // Every proper prefix of a good file past the header is short as well.
    for (size_t n = 41; n < good.size(); ++n)
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + long(n))});
    // 2000 bytes make 400 runs of five bytes, at most 51200 pixels, against more than a thousand
    // million in the frame.
    Bytes huge = Header(0, 0, 32767, 32767);
    huge.resize(41 + 2000, 0x7F);  // repeats of 128 would need ~42 MB
    cases.push_back({"huge frame, some data", huge});
    for (const Case& c : cases) EXPECT_EQ(Load(box, c.file), nullptr) << c.what << " " << c.file.size();
    // The intact file must still load after all the failures in the same sandbox.
    EXPECT_TRUE(Load(box, good));
}

TEST(Picture, CompiledPngsLoadPixelIdentical) {
    ResourceSandbox box;
    rescomp::Picture p;
    // Each row has 140 equal pixels and then 160 varying ones; both stretches exceed 128 and need
    // splitting.
    p.width = 300;  // more than two runs of 128 per row
    p.height = 7;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(x < 140 ? 0xFF0000FFu + uint32_t(y) : (uint32_t(x * 2654435761u) ^ y));
    const Bytes png = rescomp::WritePng(p);
    box.PutProgramResource("PICT", 501, rescomp::CompilePict(png));
    std::unique_ptr<OSIImage> im(OSILoadPicture(501));
    ASSERT_TRUE(im);
    ASSERT_EQ(im->Width(), p.width);
    ASSERT_EQ(im->Height(), p.height);
    for (size_t i = 0; i < p.pixels.size(); ++i) ASSERT_EQ(im->GetPixels()[i], p.pixels[i]) << i;
}
