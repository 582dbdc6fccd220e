// The time-line palette's mouse editing: one table of gestures on the time settings, each
// undone with the Project's settings chunk compared byte for byte; the drag threshold of the
// markers; scrubbing and its undo; the key pop-ups (through the real menu, clicked with
// scripted input), key drags; the row buttons, the expand box and the name.
#include <gtest/gtest.h>

#include <functional>

#include "app/desk/AppDeskWindow.h"
#include "app/infowin/ObjectInfo.h"
#include "app/infowin/ProjectInfo.h"
#include "geometry/mesh/Mesh.h"
#include "platform/host/Host.h"
#include "tests/fixtures/PopUpAnswer.h"
#include "tests/timeline/TimeLineTestSupport.h"

namespace {

using camtest::StepsSince;
using tltest::EvalProbe;
using tltest::TimeLineTest;

constexpr int kRulerV = 5;

class TimeLineEditingTest : public TimeLineTest {
protected:
    void SetUp() override {
        TimeLineTest::SetUp();
        project->timeLineZoom = 20;
        project->timeLineScroll = 0;
        project->startTime = 0;
        project->endTime = 10;
        project->currentTime = 5;
        Redraw();
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        TimeLineTest::TearDown();
    }
    int X(float t) { return palette->TimeToX(t); }
    int Right() { return Item(TimeLinePalette::kTrackArea).right; }
    // The sphere's x in the world at its present state.
    float SphereX() { return sphere->GetWorldMatrix()[3]; }
    void MoveSphereTo(float x) {
        OSIMatrix m;
        m.SetIdentity();
        m.Translate(x - SphereX(), 0, 0);
        sphere->Transform(m, 0);
    }
    // Runs `press` while answering the pop-up that it opens: the row of `choice`, or a click
    // beside the menu for -1. Returns how many menus opened.
    int WithPopUp(int choice, const std::function<void()>& press) {
        return popuptest::AnswerPopUp(choice, press, [this] { Drain(); });
    }

