// The operator vocabulary and the graphics state's paths.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/eps/PSRecorder.h"

namespace {

// Each curve is recorded as three c points. For v the first control point is the current point, so
// from 0 0 the operands 10 10 20 20 give 0 0, 10 10, 20 20; for y the second control point repeats
// the end point. Capital forms give the same points. B and b reach the client as a fill alone, and
// N, n and * drop the path without painting, * taking an operand as well.
TEST(PSOperatorsTest, PathsOfTheOperatorTable) {
    struct Case {
        std::string text;
        std::vector<std::string> paths; // "f" or "S", a space, the points
    } cases[] = {
        {"0 0 m 10 0 l 10 10 l f", {"f m 0 0, l 10 0, l 10 10"}},
        {"*u 0 0 m 10 0 l 10 10 l f 2 2 m 8 2 l 8 8 l f *U",
         {"f m 0 0, l 10 0, l 10 10, m 2 2, l 8 2, l 8 8"}},
        {"0 0 m 10 10 20 20 v S", {"S m 0 0, c 0 0, c 10 10, c 20 20"}},
        {"0 0 m 1 2 3 4 5 6 c 7 8 9 10 11 12 C S",
         {"S m 0 0, c 1 2, c 3 4, c 5 6, c 7 8, c 9 10, c 11 12"}},
        {"0 0 m 10 10 20 20 y 1 2 5 5 V S",
         {"S m 0 0, c 10 10, c 20 20, c 20 20, c 20 20, c 1 2, c 5 5"}},
        {"0 0 m 1 1 2 2 Y 3 3 L s", {"S m 0 0, c 1 1, c 2 2, c 2 2, l 3 3"}},
        {"0 0 m 5 0 l 5 5 l F 0 0 m 1 0 l 1 1 l B 0 0 m 2 0 l 2 2 l b",
         {"f m 0 0, l 5 0, l 5 5", "f m 0 0, l 1 0, l 1 1", "f m 0 0, l 2 0, l 2 2"}},
        {"0 0 m 5 0 l 5 5 l N 0 0 m 6 0 l 6 6 l n 0 0 m 7 0 l 7 7 l 0 * 0 0 m 8 0 l 8 8 l f",
         {"f m 0 0, l 8 0, l 8 8"}},
        // Colours, line attributes, dashes, text and accepted names change no path.
        {"0.5 g 1 G 0 0 0 1 k 0 0 0 1 K 1 0 0 Xa 0 1 0 XA 2 w 1 J 1 j 4 M [] 0 d 1 i 0 D "
         "W To (hidden) Tx TO 0 0 m 3 0 l 3 3 l H h Bb 1 A 1 R 1 2 XT 0 0 0 0 Bh f",
         {"f m 0 0, l 3 0, l 3 3"}},
    };
    for (const Case& c : cases) {
        const PSRecorder r = RunText(c.text);
        EXPECT_EQ(r.Error(), "") << c.text;
        // The letter stands for the callback, not the operator, so F, B and b all show up as f.
        std::vector<std::string> got;
        for (const RecordedPath& p : r.paths)
            got.push_back(std::string(p.filled ? "f " : "S ") + Describe(p.points));
        EXPECT_EQ(got, c.paths) << c.text;
    }
}

// Inside *u the paint operator is only stored, and both subpaths gather in one path. *U then runs
// the stored operator once, over all six points.
TEST(PSOperatorsTest, ACompoundPathIsHandedOverOnceAtItsEnd) {
    PSRecorder client;
    eps::PS ps(&client, 0, true);
    const std::string start = "*u 0 0 m 10 0 l 10 10 l f 2 2 m 8 2 l 8 8 l f";
    ps.Interpret(start.data(), int32_t(start.size()));
    EXPECT_TRUE(client.paths.empty());
    EXPECT_EQ(ps.compound, 1);
    EXPECT_STREQ(ps.pending, "f");
    const std::string close = " *U";
    // The interpreter keeps its path, depth and stored operator between calls to Interpret, so a
    // drawing may arrive in pieces.
    ps.Interpret(close.data(), int32_t(close.size()));
    ASSERT_EQ(client.paths.size(), 1u);
    EXPECT_EQ(client.paths[0].points.size(), 6u);
    EXPECT_EQ(client.paths[0].closed, 1);
    EXPECT_STREQ(ps.pending, "f"); // the pending operator stays
}

// Xx sets the fill and XX the stroke, and their last operand picks the form: 0 takes four
// components before the name and gives kind 3, 1 takes three and gives kind 4. The number after
// the name is stored behind the components, at index 4 or 3. X has no such last operand and takes
// four components. A gray from g is kind 0.
TEST(PSOperatorsTest, ColoursTakeTheirKindAndValues) {
    const PSRecorder r = RunText("1 0 0 1 (Spot) 0.5 0 Xx 0.2 0.4 0.6 (Rgb) 0.25 1 Xx "
                                 "0 0.5 1 (Ink) 0.75 1 XX 0.1 0.2 0.3 0.4 (C) 0.9 X 0.3 g");
    EXPECT_EQ(r.Error(), "");
    ASSERT_EQ(r.fills.size(), 3u);
    EXPECT_EQ(r.fills[0].kind, 3);
    const float spot[5] = {1, 0, 0, 1, 0.5f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(r.fills[0].value[i], spot[i]) << i;
    EXPECT_EQ(r.fills[1].kind, 4);
    // A colour with three components writes only four values, so the fifth still holds the 0.5 of
    // the first colour.
    const float rgb[5] = {0.2f, 0.4f, 0.6f, 0.25f, 0.5f}; // value 5 kept from before
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(r.fills[1].value[i], rgb[i]) << i;
    EXPECT_EQ(r.fills[2].kind, 0);
    EXPECT_FLOAT_EQ(r.fills[2].value[0], 0.3f);
    ASSERT_EQ(r.strokes.size(), 2u);
    EXPECT_EQ(r.strokes[0].kind, 4);
    EXPECT_FLOAT_EQ(r.strokes[0].value[3], 0.75f);
    EXPECT_EQ(r.strokes[1].kind, 3);
    EXPECT_FLOAT_EQ(r.strokes[1].value[0], 0.1f);
    EXPECT_FLOAT_EQ(r.strokes[1].value[4], 0.9f);
}

// The first of Lb's ten operands decides whether the layer is shown. LB does not bring painting
// back: the triangle after it stays hidden too, until an Lb with a leading 1.
TEST(PSOperatorsTest, LayersHideThePathsUntilTheNextLayer) {
    const std::string triangle = " 0 0 m 10 0 l 10 10 l f";
    const PSRecorder r = RunText("0 1 1 1 1 0 0 0 0 0 Lb" + triangle + " LB" + triangle +
                                 " 1 1 1 1 1 0 0 0 0 0 Lb 20 20 m 30 20 l 30 30 l f");
    EXPECT_EQ(r.Error(), "");
    ASSERT_EQ(r.paths.size(), 1u);
    // The visible triangle is the only one that starts at x = 20, so this tells it from the two
    // hidden ones.
    EXPECT_EQ(r.paths[0].points[0].x, 20);
}

// J, j and the first operand of Lb have to be integers, while spare objects below the operands do
// no harm, as /n under 0 0 m shows. x needs six operands, four components, a name and a number, so
// five underflow. Lines and curves need a current point.
TEST(PSOperatorsTest, OperandsAreChecked) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"1.5 J", "typecheck"},
        {"2 J", ""},
        {"1.5 j", "typecheck"},
        {"(a) w", "typecheck"},
        {"/n 0 0 m", ""},
        {"0.5 1 2 3 4 5 6 7 8 9 Lb", "typecheck"},
        {"m", "stackunderflow"},
        {"1 m", "stackunderflow"},
        {"1 2 3 (n) 0.5 x", "stackunderflow"},
        {"moveto", "undefined PostScript operator: moveto"},
        {"0 0 moveto", "undefined PostScript operator: moveto"},
        {"*u *U", "undefined PostScript operator: *U"}, // no paint operator stored
        {"10 10 l", "nocurrentpoint"},
        {"1 2 3 4 v", "nocurrentpoint"},
        {"1 2 3 4 5 6 c", "nocurrentpoint"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunText(c.text).Error(), c.error) << c.text;
}

