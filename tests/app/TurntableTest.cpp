// The turntable tool in each mode on a workspace window's record, its two speed dialogs, and
// the spin thread's pacing.
#include <cmath>
#include <memory>

#include "app/views/PottersWheel.h"
#include "app/views/PottersWheelDialogs.h"
#include "app/views/TurntableSpin.h"
#include "app/views/WorkSpaceWindow.h"
#include "platform/events/OSIClock.h"
#include "tests/app/ViewsTestSupport.h"
#include "ui/controls/OSIControl.h"

namespace {

class TurntableTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        NewDocument();
        window.reset(new WorkSpaceWindow(3002, record));
        context.window = window.get();
        context.viewRotation.SetIdentity();
    }
    void TearDown() override {
        window.reset();
        ViewsTest::TearDown();
    }
    void Mode(int32_t mode) {
        record->SetTurntableModeField(mode);
        Project::Instance()->documentModified = 0;
    }
    // The gesture's mouse-down as the view fills it: start and previous from the current point.
    void Down(float x, float y) {
        context.currentPoint = {x, y};
        context.currentPlanePoint = ToolViewPlanePoint(context.currentPoint, 400, 400);
        context.StartGesture();
    }
    void MoveTo(float x, float y) {
        context.EndEvent();
        context.currentPoint = {x, y};
        context.currentPlanePoint = ToolViewPlanePoint(context.currentPoint, 400, 400);
    }
    static void ExpectMatrix(const OSIMatrix& got, const OSIMatrix& want) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[i], 2e-6f) << "element " << i;
    }

    // Listed in the tool set, which deletes it.
    PottersWheel& wheel = *new PottersWheel;
    std::unique_ptr<WorkSpaceWindow> window;
    ToolContext context;
};

TEST_F(TurntableTest, OffDoesNothing) {
    Mode(kTurntableOff);
    Down(100, 100);
    MoveTo(120, 90);
    EXPECT_EQ(wheel.MouseDown(&context), 0);
    EXPECT_EQ(wheel.MouseDrag(&context), 0);
    EXPECT_EQ(wheel.MouseStill(&context), 0);
    EXPECT_EQ(wheel.MouseUp(&context), 0);
    EXPECT_EQ(wheel.Idle(&context), 0);
    EXPECT_EQ(context.viewRotation.FindStandardView(), 0);
    EXPECT_EQ(context.currentPoint.x, 120.0f);
    EXPECT_EQ(Project::Instance()->documentModified, 0);
    EXPECT_EQ(wheel.AcceptsObject(nullptr), 0);
}

TEST_F(TurntableTest, VerticalSpinTurnsAboutY) {
    Mode(kTurntableVertical);
    EXPECT_EQ(record->verticalSpeed, -0.25f);
    EXPECT_EQ(wheel.Idle(&context), kToolRedrawQuick);
    OSIMatrix want;
    want.SetRotation(-0.1f, 0, 1, 0);
    ExpectMatrix(context.viewRotation, want);
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    // Every mouse event of a gesture takes one more step; the release answers 1.
    Down(10, 10);
    EXPECT_EQ(wheel.MouseDown(&context), kToolRedrawQuick);
    EXPECT_EQ(wheel.MouseUp(&context), kToolRedrawFull);
    OSIMatrix three;
    three.SetRotation(-0.3f, 0, 1, 0);
    ExpectMatrix(context.viewRotation, three);
    // The sign of the speed picks the direction; 0 turns nothing but still counts as a step.
    record->verticalSpeed = 0.5f;
    context.viewRotation.SetIdentity();
    EXPECT_EQ(wheel.Idle(&context), kToolRedrawQuick);
    want.SetRotation(0.2f, 0, 1, 0);
    ExpectMatrix(context.viewRotation, want);
}

TEST_F(TurntableTest, AllAxesSpinAppliesTheEulerStep) {
    Mode(kTurntableAllAxes);
    EXPECT_EQ(wheel.MouseStill(&context), kToolRedrawQuick);
    OSIMatrix want;
    want.SetEulerRotation(0.02f, 0.04f, 0.06f);
    ExpectMatrix(context.viewRotation, want);
    // Not a vertical step too: the vertical speed would have turned about y as well.
    EXPECT_EQ(Project::Instance()->documentModified, 1);
}

