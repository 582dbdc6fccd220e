// The navigation tools driven through tool event records as a view fills them: each drag gives
// the view matrices that the tools' formulas give, computed here independently in double.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/document/Project.h"
#include "tests/app/ToolTestSupport.h"

namespace {
// A 4x4 in double, row-major, column vectors.
struct M {
    // Element (row, column) is at 4 * row + column, so a translation sits in m[3], m[7] and m[11].
    double m[16];
};

M Identity() {
    M r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

// The product a * b applies b first to a column vector. It accumulates into a separate zeroed
// result, so a and b may be the same matrix.
M Times(const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
    return r;
}

// Rodrigues: the right-handed turn by angle about the unit axis.
M Turn(double angle, double x, double y, double z) {
    // The axis must have length 1, as nothing here normalises it; the callers pass unit vectors
    // such as (0.8, 0.6, 0).
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    M r = Identity();
    const double e[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                         t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                         t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[4 * i + j] = e[3 * i + j];
    return r;
}

M Shift(double x, double y, double z) {
    M r = Identity();
    r.m[3] = x, r.m[7] = y, r.m[11] = z;
    return r;
}

M Scale(double k) {
    M r = Identity();
    // m[15] stays 1, so a zoom is held in the diagonal and not in the homogeneous element.
    r.m[0] = r.m[5] = r.m[10] = k;
    return r;
}

// The start matrices are rounded to float here while the expected ones stay in double, which is
// why the results are compared within a tolerance.
OSIMatrix ToFloat(const M& a) {
    OSIMatrix r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = float(a.m[i]);
    return r;
}

// The largest difference of a single element, so one wrong element can't be averaged away by
// fifteen good ones.
double Distance(const OSIMatrix& a, const M& b) {
    double d = 0.0;
    for (int i = 0; i < 16; ++i)
        d = std::max(d, std::fabs(double(a.m[i]) - b.m[i]));
    return d;
}

// A view area of 600 x 400 handing a gesture to a tool as the model view does: the mouse-down
// and a drag within its event, then one drag event per further point, then the mouse-up.
struct Gesture {
    ToolContext context;
    // The flags of all handlers in the gesture ORed together, so a test sees what was asked for at
    // any point of it.
    int32_t result = 0;

    void Event(Tool* tool, float x, float y, int what) {
        // Each event comes 0.1 after the one before, the first at 0.1, so time moves on even when
        // the point does not.
        context.SetEvent({x, y}, {600.0f, 400.0f}, 0.1f * float(++events), OSITabletState(), false,
                         nullptr);
        // The plane point is derived after the event is set and before StartGesture, so the
        // gesture starts from this event's point and not from an earlier one.
        context.SetCurrentPlanePoint();
        if (what == kOSIMouseDown) {
            context.StartGesture();
            result |= tool->MouseDown(&context);
            // This first drag is at the mouse-down point itself, so it must add no motion of its
            // own to the gesture.
            result |= tool->MouseDrag(&context);
        } else if (what == kOSIMouseDragged) {
            result |= tool->MouseDrag(&context);
        } else {
            result |= tool->MouseUp(&context);
        }
        context.EndEvent();
    }
    // Needs at least one point, since the first is read unconditionally. The mouse-up repeats the
    // last point, so it brings no further motion.
    void Run(Tool* tool, std::initializer_list<OSIVector2> points) {
        const OSIVector2* p = points.begin();
        Event(tool, p->x, p->y, kOSIMouseDown);
        for (++p; p != points.end(); ++p)
            Event(tool, p->x, p->y, kOSIMouseDragged);
        Event(tool, (p - 1)->x, (p - 1)->y, kOSIMouseUp);
    }
    int events = 0;
};

using NavigationToolsTest = ToolSceneTest;
} // namespace

// Tools are shared by several cases while each case has a fresh Gesture, so a tool that carried a
// start point over from its last gesture would fail here.
TEST_F(NavigationToolsTest, DragTable) {
    BMMove move;
    BMZoom zoom;
    BMRotate rotate;
    BMBank bank;
    BMLight light;
    // Start from matrices that are not the identity, so the order of products shows.
    const M rotation0 = Turn(0.3, 0.0, 1.0, 0.0);
    // The pan scales by 2 and then shifts. A drag of 10 to the right multiplies on the right, so
    // its x translation becomes 5 + 2 * 10 = 25; the other order would give 15.
    const M pan0 = Times(Shift(5, 6, 7), Scale(2));
    const M zoom0 = Scale(1.5);
    const M light0 = Turn(-0.2, 1.0, 0.0, 0.0);
    // Either component of the unit axis for a drag with equal x and y.
    const double d = 1.0 / std::sqrt(2.0);
    struct Case {
        const char* what;
        Tool* tool;
        std::initializer_list<OSIVector2> points;
        // The expected matrices. Screen y runs down, so moving down 10 shifts by -10. Zoom
        // multiplies by 1 + dy / 250 for each event: 25 gives 1.1, and two steps of 10 give 1.04 *
        // 1.04, not 1.08. Rotate and light turn by 0.01 per pixel of length about (dy, dx, 0): a
        // drag of 3, 4 has length 5, so 0.05 about (0.8, 0.6, 0). Bank uses dx only, about z.
        M rotation, pan, zoom, light;
    } cases[] = {
        {"move right",
         &move,
         {{100, 100}, {110, 100}},
         rotation0,
         Times(pan0, Shift(10, 0, 0)),
         zoom0,
         light0},
        {"move down",
         &move,
         {{100, 100}, {100, 110}},
         rotation0,
         Times(pan0, Shift(0, -10, 0)),
         zoom0,
         light0},
        {"move in steps",
         &move,
         {{0, 0}, {3, 4}, {-7, 9}},
         rotation0,
         Times(pan0, Shift(-7, -9, 0)),
         zoom0,
         light0},
        {"zoom sideways", &zoom, {{100, 100}, {110, 100}}, rotation0, pan0, zoom0, light0},
        {"zoom down 25",
         &zoom,
         {{100, 100}, {100, 125}},
         rotation0,
         pan0,
         Times(zoom0, Scale(1.1)),
         light0},
        {"zoom twice 10",
         &zoom,
         {{100, 100}, {100, 110}, {100, 120}},
         rotation0,
         pan0,
         Times(zoom0, Scale(1.04 * 1.04)),
         light0},
        {"zoom up 50",
         &zoom,
         {{100, 100}, {100, 50}},
         rotation0,
         pan0,
         Times(zoom0, Scale(0.8)),
         light0},
        {"rotate 3, 4",
         &rotate,
         {{100, 100}, {103, 104}},
         Times(Turn(0.05, 0.8, 0.6, 0), rotation0),
         pan0,
         zoom0,
         light0},
        {"rotate up",
         &rotate,
         {{100, 100}, {100, 80}},
         Times(Turn(0.2, -1, 0, 0), rotation0),
         pan0,
         zoom0,
         light0},
        {"bank right",
         &bank,
         {{100, 100}, {110, 130}},
         Times(Turn(0.1, 0, 0, 1), rotation0),
         pan0,
         zoom0,
         light0},
        {"light 6, -8",
         &light,
         {{100, 100}, {106, 92}},
         rotation0,
         pan0,
         zoom0,
         Times(Turn(0.1, -0.8, 0.6, 0), light0)},
        {"light diagonal",
         &light,
         {{10, 10}, {20, 20}},
         rotation0,
         pan0,
         zoom0,
         Times(Turn(0.01 * std::sqrt(200.0), d, d, 0), light0)},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the 1 expected at the end was set by this gesture.
        Project::Get()->documentModified = 0;
        Gesture g;
        // All four matrices are set and later checked, so a tool that touches a matrix other than
        // its own is caught.
        g.context.viewRotation = ToFloat(rotation0);
        g.context.viewPan = ToFloat(pan0);
        g.context.viewZoom = ToFloat(zoom0);
        g.context.lightRotation = ToFloat(light0);
        g.Run(c.tool, c.points);
        EXPECT_LT(Distance(g.context.viewRotation, c.rotation), 2e-6) << c.what;
        // The pan gets a wider tolerance because its translations reach 25, where neighbouring
        // floats are already about 2e-6 apart.
        EXPECT_LT(Distance(g.context.viewPan, c.pan), 1e-5) << c.what;
        EXPECT_LT(Distance(g.context.viewZoom, c.zoom), 1e-6) << c.what;
        EXPECT_LT(Distance(g.context.lightRotation, c.light), 2e-6) << c.what;
        // Equality also rules out any further flag. It holds for the sideways zoom too, which
        // changes no matrix but still asks for both redraws and marks the document.
        EXPECT_EQ(g.result, kToolRedrawFull | kToolRedrawQuick) << c.what;
        EXPECT_EQ(Project::Instance()->documentModified, 1) << c.what;
    }
}

TEST_F(NavigationToolsTest, APressWithoutMotionChangesNothingButAsksForARedraw) {
    BMMove move;
    BMZoom zoom;
    BMRotate rotate;
    BMBank bank;
    BMLight light;
    for (Tool* tool :
         {static_cast<Tool*>(&move), static_cast<Tool*>(&zoom), static_cast<Tool*>(&rotate),
          static_cast<Tool*>(&bank), static_cast<Tool*>(&light)}) {
        Project::Get()->documentModified = 0;
        Gesture g;
        // A turn with a translation behind it, so neither the rotation part nor the last column is
        // trivial.
        const M start = Times(Turn(0.7, 0.6, 0.8, 0.0), Shift(1, 2, 3));
        g.context.viewRotation = g.context.viewPan = g.context.viewZoom = g.context.lightRotation =
            ToFloat(start);
        // One copy serves both byte comparisons below, as the pan and the zoom start from the same
        // matrix.
        const OSIMatrix before = g.context.viewPan;
        // With one point the gesture is a mouse-down, its drag on the spot, and a mouse-up.
        g.Run(tool, {{50, 60}});
        // Moves and zooms by exactly nothing; turns keep their rows' lengths renormalised.
        EXPECT_EQ(std::memcmp(&g.context.viewPan, &before, sizeof before), 0) << tool->id;
        EXPECT_EQ(std::memcmp(&g.context.viewZoom, &before, sizeof before), 0) << tool->id;
        EXPECT_LT(Distance(g.context.viewRotation, start), 1e-6) << tool->id;
        EXPECT_LT(Distance(g.context.lightRotation, start), 1e-6) << tool->id;
        EXPECT_TRUE(g.result & kToolRedrawFull) << tool->id;
        EXPECT_EQ(Project::Instance()->documentModified, 1);
    }
}

TEST_F(NavigationToolsTest, ZoomFactorsAtOrBelowZeroAreRefused) {
    BMZoom zoom;
    // With the factor 1 - up / 250 these give exactly 0 and -0.6, the boundary and a value beyond
    // it.
    for (float up : {250.0f, 400.0f}) {
        Gesture g;
        g.context.viewZoom = ToFloat(Scale(2.0));
        const OSIMatrix before = g.context.viewZoom;
        g.Event(&zoom, 300, 300, kOSIMouseDown);
        g.Event(&zoom, 300, 300 - up, kOSIMouseDragged);
        // Compared by bytes, since a refused step must leave the matrix untouched and not merely
        // multiply it by something near 1.
        EXPECT_EQ(std::memcmp(&g.context.viewZoom, &before, sizeof before), 0) << up;
    }
}

TEST_F(NavigationToolsTest, OnlyModellingObjectsAreAccepted) {
    BMRotate rotate;
    // A null object is a valid argument and is answered with 0.
    EXPECT_EQ(rotate.AcceptsObject(nullptr), 0);
    struct Case {
        OSIType type;
        int32_t accepted;
    } cases[] = {{"MESH"_4cc, 1}, {"BSPH"_4cc, 1}, {"WAX "_4cc, 1}, {"TIN "_4cc, 1},
                 {"LIGP"_4cc, 0}, {"CAM "_4cc, 0}, {"SHDR"_4cc, 0}};
    for (const Case& c : cases) {
        scenetest::TestObject object(c.type);
        EXPECT_EQ(rotate.AcceptsObject(&object), c.accepted) << c.type;
    }
}