// These operators paint nothing, so the values are read from the graphics state. A width or miter
// limit may be written as a real or an integer.
TEST(PSOperatorsTest, CapAndJoinAreSet) {
    PSRecorder client;
    eps::PS ps(&client, 0, true);
    const std::string text = "2 J 1 j 3.5 w 8 M";
    ps.Interpret(text.data(), int32_t(text.size()));
    EXPECT_EQ(ps.gstate->lineCap, 2);
    EXPECT_EQ(ps.gstate->lineJoin, 1);
    EXPECT_FLOAT_EQ(ps.gstate->lineWidth, 3.5f);
    EXPECT_FLOAT_EQ(ps.gstate->miterLimit, 8);
}

// The flag is the last constructor argument. When it is set, u and U neither delay a paint nor
// reach the client.
TEST(PSOperatorsTest, GroupsAreIgnoredOrDeferTheirPaint) {
    const std::string text = "u 0 0 m 10 0 l 10 10 l f U";
    const PSRecorder ignored = RunText(text, true);
    EXPECT_EQ(ignored.paths.size(), 1u);
    EXPECT_TRUE(ignored.groups.empty());
    // Without the flag the fill waits for U, which replays it.
    PSRecorder client;
    eps::PS ps(&client, 0, false);
    const std::string open = "u 0 0 m 10 0 l 10 10 l f";
    ps.Interpret(open.data(), int32_t(open.size()));
    EXPECT_TRUE(client.paths.empty());
    // The group is reported around the replayed fill's run as one begin and one end, even though
    // its paint had to wait for this U.
    ps.Interpret(" U", 2);
    EXPECT_EQ(client.paths.size(), 1u);
    EXPECT_EQ(client.groups, (std::vector<bool>{true, false}));
}

