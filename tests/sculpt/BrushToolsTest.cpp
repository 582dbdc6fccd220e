// The normal and smudge brushes' displacements, the snap-point tool and its filters, and the
// oval mask's ellipse, on the small flat grid (21 x 21 vertices 10 units apart, facing the
// viewer) with the stroke engine alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/prefs/Preferences.h"
#include "geometry/mesh/Mesh.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "platform/draw/OSINoise.h"
#include "scene/object/MeshRecords.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/MaskTools.h"
#include "tools/sculpt/SculptBrushes.h"
#include "tools/sculpt/SnapsTool.h"

namespace {

class BrushToolsTest : public geomtest::GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        ASSERT_EQ(OSIInitNoise(), 0);
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris");
        tip = Brush::Create();
        kept = Brush::Create();
        ASSERT_NE(kept, nullptr);
        kept->Unlink();
        e.brush = tip;
        e.savedBrush = kept;
        e.size = 30.0f;
        SetBrushStroke(&e);
        grid = geomtest::MakeFlatGrid(20, 10);
        ASSERT_NE(grid, nullptr);
        c.object = grid;
        c.viewMatrix.SetIdentity();
        c.viewSize = {400, 400};
        c.hasTimes = 1;
        snapDistance_ = gPreferences.SNAP;
        gPreferences.SNAP = 7.0f;
    }
    void TearDown() override {
        gPreferences.SNAP = snapDistance_;
        SetBrushStroke(nullptr);
        delete kept;
        Brush::DeleteAll();
        OSISetProgramFolder(saved_);
        GeometryTest::TearDown();
    }
    MeshVertex* At(float x, float y) const {
        for (MeshVertex* v = grid->vertices; v; v = v->next)
            if (v->position.x == x && v->position.y == y) return v;
        return nullptr;
    }
    ToolContext& Event(float x, float y, float t) {
        c.currentPlanePoint = {x, y, 0};
        c.currentTime = t;
        return c;
    }
    // Press at the first point, one accepted drag to each further point (one dab each at the
    // default spacing), release at the last.
    void Stroke(Tool& tool, std::vector<OSIVector3> points) {
        float t = 1.0f;
        (void)tool.MouseDown(&Event(points[0].x, points[0].y, t));
        for (size_t i = 1; i < points.size(); ++i) {
            t += 0.1f;
            (void)tool.MouseDrag(&Event(points[i].x, points[i].y, t));
        }
        (void)tool.MouseUp(&Event(points.back().x, points.back().y, t + 0.1f));
    }

    BrushStroke e;
    Brush* tip = nullptr;
    Brush* kept = nullptr;
    Mesh* grid = nullptr;
    ToolContext c;

private:
    std::string saved_;
    float snapDistance_ = 7.0f;
};

TEST_F(BrushToolsTest, TheNormalBrushPushesAlongTheSurfaceNormal) {
    ToolsBrushNormal normal;
    struct Case {
        const char* what;
        float strength;
        uint32_t mask;
        float panX, panY;
        float dz;
    };
    for (const Case& k : {Case{"away from the viewer", 1.0f, 255, 0, 0, -10.0f},
                          Case{"toward it with a negative strength", -1.0f, 255, 0, 0, 10.0f},
                          Case{"128/255 as far at mask 128", 1.0f, 128, 0, 0, -10.0f * 128 / 255},
                          Case{"the same way under a panned view", 1.0f, 255, 30, -20, -10.0f}}) {
        SCOPED_TRACE(k.what);
        grid = geomtest::MakeFlatGrid(20, 10); // a fresh, flat grid with its normals
        ASSERT_NE(grid, nullptr);
        c.object = grid;
        MeshVertex* centre = At(0, 0);
        ASSERT_NE(centre, nullptr);
        centre->colour = (k.mask << 24) | 0x808080u;
        e.strength = k.strength;
        c.viewMatrix.SetIdentity();
        c.viewMatrix.Translate(k.panX, k.panY, 5.0f);
        Stroke(normal, {{k.panX, k.panY, 0}, {k.panX, k.panY, 0}}); // one dab on the vertex
        EXPECT_NEAR(centre->position.z, k.dz, 1e-5);
        // Every vertex moved along z only, none farther than a free one at the centre.
        MeshVertex* v = grid->vertices;
        for (int j = 0; j <= 20; ++j)
            for (int i = 0; i <= 20; ++i, v = v->next) {
                EXPECT_EQ(v->position.x, float(i) * 10 - 100);
                EXPECT_EQ(v->position.y, float(j) * 10 - 100);
                EXPECT_LE(std::fabs(v->position.z), 10.0f + 1e-5);
            }
    }
}