    camtest::Log views;
};

// ---- One table of gestures on the time settings, each undone byte for byte ----

TEST_F(TimeLineEditingTest, GesturesAndTheirUndo) {
    auto* probe = new EvalProbe("PRBE"_4cc, "probe");
    probe->AddToScene();
    const int w = palette->labelWidth;
    struct Gesture {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> run;
        std::function<void()> check;
        int steps;
        bool changes = true;
    };
    float t0 = 0;
    const std::vector<Gesture> gestures = {
        {"zoom in", [&] { project->timeLineZoom = 100; },
         [&] {
             t0 = palette->XToTime(w + 300);
             Click(w + 300, 40, kOSIControlKey);
         },
         [&] {
             EXPECT_EQ(project->timeLineZoom, 160);
             const int middle = (w + 4 + Right()) / 2;
             EXPECT_NEAR(palette->TimeToX(t0), middle, 1);
         },
         1},
        {"zoom out", [&] { project->timeLineZoom = 2; },
         [&] {
             t0 = palette->XToTime(w + 100);
             Click(w + 100, kRulerV, kOSIControlKey | kOSIShiftKey);
         },
         [&] {
             EXPECT_EQ(project->timeLineZoom, 1.25f);
             EXPECT_NEAR(palette->TimeToX(t0), (w + 4 + Right()) / 2, 1);
         },
         1},
        {"pan", nullptr, [&] { Drag(w + 200, 40, w + 237, 50, kOSISpaceKey); },
         [&] { EXPECT_EQ(project->timeLineScroll, 37); }, 1},
        {"scrub", nullptr, [&] { Drag(w + 200, kRulerV, w + 400, kRulerV); },
         [&] {
             EXPECT_EQ(project->currentTime, palette->XToTime(w + 400));
             EXPECT_EQ(probe->seenTime, project->currentTime);
         },
         1},
        {"scrub past the start", nullptr, [&] { Drag(w + 200, kRulerV, 60, kRulerV); },
         [&] { EXPECT_LT(project->currentTime, 0); }, 1},
        {"ruler press alone", nullptr, [&] { Click(w + 300, kRulerV); },
         [&] { EXPECT_EQ(project->currentTime, 5); }, 1, false},
        {"start marker past the end", nullptr,
         [&] {
             // The marker's right two columns show beside the divider.
             Mouse(kOSIMouseDown, X(0) - 1, kRulerV);
             EXPECT_EQ(project->currentTime, 0); // the time goes to the marker at the press
             Mouse(kOSIMouseDragged, X(10) + 100, kRulerV);
             EXPECT_EQ(probe->seenTime, project->startTime); // shown at the marker's time
             Mouse(kOSIMouseUp, X(10) + 100, kRulerV);
         },
         [&] {
             EXPECT_EQ(project->startTime, float(10.0 - 0.01));
             EXPECT_EQ(project->currentTime, project->startTime);
         },
         1},
        {"end marker before the start", nullptr,
         [&] { Drag(X(10) + 3, kRulerV, X(0) - 100, kRulerV); },
         [&] {
             EXPECT_EQ(project->endTime, float(0.0 + 0.01));
             EXPECT_EQ(project->currentTime, project->endTime);
             EXPECT_EQ(probe->seenTime, project->endTime);
         },
         1},
        {"divider", nullptr, [&] { Drag(w + 1, 40, 3, 40); },
         [&] { EXPECT_EQ(palette->labelWidth, 20); }, 0},
    };
    for (const Gesture& g : gestures) {
        palette->labelWidth = 140;
        project->timeLineZoom = 20;
        project->timeLineScroll = 0;
        project->startTime = 0;
        project->endTime = 10;
        project->currentTime = 5;
        if (g.setUp) g.setUp();
        const std::vector<uint8_t> before = Settings();
        const UndoRing ring = UndoGetRing();
        g.run();
        g.check();
        EXPECT_EQ(StepsSince(ring), g.steps) << g.name;
        if (g.steps == 0) continue;
        EXPECT_EQ(Settings() != before, g.changes) << g.name;
        ASSERT_EQ(Undo(), kOSINoErr) << g.name;
        EXPECT_EQ(Settings(), before) << g.name;
        EXPECT_EQ(probe->seenTime, project->currentTime) << g.name; // shown at the restored time
    }
}

// Moves inside the threshold box start no drag; a press alone still sets the time.
TEST_F(TimeLineEditingTest, MarkerDragThreshold) {
    struct Case {
        int dh, dv;
        bool drags;
    };
    for (const Case c :
         {Case{4, 0, false}, Case{-4, 0, false}, Case{0, 30, false}, Case{0, -30, false},
          Case{5, 0, true}, Case{-5, 0, true}, Case{0, 31, true}}) {
        project->startTime = 2;
        project->currentTime = 5;
        const int h = X(2) - 3;
        Mouse(kOSIMouseDown, h, kRulerV);
        EXPECT_EQ(palette->activeZone, 5);
        EXPECT_EQ(project->currentTime, 2);
        Mouse(kOSIMouseDragged, h + c.dh, kRulerV + c.dv);
        Mouse(kOSIMouseUp, h + c.dh, kRulerV + c.dv);
        EXPECT_EQ(project->startTime != 2, c.drags) << c.dh << "," << c.dv;
        EXPECT_EQ(project->currentTime, project->startTime);
    }
}

TEST_F(TimeLineEditingTest, TheTimeLabelOverAMarkerScrubs) {
    project->startTime = 5; // the label of 5.00 covers the start marker
    Mouse(kOSIMouseDown, X(5) - 3, kRulerV);
    EXPECT_EQ(palette->activeZone, 4);
    Mouse(kOSIMouseDragged, X(5) + 40, kRulerV);
    Mouse(kOSIMouseUp, X(5) + 40, kRulerV);
    EXPECT_EQ(project->startTime, 5);
    EXPECT_EQ(project->currentTime, 7);
}

TEST_F(TimeLineEditingTest, UndoneScrubShowsTheRestoredTime) {
    project->currentTime = 0;
    ASSERT_EQ(sphere->SetKeyFrameAt(0, kKeyPartsAll), kOSINoErr);
    MoveSphereTo(30);
    ASSERT_EQ(sphere->SetKeyFrameAt(0, kKeyPartsAll), kOSINoErr);
    ASSERT_EQ(sphere->SetTime(8, kKeyPartsAll), kOSINoErr);
    MoveSphereTo(90);
    ASSERT_EQ(sphere->SetKeyFrameAt(8, kKeyPartsAll), kOSINoErr);
    ASSERT_EQ(sphere->SetTime(0, kKeyPartsAll), kOSINoErr);
    ASSERT_FLOAT_EQ(SphereX(), 30);
    Drag(X(0) + 30, kRulerV, X(4), kRulerV);
    EXPECT_EQ(project->currentTime, 4);
    EXPECT_NE(SphereX(), 30);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(project->currentTime, 0);
    EXPECT_FLOAT_EQ(SphereX(), 30);
}

TEST_F(TimeLineEditingTest, KeyPopUps) {
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    project->currentTime = 0;
    ASSERT_EQ(sphere->SetKeyFrameAt(0, kKeyPartsAll), kOSINoErr);
    // An only key offers no pop-up.
    EXPECT_EQ(WithPopUp(0, [&] { Click(X(0), top + 7, kOSIAltKey); }), 0);
    EXPECT_EQ(sphere->CountKeyFrames(), 1);
    EXPECT_EQ(palette->hitObject, nullptr);

    // Off the keys: a key at the pressed time with the state shown before the click.
    MoveSphereTo(40); // shown, not keyed
    const UndoRing ring = UndoGetRing();
    const std::vector<uint8_t> before = Settings();
    const float pressed = palette->XToTime(X(2) + 1);
    EXPECT_EQ(WithPopUp(-1, [&] { Click(X(2) + 1, top + 7, kOSIAltKey); }), 1); // dismissed
    EXPECT_EQ(sphere->CountKeyFrames(), 1);
    EXPECT_EQ(StepsSince(ring), 0);
    EXPECT_EQ(WithPopUp(0, [&] { Mouse(kOSIMouseDown, X(2) + 1, top + 7, kOSIRightButton); }), 1);
    ASSERT_EQ(sphere->CountKeyFrames(), 2);
    ObjectKF* added = sphere->FindKeyFrameAt(pressed);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(project->currentTime, pressed);
    EXPECT_EQ(StepsSince(ring), 1);
    ASSERT_EQ(sphere->SetTime(pressed, kKeyPartsAll), kOSINoErr);
    EXPECT_FLOAT_EQ(SphereX(), 40);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(sphere->CountKeyFrames(), 1);
    EXPECT_EQ(Settings(), before);
    ASSERT_EQ(Redo(), kOSINoErr);
    ASSERT_EQ(sphere->CountKeyFrames(), 2);

    // One of two keys: deletion, and its undo brings the key back whole.
    Redraw();
    ObjectKF* key = sphere->FindKeyFrameAt(pressed);
    ASSERT_NE(key, nullptr);
    const int32_t id = key->id;
    EXPECT_EQ(WithPopUp(0, [&] { Click(X(pressed), top + 7, kOSIAltKey); }), 1);
    EXPECT_EQ(sphere->CountKeyFrames(), 1);
    EXPECT_EQ(sphere->FindKeyFrameAt(pressed), nullptr);
    ASSERT_EQ(Undo(), kOSINoErr);
    ASSERT_EQ(sphere->CountKeyFrames(), 2);
    key = sphere->FindKeyFrameAt(pressed);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->id, id);
    ASSERT_EQ(sphere->SetTime(pressed, kKeyPartsAll), kOSINoErr);
    EXPECT_FLOAT_EQ(SphereX(), 40);
}

