// The wax primitive tools: the press-drag-release protocol and build-on-click, the sampling of
// the density (how often, which grid points, what values), each primitive's density at its
// edges, the sphere's ellipsoid, closed surfaces, the previews, the options windows, the undo
// step, and grid sizes a document could not hold, refused before anything is allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/volume/Wax.h"
#include "platform/draw/OSIContext.h"
#include "platform/host/Host.h"
#include "platform/image/OSIImage.h"
#include "scene/document/Undo.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/fixtures/ClosedSurface.h"
#include "tests/fixtures/PeakHeap.h"
#include "tools/create/CTNewWaxTools.h"
#include "tools/create/ComposerTools.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

// Every primitive drawn: its mode and how many vertices it had.
class RecordingContext : public OSIContext {
public:
    // Begin opens an entry with a count of zero and Vertex adds to the newest entry, so a Vertex
    // needs a Begin before it: back() on an empty vector is undefined. Positions are dropped; only
    // mode, order and counts can be compared.
    explicit RecordingContext(OSIImage* target) : OSIContext(target) {}
    void Begin(int32_t mode) override { drawn.push_back({mode, 0}); }
    void Vertex(float, float, float) override { ++drawn.back().second; }
    void Color(float r, float g, float b, float a) override {
        black = black && r == 0 && g == 0 && b == 0 && a == 1;
    }
    void End() override {}
    std::vector<std::pair<int32_t, int>> drawn;
    // Starts true and turns false for good at the first colour that isn't opaque black, so one
    // check after drawing covers every Color call.
    bool black = true;
};

// The base with a density that counts its calls.
class CountingWax : public CTNewWax {
public:
    float Density(const OSIVector3& p) override {
        ++calls;
        return CTNewWax::Density(p);
    }
    // Not reset by a press, so a test that measures a second build sets it back to zero first.
    int64_t calls = 0;
};

// The fixture works on the tool instances held by the registry, not on copies. Settings a test
// changes stay on the tool until something puts them back, which is why several tests restore the
// grid or the click switch when done.
class WaxToolsTest : public camtest::CameraViewTest {
public:
    void SetUp() override {
        // Has to come before the lookups below, which find tools by their registered ids.
        RegisterComposerTools();
        CameraViewTest::SetUp();
        sphere = Find<CTNewWaxSphere>("ctWS"_4cc);
        cylinder = Find<CTNewWaxCylinder>("ctWC"_4cc);
        cube = Find<CTNewWaxCube>("ctWB"_4cc);
        cone = Find<CTNewWaxCone>("ctWN"_4cc);
        torus = Find<CTNewWaxTorus>("ctWT"_4cc);
        // Find gives null both for an unknown id and for a tool of another class, so this one
        // check covers registration and type.
        ASSERT_TRUE(sphere && cylinder && cube && cone && torus);
        ASSERT_NE(Tool::FindTool("ctnw"_4cc), nullptr);
        // Whatever the base set-up left in the scene counts as already there and isn't reported by
        // Added.
        Snapshot();
    }
    template <class T> static T* Find(OSIType id) { return dynamic_cast<T*>(Tool::FindTool(id)); }
    // The set holds bare addresses that are compared and not followed, so it may keep pointers to
    // objects deleted since.
    void Snapshot() {
        roots.clear();
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            roots.insert(o);
    }
    // The one Wax added since the last snapshot, or null.
    Wax* Added() {
        // Only root objects are looked at. The snapshot is retaken on each call, so an object is
        // reported once and a second call gives null. Null also comes back when the new root isn't
        // a Wax, or when there are several, which fails the test as well.
        std::vector<Object*> added;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!roots.count(o)) added.push_back(o);
        Snapshot();
        EXPECT_LE(added.size(), 1u);
        return added.size() == 1 ? dynamic_cast<Wax*>(added[0]) : nullptr;
    }
    static int32_t Press(Tool* t, const OSIVector3& p) {
        // All fields but the plane point are zeroed, so the tool sees a plain press at that point.
        ToolContext c{};
        c.planePoint = p;
        return t->MouseDown(&c);
    }
    static int32_t Drag(Tool* t, const OSIVector3& p) {
        ToolContext c{};
        c.planePoint = p;
        return t->MouseDrag(&c);
    }
    // No point is passed: what gets built depends on the state the press and the drags left in the
    // tool.
    static int32_t Release(Tool* t) {
        ToolContext c{};
        return t->MouseUp(&c);
    }
    // Index turns the three coordinates into a place in the flat array. Nothing is checked here,
    // so callers stay below the grid's count on each axis.
    static float Value(Wax* w, int x, int y, int z) {
        return w->grid->Values()[w->grid->Index(x, y, z)];
    }

    std::set<Object*> roots;
    CTNewWaxSphere* sphere = nullptr;
    CTNewWaxCylinder* cylinder = nullptr;
    CTNewWaxCube* cube = nullptr;
    CTNewWaxCone* cone = nullptr;
    CTNewWaxTorus* torus = nullptr;
};

