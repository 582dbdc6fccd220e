// The object transform tools on the camera view's default scene: what a press settles (the
// picked object, the key-frame offer, the undo step at the release), the moves along the axes,
// lift and drop, the turns about the press's centre and the scale.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"
#include "scene/light/LightKinds.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tools/create/CTMoveTools.h"
#include "tools/create/CTRotateTools.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

using camtest::CameraViewTest;
using camtest::StepsSince;
using convtest::MakeBox;
using createtest::DownZ;
using createtest::Gesture;
using createtest::WorldCentre;
using createtest::WorldPoints;

// Plays whole gestures (press, drags, release) of the object transform tools and compares where
// the boxes stand before and after. The fixture makes three small boxes and keys a and b at the
// current time but not c, because a press on an unkeyed object opens an offer instead of a
// transform. A test selects objects or aims the pick ray at one, runs the gesture, then reads the
// moved geometry directly or, through KeyedCentre, what the key frame holds. Cases in a loop work
// on the same boxes, so they measure afresh or clear the selection between rounds.
constexpr int32_t kAll = int32_t(0x80000001u);
// In these tests a press that starts a transform answers kQuick, and its release answers kAll. A
// press that opens the offer answers kAll at once, and the drag and release after it answer 0.
constexpr int32_t kQuick = 0x40000002;
constexpr float kNow = 1.0f;

class CTObjectXFormTest : public CameraViewTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as it provides the camera and scene. Whatever it leaves
        // selected is then let go, since a press acts on an existing selection before it picks
        // anything. The loop ends only because each Deselect takes the head off the list.
        CameraViewTest::SetUp();
        while (Object* o = Object::SelectionList())
            o->Deselect(nullptr);
        // The project time and the key frames must agree: a and b count as keyed because their
        // keys lie exactly at the current time.
        Project::Get()->currentTime = kNow;
        a = MakeBox({100, 0, 0}, {102, 2, 2});
        b = MakeBox({110, 0, 0}, {112, 2, 4});
        c = MakeBox({120, 0, 0}, {122, 2, 2}); // never keyed
        ASSERT_TRUE(a && b && c);
        ASSERT_EQ(a->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
        ASSERT_EQ(b->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
        SetModelViewServices(&offers);
    }
    void TearDown() override {
        // The probe is a member of the fixture and dies with it, so the registered pointer is
        // cleared before anything else is torn down.
        SetModelViewServices(nullptr);
        CameraViewTest::TearDown();
    }
    // A gesture of the tool whose press lands over (x, 1) looking down -z.
    Gesture Over(Tool* tool, float x) {
        // The ray decides what the press hits, while the pixel positions given to Press and Drag
        // decide how far the object goes; the two are independent here. x = 101 or 121 hits the
        // middle of a or c. x = 500 is empty space, used when the objects were selected
        // beforehand.
        Gesture g(tool, camera);
        g.context.pickRay = DownZ(x, 1);
        return g;
    }
    // The object evaluated at the current time from its key frames.
    static OSIVector3 KeyedCentre(Object* o) {
        // SetTime overwrites the object's present placement with the stored one, so the centre
        // read next proves what the key holds, not merely where the drag left the mesh. The call
        // therefore changes the object as well as reading it.
        EXPECT_EQ(o->SetTime(kNow, kKeyPartsAll), kOSINoErr);
        return WorldCentre(o);
    }

    createtest::OfferProbe offers;
    Mesh *a = nullptr, *b = nullptr, *c = nullptr;
};

