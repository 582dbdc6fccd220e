/*
 * Compiles STRN sources to bytes and back. Small sources are compared with exact bytes, and each
 * source in the resources directory must survive text to bytes to text and give the same bytes
 * again. Bad text and damaged bytes must throw ResError, and BuildAll is run on a temporary
 * directory to check file naming and failure.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "buildtools/rescomp/ResCompiler.h"
#include "buildtools/rescomp/ResStrn.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;
using rescomp::Bytes;

namespace {
// Source text without comment and blank lines: what the decompiler gives back.
std::string Canonical(const std::string& text) {
    // Comments are lost in compiling, so the round trip can only be compared with this form; each
    // kept line ends in a newline.
    std::string out;
    for (const auto& [n, line] : rescomp::SourceLines(text)) out += line + "\n";
    return out;
}
}  // namespace

TEST(Rescomp, StrnLayoutIsExact) {
    const Bytes b = rescomp::CompileStrn("name \"N\"\nentry \"ab\" \"c\"\nentry\n");
    // Name length and name, a 32-bit count of 2, then for each entry its number of strings and
    // each string with a length byte. The bare second entry is a single 0.
    EXPECT_EQ(b, (Bytes{1, 'N', 0, 0, 0, 2, 2, 2, 'a', 'b', 1, 'c', 0}));
}

TEST(Rescomp, EveryShippedStrnRoundTrips) {
    int seen = 0;
    for (const auto& e : fs::directory_iterator(SourceDir() + "/resources/STRN")) {
        const std::string text = rescomp::ReadWholeFile(e.path().string());
        const Bytes bin = rescomp::CompileStrn(text);
        const std::string back = rescomp::DecompileStrn(bin);
        EXPECT_EQ(back, Canonical(text)) << e.path();
        EXPECT_EQ(rescomp::CompileStrn(back), bin) << e.path();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST(Rescomp, EscapesAndCodePage) {
    const std::string src = "name \"\\x81 \\\"q\\\" \\\\ \\n\"\nentry \"€uro Ünï\"\n";
    const Bytes b = rescomp::CompileStrn(src);
    EXPECT_EQ(b[1], 0x81);  // undefined in the code page: kept as a raw byte
    EXPECT_EQ(rescomp::DecompileStrn(b), src);
    const Bytes e = rescomp::CompileStrn("entry \"€\"\n");
    EXPECT_EQ(e.back(), 0x80);
}

TEST(Rescomp, BadSourcesAndDamagedResourcesAreErrors) {
    const char* badSources[] = {
        "entry \"unclosed\n", "entry word\n", "bogus \"x\"\n", "entry \"\\q\"\n",
        "entry \"\\x4\"\n",   "name\n",       "entry \"☃\"\n",  // no Windows-1252 byte
    };
    for (const char* s : badSources)
        EXPECT_THROW(rescomp::CompileStrn(s), rescomp::ResError) << s;
    // One character more than a length byte can hold.
    const std::string tooLong = "entry \"" + std::string(256, 'x') + "\"\n";
    EXPECT_THROW(rescomp::CompileStrn(tooLong), rescomp::ResError);

    // In order: nothing at all, a name cut short, a count of three bytes, a missing entry, an
    // entry with one of its two strings, and a count far beyond the data.
    const Bytes damaged[] = {
        {},
        {5, 'a'},
        {0, 0, 0, 0},
        {0, 0, 0, 0, 1},
        {0, 0, 0, 0, 1, 2, 1, 'a'},
        {0, 0xFF, 0xFF, 0xFF, 0xFF},
        {0, 0, 0, 0, 0, 9},  // trailing bytes
    };
    for (const Bytes& d : damaged) EXPECT_THROW(rescomp::DecompileStrn(d), rescomp::ResError);
}

TEST(Rescomp, BuildAllWritesNumberedFiles) {
    TempDir dir;
    dir.Write("src/STRN/7.txt", {'e', 'n', 't', 'r', 'y', '\n'});
    EXPECT_EQ(rescomp::BuildAll(dir.SystemFile("src"), dir.SystemFile("out")), 1);
    EXPECT_EQ(dir.Read("out/STRN/R0007.RES"), (Bytes{0, 0, 0, 0, 1, 0}));
    // The good 7.txt is still there, so one bad file fails the whole build.
    dir.Write("src/STRN/x.txt", {});
    EXPECT_THROW(rescomp::BuildAll(dir.SystemFile("src"), dir.SystemFile("out")), rescomp::ResError);
}