TEST_F(WaxToolsTest, DragProtocolAndBuildOnClick) {
    CountingWax t;
    EXPECT_EQ(Press(&t, {10, 0, 10}), 0);
    EXPECT_EQ(t.dragging, 1);
    EXPECT_EQ(Drag(&t, {13, 0, 5}), kCTRedrawQuickAll);
    // The offset holds absolute distances from the press: 13 - 10 = 3 and |5 - 10| = 5. The radius
    // is the larger of the two, 5, not the diagonal, which would be about 5.8.
    EXPECT_EQ(t.dragOffset.x, 3.0f);
    EXPECT_EQ(t.dragOffset.y, 0.0f);
    EXPECT_EQ(t.dragOffset.z, 5.0f);
    EXPECT_EQ(t.radius, 5.0f);
    // A drag along y only counts for nothing; in the front view (z = 0) only x counts, in
    // the right view (x = 0) only z.
    EXPECT_EQ(Drag(&t, {10, 40, 10}), kCTRedrawQuickAll);
    // Distances are taken from the press and not from the previous drag: x and z are back at 10,
    // so the radius falls from 5 to 0.
    EXPECT_EQ(t.radius, 0.0f);
    (void)Press(&t, {0, 0, 0});
    (void)Drag(&t, {-2, 7, 0});
    EXPECT_EQ(t.radius, 2.0f);
    (void)Press(&t, {0, 0, 0});
    (void)Drag(&t, {0, 9, -4});
    EXPECT_EQ(t.radius, 4.0f);
    EXPECT_EQ(Release(&t), kCTRedrawAll);
    Wax* w = Added();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name.Std(), "Wax");
    // Twice the last radius of 4. The presses above without a release between them simply started
    // the drag afresh.
    EXPECT_EQ(w->size.x, 8.0f);
    EXPECT_EQ(Release(&t), 0); // at rest
    EXPECT_EQ(Drag(&t, {1, 0, 1}), 0);

    // Build on click: every press builds a Wax of the click size at the press point.
    t.buildOnClick = 1;
    EXPECT_EQ(Press(&t, {5, 6, 7}), kCTRedrawAll);
    EXPECT_EQ(t.dragging, 0);
    // Half the click size of 100, so both ways of building go through the same radius.
    EXPECT_EQ(t.radius, 50.0f);
    w = Added();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size.x, 100.0f);
    EXPECT_EQ(w->size.z, 100.0f);
    // Elements 3, 7 and 11 hold the translation. Unlike the radius, the position uses y too.
    const OSIMatrix m = w->GetLocalMatrix();
    EXPECT_EQ(m[3], 5.0f);
    EXPECT_EQ(m[7], 6.0f);
    EXPECT_EQ(m[11], 7.0f);
    // The press has already built and left no drag open, so the rest of the gesture must do
    // nothing, or one click would make two objects.
    EXPECT_EQ(Drag(&t, {50, 0, 0}), 0);
    EXPECT_EQ(Release(&t), 0);
    EXPECT_EQ(Added(), nullptr);
}

