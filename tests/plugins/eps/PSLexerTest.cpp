// The PostScript lexer, the operand stack, the structure comments that skip sections and the
// eexec section of a font program.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/plugins/eps/PSRecorder.h"

namespace {

using eps::PS;
using eps::PSToken;
using eps::PSType;

// Everything is copied out of the token, so a result outlives the interpreter that made it. Only
// the member matching `type` is filled; the others keep their defaults.
struct LexResult {
    PSType type = eps::kPSEnd;
    std::string text;
    int32_t integer = 0;
    float real = 0;
    int error = -1; // the PSErr raised, -1 none
};

// The first token of text, read by a fresh interpreter at skip depth `skip`.
LexResult LexOne(const std::string& text, int32_t skip = 0) {
    PSRecorder client;
    PS ps(&client, 0, true);
    // The read window is set by hand instead of through Interpret, so one token is read and no
    // operator runs. `end` points one past the last byte.
    ps.pos = text.data();
    ps.end = text.data() + text.size();
    ps.skip = skip;
    PSToken token;
    LexResult r;
    try {
        // lex reports failure by throwing a PSErr. `type` then stays kPSEnd, which looks like a
        // plain end of input, so a caller has to look at `error` as well.
        r.type = ps.lex(token);
    } catch (eps::PSErr e) {
        r.error = e;
        return r;
    }
    // Text is taken up to its first zero byte: <41004243> holds the bytes 41 00 42 43 and arrives
    // here as "A".
    if (r.type == eps::kPSInteger)
        r.integer = token.integer;
    else if (r.type == eps::kPSReal)
        r.real = token.real;
    else
        r.text = token.text;
    return r;
}

// The less obvious rows: an octal escape is not decoded, so \101 gives the digits "101" and not
// "A"; a line end inside a hexadecimal string is passed over; a closing parenthesis outside a
// string begins a name; a delimiter such as { or ( ends a name without becoming part of it. A
// comment's text comes without its percent sign and line end.
TEST(PSLexerTest, TokensOfTheLexerTable) {
    struct Case {
        std::string input;
        PSType type;
        std::string text;
    } cases[] = {
        {"(a(b)c)", eps::kPSString, "a(b)c"},
        {"(a\\)b)", eps::kPSString, "a)b"},
        {"(\\101)", eps::kPSString, "101"},
        {"(\\n\\t\\\\)", eps::kPSString, "\n\t\\"},
        {"(open", eps::kPSString, "open"}, // the end of input ends a string
        {"<4865>", eps::kPSString, "He"},
        {"<48\r\n65>", eps::kPSString, "He"},
        {"<00>", eps::kPSString, ""},
        {"<41004243>", eps::kPSString, "A"},
        {"/name{", eps::kPSLiteralName, "name"},
        {"%comment\nnext", eps::kPSComment, "comment"},
        {"  \t\r\nmoveto(", eps::kPSExecName, "moveto"},
        {")x", eps::kPSExecName, ")x"},
        {"-|", eps::kPSExecName, "-|"},
        {"{", eps::kPSOpenBrace, ""},
        {"]", eps::kPSCloseBracket, ""},
        {"", eps::kPSEnd, ""},
        {" \r\n\t ", eps::kPSEnd, ""},
    };
    for (const Case& c : cases) {
        const LexResult r = LexOne(c.input);
        // Without this check a thrown error would pass for the two rows that expect kPSEnd with
        // empty text.
        EXPECT_EQ(r.error, -1) << c.input;
        EXPECT_EQ(r.type, c.type) << c.input;
        EXPECT_EQ(r.text, c.text) << c.input;
    }
}

// A point or an exponent makes a number real, even when its value is whole, as in 1e2. Integers
// outside the 32-bit range are clamped to the nearest limit instead of wrapping, and a lone minus
// sign reads as integer 0.
TEST(PSLexerTest, NumbersAreIntegersOrReals) {
    struct Case {
        std::string input;
        PSType type;
        double value;
    } cases[] = {
        {"1e2", eps::kPSReal, 100},
        {"1.5", eps::kPSReal, 1.5},
        {"15", eps::kPSInteger, 15},
        {"-7", eps::kPSInteger, -7},
        {"-", eps::kPSInteger, 0},
        {"+12 ", eps::kPSInteger, 12},
        {".5]", eps::kPSReal, 0.5},
        {"-2.25e-1", eps::kPSReal, -0.225},
        {"99999999999", eps::kPSInteger, INT32_MAX},
        {"-99999999999", eps::kPSInteger, INT32_MIN},
    };
    for (const Case& c : cases) {
        const LexResult r = LexOne(c.input);
        ASSERT_EQ(r.type, c.type) << c.input;
        // A double holds every 32-bit integer exactly, so the conversion back loses nothing, not
        // even at INT32_MIN and INT32_MAX.
        if (c.type == eps::kPSInteger)
            EXPECT_EQ(r.integer, int32_t(c.value)) << c.input;
        else
            EXPECT_FLOAT_EQ(r.real, float(c.value)) << c.input;
    }
}

// The rejected inputs hold a blank, an odd number of digits, a letter that is no digit, and a
// second opening bracket.
TEST(PSLexerTest, BadHexStringsAreSyntaxErrors) {
    for (const std::string input : {"<48 65>", "<486>", "<4G>", "<48<65>"})
        EXPECT_EQ(LexOne(input).error, eps::kPSSyntaxError) << input;
    // Running out of input is a different error from a bad character. A string in parentheses is
    // more lenient: "(open" ends quietly there.
    EXPECT_EQ(LexOne("<48").error, eps::kPSIOError);
}

// A token holds at most 1023 characters. One more raises limitcheck, for names and strings alike,
// unless the lexer is skipping.
TEST(PSLexerTest, LongTokensAreLimitedOrCutWhileSkipping) {
    const std::string longest(1023, 'a'), tooLong(1024, 'a');
    EXPECT_EQ(LexOne(longest).text, longest);
    EXPECT_EQ(LexOne(tooLong).error, eps::kPSLimitCheck);
    EXPECT_EQ(LexOne("(" + tooLong + ")").error, eps::kPSLimitCheck);
    // At skip depth 1 the 1025-character word is read without an error and only its first 1023
    // characters are kept, so long words in a skipped section cannot end the run.
    const LexResult cut = LexOne(tooLong + "b next", 1);
    EXPECT_EQ(cut.error, -1);
    EXPECT_EQ(cut.text, longest);
}

// No blank or line end follows the f, so the end of input itself has to finish the word and let it
// run.
TEST(PSLexerTest, AFinalOperatorOnTheLastByteRuns) {
    const PSRecorder r = RunText("0 0 m 10 0 l 10 10 l f");
    EXPECT_EQ(r.Error(), "");
    ASSERT_EQ(r.paths.size(), 1u);
    EXPECT_EQ(Describe(r.paths[0].points), "m 0 0, l 10 0, l 10 10");
}

// `calls` counts every kind of callback, so 0 also rules out an error or a comment being reported.
TEST(PSLexerTest, EmptyOrBlankTextsMakeNoCall) {
    for (const std::string text : {"", " ", "\r\n\t  \n"})
        EXPECT_EQ(RunText(text).calls, 0) << "[" << text << "]";
}

// `top` is the index of the last object, so a full stack has 199. The 201st push raises the error
// and leaves the 200 objects in place, which is why both runs expect the same `top`.
TEST(PSLexerTest, TheStackHoldsTwoHundredObjects) {
    for (const int n : {200, 201}) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += std::to_string(i) + " ";
        PSRecorder client;
        PS ps(&client, 0, true);
        ps.Interpret(text.data(), int32_t(text.size()));
        EXPECT_EQ(ps.top, 199) << n;
        EXPECT_EQ(client.Error(), n == 200 ? "" : "stackoverflow") << n;
    }
}

