// The text mesh tool: glyph contours turned into outline segments (hand-made glyphs and the
// letter "g" of DejaVu Sans next to its flags as fontTools reads them from the file), and the
// confirmed text dialog: grouping modes, blanks, the part meshes, holes, where the text lands
// and the undo step.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/outline/FontManDialog.h"
#include "geometry/outline/Outline.h"
#include "geometry/outline/TextOutlineFont.h"
#include "scene/document/Undo.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tests/create/TextMeshToolSupport.h"
#include "tests/fixtures/ClosedSurface.h"
#include "tests/fixtures/OutsideTools.h"
#include "tools/create/CTNewMeshFont.h"
#include "ui/controls/OSIControl.h"

namespace {

using createtest::WorldCentre;
using createtest::WorldPoints;
using texttest::DejaVuSans;

// One point of a glyph contour as TrueType stores it: a place and whether the curve passes through
// it. A point that is not on the curve is the control point of a quadratic.
struct Pt {
    double x, y;
    bool on;
};

// A glyph of the contours given, in order.
std::unique_ptr<GlyphOutline> Glyph(const std::vector<std::vector<Pt>>& contours) {
    std::unique_ptr<GlyphOutline> g(GlyphOutline::Create());
    // The point total over all contours is needed first, because the glyph is given its point
    // count before any point is stored.
    int32_t n = 0;
    for (const auto& c : contours)
        n += int32_t(c.size());
    EXPECT_EQ(g->SetContourCount(int32_t(contours.size())), 0);
    EXPECT_EQ(g->SetPointCount(n), 0);
    // Points are numbered through the whole glyph, not afresh for each contour. A contour's end is
    // the index of its last point, hence i - 1: three contours of two points each end at 1, 3 and
    // 5.
    int32_t i = 0;
    for (size_t c = 0; c < contours.size(); ++c) {
        for (const Pt& p : contours[c])
            g->SetPoint(i++, p.x, p.y, p.on);
        g->SetContourEnd(int32_t(c), int16_t(i - 1));
    }
    return g;
}

// A point of a converted outline with the kind of segment it belongs to. The comparison is exact,
// which the small whole coordinates in the cases allow, midpoints included: (2 + 8) / 2 is 5
// without rounding.
struct OutPt {
    double x, y;
    int32_t kind;
    bool operator==(const OutPt& o) const { return x == o.x && y == o.y && kind == o.kind; }
};
using Contours = std::vector<std::vector<OutPt>>;

// Copies an outline into plain vectors in the order of its contour list, so a comparison also
// checks the order of the contours. A contour without points still gives an empty entry, so {{}}
// expects one empty contour and not an outline with none.
Contours Points(const Outline* o) {
    Contours out;
    for (OutlineContour* c = o->FirstContour(); c; c = c->Next()) {
        out.emplace_back();
        for (int32_t i = 0; i < c->Count(); ++i) {
            const OutlinePoint p = c->PointAt(i);
            out.back().push_back({p.x, p.y, p.kind});
        }
    }
    return out;
}

constexpr int32_t L = kSegmentLine, Q = kSegmentQuadratic;

TEST(TextOutlineConversionTest, HandMadeGlyphs) {
    struct Case {
        const char* what;
        std::vector<std::vector<Pt>> glyph;
        Contours expected;
    };
    // A line is written as two points and a quadratic as three, and the end of one segment is
    // repeated as the start of the next. The contour is closed by a segment back to its first
    // point, so the square's four points become four lines, or eight points. Between two
    // neighbouring off-curve points the midpoint is put in: (2, 6) and (8, 6) give (5, 6), once as
    // an end and once as a start.
    const Case cases[] = {
        {"square of four on-curve points",
         {{{0, 0, true}, {0, 10, true}, {10, 10, true}, {10, 0, true}}},
         {{{0, 0, L},
           {0, 10, L},
           {0, 10, L},
           {10, 10, L},
           {10, 10, L},
           {10, 0, L},
           {10, 0, L},
           {0, 0, L}}}},
        {"on, off, on: one quadratic, then a line back",
         {{{0, 0, true}, {5, 8, false}, {10, 0, true}}},
         {{{0, 0, Q}, {5, 8, Q}, {10, 0, Q}, {10, 0, L}, {0, 0, L}}}},
        {"two off-curve points joined at their midpoint",
         {{{0, 0, true}, {2, 6, false}, {8, 6, false}, {10, 0, true}}},
         {{{0, 0, Q},
           {2, 6, Q},
           {5, 6, Q},
           {5, 6, Q},
           {8, 6, Q},
           {10, 0, Q},
           {10, 0, L},
           {0, 0, L}}}},
        {"a run wrapping round the contour's end",
         {{{0, 0, true}, {10, 0, true}, {10, 10, false}}},
         {{{0, 0, L}, {10, 0, L}, {10, 0, Q}, {10, 10, Q}, {0, 0, Q}}}},
        {"three contours come out last first",
         {{{1, 1, true}, {1, 2, true}}, {{2, 2, true}, {2, 3, true}}, {{3, 3, true}, {3, 4, true}}},
         {{{3, 3, L}, {3, 4, L}, {3, 4, L}, {3, 3, L}},
          {{2, 2, L}, {2, 3, L}, {2, 3, L}, {2, 2, L}},
          {{1, 1, L}, {1, 2, L}, {1, 2, L}, {1, 1, L}}}},
        {"a contour without on-curve points adds nothing",
         {{{0, 0, false}, {5, 5, false}, {10, 0, false}}},
         {{}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::unique_ptr<GlyphOutline> g = Glyph(k.glyph);
        // The outline comes back as a pointer the caller owns, so it is held in a unique_ptr here,
        // as is each result of CharOutline below.
        const std::unique_ptr<Outline> o(CTNewMeshFont::GlyphToOutline(*g));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(Points(o.get()), k.expected);
    }
}

TEST(TextOutlineConversionTest, TextWalkSpacesAndMissingGlyphs) {
    // The walk counts characters from 1 and moves the index on itself: after "A" it stands at 2.
    // At the end of the text it returns false and sets the length to 0.
    int32_t index = 1;
    TextChar ch;
    const OSIString text("A ");
    ASSERT_TRUE(NextTextChar(text, &index, &ch));
    EXPECT_EQ(ch.length, 1);
    EXPECT_EQ(ch.first, 'A');
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(NextTextChar(text, &index, &ch));
    EXPECT_FALSE(NextTextChar(text, &index, &ch));
    EXPECT_EQ(ch.length, 0);

    TextOutlineFont* font = TextOutlineFont::FamilyAt(DejaVuSans());
    ASSERT_NE(font, nullptr);
    // The advances and outlines below are asked for while the font is open. The outlines
    // themselves are still read after Close.
    ASSERT_EQ(font->Open(0), 0);
    // Starting at 3 and not at 0 tells adding the advance to the pen from overwriting the pen with
    // it.
    double pen = 3.0;
    const std::unique_ptr<Outline> space(CTNewMeshFont::CharOutline(font, {1, ' ', 0}, &pen));
    // A blank gives an outline without contours and moves the pen, whereas a missing glyph gives
    // null. Callers have to tell the two apart.
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->FirstContour(), nullptr);
    EXPECT_DOUBLE_EQ(pen, 3.0 + font->GetCharAdvance(' ', 0));
    // Without this an advance of zero would let the check of the pen above pass with a pen that
    // never moved.
    EXPECT_GT(font->GetCharAdvance(' ', 0), 5.0);
    // A byte the font has no outline for (a control character): null, the pen stays.
    pen = 3.0;
    EXPECT_EQ(CTNewMeshFont::CharOutline(font, {1, 0x01, 0}, &pen), nullptr);
    EXPECT_DOUBLE_EQ(pen, 3.0);
    // The glyph is laid at the pen.
    pen = 0.0;
    const std::unique_ptr<Outline> at0(CTNewMeshFont::CharOutline(font, {1, 'l', 0}, &pen));
    pen = 100.0;
    const std::unique_ptr<Outline> at100(CTNewMeshFont::CharOutline(font, {1, 'l', 0}, &pen));
    font->Close();
    ASSERT_TRUE(at0 && at100 && at0->FirstContour());
    // Only the pen differed between the two calls, so the same first point must lie exactly 100
    // further right. The pen is set before each call because a call moves it.
    EXPECT_DOUBLE_EQ(at100->FirstContour()->PointAt(0).x, at0->FirstContour()->PointAt(0).x + 100);
}

TEST(TextOutlineConversionTest, LetterGMatchesTheFontFilesFlags) {
    TextOutlineFont* font = TextOutlineFont::FamilyAt(DejaVuSans());
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->Open(0), 0);
    double pen = 0.0;
    const std::unique_ptr<Outline> o(CTNewMeshFont::CharOutline(font, {1, 'g', 0}, &pen));
    font->Close();
    ASSERT_NE(o, nullptr);

    // Per contour of the file: one quadratic per off-curve point, one line per pair of
    // neighbouring on-curve points (wrapping round).
    const std::string file = RunProgram({"fc-match", "-f", "%{file}", "DejaVu Sans:style=Book"});
    // Bit 0 of a TrueType flag marks an on-curve point. The script prints a line for each contour
    // with its count of straight segments and of off-curve points; the modulo pairs the last point
    // with the first. Flags on, on, off would print "1 1": the first pair is a line, and the
    // off-curve point bends the way back.
    const std::string dump =
        RunProgram({"/usr/bin/python3", "-c",
                    "import sys\nfrom fontTools.ttLib import TTFont\n"
                    "g = TTFont(sys.argv[1])['glyf']['g']\nstart = 0\n"
                    "for end in g.endPtsOfContours:\n"
                    "  f = [g.flags[i] & 1 for i in range(start, end + 1)]\n"
                    "  n = len(f)\n"
                    "  print(sum(1 for i in range(n) if f[i] and f[(i + 1) % n]), f.count(0))\n"
                    "  start = end + 1",
                    file});
    std::istringstream in(dump);
    std::vector<std::pair<int, int>> expected;
    for (int lines, quads; in >> lines >> quads;)
        expected.push_back({lines, quads});
    // Stops here when a program failed or printed something else, since the next line reads the
    // second entry. The dump is shown with the failure.
    ASSERT_EQ(expected.size(), 2u) << dump;
    EXPECT_GT(expected[1].first, 0); // the second contour has lines too
    std::vector<std::pair<int, int>> got;
    for (OutlineContour* c = o->FirstContour(); c; c = c->Next()) {
        // These count points, not segments. A line has two and a quadratic three, so the
        // remainders must be 0 before the division below gives whole segments.
        int lines = 0, quads = 0;
        for (int32_t i = 0; i < c->Count(); ++i)
            (c->PointAt(i).kind == L ? lines : quads) += 1;
        EXPECT_EQ(lines % 2, 0);
        EXPECT_EQ(quads % 3, 0);
        got.insert(got.begin(), {lines / 2, quads / 3}); // the outline holds them last first
    }
    EXPECT_EQ(got, expected);
}

// ---- The tool ----

class TextMeshToolTest : public texttest::TextToolFixture {
public:
    // One text to build and what must come of it. The check receives the fixture, for helpers such
    // as GlyphCentre that need its font family, and the new root objects. With undoSteps at 0 the
    // undo and redo part is skipped.
    struct Case {
        std::string what;
        Settings settings;
        std::function<void(TextMeshToolTest&, const std::vector<Object*>&)> check;
        int32_t undoSteps;
        bool anyGrouping = false; // the grouping field's range opened beyond 0 to 2
    };
    // Three different coordinates, none of them zero, so a lost offset or swapped axes show in the
    // placement checks.
    inline static const OSIVector3 kAt{10, 5, -20};