// The tolerance is absolute, a thousandth of a unit per axis, which leaves room for float rounding
// at coordinates above 100.
void ExpectNear(const OSIVector3& got, const OSIVector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// Nothing is selected, so the press picks a itself and the release lets it go again. The drag of
// 10 pixels at half a unit per pixel takes the centre from x = 101 to 106.
TEST_F(CTObjectXFormTest, APickedObjectIsMovedAndLetGo) {
    auto* tool = new CTMoveXObject();
    Gesture g = Over(tool, 101);
    const UndoRing before = UndoGetRing();
    EXPECT_EQ(g.Press(200, 200), kQuick);
    EXPECT_EQ(tool->pickedObject, a);
    EXPECT_EQ(Object::SelectionList(), a);
    EXPECT_EQ(g.Drag(210, 200), kQuick);
    EXPECT_EQ(g.Release(), kAll);
    ExpectNear(WorldCentre(a), {106, 1, 1}, "moved 5 along x");
    ExpectNear(KeyedCentre(a), {106, 1, 1}, "and stored in its key frame");
    EXPECT_EQ(Object::SelectionList(), nullptr);
    EXPECT_EQ(StepsSince(before), 1);
    EXPECT_TRUE(offers.offers.empty());
}

// One unkeyed object is enough to hold back the whole gesture: in the first case a has its key,
// yet it stays put along with c. The later drag and release must answer 0 and add no undo step.
TEST_F(CTObjectXFormTest, AnUnkeyedObjectOpensTheOfferAndNothingMoves) {
    struct Case {
        const char* what;
        bool selectFirst; // a and c selected before the press; else c picked by it
        Object* offered;  // null: the selection
    };
    auto* tool = new CTMoveXObject();
    const Case cases[] = {{"a selection with one unkeyed object", true, nullptr},
                          {"a picked unkeyed object", false, nullptr}};
    for (const Case& k : cases) {
        offers.offers.clear();
        if (k.selectFirst) {
            a->Select(nullptr);
            c->Select(nullptr);
        }
        const OSIVector3 ca = WorldCentre(a), cc = WorldCentre(c);
        // The ray lies over c in both rounds. With a selection present the press works on that
        // selection; without one it picks c.
        Gesture g = Over(tool, 121);
        const UndoRing before = UndoGetRing();
        EXPECT_EQ(g.Press(200, 200), kAll) << k.what;
        ASSERT_EQ(offers.offers.size(), 1u) << k.what;
        // A null entry stands for an offer about the selection, while a picked object is handed
        // over by pointer.
        EXPECT_EQ(offers.offers[0], k.selectFirst ? nullptr : static_cast<Object*>(c)) << k.what;
        EXPECT_EQ(g.Drag(240, 200), 0) << k.what;
        EXPECT_EQ(g.Release(), 0) << k.what;
        ExpectNear(WorldCentre(a), ca, k.what);
        ExpectNear(WorldCentre(c), cc, k.what);
        EXPECT_EQ(StepsSince(before), 0) << k.what;
        // A picked object is let go at once; a selection made before stays.
        EXPECT_EQ(c->flags & kObjectSelected, k.selectFirst ? kObjectSelected : 0u) << k.what;
        // The first round leaves a and c selected. They must go before the second, or its press
        // would find a selection instead of picking c.
        CT::ClearSelection();
    }
}

// With nothing selected and nothing under the ray, the press has no object to work on, so the
// gesture must leave the undo ring as it was.
TEST_F(CTObjectXFormTest, EmptySpaceDoesNothing) {
    auto* tool = new CTMoveObject();
    Gesture g = Over(tool, 500);
    const UndoRing before = UndoGetRing();
    EXPECT_EQ(g.Press(200, 200), 0);
    EXPECT_EQ(g.Drag(240, 200), 0);
    EXPECT_EQ(g.Release(), 0);
    EXPECT_EQ(StepsSince(before), 0);
}

// A press alone already writes the undo step, even though no drag follows. The ray is over empty
// space, so a and b take part through their selection.
TEST_F(CTObjectXFormTest, AStillPressWritesOneStepWithAPairPerObject) {
    auto* tool = new CTMoveObject();
    a->Select(nullptr);
    b->Select(nullptr);
    Gesture g = Over(tool, 500);
    const UndoRing before = UndoGetRing();
    EXPECT_EQ(g.Press(200, 200), kQuick);
    EXPECT_EQ(g.Release(), kAll);
    EXPECT_EQ(StepsSince(before), 1);
    EXPECT_EQ(a->flags & kObjectSelected, kObjectSelected); // a selection made before stays
    // Each key is spoilt outside the journal: undo and then redo of the step put back the
    // placement of the press in both, so the step holds both directions for each object.
    const OSIVector3 ca = KeyedCentre(a), cb = KeyedCentre(b);
    // Lifts the object by 50 and stores that in its key, giving undo and redo something wrong to
    // replace. Without it both would restore an identical placement and the checks would pass even
    // if they did nothing.
    auto spoil = [](Object* o) {
        OSIMatrix m;
        m.SetIdentity();
        m.Translate(0, 50, 0);
        o->Transform(m, 0);
        ASSERT_EQ(o->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
    };
    spoil(a);
    spoil(b);
    ASSERT_EQ(Undo(), kOSINoErr);
    ExpectNear(KeyedCentre(a), ca, "undo of a");
    ExpectNear(KeyedCentre(b), cb, "undo of b");
    // Undo has just mended the keys, so they are spoilt once more; otherwise redo would have
    // nothing visible to correct.
    spoil(a);
    spoil(b);
    ASSERT_EQ(Redo(), kOSINoErr);
    ExpectNear(KeyedCentre(a), ca, "redo of a");
    ExpectNear(KeyedCentre(b), cb, "redo of b");
}

// Both drags belong to one press, so a single Undo must take back their sum for both objects: 200
// to 180 is 20 pixels up, hence 10 units, not the 5 of the last event.
TEST_F(CTObjectXFormTest, OneUndoPutsBackEveryKeyOfThePress) {
    auto* tool = new CTMoveYObject();
    a->Select(nullptr);
    b->Select(nullptr);
    const OSIVector3 ca = WorldCentre(a), cb = WorldCentre(b);
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    g.Drag(200, 190);
    g.Drag(200, 180);
    g.Release();
    // Screen y grows downwards while world y grows upwards, so a falling pointer y raises the box.
    ExpectNear(KeyedCentre(a), {ca.x, ca.y + 10, ca.z}, "a keyed 10 up");
    ExpectNear(KeyedCentre(b), {cb.x, cb.y + 10, cb.z}, "b keyed 10 up");
    ASSERT_EQ(Undo(), kOSINoErr);
    ExpectNear(KeyedCentre(a), ca, "a's key back");
    ExpectNear(KeyedCentre(b), cb, "b's key back");
    ASSERT_EQ(Redo(), kOSINoErr);
    ExpectNear(KeyedCentre(b), {cb.x, cb.y + 10, cb.z}, "b's key again");
}

TEST_F(CTObjectXFormTest, AxisMoves) {
    struct Case {
        const char* what;
        Tool* tool;
        float dx, dy; // pixels, y down
        OSIVector3 moved;
    };
    // A braced list is evaluated in order, so each new tool is built before the next row looks it
    // up by its id. The rows thus use both the fresh object and the one found under that id. Each
    // axis goes by half a unit per pixel, so 6 pixels down gives y - 3.
    const Case cases[] = {
        {"x: 10 right", new CTMoveXObject(), 10, 0, {5, 0, 0}},
        {"x: up and down ignored", Tool::FindTool("ctOX"_4cc), 0, -30, {0, 0, 0}},
        {"y: 10 up", new CTMoveYObject(), 0, -10, {0, 5, 0}},
        {"y: 6 down", Tool::FindTool("ctOY"_4cc), 0, 6, {0, -3, 0}},
        {"z: 10 right", new CTMoveZObject(), 10, 0, {0, 0, 5}},
        {"z: vertical movement ignored", Tool::FindTool("ctOZ"_4cc), 0, -40, {0, 0, 0}},
    };
    a->Select(nullptr);
    for (const Case& k : cases) {
        // The box keeps its place from one case to the next, so the start is read again each time
        // and the result is compared as a difference.
        const OSIVector3 before = WorldCentre(a);
        Gesture g = Over(k.tool, 500);
        ASSERT_EQ(g.Press(200, 200), kQuick) << k.what;
        // The halves must add up: for 10 pixels right, 5 pixels give 2.5 units and the next 5
        // another 2.5. A tool that measured each event from the press would overshoot.
        g.Drag(200 + k.dx / 2, 200 + k.dy / 2); // in two events
        g.Drag(200 + k.dx, 200 + k.dy);
        g.Release();
        ExpectNear(WorldCentre(a),
                   {before.x + k.moved.x, before.y + k.moved.y, before.z + k.moved.z}, k.what);
    }
}

// The free move ignores the pixel distance. The plane point goes from (10, 0, 10) to (13, 0, 6), a
// difference of (3, 0, -4), which takes the centre from (101, 1, 1) to (104, 1, -3).
TEST_F(CTObjectXFormTest, MoveFollowsTheWorkPlanePoint) {
    auto* tool = new CTMoveObject();
    a->Select(nullptr);
    Gesture g = Over(tool, 500);
    // Set before the press, because that is the point the first drag is measured from.
    g.context.planePoint = {10, 0, 10};
    g.Press(200, 200);
    g.context.planePoint = {13, 0, 6};
    g.Drag(220, 230);
    g.Release();
    ExpectNear(WorldCentre(a), {104, 1, -3}, "moved by the plane points' difference");
}

TEST_F(CTObjectXFormTest, MovesOfASpotLightsTargetAlone) {
    LightSpot* spot = LightSpot::Create();
    ASSERT_TRUE(spot);
    spot->position = {300, 0, 0};
    spot->target = {300, 40, 0};
    // The light needs a key at the current time like the boxes, or the press would open the offer
    // and move nothing.
    ASSERT_EQ(spot->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
    const OSIRay overTarget = DownZ(300, 40);
    ASSERT_TRUE(spot->Select(&overTarget));
    ASSERT_EQ(spot->flags & 3u, 1u); // the target alone
    // Two gestures of 10 pixels give 5 units each, so the target ends at x = 310 while the
    // position stays at 300. The selection was there before the first press, so it survives the
    // release and serves the second.
    for (Tool* tool : {static_cast<Tool*>(new CTMoveXObject()), Tool::FindTool("ctOX"_4cc)}) {
        Gesture g = Over(tool, 500);
        g.Press(200, 200);
        g.Drag(210, 200);
        g.Release();
    }
    EXPECT_FLOAT_EQ(spot->position.x, 300);
    EXPECT_FLOAT_EQ(spot->target.x, 310);
}

// Each mesh is set down by its own lowest point, not by one shift shared across the selection: low
// spans y -3 to 1 and rises by 3, high spans 2 to 5 and sinks by 2. The selected light and camera
// keep their heights.
TEST_F(CTObjectXFormTest, DropToFloor) {
    Mesh* low = MakeBox({130, -3, 0}, {132, 1, 2});
    Mesh* high = MakeBox({140, 2, 0}, {142, 5, 2});
    LightRadial* light = LightRadial::Create();
    ASSERT_TRUE(low && high && light);
    light->position = {0, 7, 0};
    // The light and the camera are keyed too, since a single unkeyed object in the selection would
    // replace the drop with an offer.
    for (Object* o : {static_cast<Object*>(low), static_cast<Object*>(high),
                      static_cast<Object*>(light), static_cast<Object*>(camera)}) {
        ASSERT_EQ(o->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
        o->Select(nullptr);
    }
    const OSIVector3 eye = camera->eye;
    auto* tool = new CTDropToFloor();
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    EXPECT_NEAR(WorldCentre(low).y, 2, 1e-4);    // lifted by 3
    EXPECT_NEAR(WorldCentre(high).y, 1.5, 1e-4); // lowered by 2
    // The press has already done the work. These wide drags check that pointer movement adds
    // nothing to it.
    g.Drag(240, 260);
    g.Drag(100, 20);
    g.Release();
    EXPECT_NEAR(WorldCentre(low).y, 2, 1e-4);
    EXPECT_NEAR(WorldCentre(high).y, 1.5, 1e-4);
    EXPECT_FLOAT_EQ(light->position.y, 7);
    EXPECT_FLOAT_EQ(camera->eye.y, eye.y);
}

TEST_F(CTObjectXFormTest, Lift) {
    // From the free camera, the ray through a point 3 above the previous ground point lifts
    // by 3; in the top view every ray runs straight down along the upright plane: no move.
    struct Case {
        const char* what;
        int32_t view;
        float lift;
    };
    const Case cases[] = {{"free camera", 5, 3}, {"top view", 2, 0}};
    auto* tool = new CTLiftObject();
    a->Select(nullptr);
    for (const Case& k : cases) {
        auto* cam = GetViewCamera(k.view);
        ASSERT_NE(cam, nullptr) << k.what;
        const OSIVector3 before = WorldCentre(a);
        // The gesture is built with the camera of the case rather than through Over, because the
        // lift depends on the view it is made in.
        Gesture g(tool, cam);
        const OSIVector3 p{4, 0, 2};
        g.context.planePoint = p;
        ASSERT_EQ(g.Press(200, 200), kQuick) << k.what;
        const OSIVector3 aim{p.x, p.y + 3, p.z};
        OSIVector3 from = cam->eye, d;
        // A parallel view has no single eye point that its rays share, so the origin is put 100
        // straight above the aim. That gives d = (0, -100, 0), which becomes (0, -1, 0) when
        // normalised.
        if (!cam->perspective) from = {aim.x, aim.y + 100, aim.z}; // parallel rays of the view
        aim.Subtract(d, from);
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        g.context.pickRay.origin = from;
        g.context.pickRay.direction = {d.x / n, d.y / n, d.z / n};
        // The same 50 pixels of vertical movement are sent in both views, yet the results are 3
        // and 0: the pick ray sets the height, not the pointer distance.
        g.Drag(200, 150);
        g.Release();
        EXPECT_NEAR(WorldCentre(a).y, before.y + k.lift, 1e-3) << k.what;
        EXPECT_NEAR(WorldCentre(a).x, before.x, 1e-4) << k.what;
    }
}

// ---- Turns and scale ----

// p turned by `angle` about the vertical through (cx, cz), right-handed about +y.
OSIVector3 TurnedAboutY(const OSIVector3& p, float cx, float cz, double angle) {
    const double x = p.x - cx, z = p.z - cz;
    return {float(cx + x * std::cos(angle) + z * std::sin(angle)), p.y,
            float(cz - x * std::sin(angle) + z * std::cos(angle))};
}

TEST_F(CTObjectXFormTest, TurnAboutTheVerticalThroughThePressCentre) {
    // a and b together: x 100 .. 112, z 0 .. 4, so the press's centre is (106, 1, 2). The
    // turned boxes' centre moves off it; the second drag still turns about the press's.
    auto* tool = new CTRotateYObject();
    a->Select(nullptr);
    b->Select(nullptr);
    // The points from before the press are the reference for both checks, so the second compares
    // the full two radians and not just the last event. Points are paired by index, which relies
    // on WorldPoints keeping their order.
    const std::vector<OSIVector3> pa = WorldPoints(a), pb = WorldPoints(b);
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    g.Drag(250, 200);
    g.Drag(300, 200); // 100 pixels: 1 radian
    g.Drag(300, 120); // vertical movement turns nothing
    const std::vector<OSIVector3> qa = WorldPoints(a);
    for (size_t i = 0; i < pa.size(); ++i)
        ExpectNear(qa[i], TurnedAboutY(pa[i], 106, 2, 1.0), "one radian");
    // Another 100 pixels right, measured from x = 300, bring the total to 200 pixels or two
    // radians.
    g.Drag(400, 120);
    g.Release();
    const std::vector<OSIVector3> qb = WorldPoints(b);
    for (size_t i = 0; i < pb.size(); ++i)
        ExpectNear(qb[i], TurnedAboutY(pb[i], 106, 2, 2.0), "two radians, same centre");
    EXPECT_FLOAT_EQ(tool->centre.x, 106);
    EXPECT_FLOAT_EQ(tool->centre.z, 2);
}

// The exact matrix is not compared. Instead the test checks what a turn about the view's up axis
// must preserve, namely each point's height along that axis and its distance from the centre, and
// then that the points really moved.
TEST_F(CTObjectXFormTest, TrackballTurnsAboutTheViewsVertical) {
    auto* tool = new CTRotateObject();
    b->Select(nullptr);
    const camtest::Basis basis(camera->eye, camera->target, {0, 1, 0});
    const OSIVector3 c0 = WorldCentre(b);
    const std::vector<OSIVector3> p = WorldPoints(b);
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    g.Drag(200, 200); // no movement: the identity
    for (size_t i = 0; i < p.size(); ++i)
        ExpectNear(WorldPoints(b)[i], p[i], "a still event");
    g.Drag(260, 200);
    g.Release();
    const std::vector<OSIVector3> q = WorldPoints(b);
    double moved = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Heights along the view's up axis through the centre are kept, so is the distance.
        const double d0[3] = {p[i].x - c0.x, p[i].y - c0.y, p[i].z - c0.z};
        const double d1[3] = {q[i].x - c0.x, q[i].y - c0.y, q[i].z - c0.z};
        const double h0 = d0[0] * basis.u[0] + d0[1] * basis.u[1] + d0[2] * basis.u[2];
        const double h1 = d1[0] * basis.u[0] + d1[1] * basis.u[1] + d1[2] * basis.u[2];
        EXPECT_NEAR(h1, h0, 1e-3);
        EXPECT_NEAR(std::hypot(d1[0], d1[1], d1[2]), std::hypot(d0[0], d0[1], d0[2]), 1e-3);
        // The kept heights and distances would also hold if nothing had turned, so the largest
        // shift is collected as well. A point at distance r from the axis moves by 2r sin(0.3),
        // about 0.59r, and passes 0.5 once r exceeds roughly 0.85.
        moved = std::max(moved, std::hypot(d1[0] - d0[0], d1[1] - d0[1], d1[2] - d0[2]));
    }
    EXPECT_GT(moved, 0.5); // 0.6 radian about an axis through a 2 x 2 x 4 box
}

TEST_F(CTObjectXFormTest, BankTurnsAboutTheLineOfSight) {
    auto* tool = new CTBankObject();
    b->Select(nullptr);
    const camtest::Basis basis(camera->eye, camera->target, {0, 1, 0});
    const OSIVector3 c0 = WorldCentre(b);
    const std::vector<OSIVector3> p = WorldPoints(b);
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    g.Drag(250, 200);
    g.Release();
    const std::vector<OSIVector3> q = WorldPoints(b);
    double moved = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const double d0[3] = {p[i].x - c0.x, p[i].y - c0.y, p[i].z - c0.z};
        const double d1[3] = {q[i].x - c0.x, q[i].y - c0.y, q[i].z - c0.z};
        const double f0 = d0[0] * basis.f[0] + d0[1] * basis.f[1] + d0[2] * basis.f[2];
        const double f1 = d1[0] * basis.f[0] + d1[1] * basis.f[1] + d1[2] * basis.f[2];
        EXPECT_NEAR(f1, f0, 1e-3); // depth along the line of sight kept
        EXPECT_NEAR(std::hypot(d1[0], d1[1], d1[2]), std::hypot(d0[0], d0[1], d0[2]), 1e-3);
        moved = std::max(moved, std::hypot(d1[0] - d0[0], d1[1] - d0[1], d1[2] - d0[2]));
    }
    EXPECT_GT(moved, 0.5); // 0.5 radian about an axis through a 2 x 2 x 4 box
}

// The box's extent along world x, y and z.
OSIVector3 Extent(Object* o) {
    const std::vector<OSIVector3> p = WorldPoints(o);
    OSIVector3 lo = p[0], hi = p[0];
    for (const OSIVector3& v : p) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
}

TEST_F(CTObjectXFormTest, ScaleSteps) {
    struct Case {
        const char* what;
        std::vector<float> xs; // pointer x of the drags after a press at 200
        float factor;
    };
    // Each event scales by 1 plus 0.005 per pixel, and successive events multiply: 1.05 twice
    // gives 1.1025. One event changes the size by a tenth at most, so a 40-pixel jump gives 1.1
    // and not 1.2, and 0.9 to the left.
    const Case cases[] = {{"10 pixels right", {210}, 1.05f},
                          {"two 10-pixel events", {210, 220}, 1.05f * 1.05f},
                          {"a 40-pixel jump right", {240}, 1.1f},
                          {"a 40-pixel jump left", {160}, 0.9f},
                          {"no movement", {200}, 1.0f}};
    auto* tool = new CTScaleObject();
    a->Select(nullptr);
    for (const Case& k : cases) {
        // The box carries its size over from the case before, so only the ratio to this fresh
        // measurement can be compared with the factor.
        const OSIVector3 e = Extent(a), centre = WorldCentre(a);
        Gesture g = Over(tool, 500);
        g.Press(200, 200);
        for (float x : k.xs)
            g.Drag(x, 200);
        g.Release();
        const OSIVector3 f = Extent(a);
        EXPECT_NEAR(f.x / e.x, k.factor, 1e-4) << k.what;
        EXPECT_NEAR(f.y / e.y, k.factor, 1e-4) << k.what;
        EXPECT_NEAR(f.z / e.z, k.factor, 1e-4) << k.what;
        ExpectNear(WorldCentre(a), centre, k.what);
    }
}

TEST_F(CTObjectXFormTest, ScaleAlongTheObjectsOwnAxis) {
    OSIMatrix turn;
    turn.SetRotation(3.14159265f / 2, 0, 0, 1);
    // Turning about the cube's own centre leaves it in the same space, with each extent still 2,
    // so any later difference comes from the scale.
    OSIMatrix about = MatrixAbout({101, 1, 1}, turn);
    a->Transform(about, 0); // its own y now lies along world x
    // The key from SetUp still holds the unturned box, so the turned placement is stored over it
    // before the press.
    ASSERT_EQ(a->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
    auto* tool = new CTScaleObject();
    // Mode 2 stretches the object's own y alone. Had the tool used the world axis instead, the
    // change would show in f.y and not in f.x.
    tool->scaleMode = 2;
    a->Select(nullptr);
    const OSIVector3 e = Extent(a);
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    g.Drag(240, 200);
    g.Release();
    const OSIVector3 f = Extent(a);
    EXPECT_NEAR(f.x / e.x, 1.1f, 1e-4);
    EXPECT_NEAR(f.y / e.y, 1.0f, 1e-4);
    EXPECT_NEAR(f.z / e.z, 1.0f, 1e-4);
}

TEST_F(CTObjectXFormTest, TwoObjectsScaleAboutTheirCommonCentre) {
    auto* tool = new CTScaleObject();
    a->Select(nullptr);
    b->Select(nullptr); // centre (106, 1, 2)
    Gesture g = Over(tool, 500);
    g.Press(200, 200);
    g.Drag(240, 200);
    g.Release();
    // The scale spreads the boxes as well as enlarging them: a goes from x = 101 to 100.5 and from
    // z = 1 to 0.9. The centre of b already lies at z = 2, so just its x changes, from 111 to
    // 111.5.
    ExpectNear(WorldCentre(a), {106 + (101 - 106) * 1.1f, 1, 2 + (1 - 2) * 1.1f}, "a");
    ExpectNear(WorldCentre(b), {106 + (111 - 106) * 1.1f, 1, 2}, "b");
}

TEST_F(CTObjectXFormTest, ScaleOptionsWindow) {
    auto* tool = new CTScaleObject();
    EXPECT_EQ(tool->HasOptions(), 1);
    // The window that the last OpenOptions made (the newest window of the list).
    auto open = [&]() -> CTScaleObjectOptions* {
        // OpenOptions hands back no window, so the lambda walks the window list and takes the
        // first one of the right type.
        EXPECT_EQ(tool->OpenOptions(), 0);
        for (OSIWindow* w = OSIWindow::FindByFlags(0xFFFFFFFFu); w; w = w->GetNextBehind(false))
            if (auto* o = dynamic_cast<CTScaleObjectOptions*>(w)) return o;
        return nullptr;
    };
    // Puts the mode into its control first, then reports a change of the control `id`. Cancel and
    // confirm therefore both arrive with the new choice already showing in the window.
    auto use = [](OSIWindow* w, int32_t id, int32_t mode) {
        OSISetControlInt(w, CTScaleObjectOptions::kMode, mode);
        OSIEvent e;
        e.what = 9;
        e.message = id;
        e.control = w->GetControl(id);
        w->ControlChanged(e);
    };
    tool->scaleMode = 1;
    CTScaleObjectOptions* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(OSIGetControlInt(w, CTScaleObjectOptions::kMode), 1); // shows the tool's mode
    // The control stands at 3 when cancel arrives, so this shows that the choice is dropped and
    // not written to the tool.
    use(w, CTScaleObjectOptions::kCancel, 3);
    EXPECT_EQ(tool->scaleMode, 1); // cancel keeps it
    Drain();
    w = open();
    ASSERT_NE(w, nullptr);
    use(w, CTScaleObjectOptions::kMode, 3); // the choice alone changes nothing yet
    EXPECT_EQ(tool->scaleMode, 1);
    // Confirm is what carries the choice from the window to the tool's scaleMode.
    use(w, CTScaleObjectOptions::kConfirm, 3);
    EXPECT_EQ(tool->scaleMode, 3);
    Drain();
}

} // namespace
