#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "buildtools/rescomp/ResCompiler.h"
#include "buildtools/rescomp/ResPict.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;
using rescomp::Bytes;
using rescomp::Picture;

namespace {
Picture Noise(int w, int h, bool opaque, uint32_t seed) {
    std::mt19937 rng(seed);
    Picture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i) {
        // Stretches of equal pixels between noise, so both kinds of run appear.
        const uint32_t v = (i / 5) % 3 == 0 ? 0x123456u : rng() & 0xFFFFFFu;
        // Alpha is drawn for each pixel when the picture is not opaque, so pixels of an
        // equal-coloured stretch then differ in their top byte.
        p.pixels.push_back(v | (opaque ? 0xFF000000u : (rng() & 0xFF000000u)));
    }
    return p;
}
}  // namespace

TEST(RescompPict, LayoutOfTheHeaderAndRuns) {
    Picture p{3, 2, {7, 7, 7, 1, 2, 3}};
    const Bytes b = rescomp::EncodePict(p);
    // 41 bytes come before the runs. Row one is a count byte and one pixel (5), row two a count
    // byte and three pixels (13), 59 in all.
    ASSERT_EQ(b.size(), 41u + 5 + 13);
    EXPECT_EQ(b[0] << 8 | b[1], int(b.size()));
    const Bytes frame = {0, 0, 0, 0, 0, 2, 0, 3};
    EXPECT_EQ(Bytes(b.begin() + 10, b.begin() + 18), frame);
    // The low bits hold the length less one: 0x02 repeats one pixel three times, 0x82 with its
    // high bit set is followed by three separate pixels.
    EXPECT_EQ(Bytes(b.begin() + 41, b.end()),
              (Bytes{0x02, 0, 0, 0, 7, 0x82, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}));
}

TEST(RescompPict, PngRoundTripIsPixelIdentical) {
    for (bool opaque : {true, false}) {
        // 129 is just past the 128 pixels that seven bits of length less one can reach; 300 and
        // 260 do not fit in one byte.
        for (auto [w, h] : {std::pair{1, 1}, {129, 3}, {300, 17}, {2, 260}}) {
            const Picture p = Noise(w, h, opaque, uint32_t(w * 31 + h));
            const Bytes pict = rescomp::CompilePict(rescomp::WritePng(p));
            const Bytes png = rescomp::DecompilePict(pict);
            const Picture back = rescomp::ReadPng(png);
            EXPECT_EQ(back.width, w);
            EXPECT_EQ(back.height, h);
            EXPECT_EQ(back.pixels, p.pixels) << w << "x" << h << " opaque " << opaque;
            EXPECT_EQ(rescomp::CompilePict(png), pict);  // deterministic
        }
    }
}

TEST(RescompPict, BuildAllAndTheCommandLineDecompiler) {
    TempDir dir;
    const Picture p = Noise(40, 20, false, 9);
    dir.Write("src/PICT/130.png", rescomp::WritePng(p));
    EXPECT_EQ(rescomp::BuildAll(dir.SystemFile("src"), dir.SystemFile("out")), 1);
    const std::string back = rescomp::DecompileFile("PICT", dir.SystemFile("out/PICT/R0130.RES"));
    EXPECT_EQ(rescomp::ReadPng(Bytes(back.begin(), back.end())).pixels, p.pixels);
}

TEST(RescompPict, DamagedInputsAreErrors) {
    const Bytes good = rescomp::EncodePict(Picture{2, 2, {1, 2, 3, 4}});
    // Empty, one byte short, and 40 zeros, one less than the bytes before the first run.
    std::vector<Bytes> bad = {{}, Bytes(good.begin(), good.end() - 1), Bytes(40, 0)};
    Bytes trailing = good;
    trailing.push_back(0);
    bad.push_back(trailing);
    Bytes crossing = good;
    crossing[41] = 0x02;  // a repeat of three in a row of two
    bad.push_back(crossing);
    Bytes zero = good;
    zero[17] = 0;  // right = 0: no width
    bad.push_back(zero);
    for (const Bytes& b : bad)
        EXPECT_THROW(rescomp::DecompilePict(b), rescomp::ResError) << b.size();

    const Bytes notPng = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_THROW(rescomp::CompilePict(notPng), rescomp::ResError);
    Bytes png = rescomp::WritePng(Picture{4, 4, std::vector<uint32_t>(16, 0xFF102030u)});
    // The closing IEND chunk of a PNG takes 12 bytes, so cutting 20 also damages the chunk before
    // it.
    EXPECT_THROW(rescomp::CompilePict(Bytes(png.begin(), png.end() - 20)), rescomp::ResError);
    EXPECT_THROW(rescomp::WritePng(Picture{0, 0, {}}), rescomp::ResError);
}