TEST_F(WaxToolsTest, SamplingCountsPointsAndValues) {
    CountingWax t;
    t.buildOnClick = 1;
    (void)Press(&t, {0, 0, 0});
    // Only interior points are sampled: 22 x 22 x 22 = 10648 points at 216 calls each give
    // 2299968.
    EXPECT_EQ(t.calls, 2299968);
    Wax* w = Added();
    ASSERT_NE(w, nullptr);
    int interior = 0;
    for (int y = 0; y < 24; ++y)
        for (int z = 0; z < 24; ++z)
            for (int x = 0; x < 24; ++x) {
                // The outermost layer gets exactly -1 without sampling. Interior values combine
                // many samples in single precision, hence the tolerance for them.
                const bool border = x == 0 || y == 0 || z == 0 || x == 23 || y == 23 || z == 23;
                const float v = Value(w, x, y, z);
                if (border) {
                    ASSERT_EQ(v, -1.0f) << x << " " << y << " " << z;
                } else {
                    ASSERT_NEAR(v, 0.5f, 1e-5f) << x << " " << y << " " << z;
                    ++interior;
                }
            }
    EXPECT_EQ(interior, 22 * 22 * 22);
    // Another grid: the loops follow each axis's own count.
    t.gridX = 5, t.gridY = 3, t.gridZ = 4;
    t.calls = 0;
    (void)Press(&t, {0, 0, 0});
    // A 5 x 3 x 4 grid has 3 x 1 x 2 = 6 interior points, so 1296 calls. Three different counts
    // make a swapped axis show up.
    EXPECT_EQ(t.calls, 3 * 1 * 2 * 216);
    w = Added();
    ASSERT_NE(w, nullptr);
    // The last interior point, with its neighbour on the x border checked next.
    EXPECT_NEAR(Value(w, 3, 1, 2), 0.5f, 1e-5f);
    EXPECT_EQ(Value(w, 4, 1, 2), -1.0f);
}

TEST_F(WaxToolsTest, Densities) {
    struct Case {
        CTNewWax* tool;
        OSIVector3 p;
        float density;
    };
    // Points exactly on an edge count as outside. The cylinder ends at 1 and the cube at 0.6; the
    // cone is 0.5 wide at y = 0 and narrows towards y = 1. The torus has its ring at 0.75 around
    // y, so the origin lies in the hole, and (0.75, 0.25, 0) is just on the tube's edge.
    const Case cases[] = {
        {cylinder, {0.99f, 0.9f, 0}, 1.5f}, {cylinder, {1.0f, 0, 0}, 0.0f},
        {cube, {0.5f, -0.5f, 0.59f}, 1.5f}, {cube, {0.61f, 0, 0}, 0.0f},
        {cube, {0.6f, 0, 0}, 0.0f},         {cube, {0, -0.6f, 0}, 0.0f},
        {cube, {0, 0, 0.5999999f}, 1.5f},   {cone, {0, 0.99f, 0}, 1.5f},
        {cone, {0.5f, 0, 0}, 0.0f},         {cone, {0.49f, 0, 0}, 1.5f},
        {torus, {0.75f, 0, 0}, 1.5f},       {torus, {0, 0, 0}, 0.0f},
        {torus, {0.75f, 0.25f, 0}, 0.0f},   {torus, {0, 0.1f, -0.75f}, 1.5f},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.tool->Density(k.p), k.density)
            << k.tool->GetObjectName().Std() << " at " << k.p.x << " " << k.p.y << " " << k.p.z;
}

TEST_F(WaxToolsTest, SphereEllipsoid) {
    sphere->buildOnClick = 1;
    (void)Press(sphere, {0, 0, 0});
    sphere->buildOnClick = 0;
    Wax* w = Added();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name.Std(), "WaxSphere");
    int full = 0;
    for (int y = 0; y < 24; ++y)
        for (int z = 0; z < 24; ++z)
            for (int x = 0; x < 24; ++x) {
                const float v = Value(w, x, y, z);
                // Maps indices 0 to 23 onto -1 to 1. The centre, 11.5, falls between points 11 and
                // 12, so no grid point sits on it.
                const double dx = (x - 11.5) / 11.5, dy = (y - 11.5) / 11.5, dz = (z - 11.5) / 11.5;
                const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
                const bool border = x == 0 || y == 0 || z == 0 || x == 23 || y == 23 || z == 23;
                if (border || d >= 1.0) {
                    ASSERT_EQ(v, -1.0f) << x << " " << y << " " << z;
                } else if (d < 0.38696) {
                    // Inside this core the value is level at its top. Distances between the two
                    // bounds are left unchecked, as rounding may tip them either way.
                    ASSERT_EQ(v, 1.0f) << x << " " << y << " " << z;
                    ++full;
                } else if (d > 0.38697) {
                    ASSERT_LT(v, 1.0f) << x << " " << y << " " << z;
                }
            }
    // The eight points around the centre lie at d = 0.075, well within the core; this shows the
    // branch above was reached.
    EXPECT_GE(full, 8);
    // Here dx is -10.5 / 11.5 = -0.913 and d about 0.915, still below 1.
    EXPECT_NE(Value(w, 1, 11, 11), -1.0f); // reaches the first interior point on each side
    EXPECT_NE(Value(w, 22, 11, 12), -1.0f);
}