// An unmatched close once drove the depth below 0, after which every paint operator was
// stored and never run: the rest of the drawing was dropped.
TEST(PSOperatorsTest, AnUnmatchedCloseIsIgnored) {
    const std::string triangle = " 0 0 m 10 0 l 10 10 l f";
    for (const std::string close : {"*U", "Q", "U"}) {
        PSRecorder client;
        eps::PS ps(&client, 0, false);
        // The first triangle has to paint at once, as the stray close left the depth at 0. The
        // second waits inside q and is painted by the matching Q, which makes two paths.
        const std::string text = close + triangle + " q" + triangle + " Q";
        ps.Interpret(text.data(), int32_t(text.size()));
        EXPECT_EQ(client.Error(), "") << close;
        EXPECT_EQ(ps.compound, 0) << close;
        EXPECT_EQ(client.paths.size(), 2u) << close;
        // The unmatched U reports no group end, and q and Q are not reported as groups at all.
        EXPECT_TRUE(client.groups.empty()) << close;
    }
}

// A move directly after a move replaces it, and a move at the very end is dropped when the path is
// painted. A fill of only two points or a path of a single move paints nothing and raises no
// error, but the path is emptied all the same: the stroke after the two-point fill has just its
// own two points.
TEST(PSPathsTest, PathsOfTheGraphicsState) {
    struct Case {
        std::string text;
        std::vector<std::string> paths;
    } cases[] = {
        {"0 0 m 5 5 m 10 0 l 10 10 l S", {"S m 5 5, l 10 0, l 10 10"}},
        {"0 0 m 10 0 l 10 10 l 0 0 m f", {"f m 0 0, l 10 0, l 10 10"}},
        {"0 0 m 10 0 l f 0 0 m 10 0 l S", {"S m 0 0, l 10 0"}},
        {"0 0 m f 0 0 m S 1 1 m 2 2 l 3 3 m 4 4 l S", {"S m 1 1, l 2 2, m 3 3, l 4 4"}},
    };
    for (const Case& c : cases) {
        const PSRecorder r = RunText(c.text);
        EXPECT_EQ(r.Error(), "") << c.text;
        std::vector<std::string> got;
        for (const RecordedPath& p : r.paths)
            got.push_back(std::string(p.filled ? "f " : "S ") + Describe(p.points));
        EXPECT_EQ(got, c.paths) << c.text;
    }
}