    static std::vector<std::string> Names(const std::vector<Object*>& v) {
        std::vector<std::string> n;
        for (Object* o : v)
            n.push_back(o->name.Std());
        return n;
    }
    // The world points as arrays, whose == compares two meshes exactly, point by point and in
    // order.
    static std::vector<std::array<float, 3>> WorldPointList(Object* o) {
        std::vector<std::array<float, 3>> out;
        for (const OSIVector3& p : WorldPoints(o))
            out.push_back({p.x, p.y, p.z});
        return out;
    }
    void RunTextCases(const std::vector<Case>& cases);
};

// Each case built at kAt, checked, then undone and redone in one step and undone again.
void TextMeshToolTest::RunTextCases(const std::vector<Case>& cases) {
    // An empty list would otherwise pass without having tested anything.
    ASSERT_FALSE(cases.empty());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Taken before the dialog is opened, so the steps counted below include any that opening
        // or filling it in would add.
        const UndoRing ring = UndoGetRing();
        std::set<Object*> roots;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            roots.insert(o);
        FontManDialog* d = Open(k.settings, kAt);
        if (k.anyGrouping) {
            // Open has already put the mode into the field under the old range. Once the range is
            // widened the dialog must give back the mode as it was set, 255 for instance;
            // otherwise the case would only test the field's limits again and not the tool.
            OSIControl* g = d->GetControl(FontManDialog::kGrouping);
            const float lo = -1000.0f, hi = 1000.0f;
            g->SetValue(OSIControl::kTagMinimum, OSIControl::kFormatFloat, &lo);
            g->SetValue(OSIControl::kTagMaximum, OSIControl::kFormatFloat, &hi);
            EXPECT_EQ(d->GetGroupingMode(), k.settings.grouping);
        }
        const std::vector<Object*> made = Build(d);
        // The check has to run before the Undo below, which takes these objects out of the scene.
        // An ASSERT failing inside it leaves only the check, and the rest of the case still runs.
        k.check(*this, made);
        EXPECT_EQ(camtest::StepsSince(ring), k.undoSteps);
        for (Object* o : made)
            EXPECT_NE(o->FindKeyFrameAt(CT::CurrentTime()), nullptr);
        // Nothing was added to the ring, so an Undo here would not belong to this case.
        if (k.undoSteps == 0) continue;
        // One step takes every object of the text away, and brings every one back.
        std::vector<std::string> madeNames;
        // Names and child counts are noted while the objects are in the scene, and the comparison
        // after Redo goes by them rather than by the pointers in made. "ABC" in grouping 2 gives
        // one name, "A", and two children.
        size_t children = 0;
        for (Object* o : made) {
            madeNames.push_back(o->name.Std());
            children += Children(o).size();
        }
        ASSERT_EQ(Undo(), kOSINoErr);
        std::set<Object*> now;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            now.insert(o);
        // Compared by pointer: the earlier roots must be the very same objects, with nothing of
        // the text left among them.
        EXPECT_EQ(now, roots);
        ASSERT_EQ(Redo(), kOSINoErr);
        std::vector<std::string> back;
        size_t backChildren = 0;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!roots.count(o)) {
                back.push_back(o->name.Std());
                backChildren += Children(o).size();
            }
        EXPECT_EQ(back, madeNames);
        EXPECT_EQ(backChildren, children);
        // Takes the text away again so that the next case starts from the same roots.
        ASSERT_EQ(Undo(), kOSINoErr);
    }
}