TEST_F(TurntableTest, DragTurnsTheViewAndPinsThePointer) {
    Mode(kTurntableDrag);
    Down(100, 100);
    EXPECT_EQ(wheel.MouseDown(&context), 0);
    // The drag right after the mouse-down in the same event: no motion, still pinned.
    EXPECT_EQ(wheel.MouseDrag(&context), kToolRedrawQuick);
    EXPECT_EQ(context.viewRotation.FindStandardView(), 0);
    MoveTo(110, 100);
    EXPECT_EQ(wheel.MouseDrag(&context), kToolRedrawQuick);
    // 0.1 radians about (0, -1, 0): the other way from the rotate tool.
    OSIMatrix want;
    want.SetRotation(0.1f, 0, -1, 0);
    ExpectMatrix(context.viewRotation, want);
    EXPECT_EQ(context.currentPoint.x, 100.0f);
    EXPECT_EQ(context.previousPoint.x, 100.0f);
    EXPECT_EQ(context.currentPlanePoint.x, context.startPlanePoint.x);
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    // Holding still keeps the pointer there and asks for a quick redraw; the release ends it.
    MoveTo(115, 103);
    EXPECT_EQ(wheel.MouseStill(&context), kToolRedrawQuick);
    EXPECT_EQ(context.currentPoint.x, 100.0f);
    EXPECT_EQ(context.currentPoint.y, 100.0f);
    EXPECT_EQ(wheel.MouseUp(&context), kToolRedrawFull);
    EXPECT_EQ(wheel.Idle(&context), 0);
}

TEST_F(TurntableTest, AWindowThatIsNoModelViewHasNoTurntable) {
    Mode(kTurntableVertical);
    context.window = gAppDesk;
    EXPECT_EQ(wheel.Idle(&context), 0);
    EXPECT_EQ(wheel.MouseUp(&context), 0);
    context.window = nullptr;
    EXPECT_EQ(wheel.MouseDown(&context), 0);
}

OSIControl* Item(OSIWindow* w, int32_t id) {
    OSIControl* c = w->GetControl(id);
    EXPECT_NE(c, nullptr) << "item " << id;
    return c;
}

float FloatOf(OSIWindow* w, int32_t id) {
    float v = -1;
    Item(w, id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
    return v;
}

int32_t IntOf(OSIWindow* w, int32_t id) {
    int32_t v = -1;
    Item(w, id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    return v;
}

void Change(OSIWindow* w, int32_t id) {
    OSIEvent e;
    e.message = id;
    e.control = w->GetControl(id);
    w->BeginDraw();
    w->ControlChanged(e);
    w->EndDraw();
}

TEST_F(TurntableTest, VerticalDialogShowsMagnitudeAndDirection) {
    PottersWheelVertical* d = PottersWheelVertical::Create(record);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(FloatOf(d, 2), 0.25f);
    EXPECT_EQ(IntOf(d, 3), 0);
    // Direction 1 keeps the sign positive.
    const int32_t one = 1;
    d->BeginDraw();
    Item(d, 3)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &one);
    d->EndDraw();
    Change(d, 3);
    EXPECT_FLOAT_EQ(record->verticalSpeed, 0.25f);
    const float half = 0.5f;
    Item(d, 2)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &half);
    Change(d, 2);
    EXPECT_FLOAT_EQ(record->verticalSpeed, 0.5f);
    // Item 0 closes it; from then on nothing is written into the record.
    Change(d, 0);
    EXPECT_EQ(d->Record(), nullptr);
    Change(d, 2);
    EXPECT_FLOAT_EQ(record->verticalSpeed, 0.5f);
    Drain();
    EXPECT_EQ(TurntableDialog::First(), nullptr);

    // A speed of 0 shows magnitude 0 and direction 1.
    record->verticalSpeed = 0.0f;
    d = PottersWheelVertical::Create(record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FloatOf(d, 2), 0.0f);
    EXPECT_EQ(IntOf(d, 3), 1);
    delete d;
}

TEST_F(TurntableTest, AllAxesDialogWritesAllThree) {
    PottersWheelAllAxes* d = PottersWheelAllAxes::Create(record);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(FloatOf(d, 1), 0.1f);
    EXPECT_FLOAT_EQ(FloatOf(d, 2), 0.2f);
    EXPECT_FLOAT_EQ(FloatOf(d, 3), 0.3f);
    const float v = -0.5f;
    Item(d, 3)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
    Change(d, 3);
    EXPECT_FLOAT_EQ(record->allAxesSpeeds[0], 0.1f);
    EXPECT_FLOAT_EQ(record->allAxesSpeeds[2], -0.5f);
    Change(d, 7); // any other item: nothing
    delete d;
}