TEST_F(WaxToolsTest, ClosedSurfacesAndOneUndoStepEach) {
    struct Case {
        CTNewWax* tool;
        const char* name;
        // Vertices minus edges plus faces: 2 for a closed surface without holes, 0 for one with a
        // single hole through it, like the torus.
        int euler;
    };
    const Case cases[] = {{sphere, "WaxSphere", 2},
                          {cylinder, "WaxCylinder", 2},
                          {cube, "WaxCube", 2},
                          {cone, "WaxCone", 2},
                          {torus, "WaxTorus", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.tool->gridX = k.tool->gridY = k.tool->gridZ = 16; // small grids keep the test quick
        // Taken before the press, so the count below covers the whole gesture: press, drag and
        // release together must add one step.
        const UndoRing ring = UndoGetRing();
        (void)Press(k.tool, {20, 0, 0});
        (void)Drag(k.tool, {50, 0, 10});
        EXPECT_EQ(Release(k.tool), kCTRedrawAll);
        Wax* w = Added();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->name.Std(), k.name);
        // The drag moved 30 in x and 10 in z; the larger one, doubled, also sets the height,
        // although y didn't move.
        EXPECT_EQ(w->size.y, 60.0f);
        EXPECT_EQ(Object::SelectionList(), nullptr); // not selected
        EXPECT_NE(w->FindKeyFrameAt(CT::CurrentTime()), nullptr);
        EXPECT_TRUE(IsClosedSurface(w));
        EXPECT_EQ(MeasureSurface(w).Euler(), k.euler);
        EXPECT_EQ(camtest::StepsSince(ring), 1);
        ASSERT_EQ(Undo(), kOSINoErr);
        EXPECT_EQ(Added(), nullptr);
        // Added can't show that the Wax went away, since its snapshot already held it, so the
        // roots are gathered again. After the undo w is only compared as an address, not followed.
        std::set<Object*> now;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            now.insert(o);
        EXPECT_EQ(now.count(w), 0u);
        Snapshot();
        k.tool->gridX = k.tool->gridY = k.tool->gridZ = 24;
    }
}

TEST_F(WaxToolsTest, Previews) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(16, 16));
    // Each expected list ends with this box, after the tool's own shape. The cube's shape is a box
    // too, so it appears twice.
    const std::vector<std::pair<int32_t, int>> box = {{3, 4}, {3, 4}, {1, 8}};
    auto strips = [](int n) { return std::vector<std::pair<int32_t, int>>(size_t(n), {2, 37}); };
    auto cat = [](std::vector<std::pair<int32_t, int>> a,
                  const std::vector<std::pair<int32_t, int>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        CTNewWax* tool;
        std::vector<std::pair<int32_t, int>> drawn;
    };
    const Case cases[] = {
        {sphere, cat(strips(3), box)}, {cylinder, cat(cat(strips(2), {{1, 8}}), box)},
        {cube, cat(box, box)},         {cone, cat(cat(strips(1), {{1, 8}}), box)},
        {torus, cat(strips(8), box)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tool->GetObjectName().Std());
        RecordingContext idle(image.get());
        k.tool->DrawFeedback(&idle, nullptr);
        EXPECT_TRUE(idle.drawn.empty());
        (void)Press(k.tool, {0, 0, 0});
        (void)Drag(k.tool, {10, 0, 0});
        RecordingContext c(image.get());
        k.tool->DrawFeedback(&c, nullptr);
        // Compares order, modes and vertex counts, so drawing the box before the shape would fail.
        EXPECT_EQ(c.drawn, k.drawn);
        EXPECT_TRUE(c.black);
        (void)Release(k.tool);
        // Takes in the Wax the release built, which this test has no use for.
        Snapshot();
        RecordingContext after(image.get());
        k.tool->DrawFeedback(&after, nullptr);
        EXPECT_TRUE(after.drawn.empty());
    }
}

