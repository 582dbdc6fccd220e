/*
 * Compiles the language list and the picture index from text, compares the result with literal
 * bytes and turns the bytes back into text. Damaged bytes and bad text must end in ResError. The
 * last test runs BuildAll over the real resources into a temporary directory and checks the
 * written index against the names of the compiled pictures found there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "buildtools/rescomp/ResCompiler.h"
#include "buildtools/rescomp/ResInfo.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;
using rescomp::Bytes;

TEST(RescompInfo, LanguageListLayoutAndRoundTrip) {
    const Bytes b = rescomp::CompileLanguages("English\nDeutsch\n");
    EXPECT_EQ(
        b, (Bytes{2, 7, 'E', 'n', 'g', 'l', 'i', 's', 'h', 7, 'D', 'e', 'u', 't', 's', 'c', 'h'}));
    EXPECT_EQ(rescomp::DecompileLanguages(b), "English\nDeutsch\n");
    // UTF-8 sources stand for Windows-1252 bytes.
    const Bytes f = rescomp::CompileLanguages("Français\n");
    EXPECT_EQ(f, (Bytes{1, 8, 'F', 'r', 'a', 'n', 0xE7, 'a', 'i', 's'}));
    EXPECT_EQ(rescomp::DecompileLanguages(f), "Français\n");
    EXPECT_EQ(rescomp::CompileLanguages(""), Bytes{0});

    for (const char* bad : {"a\"b\n", "back\\slash\n"})
        EXPECT_THROW(rescomp::CompileLanguages(bad), rescomp::ResError) << bad;
    std::string many;
    // 256 names are one more than the count byte at the start can hold.
    for (int i = 0; i < 256; ++i)
        many += "L\n";
    EXPECT_THROW(rescomp::CompileLanguages(many), rescomp::ResError);
    // No count, a second name missing, a byte after the last name, and a name of length zero.
    for (const Bytes& damaged : {Bytes{}, Bytes{2, 1, 'a'}, Bytes{1, 1, 'a', 0}, Bytes{1, 0}})
        EXPECT_THROW(rescomp::DecompileLanguages(damaged), rescomp::ResError);
}

TEST(RescompInfo, PictureIndexLayoutAndRoundTrip) {
    const Bytes b = rescomp::CompilePictureIndex("picture 102 \"102.png\"\npicture -1 \"\"\n");
    // A 32-bit count, high byte first, then a 32-bit id, a length byte and the name for each
    // entry. The id -1 becomes four 0xFF bytes and its empty name a single 0.
    EXPECT_EQ(b, (Bytes{0,   0,   0,   2,   0,   0,    0,    102,  7,    '1', '0',
                        '2', '.', 'p', 'n', 'g', 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(rescomp::DecompilePictureIndex(b), "picture 102 \"102.png\"\npicture -1 \"\"\n");
    EXPECT_EQ(rescomp::DecompilePictureIndex({0, 0, 0, 0}), "");
    for (const Bytes& damaged : {Bytes{}, Bytes{0, 0, 0, 1}, Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0},
                                 Bytes{0, 0, 0, 0, 9}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}})
        EXPECT_THROW(rescomp::DecompilePictureIndex(damaged), rescomp::ResError);
    EXPECT_THROW(rescomp::CompilePictureIndex("picture x \"a\"\n"), rescomp::ResError);
}

TEST(RescompInfo, BuildWritesTheIndexAndTheLanguageList) {
    TempDir dir;
    const int n = rescomp::BuildAll(SourceDir() + "/resources", dir.SystemFile("out"));
    EXPECT_GT(n, 0);
    // Every compiled picture is listed once, in id order, by its source file.
    std::string expected;
    std::vector<int> ids;
    for (const auto& e : fs::directory_iterator(dir.SystemFile("out/PICT")))
        if (e.path().extension() == ".RES")
            ids.push_back(std::stoi(e.path().stem().string().substr(1)));
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        expected += "picture " + std::to_string(id) + " \"" + std::to_string(id) + ".png\"\n";
    // With no pictures, both sides of the next check would be empty and agree.
    EXPECT_FALSE(ids.empty());
    EXPECT_EQ(rescomp::DecompileFile("INFO", dir.SystemFile("out/PICT/ResInfo.inf")), expected);
    EXPECT_EQ(rescomp::DecompileFile("LANG", dir.SystemFile("out/Resources")),
              rescomp::ReadWholeFile(SourceDir() + "/resources/Languages.txt"));
    EXPECT_EQ(dir.Read("out/Resources"), (Bytes{1, 7, 'E', 'n', 'g', 'l', 'i', 's', 'h'}));
}