TEST_F(TextMeshToolTest, GroupingModesAndPlacement) {
    // The points of "AB" in one mesh, to hold the other ways of getting that mesh against.
    std::vector<std::array<float, 3>> oneMeshPoints;
    // Shared by the cases that must all give the same single mesh. The first of them to run,
    // grouping 0, stores its points and the later ones are compared with these, so the plain case
    // has to stay ahead of the others in the list.
    auto oneMesh = [&](auto&, const auto& made) {
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->name.Std(), "AB");
        // No tolerance: the mesh's pivot is the pressed point itself, not the centre of the
        // letters.
        ExpectNear(Translation(made[0]), kAt, 0.0f);
        // Both letters' geometry at its text coordinates moved by the point.
        EXPECT_TRUE(IsClosedSurface(made[0]));
        EXPECT_NEAR(WorldCentre(made[0]).z, kAt.z, 1e-3);
        if (oneMeshPoints.empty())
            oneMeshPoints = WorldPointList(made[0]);
        else
            EXPECT_EQ(WorldPointList(made[0]), oneMeshPoints);
    };
    std::vector<Case> cases = {
        {"spaces only", {"   "}, [](auto&, const auto& made) { EXPECT_TRUE(made.empty()); }, 0},
        {"grouping 0, AB", {"AB", 0}, oneMesh, 1},
        {"grouping 1, AB",
         {"AB", 1},
         [](auto& t, const auto& made) {
             EXPECT_EQ(Names(made), (std::vector<std::string>{"A", "B"}));
             for (size_t i = 0; i < made.size(); ++i) {
                 // The letters follow one another in the root list in the order of the text, and
                 // the last of them ends the list.
                 EXPECT_EQ(made[i]->GetNextSibling(), i + 1 < made.size() ? made[i + 1] : nullptr);
                 ExpectNear(LocalCentre(made[i]), {0, 0, 0}, 1e-3f); // pivot at the box centre
                 ExpectNear(Translation(made[i]), WorldCentre(made[i]), 1e-3f);
                 // The expected centre is worked out from the font's advances and glyph points,
                 // not from the mesh, so the tolerance is wider than for the two checks above.
                 ExpectNear(WorldCentre(made[i]), t.GlyphCentre("AB", i, kAt), 0.05f);
             }
         },
         1},
        {"grouping 2, ABC",
         {"ABC", 2},
         [](auto& t, const auto& made) {
             // The first letter is the root and the later ones are its children, so child i is
             // character i + 1 of the text.
             ASSERT_EQ(Names(made), std::vector<std::string>{"A"});
             const std::vector<Object*> kids = Children(made[0]);
             EXPECT_EQ(Names(kids), (std::vector<std::string>{"B", "C"}));
             ExpectNear(WorldCentre(made[0]), t.GlyphCentre("ABC", 0, kAt), 0.05f);
             for (size_t i = 0; i < kids.size(); ++i)
                 ExpectNear(WorldCentre(kids[i]), t.GlyphCentre("ABC", i + 1, kAt), 0.05f);
         },
         1},
        {"A blank B",
         {"A B", 1},
         [](auto& t, const auto& made) {
             EXPECT_EQ(Names(made), (std::vector<std::string>{"A", "B"}));
             // The blank makes no object but still takes up its width. B is therefore the second
             // object but character 2 of the text counted from 0, and its expected place includes
             // the advances of both "A" and the blank.
             ExpectNear(WorldCentre(made[1]), t.GlyphCentre("A B", 2, kAt), 0.05f);
         },
         1},
        // The grouping field holds what is typed to 0 to 2.
        {"grouping -1 typed reads 0", {"AB", -1}, oneMesh, 1},
        {"grouping 3 typed reads 2",
         {"AB", 3},
         [](auto&, const auto& made) {
             // Read as 2, the mode gives a root "A" with the child "B"; passed on as 3 in the
             // cases below, it gives one mesh.
             ASSERT_EQ(Names(made), std::vector<std::string>{"A"});
             EXPECT_EQ(Names(Children(made[0])), std::vector<std::string>{"B"});
         },
         1},
    };
    // A mode outside 0 to 2 reaching the tool builds what mode 0 builds.
    for (int32_t mode : {3, -1, 255})
        cases.push_back({"grouping " + std::to_string(mode) + " passed on, AB",
                         {"AB", mode},
                         oneMesh,
                         1,
                         true});
    RunTextCases(cases);
}