TEST_F(WaxToolsTest, OptionsWindows) {
    auto confirm = [](OSIWindow* w, int32_t id) {
        OSIEvent e;
        e.what = 9;
        e.message = id;
        e.control = w->GetControl(id);
        w->ControlChanged(e);
    };
    auto setInt = [](OSIWindow* w, int32_t id, int32_t v) {
        w->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    };
    EXPECT_EQ(cone->HasOptions(), 1);
    EXPECT_EQ(cone->OpenOptions(), 0);
    // The front window must be fetched right after each opening, because the next one takes its
    // place.
    OSIWindow* a = OSIWindow::GetFront(false);
    EXPECT_EQ(cone->OpenOptions(), 0);
    OSIWindow* b = OSIWindow::GetFront(false);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(OSIGetControlInt(a, 2), 24);
    setInt(a, 2, 30);
    setInt(b, 2, 40);
    setInt(b, 100, 1);
    const float size = 12.5f;
    b->GetControl(300)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &size);
    // Each window keeps its own values until it is confirmed, so the 30 typed into the other one
    // has no effect yet.
    confirm(b, 0);
    EXPECT_EQ(cone->gridX, 40);
    EXPECT_EQ(cone->buildOnClick, 1);
    EXPECT_EQ(cone->clickSize, 12.5f);
    EXPECT_EQ(torus->gridX, 24); // each tool has its own settings
    confirm(a, 0);
    EXPECT_EQ(cone->gridX, 30);
    // Confirming writes all of a window's values, not just the edited ones: this window still had
    // the switch off and so undoes the 1 set by the other.
    EXPECT_EQ(cone->buildOnClick, 0);
    // The number boxes keep the grid within 3..1024.
    EXPECT_EQ(cone->OpenOptions(), 0);
    OSIWindow* c = OSIWindow::GetFront(false);
    setInt(c, 3, 1);
    setInt(c, 4, 5000);
    confirm(c, 0);
    EXPECT_EQ(cone->gridY, 3);
    EXPECT_EQ(cone->gridZ, 1024);
    Drain();
}

TEST_F(WaxToolsTest, GridsADocumentCouldNotHoldAreRefusedBeforeAllocating) {
    struct Case {
        int32_t x, y, z;
    };
    // Four cases have an axis below 3 and one has an axis above 1024. In 300 x 300 x 300 each axis
    // is fine, but the total of 27 million points is too many.
    const Case cases[] = {{0, 24, 24},    {24, 2, 24},     {24, 24, 1},
                          {1025, 24, 24}, {300, 300, 300}, {-5, 24, 24}};
    for (CTNewWax* t : std::initializer_list<CTNewWax*>{sphere, cube}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string(k.x) + " " + std::to_string(k.y) + " " +
                         std::to_string(k.z));
            // Set directly on the tool, since the options window would pull single axes back into
            // range.
            t->gridX = k.x, t->gridY = k.y, t->gridZ = k.z;
            const UndoRing ring = UndoGetRing();
            const int beeps = HostBeepCount();
            // Starts measuring after the other readings are taken. As floats, the largest grid
            // here would need 108 million bytes, far above the 4096 allowed.
            const PeakHeap peak;
            (void)Press(t, {0, 0, 0});
            (void)Release(t);
            EXPECT_LT(peak.PeakBytes(), 4096);
            // One beep for press and release together, so a refused build is reported once.
            EXPECT_EQ(HostBeepCount(), beeps + 1);
            EXPECT_EQ(Added(), nullptr);
            EXPECT_EQ(camtest::StepsSince(ring), 0);
        }
        // Has a single interior point among its 27. The release builds even though no drag came
        // before it.
        t->gridX = t->gridY = t->gridZ = 3; // the smallest grid builds
        (void)Press(t, {0, 0, 0});
        (void)Release(t);
        EXPECT_NE(Added(), nullptr);
        t->gridX = t->gridY = t->gridZ = 24;
    }
    // The byte limits above prove something only where the heap can be measured.
    ASSERT_TRUE(PeakHeap::Available());
}

} // namespace