TEST(PSLexerTest, ErrorsNameTheWordAndTheLine) {
    struct Case {
        std::string text;
        std::string message;
        int32_t line;
    } cases[] = {
        {"0 0 m\n\nfoo 1 2", "undefined PostScript operator: foo", 3},
        {"moveto", "undefined PostScript operator: moveto", 1},
        {"S\nm", "stackunderflow", 2},
        {"5 m", "stackunderflow", 1},
        {"]", "unmatchedmark", 1},
        {"(s) 1 m", "typecheck", 1},
    };
    for (const Case& c : cases) {
        const PSRecorder r = RunText(c.text);
        ASSERT_EQ(r.errors.size(), 1u) << c.text;
        EXPECT_EQ(r.errors[0].message, c.message) << c.text;
        EXPECT_EQ(r.errors[0].line, c.line) << c.text;
    }
}

// An array or procedure becomes one object on the stack, so three objects remain here and `top` is
// 2.
TEST(PSLexerTest, ArraysAndProceduresAreCollectedNotRun) {
    PSRecorder client;
    PS ps(&client, 0, true);
    const std::string text = "[1 (two) /three] {0 0 m {nested} lineto} 7";
    ps.Interpret(text.data(), int32_t(text.size()));
    EXPECT_EQ(client.Error(), "");
    ASSERT_EQ(ps.top, 2);
    ASSERT_EQ(ps.stack[0]->type, eps::kPSArray);
    const eps::PSArray* a = ps.stack[0]->value.array;
    ASSERT_EQ(a->size, 3);
    EXPECT_EQ(a->elements[0]->value.integer, 1);
    EXPECT_STREQ(a->elements[1]->value.text, "two");
    EXPECT_EQ(a->elements[2]->type, eps::kPSLiteralName);
    ASSERT_EQ(ps.stack[1]->type, eps::kPSArray);
    const eps::PSArray* p = ps.stack[1]->value.array;
    // A nested procedure is stored flat, with its braces as elements of their own: 0, 0, m, {,
    // nested, }, lineto make seven.
    ASSERT_EQ(p->size, 7);
    EXPECT_EQ(p->elements[2]->type, eps::kPSExecName);
    EXPECT_STREQ(p->elements[2]->value.text, "m");
    EXPECT_EQ(p->elements[3]->type, eps::kPSOpenBrace);
    EXPECT_EQ(p->elements[5]->type, eps::kPSCloseBrace);
    EXPECT_EQ(ps.stack[2]->value.integer, 7);
    EXPECT_TRUE(client.paths.empty());
}