// A key that would take the mesh's record past what a document holds (the limit lowered to the
// record it has): the pop-up's new key is refused and said; the keys, the time and the journal
// stay as they were.
TEST_F(TimeLineEditingTest, AKeyPastWhatADocumentHoldsIsRefusedAndSaid) {
    struct LimitAtRecord {
        explicit LimitAtRecord(Mesh* m) {
            SetMeshRecordLimitForTesting(MeshRecordBytes(m->RecordCountsWith(0)));
        }
        ~LimitAtRecord() { SetMeshRecordLimitForTesting(0); }
    };
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    ASSERT_EQ(sphere->GetType(), "MESH"_4cc);
    project->currentTime = 0;
    ASSERT_EQ(sphere->SetKeyFrameAt(0, kKeyPartsAll), kOSINoErr);
    const LimitAtRecord limit(static_cast<Mesh*>(sphere));
    const UndoRing ring = UndoGetRing();
    const std::vector<uint8_t> before = Settings();
    EXPECT_EQ(WithPopUp(0, [&] { Mouse(kOSIMouseDown, X(2) + 1, top + 7, kOSIRightButton); }), 1);
    EXPECT_EQ(sphere->CountKeyFrames(), 1);
    EXPECT_EQ(StepsSince(ring), 0);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(gAppDesk->GetMessage().Std(),
              "An object would hold more than a document can store, so it was left as it was.");
}

