// TrueType glyph outlines: the family list next to fontconfig's own listing, the contours of "O"
// next to the font file as fontTools reads it, blanks, out-of-range families, synthesised bold
// and italic, fixed-point conversion, and an extruded "B" that closes with the Euler
// characteristic of its two holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "geometry/outline/OutlineExtrusion.h"
#include "geometry/outline/TextOutlineFont.h"
#include "platform/windows/OSITrueTypeFonts.h"
#include "tests/geometry/outline/OutlineTestSupport.h"
#include "tests/fixtures/OutsideTools.h"

namespace outlinetest {
namespace {

bool Ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

int32_t FamilyIndex(const char* name) {
    TextOutlineFont::BuildFamilyList();
    for (int32_t i = 0; i < TextOutlineFont::CountFamilies(); ++i) {
        if (TextOutlineFont::FamilyName(i) == OSIString(name)) return i;
    }
    return -1;
}

// The glyph's contours as an outline, the way the text tool makes them: lines between on-curve
// points, quadratic runs through the off-curve points with the implied midpoints, the glyph's
// contours added last first.
std::unique_ptr<Outline> OutlineOfGlyph(const GlyphOutline& g) {
    std::unique_ptr<Outline> o(Outline::Create());
    for (int32_t c = g.ContourCount() - 1; c >= 0; --c) {
        const int32_t first = c ? g.ContourEnd(c - 1) + 1 : 0, last = g.ContourEnd(c);
        const int32_t n = last - first + 1;
        EXPECT_EQ(o->BeginContour(), 0);
        const auto at = [&](int32_t k) { return g.Point(first + k % n); };
        const auto on = [&](int32_t k) { return g.IsOnCurve(first + k % n); };
        const auto add = [&](OSIDoubleVector2 p) { EXPECT_EQ(o->AddPoint(p.x, p.y), 0); };
        for (int32_t k = 0; k < n;) {
            if (on(k + 1)) {
                o->SetSegmentKind(kSegmentLine);
                add(at(k)), add(at(k + 1));
                ++k;
                continue;
            }
            // From the on-curve point k through the controls to the next on-curve point.
            o->SetSegmentKind(kSegmentQuadratic);
            OSIDoubleVector2 start = at(k);
            int32_t j = k + 1;
            while (!on(j)) {
                const OSIDoubleVector2 control = at(j);
                const OSIDoubleVector2 end =
                    on(j + 1) ? at(j + 1)
                              : OSIDoubleVector2{(control.x + at(j + 1).x) * 0.5,
                                                 (control.y + at(j + 1).y) * 0.5};
                add(start), add(control), add(end);
                start = end;
                ++j;
            }
            k = j;
        }
    }
    return o;
}

TEST(TextOutlineFontTest, FamilyListIsFontconfigsTrueTypeFamiliesSorted) {
    TextOutlineFont::BuildFamilyList();
    std::set<std::string> expected;
    std::istringstream lines(RunProgram({"fc-list", ":fontformat=TrueType", "family"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream names(line);
        for (std::string name; std::getline(names, name, ',');) {
            if (!name.empty() && Ascii(name)) expected.insert(name);
        }
    }
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> listed;
    for (int32_t i = 0; i < TextOutlineFont::CountFamilies(); ++i) {
        const std::string name = TextOutlineFont::FamilyName(i).Std();
        if (Ascii(name)) listed.push_back(name);
        if (i > 0) {
            EXPECT_LT(TextOutlineFont::FamilyName(i - 1).Compare(TextOutlineFont::FamilyName(i)),
                      0);
        }
    }
    EXPECT_EQ(listed, std::vector<std::string>(expected.begin(), expected.end()));
    // Built once: a second build keeps the same records.
    TextOutlineFont* first = TextOutlineFont::FamilyAt(0);
    TextOutlineFont::BuildFamilyList();
    EXPECT_EQ(TextOutlineFont::FamilyAt(0), first);
    const int32_t n = TextOutlineFont::CountFamilies();
    EXPECT_EQ(TextOutlineFont::FamilyAt(n), nullptr);
    EXPECT_TRUE(TextOutlineFont::FamilyName(n).IsEmpty());
    EXPECT_EQ(TextOutlineFont::FamilyAt(-1), nullptr);
}

TEST(TextOutlineFontTest, LetterOMatchesTheFontFile) {
    const int32_t index = FamilyIndex("DejaVu Sans");
    ASSERT_GE(index, 0);
    TextOutlineFont* font = TextOutlineFont::FamilyAt(index);
    ASSERT_EQ(font->Open(0), 0);
    std::unique_ptr<GlyphOutline> g(font->GetGlyphOutline('O', 0));
    font->Close();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->ContourCount(), 2);

    // fontTools reads the same glyph from the file: contour ends, then x y on per point, then
    // the cell height in font units (Windows ascent plus descent).
    const std::string file = RunProgram({"fc-match", "-f", "%{file}", "DejaVu Sans:style=Book"});
    const std::string dump =
        RunProgram({"/usr/bin/python3", "-c",
                    "import sys\nfrom fontTools.ttLib import TTFont\n"
                    "f = TTFont(sys.argv[1]); g = f['glyf']['O']\n"
                    "print(*g.endPtsOfContours)\n"
                    "for (x, y), fl in zip(g.coordinates, g.flags): print(x, y, fl & 1)\n"
                    "print(f['OS/2'].usWinAscent + f['OS/2'].usWinDescent)",
                    file});
    std::istringstream in(dump);
    int end0 = 0, end1 = 0;
    ASSERT_TRUE(in >> end0 >> end1) << dump;
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i <= end1; ++i) {
        double x = 0, y = 0, on = 0;
        ASSERT_TRUE(in >> x >> y >> on);
        points.push_back({x, y, on});
    }
    double cell = 0;
    ASSERT_TRUE(in >> cell);
    const double scale = 50.0 / cell;
    EXPECT_EQ(g->ContourEnd(0), end0);
    EXPECT_EQ(g->ContourEnd(1), end1);
    ASSERT_EQ(g->PointCount(), end1 + 1);
    // Both contours of "O" start on the curve in the file, so no rotation is needed.
    for (int i = 0; i <= end1; ++i) {
        EXPECT_NEAR(g->Point(i).x, points[size_t(i)][0] * scale, 1.0 / 64) << i;
        EXPECT_NEAR(g->Point(i).y, points[size_t(i)][1] * scale, 1.0 / 64) << i;
        EXPECT_EQ(g->IsOnCurve(i), points[size_t(i)][2] != 0) << i;
    }
    // The outer contour runs clockwise, the inner one counter-clockwise.
    EXPECT_FALSE(g->IsContourCounterClockwise(end0 + 1, end1));
    EXPECT_TRUE(g->IsContourCounterClockwise(0, end0));
}

TEST(TextOutlineFontTest, BlanksClosedFontsAndFixedPoint) {
    TextOutlineFont* font = TextOutlineFont::FamilyAt(FamilyIndex("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphOutline('A', 0), nullptr); // not opened
    ASSERT_EQ(font->Open(0), 0);
    std::unique_ptr<GlyphOutline> space(font->GetGlyphOutline(' ', 0));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->ContourCount(), 0);
    EXPECT_EQ(space->PointCount(), 0);
    EXPECT_GT(font->GetCharAdvance(' ', 0), 5.0);
    EXPECT_EQ(font->GetGlyphOutline(0x81, 0), nullptr); // undefined in the code page
    font->Close();
    font->Close();
    EXPECT_EQ(OSIFixedToDouble(int32_t(0xFFFF8000u)), -0.5);
    EXPECT_EQ(OSIFixedToDouble(0x00028000), 2.5);
}

TEST(TextOutlineFontTest, BoldAndItalicAreSynthesisedWhenMissing) {
    // A family with one regular face only.
    TextOutlineFont* font = TextOutlineFont::FamilyAt(FamilyIndex("DejaVu Math TeX Gyre"));
    if (!font) GTEST_SKIP() << "no single-face family installed";
    // The width of "l" and its lean: how far right its upper points lie of its lower ones.
    const auto measure = [&](uint32_t style, double* width, double* lean) {
        ASSERT_EQ(font->Open(style), 0);
        std::unique_ptr<GlyphOutline> g(font->GetGlyphOutline('l', 0));
        font->Close();
        ASSERT_NE(g, nullptr);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (int32_t i = 0; i < g->PointCount(); ++i) {
            minX = std::min(minX, g->Point(i).x), maxX = std::max(maxX, g->Point(i).x);
            minY = std::min(minY, g->Point(i).y), maxY = std::max(maxY, g->Point(i).y);
        }
        double upper = 0, lower = 0;
        int nu = 0, nl = 0;
        for (int32_t i = 0; i < g->PointCount(); ++i) {
            if (g->Point(i).y > 0.5 * (minY + maxY))
                upper += g->Point(i).x, ++nu;
            else
                lower += g->Point(i).x, ++nl;
        }
        *width = maxX - minX;
        *lean = upper / std::max(nu, 1) - lower / std::max(nl, 1);
    };
    double w0 = 0, l0 = 0, w1 = 0, l1 = 0, w2 = 0, l2 = 0, w4 = 0, l4 = 0, w6 = 0, l6 = 0;
    measure(0, &w0, &l0);
    measure(1, &w1, &l1); // bit value 1 means nothing here
    measure(2, &w2, &l2);
    measure(4, &w4, &l4);
    measure(6, &w6, &l6);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(l1, l0);
    EXPECT_GT(w2, w0 + 0.25);
    EXPECT_NEAR(l2, l0, 0.2);
    EXPECT_GT(l4, l0 + 0.3);
    EXPECT_GT(w6, w4 + 0.25);
    EXPECT_GT(l6, l0 + 0.3);
}

TEST(TextOutlineFontTest, ExtrudedLetterBIsClosedWithTwoHoles) {
    TextOutlineFont* font = TextOutlineFont::FamilyAt(FamilyIndex("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->Open(0), 0);
    std::unique_ptr<GlyphOutline> g(font->GetGlyphOutline('B', 0));
    font->Close();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->ContourCount(), 3);
    for (int32_t kind : {1, 2}) {
        for (double bevel : {0.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " bevel " << bevel);
            std::unique_ptr<Outline> o = OutlineOfGlyph(*g);
            OutlineExtrusion e;
            e.SetOrientationMode(1);
            e.SetKeepHoles(1);
            e.SetBevelKind(kind);
            e.SetBevelSize(bevel);
            ASSERT_EQ(e.Build(o.get()), 0);
            MeshVertex* vs = e.TakeVertices();
            MeshFace* fs = e.TakeFaces();
            const SurfaceTopology t = MeasureSurface(fs);
            EXPECT_EQ(t.open, 0u);
            EXPECT_EQ(t.overused, 0u);
            EXPECT_EQ(t.misoriented, 0u);
            // Genus 2: V - E + F = 2 - 2 x 2.
            EXPECT_EQ(t.Euler(), -2);
            VertexListFree(&vs);
            FaceListFree(&fs);
        }
    }
}

} // namespace
} // namespace outlinetest