// A filled triangle the structure comment tests look for.
const std::string kTriangle = "0 0 m 10 0 l 10 10 l f\n";

// Words such as foo raise an undefined operator error when they run, so an empty error shows that
// they were skipped. An end of setup without its beginning starts skipping, while a lone end of
// prolog changes nothing. A proc set outside a prolog is skipped up to the end of the prolog, not
// just to its own end. Skipped text still passes through the lexer, so a malformed string after
// the trailer is an error. The binary block's count of 5 covers exactly "foo!)".
TEST(PSStructureCommentTest, SectionsAreSkipped) {
    struct Case {
        std::string name;
        std::string text;
        size_t paths;
        std::string error;
    } cases[] = {
        {"prolog", "%%BeginProlog\nfoo bar\n%%EndProlog\n" + kTriangle, 1, ""},
        {"setup", "%%BeginSetup\nfoo\n%%EndSetup\n" + kTriangle, 1, ""},
        {"unmatched end setup", "%%EndSetup\n" + kTriangle + "foo\n", 0, ""},
        {"trailer", kTriangle + "%%Trailer\n" + kTriangle + "foo\n", 1, ""},
        {"syntax error after the trailer", kTriangle + "%%Trailer\n<4 8>\n", 1, "syntaxerror"},
        {"page trailer", "%%PageTrailer\n" + kTriangle, 0, ""},
        {"proc set outside a prolog",
         "%%BeginProcSet: x\nfoo\n%%EndProcSet\nbar\n%%EndProlog\n" + kTriangle, 1, ""},
        {"proc set, prolog not closed", "%%BeginProcSet: x\n%%EndProcSet\n" + kTriangle, 0, ""},
        {"proc set in a prolog",
         "%%BeginProlog\n%%BeginProcSet: x\nfoo\n%%EndProcSet\n%%EndProlog\n" + kTriangle, 1, ""},
        {"end prolog alone", "%%EndProlog\n" + kTriangle, 1, ""},
        {"crops", "%AI3_BeginCrops\nfoo\n%AI3_EndCrops\n" + kTriangle, 1, ""},
        {"placed art", "%AI5_BeginPlace\nfoo\n%AI5_EndPlace\n" + kTriangle, 1, ""},
        {"text object", "To foo bar TO\n" + kTriangle, 1, ""},
        {"binary block", "%%BeginBinary: 5\r\nfoo!)" + kTriangle, 1, ""},
        {"binary block without a count", "%%BeginBinary:\n" + kTriangle, 0, "syntaxerror"},
    };
    for (const Case& c : cases) {
        const PSRecorder r = RunText(c.text);
        EXPECT_EQ(r.paths.size(), c.paths) << c.name;
        EXPECT_EQ(r.Error(), c.error) << c.name;
    }
}