TEST_F(TimeLineEditingTest, KeyDraggedOntoAnotherKeysTime) {
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    ASSERT_EQ(sphere->SetKeyFrameAt(1, kKeyPartsAll), kOSINoErr);
    ASSERT_EQ(sphere->SetKeyFrameAt(3, kKeyPartsAll), kOSINoErr);
    ObjectKF* first = sphere->FindKeyFrameAt(1);
    const std::vector<uint8_t> before = Settings();
    Mouse(kOSIMouseDown, X(1), top + 7);
    EXPECT_EQ(project->currentTime, 1);
    Mouse(kOSIMouseDragged, X(3), top + 7);
    Mouse(kOSIMouseUp, X(3), top + 7);
    EXPECT_EQ(first->time, 3);
    EXPECT_EQ(project->currentTime, 3);
    int atThree = 0;
    for (ObjectKF* k = sphere->KeyFrames(); k; k = k->next)
        atThree += k->time == 3 ? 1 : 0;
    EXPECT_EQ(atThree, 2);
    ASSERT_EQ(sphere->SetTime(2, kKeyPartsAll), kOSINoErr);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Settings(), before);
    EXPECT_NE(sphere->FindKeyFrameAt(1), nullptr);
}

TEST_F(TimeLineEditingTest, RowButtonsExpandAndName) {
    auto* probe = new camtest::ProbeObject("probe", views);
    (void)probe;
    Object* world = FirstOfType("WRLD"_4cc);
    Object* camera = FirstOfType("CAM "_4cc);
    ASSERT_TRUE(world && camera);
    struct Case {
        Object* o;
        int h;
        uint32_t flagsAfter;
    };
    const std::vector<Case> cases = {
        {world, 25, world->flags},
        {world, 40, world->flags},
        {camera, 40, camera->flags},
        {camera, 25, camera->flags ^ kObjectInCameraViews},
        {sphere, 40, sphere->flags ^ kObjectHidden},
    };
    for (const Case& c : cases) {
        const int top = RowTop(c.o);
        ASSERT_GE(top, 0);
        views.clear();
        Click(c.h, top + 7);
        EXPECT_EQ(palette->activeZone, 8);
        EXPECT_EQ(c.o->flags, c.flagsAfter) << c.o->name.Std() << " " << c.h;
        EXPECT_FALSE(views.empty()) << c.o->name.Std() << " " << c.h; // refreshed
    }
    // The expand box also for an object without children.
    ASSERT_EQ(sphere->GetFirstChild(), nullptr);
    const uint32_t flags = sphere->flags;
    const int top = RowTop(sphere);
    Click(50, top + 7);
    EXPECT_EQ(palette->activeZone, 9);
    EXPECT_EQ(sphere->flags, flags ^ kObjectTrackExpanded);
    // The name: a click toggles the selection.
    const bool selected = sphere->flags & (kObjectSelected | kObjectPickSecond);
    Click(70, top + 7);
    EXPECT_EQ(palette->activeZone, 10);
    EXPECT_NE(bool(sphere->flags & (kObjectSelected | kObjectPickSecond)), selected);
    Click(70, top + 7);
    EXPECT_EQ(bool(sphere->flags & (kObjectSelected | kObjectPickSecond)), selected);
    // Alt or the right button: the object menu 32 pixels above and 2 right of the pointer.
    for (int16_t modifier : {kOSIAltKey, kOSIRightButton}) {
        menu.opened = 0;
        Click(70, top + 7, modifier);
        EXPECT_EQ(menu.opened, 1);
        OSIPoint p;
        p.Set(70, top + 7);
        palette->LocalToGlobal(p);
        EXPECT_EQ(menu.at.h, p.h + 2);
        EXPECT_EQ(menu.at.v, p.v - 32);
        EXPECT_EQ(menu.window, nullptr);
        EXPECT_EQ(menu.object, sphere);
    }
}

} // namespace