TEST_F(TextMeshToolTest, PartMeshesAndHoles) {
    RunTextCases({
        {"part meshes",
         {"AB", 0, 3, 2.0f},
         [](auto&, const auto& made) {
             // With bevel kind 3 the text is split by surface, not by letter: the front face is
             // the root and the other parts are its children, from front to back. The last child
             // is therefore the back face, which the z check below relies on.
             ASSERT_EQ(Names(made), std::vector<std::string>{"AB  ( Front Face )"});
             EXPECT_EQ(Names(Children(made[0])),
                       (std::vector<std::string>{"AB  ( Front Bevel )", "AB  ( Side )",
                                                 "AB  ( Back Bevel )", "AB  ( Back Face )"}));
             for (Object* o : Children(made[0]))
                 ExpectNear(LocalCentre(o), {0, 0, 0}, 1e-3f);
             // The front at +z, the back at -z about the point.
             EXPECT_GT(WorldCentre(made[0]).z, kAt.z);
             EXPECT_LT(WorldCentre(Children(made[0]).back()).z, kAt.z);
         },
         1},
        {"part meshes without bevel",
         {"AB", 0, 3, 0.05f},
         [](auto&, const auto& made) {
             // A bevel size of 0.05 leaves out both bevel parts, so only the side and the back
             // face remain below the root.
             ASSERT_EQ(made.size(), 1u);
             EXPECT_EQ(Names(Children(made[0])),
                       (std::vector<std::string>{"AB  ( Side )", "AB  ( Back Face )"}));
         },
         1},
        {"O with its hole",
         {"O", 0, 2, 2.0f, 0},
         [](auto&, const auto& made) {
             ASSERT_EQ(made.size(), 1u);
             EXPECT_TRUE(IsClosedSurface(made[0]));
             // A closed surface with one hole through it is a torus, whose Euler number is 2 - 2 *
             // 1 = 0. With the hole filled, as in the next case, it is that of a sphere, 2. Being
             // closed alone would not tell the two apart.
             EXPECT_EQ(MeasureSurface(made[0]).Euler(), 0);
         },
         1},
        {"O with the hole filled",
         {"O", 0, 2, 2.0f, 1},
         [](auto&, const auto& made) {
             ASSERT_EQ(made.size(), 1u);
             EXPECT_TRUE(IsClosedSurface(made[0]));
             EXPECT_EQ(MeasureSurface(made[0]).Euler(), 2);
         },
         1},
    });
}