// Only the first percent sign is removed, so a structure comment arrives with its second one. The
// comments that open and close the skipped section are not passed on either.
TEST(PSStructureCommentTest, PlainCommentsReachTheClientOutsideSkippedSections) {
    const PSRecorder r = RunText("%%Creator: me\n%plain\n%%BeginSetup\n%hidden\n%%EndSetup\n%last");
    EXPECT_EQ(r.comments, (std::vector<std::string>{"%Creator: me", "plain", "last"}));
}

// A negative count once moved the read position back onto the comment for ever, and a huge
// one overflowed the position arithmetic.
TEST(PSStructureCommentTest, BadBinaryCountsEndTheRunAtOnce) {
    // The triangle after the comment is 23 bytes long with its line end, so a count of 23 reaches
    // exactly the end of the text and is refused. A count too large for 64 bits gets the same
    // error as one that is merely too large for the text.
    struct Case {
        std::string count;
        std::string error;
    } cases[] = {
        {"-5", "syntaxerror"},
        {"99999999", "ioerror"},
        {"9223372036854775807", "ioerror"},
        {"99999999999999999999999", "ioerror"},
        {"23", "ioerror"}, // exactly up to the end: not below it
    };
    for (const Case& c : cases) {
        const std::string text = kTriangle + "%%BeginBinary: " + c.count + "\n" + kTriangle;
        const PSRecorder r = RunText(text);
        ASSERT_EQ(r.errors.size(), 1u) << c.count;
        EXPECT_EQ(r.errors[0].message, c.error) << c.count;
        EXPECT_EQ(r.errors[0].line, 2) << c.count;
        EXPECT_EQ(r.paths.size(), 1u) << c.count;
    }
}

// The published Type 1 cipher, in its hexadecimal form.
std::string Encrypt(const std::string& plain, uint32_t seed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::string bytes;
    // The cipher begins with four random bytes that the reader throws away after deciphering.
    // Without them the first four characters of `plain` would be lost.
    for (int i = 0; i < 4; ++i)
        bytes += char(random() & 0xFF);
    bytes += plain;
    uint16_t r = 55665;
    std::string hex;
    const char* digits = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The high byte of the key masks the plain byte. The first key is 55665, hexadecimal D971,
        // so a first byte of 0 would be written as D9.
        const uint8_t c = uint8_t(uint8_t(bytes[i]) ^ (r >> 8));
        // The next key depends on the cipher byte, not the plain one, so a reader can follow the
        // same sequence of keys. The unsigned factor matters: the product can exceed the range of
        // a signed int.
        r = uint16_t((c + r) * 52845u + 22719u);
        hex += digits[c >> 4];
        hex += digits[c & 15];
        // A line ends after 32 bytes, or 64 digits, so the reader also has to pass over line ends
        // between the digits.
        if (i % 32 == 31) hex += "\r\n";
    }
    return hex;
}

// What stands between /OtherSubrs and /Subrs must not run, as the word `nonsense` would raise an
// error before the triangle is painted. The drawing after /Subrs runs normally.
TEST(PSEexecTest, AFontProgramIsDecipheredAndItsSubroutinesPassedOver) {
    const std::string plain = "%deciphered one\n"
                              "/OtherSubrs [ {junk} ] nonsense\n"
                              "/Subrs 0 0 m 10 0 l 10 10 l f\n"
                              "%deciphered two\n"
                              "(lines) ";
    // Each seed changes the four leading bytes and, through the key, the cipher text that follows,
    // yet the outcome has to be the same.
    for (const uint32_t seed : {1u, 2u, 3u}) {
        const std::string text =
            "%!PS-AdobeFont-1.0: Test 001\n%clear\neexec\n" + Encrypt(plain, seed) + "\n";
        PSRecorder client;
        PS ps(&client, 0, true);
        ps.Interpret(text.data(), int32_t(text.size()));
        // The %!PS header line is not among the comments handed to the client.
        EXPECT_EQ(client.comments,
                  (std::vector<std::string>{"clear", "deciphered one", "deciphered two"}));
        ASSERT_EQ(client.paths.size(), 1u) << seed;
        EXPECT_EQ(Describe(client.paths[0].points), "m 0 0, l 10 0, l 10 10");
        // The string after the last path was deciphered too; then the text ended inside the
        // hexadecimal section.
        ASSERT_GE(ps.top, 0);
        EXPECT_STREQ(ps.stack[ps.top]->value.text, "lines");
        EXPECT_EQ(client.Error(), "ioerror");
    }
}

} // namespace