// A dialog outliving its record (a new document replaced the records) lets go of it and closes.
TEST_F(TurntableTest, DialogsLetGoOfADeletedRecord) {
    ModelWindowParams* other = ModelWindowParams::Create();
    ASSERT_NE(other, nullptr);
    PottersWheelVertical* vertical = PottersWheelVertical::Create(other);
    PottersWheelAllAxes* axes = PottersWheelAllAxes::Create(other);
    PottersWheelVertical* kept = PottersWheelVertical::Create(record);
    ASSERT_TRUE(vertical && axes && kept);
    delete other;
    EXPECT_EQ(vertical->Record(), nullptr);
    EXPECT_EQ(axes->Record(), nullptr);
    EXPECT_EQ(kept->Record(), record);
    Change(vertical, 2); // would write into freed memory (ASan)
    Change(axes, 1);
    Drain();
    EXPECT_EQ(TurntableDialog::First(), kept);
    EXPECT_EQ(kept->NextDialog(), nullptr);
    // The close box lets go as well.
    OSIEvent e;
    kept->CloseRequest(e);
    EXPECT_EQ(kept->Record(), nullptr);
    Drain();
    EXPECT_EQ(TurntableDialog::First(), nullptr);
}

// The spin thread posts at most one notification every 0.05 s while the turntable spins, and
// none while it is still. Driven by a clock of the test's own; the notifications go to a
// window that counts them.
float gClock = 100.0f;
float TestClock() {
    return gClock;
}

class CountingWindow : public OSIWindow {
public:
    CountingWindow() : OSIWindow(0, 3) {}
    void Notify(OSIEvent&) override { ++notified; }
    int notified = 0;
};

TEST_F(TurntableTest, SpinThreadPacesByTimeAndSleepsWhenStill) {
    OSISetClockSource(&TestClock);
    gClock = 100.0f;
    Mode(kTurntableOff);
    CountingWindow target;
    // Delivered notifications since the last call (the thread takes its tick just before it
    // posts: a short wait lets the post land).
    auto delivered = [&] {
        OSIDelay(3);
        Drain();
        const int n = target.notified;
        target.notified = 0;
        return n;
    };
    // Waits (real time, at most 2 s) until the thread has taken the tick of time t.
    auto tickAt = [&](TurntableSpin& spin, float t) {
        for (int i = 0; i < 120 && spin.LastTick() != t; ++i)
            OSIDelay(1);
        return spin.LastTick() == t;
    };
    {
        TurntableSpin spin(&target, record);
        EXPECT_EQ(spin.LastTick(), 100.0f);
        EXPECT_EQ(spin.Thread()->Depth(), -1); // suspended from the start
        gClock = 200.0f;
        OSIDelay(6);
        EXPECT_EQ(delivered(), 0) << "a still turntable posts nothing";

        spin.ModeChanged(kTurntableOff, kTurntableVertical);
        Mode(kTurntableVertical);
        EXPECT_EQ(spin.Thread()->Depth(), 0);
        ASSERT_TRUE(tickAt(spin, 200.0f)); // due at once: 200 > 100.05
        EXPECT_EQ(delivered(), 1);
        // While the clock stands still nothing more comes, however long the thread runs.
        OSIDelay(12);
        EXPECT_EQ(delivered(), 0);
        // Two ticks while the first is still queued: the ring drops the second.
        gClock = 200.06f;
        ASSERT_TRUE(tickAt(spin, 200.06f));
        gClock = 200.2f;
        ASSERT_TRUE(tickAt(spin, 200.2f));
        EXPECT_EQ(delivered(), 1);
        // 0.04 s later is not due yet; a little over 0.05 s is.
        gClock = 200.24f;
        OSIDelay(6);
        EXPECT_EQ(spin.LastTick(), 200.2f);
        EXPECT_EQ(delivered(), 0);
        gClock = 200.26f;
        ASSERT_TRUE(tickAt(spin, 200.26f));
        EXPECT_EQ(delivered(), 1);
        // Mode 1 to 2 keeps it running; 2 to 3 suspends it; 3 to 0 leaves it suspended.
        spin.ModeChanged(kTurntableVertical, kTurntableAllAxes);
        EXPECT_EQ(spin.Thread()->Depth(), 0);
        spin.ModeChanged(kTurntableAllAxes, kTurntableDrag);
        Mode(kTurntableDrag);
        EXPECT_EQ(spin.Thread()->Depth(), -1);
        spin.ModeChanged(kTurntableDrag, kTurntableOff);
        EXPECT_EQ(spin.Thread()->Depth(), -1);
        gClock = 300.0f;
        OSIDelay(6);
        EXPECT_EQ(delivered(), 0);
        // Ended while suspended: the destructor does not hang.
    }
    OSISetClockSource(nullptr);
}

} // namespace