namespace {

// Through the real event pump: a Backspace typed while a key is dragged waits for the release,
// so the drag ends on a whole scene and the deletion comes after it.
TEST_F(TimeLineEditingTest, BackspaceDuringAKeyDragComesAfterTheRelease) {
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    ASSERT_EQ(sphere->SetKeyFrameAt(1, kKeyPartsAll), kOSINoErr);
    ObjectKF* key = sphere->FindKeyFrameAt(1);
    int evaluations = 0;
    bool deletedMidDrag = false;
    auto* victim = new EvalProbe("PRBE"_4cc, "victim");
    victim->AddToScene();
    victim->onEvaluate = [&] { ++evaluations; };
    const int32_t victimId = victim->GetId();
    while (Object* o = Object::SelectionList())
        o->Deselect(nullptr);
    ASSERT_TRUE(victim->Select(nullptr));
    OSIPoint at;
    at.Set(X(1), top + 7);
    palette->LocalToGlobal(at);
    HostSetPumpHook([&] {
        if (OSIIsMouseButtonDown() && !Object::FindById(victimId)) deletedMidDrag = true;
    });
    HostInputMouseMove(at.h, at.v);
    HostInputButton(VK_LBUTTON, true);
    HostInputMouseMove(at.h + 20, at.v);
    HostInputKey(VK_BACK, true);
    HostInputKey(VK_BACK, false);
    HostInputMouseMove(at.h + 40, at.v);
    HostInputButton(VK_LBUTTON, false);
    Drain();
    HostSetPumpHook(nullptr);
    EXPECT_FALSE(deletedMidDrag);
    EXPECT_EQ(key->time, palette->XToTime(X(1) + 40)); // the whole drag, to its last move
    EXPECT_GE(evaluations, 3);                         // both moves and the release
    EXPECT_EQ(Object::FindById(victimId), nullptr);    // the Backspace, after the release
}

} // namespace

namespace {

template <class W> int OpenWindowsOf() {
    int n = 0;
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        n += dynamic_cast<W*>(w) ? 1 : 0;
    return n;
}

// The header corner opens the document's properties window, a row's type icon the object's.
TEST_F(TimeLineEditingTest, HeaderAndTypeIconOpenPropertiesWindows) {
    // The mesh's window opens only on a key at the current time.
    ASSERT_EQ(sphere->SetKeyFrameAt(project->currentTime, kKeyPartsAll), kOSINoErr);
    const int before = OpenWindowsOf<OSIWindow>();
    Click(10, RowTop(sphere) + 7);
    EXPECT_EQ(palette->activeZone, 8);
    EXPECT_EQ(OpenWindowsOf<OSIWindow>(), before + 1);
    EXPECT_EQ(OpenWindowsOf<ObjectInfo>(), 1);
    ASSERT_EQ(OpenWindowsOf<ProjectInfo>(), 0);
    Click(30, 5);
    EXPECT_EQ(palette->activeZone, 3);
    EXPECT_EQ(OpenWindowsOf<ProjectInfo>(), 1);
    Drain();
}

} // namespace
