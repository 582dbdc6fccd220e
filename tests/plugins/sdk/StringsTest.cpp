// Counted strings, numbers as text in any locale, and the file-name functions.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "plugins/sdk/PIStrings.h"

namespace {

std::string Text(const PIString& s) {
    // The count decides where the text ends, not a terminator, so a function that leaves a wrong
    // length fails the comparison even when its characters are right.
    return std::string(s.text, s.length);
}

PIString Make(const std::string& text) {
    PIString s{};
    CStringToPIString(text.c_str(), &s);
    return s;
}

struct FloatCase {
    float value;
    int32_t precision;
    const char* text;
};

// The values 0.125 and 0.375 are exact in binary, so at two digits they are true ties and go to
// the even digit: 0.12 and 0.38. The value 0.1f is not exact, and nine digits show what the float
// really holds.
const FloatCase kFloats[] = {
    {0.5f, 6, "0.500000"},   {1234.5f, 2, "1234.50"},  {-0.25f, 3, "-0.250"},
    {2.0f, 0, "2"},          {0.125f, 2, "0.12"},      {0.375f, 2, "0.38"},
    {1e7f, 1, "10000000.0"}, {0.1f, 9, "0.100000001"},
};

void ExpectFloats(const char* where) {
    for (const FloatCase& c : kFloats) {
        PIString s{};
        FloatToPIString(&s, c.value, c.precision);
        EXPECT_EQ(Text(s), c.text) << where << ": " << c.value << " with " << c.precision;
    }
}

TEST(PIStringsTest, FloatsInFixedNotationWhateverTheLocale) {
    ExpectFloats("C locale");
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the German locale is missing (package locales-all)";
    // The locale is in force: the C library now writes a decimal comma.
    char printed[32];
    std::snprintf(printed, sizeof printed, "%1.*f", 6, 0.5);
    EXPECT_STREQ(printed, "0,500000");
    ExpectFloats("de_DE");
    // The locale belongs to the whole process, so without this line later tests in the same run
    // would inherit the decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(PIStringsTest, LongNumbersAndTextsAreCutAt255) {
    PIString s{};
    // 3.0e38f has 39 digits before the point, so the cut at 255 keeps 39 digits, the point and 215
    // decimals. The reference below asks for 255 decimals, 295 characters in all, which fits its
    // buffer and agrees with the longer text over the first 255.
    FloatToPIString(&s, 3.0e38f, 300);
    char printed[400];
    std::snprintf(printed, sizeof printed, "%1.*f", 255, double(3.0e38f));
    EXPECT_EQ(Text(s), std::string(printed, 255));
    const std::string long300(300, 'x');
    CStringToPIString(long300.c_str(), &s);
    EXPECT_EQ(Text(s), std::string(255, 'x'));
    IntToPIString(&s, INT32_MIN);
    EXPECT_EQ(Text(s), "-2147483648");
    // Room for the longest counted text, 255 characters, and the terminator.
    char c[256];
    PIStringToCString(&s, c);
    EXPECT_STREQ(c, "-2147483648");
}

TEST(PIStringsTest, EqualityNeedsLengthAndEveryCharacter) {
    // One string differs in case alone, the other is a shorter prefix, so neither the length nor
    // the characters can decide alone.
    const PIString a = Make("Scene"), b = Make("Scene"), c = Make("scene"), d = Make("Scen");
    EXPECT_TRUE(PIStringsEqual(&a, &b));
    EXPECT_FALSE(PIStringsEqual(&a, &c));
    EXPECT_FALSE(PIStringsEqual(&a, &d));
}

TEST(PIStringsTest, FileNamesAreSplitAtTheLastSlash) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/x/y.fac", "y.fac"}, {"y.fac", "y.fac"}, {"/x/", ""}, {"/a.b/c", "c"}};
    for (const auto& c : cases) {
        const PIString path = Make(c.path);
        PIString name{};
        PIGetFilename(&path, &name);
        EXPECT_EQ(Text(name), c.name) << c.path;
    }
}

// The extension is the last '.' of the file name, never a '.' of a folder.
TEST(PIStringsTest, ExtensionsComeOffTheFileNameOnly) {
    const struct {
        const char* path;
        const char* cut;
    } cases[] = {
        {"/a.b/scene.1.obj", "/a.b/scene.1"},
        {"scene.1.obj", "scene.1"},
        {"/a.b/scene", "/a.b/scene"},
        {"/home/u/my.models/car.obj", "/home/u/my.models/car"},
        {"car.", "car"},
        {"", ""},
    };
    for (const auto& c : cases) {
        PIString s = Make(c.path);
        PIRemoveFileExtension(&s);
        EXPECT_EQ(Text(s), c.cut) << c.path;
    }
    PIString s = Make("scene.1.obj");
    PIRemoveFileExtension(&s);
    ASSERT_EQ(PIAddFileExtension(&s, ".MTL"), 0);
    EXPECT_EQ(Text(s), "scene.1.MTL");
}

TEST(PIStringsTest, AnExtensionThatDoesNotFitIsRefused) {
    // 252 characters and the three of ".OB" fill the string to exactly 255. One more must be
    // refused with 1, and the string must stay as it was, not be cut to fit.
    PIString s = Make(std::string(252, 'a'));
    ASSERT_EQ(PIAddFileExtension(&s, ".OB"), 0);
    EXPECT_EQ(s.length, 255);
    const PIString before = s;
    EXPECT_EQ(PIAddFileExtension(&s, "J"), 1);
    EXPECT_TRUE(PIStringsEqual(&s, &before));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

} // namespace