// h and s close the subpath, and a plain S leaves it open.
TEST(PSPathsTest, TheClosedFlagFollowsTheLastSubpath) {
    const PSRecorder r = RunText("0 0 m 1 0 l h S 0 0 m 1 0 l S 0 0 m 1 0 l s 0 0 m 1 0 l 1 1 l F");
    ASSERT_EQ(r.paths.size(), 4u);
    EXPECT_EQ(r.paths[0].closed, 1);
    EXPECT_EQ(r.paths[1].closed, 0);
    EXPECT_EQ(r.paths[2].closed, 1);
    EXPECT_EQ(r.paths[3].closed, 1); // fill always hands over closed
}

// The row with 5001 points needs three doublings: 1000, 2000, 4000, 8000. An array that is exactly
// full does not grow, so 1000 points stay at 1000.
TEST(PSPathsTest, TheArrayStartsAtAThousandPointsAndDoubles) {
    const struct {
        int points;
        int32_t capacity;
    } rows[] = {{1000, 1000}, {1001, 2000}, {2001, 4000}, {5001, 8000}, {16001, 32000}};
    for (const auto& row : rows) {
        std::string text = "0 0 m";
        // The opening move is the first point, so the loop adds one line fewer than `points`.
        for (int i = 1; i < row.points; ++i)
            text += " " + std::to_string(i) + " " + std::to_string(i % 7) + " l";
        text += " f";
        int32_t capacity = 0;
        const PSRecorder r = RunText(text, true, &capacity);
        EXPECT_EQ(r.Error(), "");
        ASSERT_EQ(r.paths.size(), 1u);
        ASSERT_EQ(r.paths[0].points.size(), size_t(row.points));
        // Each point is compared after the array has grown, so a point lost or moved in the
        // copying would show. Whole numbers this small are exact in a float, which allows
        // ASSERT_EQ.
        for (int i = 0; i < row.points; ++i) {
            const eps::PSPoint& p = r.paths[0].points[size_t(i)];
            ASSERT_EQ(p.type, i == 0 ? eps::PSPoint::kMove : eps::PSPoint::kLine) << i;
            ASSERT_EQ(p.x, float(i)) << i;
            ASSERT_EQ(p.y, float(i % 7)) << i;
        }
        EXPECT_EQ(capacity, row.capacity) << row.points;
    }
}

TEST(PSPathsTest, NoCurrentPointAfterPainting) {
    const PSRecorder r = RunText("0 0 m 10 0 l 10 10 l f\n10 10 l");
    EXPECT_EQ(r.paths.size(), 1u);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].message, "nocurrentpoint");
    EXPECT_EQ(r.errors[0].line, 2);
}

// Hiding affects only what reaches the client; the path is still built and emptied as usual.
TEST(PSPathsTest, AHiddenLayerPaintsNothingButEmptiesThePath) {
    PSRecorder client;
    eps::PS ps(&client, 0, true);
    const std::string text = "0 1 1 1 1 0 0 0 0 0 Lb 0 0 m 10 0 l 10 10 l f 0 0 m 5 5 l S "
                             "0 0 m 5 5 l";
    ps.Interpret(text.data(), int32_t(text.size()));
    EXPECT_EQ(client.calls, 0);
    // Had the hidden f and S left their points behind, the count would be 3 + 2 + 2 = 7.
    EXPECT_EQ(ps.gstate->count, 2); // the last path, never painted
    // The new Lb keeps the path begun in the hidden layer, so 9 9 l extends it and S paints all
    // three points.
    const std::string after = " 1 1 1 1 1 0 0 0 0 0 Lb 9 9 l S";
    ps.Interpret(after.data(), int32_t(after.size()));
    ASSERT_EQ(client.paths.size(), 1u);
    EXPECT_EQ(Describe(client.paths[0].points), "m 0 0, l 5 5, l 9 9");
}

} // namespace