TEST_F(BrushToolsTest, ASmudgeDabMovesByItsOwnMovement) {
    ToolsBrushSmudge smudge;
    MeshVertex* under = At(10, 10);
    ASSERT_NE(under, nullptr);
    // A dab from (0, 0) to (10, 10): the vertex under its end at strength 1, then 0.5.
    Stroke(smudge, {{0, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(under->position.x, 20.0f);
    EXPECT_EQ(under->position.y, 20.0f);
    EXPECT_EQ(under->position.z, 0.0f);
    under->position = {10, 10, 0};
    for (MeshVertex* v = grid->vertices; v; v = v->next)
        v->position.z = 0.0f;
    geomtest::GeometryTest::TearDown(); // a fresh grid
    GeometryTest::SetUp();
    grid = geomtest::MakeFlatGrid(20, 10);
    c.object = grid;
    under = At(10, 10);
    e.strength = 0.5f;
    Stroke(smudge, {{0, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(under->position.x, 15.0f);
    EXPECT_EQ(under->position.y, 15.0f);

    // A dab that does not move in x and y: nothing moves and nothing is marked.
    std::vector<OSIVector3> before;
    for (MeshVertex* v = grid->vertices; v; v = v->next)
        before.push_back(v->position);
    (void)smudge.MouseDown(&Event(-30, -30, 5.0f));
    ASSERT_EQ(smudge.MouseDrag(&Event(-30, -30, 5.5f)), int32_t(0x80000001));
    size_t i = 0;
    for (MeshVertex* v = grid->vertices; v; v = v->next, ++i) {
        EXPECT_EQ(v->scratch, 0u) << i;
        EXPECT_EQ(std::memcmp(&v->position, &before[i], sizeof(OSIVector3)), 0) << i;
    }
    (void)smudge.MouseUp(&Event(-30, -30, 5.6f));
    // The smudge is not pinned by snap points; the normal brush is.
    EXPECT_EQ(smudge.UsesSnaps(), 0);
    ToolsBrushNormal normal;
    EXPECT_EQ(normal.UsesSnaps(), 1);
}

// An alt-click in a 400 x 400 view: view pixel (px, py) is the plane point (px - 200, 200 - py).
TEST_F(BrushToolsTest, AltClicksToggleSnapPoints) {
    SnapsTool snaps;
    EXPECT_EQ(snaps.AcceptsObject(grid), 1);
    EXPECT_EQ(snaps.NeedsKeyFrame(), 0);
    auto click = [&](float x, float y) {
        c.currentPoint = {x + 200, 200 - y};
        c.currentPlanePoint = {x, y, 0};
        return snaps.MouseDown(&c);
    };
    // Off any snap point: the corner nearest the pointer of the face under it.
    EXPECT_EQ(click(3, 2), int32_t(0x80000001));
    ASSERT_NE(grid->snapPoints, nullptr);
    EXPECT_EQ(grid->snapPoints->item, At(0, 0));
    EXPECT_EQ(grid->snapPoints->value, 0);
    EXPECT_EQ(grid->snapPoints->next, nullptr);
    // Within 7 units of it (in 3D from the surface under the pointer): removed.
    EXPECT_EQ(click(4, 5), int32_t(0x80000001)); // 6.4 away
    EXPECT_EQ(grid->snapPoints, nullptr);
    // A disabled one is neither removed nor found, and its vertex gets no second entry.
    EXPECT_EQ(click(1, 1), int32_t(0x80000001));
    grid->snapPoints->value = kSnapDisabled;
    EXPECT_EQ(snaps.FindNearestSnap(&c), nullptr);
    EXPECT_EQ(click(1, 1), 0);
    ASSERT_NE(grid->snapPoints, nullptr);
    EXPECT_EQ(grid->snapPoints->value, kSnapDisabled);
    EXPECT_EQ(grid->snapPoints->next, nullptr);
    // Two at the same distance from the surface point: the earlier in the list wins, and the
    // pointer moves onto its view position.
    grid->snapPoints->value = 0;
    ASSERT_EQ(click(-9, 1), int32_t(0x80000001)); // 9.06 from (0, 0): adds (-10, 0) at the head
    ASSERT_NE(grid->snapPoints, nullptr);
    ASSERT_EQ(grid->snapPoints->item, At(-10, 0));
    c.currentPoint = {195, 200}; // the plane point (-5, 0), 5 from either
    ListNode* found = snaps.FindNearestSnap(&c);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, grid->snapPoints);
    EXPECT_EQ(c.currentPoint.x, 190.0f);
    EXPECT_EQ(c.currentPoint.y, 200.0f);
    NodeListFree(&grid->snapPoints);
}

// A brush that notes where its dabs fall.
class DabProbe : public SculptBrushTool {
public:
    void ApplyDab(Object*, const OSIMatrix&, const OSIVector3& dab, const OSIVector3&,
                  bool) override {
        dabs.push_back(dab);
    }
    std::vector<OSIVector3> dabs;
};

TEST_F(BrushToolsTest, AnActiveSnapPointHoldsEveryDabAndLeavesTheRelease) {
    SnapsTool snaps;
    DabProbe probe;
    ListNode* n = NewListNode();
    ASSERT_NE(n, nullptr);
    n->item = At(30, 20);
    n->value = kSnapActive;
    grid->snapPoints = n;
    e.spacing = 0.5f; // dabs every 30 units along the path
    auto event = [&](float x, float y, float t) {
        c.currentPoint = {x + 200, 200 - y};
        c.currentPlanePoint = {x, y, 0};
        c.currentTime = t;
    };
    event(-50, -50, 1.0f);
    c.startPoint = c.previousPoint = c.currentPoint;
    c.startPlanePoint = c.previousPlanePoint = c.currentPlanePoint;
    e.lineStroke = 0;
    c.shiftDown = 1; // a line stroke: its dabs come at the release, from the press point
    (void)snaps.SnapMouseDown(&c);
    (void)probe.MouseDown(&c);
    for (int i = 1; i <= 4; ++i) {
        event(-50.0f + 40.0f * float(i), -50, 1.0f + 0.1f * float(i));
        (void)snaps.SnapMouseDrag(&c);
        EXPECT_EQ(c.currentPlanePoint.x, 30.0f);
        EXPECT_EQ(c.currentPlanePoint.y, 20.0f);
        (void)probe.MouseDrag(&c);
    }
    EXPECT_TRUE(probe.dabs.empty()); // a line stroke lays nothing while dragging
    event(90, 20, 2.0f);
    (void)snaps.SnapMouseUp(&c);
    EXPECT_EQ(c.currentPlanePoint.x, 90.0f) << "the release keeps its own point";
    (void)probe.MouseUp(&c);
    // The line from the snap vertex (30, 20) to the release: 60 units, and the 30 a stroke
    // starts with, at 30 a dab.
    ASSERT_EQ(probe.dabs.size(), 3u);
    EXPECT_EQ(probe.dabs[0].x, 50.0f);
    EXPECT_EQ(probe.dabs[0].y, 20.0f);
    EXPECT_EQ(probe.dabs.back().x, 90.0f);
    EXPECT_EQ(probe.dabs.back().y, 20.0f);
    // An ordinary stroke: every dab on the vertex however the mouse moves.
    probe.dabs.clear();
    c.shiftDown = 0;
    event(-50, -50, 3.0f);
    c.startPoint = c.previousPoint = c.currentPoint;
    c.startPlanePoint = c.previousPlanePoint = c.currentPlanePoint;
    (void)snaps.SnapMouseDown(&c);
    (void)probe.MouseDown(&c);
    for (int i = 1; i <= 4; ++i) {
        event(-50.0f + 40.0f * float(i), 10.0f * float(i), 3.0f + 0.1f * float(i));
        (void)snaps.SnapMouseDrag(&c);
        (void)probe.MouseDrag(&c);
    }
    ASSERT_FALSE(probe.dabs.empty());
    for (const OSIVector3& d : probe.dabs) {
        EXPECT_EQ(d.x, 30.0f);
        EXPECT_EQ(d.y, 20.0f);
    }
    NodeListFree(&grid->snapPoints);
}

TEST_F(BrushToolsTest, TheOvalTakesWhatLiesStrictlyInsideItsEllipse) {
    // The ellipse spanned by (0, 0) and (20, 10): centre (10, 5), half axes 10 and 5.
    Object* o = geomtest::MakeMesh({{20, 5, 0},
                                    {19.999f, 5, 0},
                                    {10, 10, 0},
                                    {10, 9.999f, 0},
                                    {10, 5, -50},
                                    {0, 0, 0},
                                    {3, 2, 0}},
                                   {{0, 1, 2}, {3, 4, 5}});
    ASSERT_NE(o, nullptr);
    OSIMatrix m;
    m.SetIdentity();
    const std::vector<uint32_t> want = {255, 0, 255, 0, 0, 255, 0};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "dragged from the upper right" : "dragged from the lower left");
        for (MeshVertex* v = o->vertices; v; v = v->next)
            v->colour = 0xFF123456u;
        MaskOvalMask mask;
        OSIVector3 a{0, 0, 0}, b{20, 10, 0};
        if (reversed) std::swap(a, b);
        mask.ApplyArea(o, m, a, b);
        std::vector<uint32_t> got;
        for (MeshVertex* v = o->vertices; v; v = v->next) {
            EXPECT_EQ(v->colour & 0xFFFFFFu, 0x123456u);
            got.push_back(v->colour >> 24);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(a.x, 0.0f); // the points come back sorted
        EXPECT_EQ(b.y, 10.0f);
    }
    // Unmasking the same ellipse frees what is inside; one without height takes nothing.
    MaskOvalUnMask unmask;
    OSIVector3 a{0, 0, 0}, b{20, 10, 0};
    unmask.ApplyArea(o, m, a, b);
    for (MeshVertex* v = o->vertices; v; v = v->next)
        EXPECT_EQ(v->colour >> 24, 255u);
    MaskOvalMask mask;
    OSIVector3 flatA{0, 5, 0}, flatB{20, 5, 0};
    mask.ApplyArea(o, m, flatA, flatB);
    for (MeshVertex* v = o->vertices; v; v = v->next)
        EXPECT_EQ(v->colour >> 24, 255u);
}

} // namespace
