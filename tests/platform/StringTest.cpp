/*
 * Pins down a string type that holds at most 255 bytes: construction, appending and parameter
 * replacement cut at that length instead of failing. Tables cover comparison, number parsing and
 * path splitting, including malformed input. Most checks convert the result to std::string through
 * S, so that a failure prints readable text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/types/OSIString.h"

namespace {
std::string S(const OSIString& s) { return s.Std(); }
}  // namespace

TEST(String, ConstructionCutsAt255) {
    const std::string longText(300, 'x');
    OSIString a(longText.c_str());
    EXPECT_EQ(a.Length(), 255);
    OSIString b;
    b.SetCString(longText.c_str());
    EXPECT_EQ(a, b);
    // Room for the longest string, 255 bytes, and its terminating zero.
    char out[256];
    a.ToCString(out);
    EXPECT_EQ(std::string(out), std::string(255, 'x'));
}

TEST(String, CompareTable) {
    struct Case {
        const char* a;
        const char* b;
        // The exact result, not just its sign. Case is not folded: 'a' (97) sorts after 'B' (66),
        // and 0xE9 counts as 233, above 'z' (122).
        int want;
    } cases[] = {
        {"abc", "abd", -1}, {"abc", "ab", 1}, {"ab", "ab", 0}, {"a", "B", 1},
        {"", "", 0},        {"", "a", -1},    {"\xE9", "z", 1},  // bytes compare unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSIString(c.a).Compare(OSIString(c.b)), c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(OSIString(c.a) == OSIString(c.b), c.want == 0);
    }
}

TEST(String, AppendCutsAt255) {
    OSIString a(std::string(200, 'a').c_str());
    a.Append(OSIString(std::string(100, 'b').c_str()));
    EXPECT_EQ(S(a), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(String, ReplaceParamTable) {
    struct Case {
        const char* templ;
        int n;
        const char* text;
        // Only the first marker with the wanted digit is replaced, so "^2^2" becomes "z^2"; other
        // digits and a lone '^' stay as they are.
        const char* want;
    } cases[] = {
        {"Size ^0 px", 0, "12", "Size 12 px"},
        {"^1 and ^0", 0, "x", "^1 and x"},
        {"ends with ^", 0, "x", "ends with ^"},
        {"no marker", 0, "x", "no marker"},
        {"^0", 0, "", ""},
        {"a^0b^0c", 0, "long text", "along textb^0c"},
        {"^2^2", 2, "z", "z^2"},
    };
    for (const auto& c : cases) {
        OSIString s(c.templ);
        s.ReplaceParam(c.n, OSIString(c.text));
        EXPECT_EQ(S(s), c.want) << c.templ;
    }
}

TEST(String, ReplaceParamNearTheEndCutsTheTail) {
    std::string templ(250, '.');
    templ[239] = '^';  // position 240
    templ[240] = '0';
    OSIString s(templ.c_str());
    const std::string text(30, 'T');
    s.ReplaceParam(0, OSIString(text.c_str()));
    EXPECT_EQ(s.Length(), 255);
    // The 239 characters before the marker leave room for 16 of the 30 inserted ones. The nine
    // dots after the marker are dropped.
    EXPECT_EQ(S(s), std::string(239, '.') + std::string(16, 'T'));
}

TEST(String, NumbersFormatAndParse) {
    OSIString s;
    s.SetFloat(2.5f, 2);
    EXPECT_EQ(S(s), "2.50");
    s.SetFloat(0.125f, 0);
    EXPECT_EQ(S(s), "0");
    s.SetInt(-42);
    EXPECT_EQ(S(s), "-42");
    // Parsing skips leading blanks and stops at the first character that does not fit; text
    // without a number gives 0, and a value too large is held at INT32_MAX.
    EXPECT_EQ(OSIString(" 42abc").ToInt(), 42);
    EXPECT_EQ(OSIString("abc").ToInt(), 0);
    EXPECT_EQ(OSIString("-7").ToInt(), -7);
    EXPECT_EQ(OSIString("99999999999").ToInt(), INT32_MAX);
    EXPECT_DOUBLE_EQ(OSIString("1.5e2x").AsDouble(), 150.0);
    EXPECT_EQ(OSIString("nothing").AsDouble(), 0.0);
}

TEST(String, IsNumberTable) {
    struct Case {
        const char* text;
        // True also for the beginnings of a number, such as "-", "." or "1e", so a true result
        // does not promise that there is a digit to convert.
        bool want;
    } cases[] = {
        {"1.5e-3", true}, {"1.5.3", false}, {"", false}, {"-", true},   {".", true},
        {"1e", true},     {"+12", true},    {"1e+", true}, {"1e5e", false}, {"a", false},
        {".5", true},     {"--1", false},   {"1 ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(OSIString(c.text).IsNumber(), c.want) << c.text;
}

TEST(String, PathTable) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        // The name is cut at its first dot, so "file.tar.gz" becomes "file", while a dot in a
        // folder such as "/dir.x/" is ignored.
        const char* stripped;
    } cases[] = {
        {"/home/a/b.cmf", "/home/a/", "b.cmf", "/home/a/b"},
        {"/dir.x/file.tar.gz", "/dir.x/", "file.tar.gz", "/dir.x/file"},
        {"/dir.x/file", "/dir.x/", "file", "/dir.x/file"},
        {"plain.txt", "", "plain.txt", "plain"},
        {"C:\\a\\b.cmf", "C:\\a\\", "b.cmf", "C:\\a\\b"},  // names from stored documents
        {"/folder/", "/folder/", "", "/folder/"},
    };
    for (const auto& c : cases) {
        // The volume starts with junk because SplitPath must clear it, even for a path with a
        // drive letter, which stays in the folder.
        OSIString vol("junk"), folder, name;
        OSIString(c.path).SplitPath(&vol, &folder, &name);
        EXPECT_TRUE(vol.IsEmpty());
        EXPECT_EQ(S(folder), c.folder) << c.path;
        EXPECT_EQ(S(name), c.name) << c.path;
        OSIString s(c.path);
        s.StripExtension();
        EXPECT_EQ(S(s), c.stripped) << c.path;
    }
}

TEST(String, SeparatorAndEmpty) {
    EXPECT_TRUE(OSIString("---").IsSeparator());
    EXPECT_FALSE(OSIString("----").IsSeparator());
    EXPECT_TRUE(OSIString("").IsEmpty());
    OSIString s("x");
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.IsLeadByte(1));
}