TEST_F(TextMeshToolTest, EachDialogPlacesItsTextAtItsOwnPress) {
    // Two presses open two dialogs; the first confirmed after the second press.
    ToolContext c{};
    c.planePoint = {-40, 0, 0};
    EXPECT_EQ(tool->MouseDown(&c), 0);
    // The press only opens the dialog, which is then the front window. The cast gives null if some
    // other window is in front.
    auto* first = dynamic_cast<FontManDialog*>(OSIWindow::GetFront(false));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Anchor().x, -40.0f);
    // Pressed again while the first dialog is still open, at a point that differs in x and z.
    c.planePoint = {60, 0, 30};
    EXPECT_EQ(tool->MouseDown(&c), 0);
    auto* second = dynamic_cast<FontManDialog*>(OSIWindow::GetFront(false));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    for (FontManDialog* d : {first, second}) {
        // Only the family and the text are set; the other fields keep what the dialog opened with.
        SetInt(d, FontManDialog::kFamily, family);
        OSIString text("I");
        d->GetControl(FontManDialog::kText)
            ->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
    }
    // The latest press was at (60, 0, 30). Were the point kept in the tool and not in the dialog,
    // this text would land there instead of at (-40, 0, 0).
    Confirm(first);
    Drain();
    // New roots are added at the end of the list, so the last one is the text just built.
    Object* a = Object::RootList();
    while (a->GetNextSibling())
        a = a->GetNextSibling();
    EXPECT_EQ(a->name.Std(), "I");
    ExpectNear(Translation(a), {-40, 0, 0}, 0.0f);
    Confirm(second);
    Drain();
    // The second text must come straight after the first in the root list.
    Object* b = a->GetNextSibling();
    ASSERT_NE(b, nullptr);
    ExpectNear(Translation(b), {60, 0, 30}, 0.0f);
}

} // namespace
