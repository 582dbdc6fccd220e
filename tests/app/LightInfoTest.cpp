// The light properties windows: the keyframe rule, the preview one second after the last change,
// OK as one undo step of eight records, Cancel and the close box putting the preview back.
#include <fstream>

#include "scene/light/LightKinds.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
// Shared setup for the tests of one light's window. A test keys a spot light, opens its window,
// edits controls by number with Change and moves the clock with Advance, then checks the outcome
// twice: SceneBytes for the scene data and Settings for the values the light shows now.
class LightInfoTest : public InfoWindowTest {
protected:
    // The key goes at the project's current time, so a test that needs the light keyed elsewhere
    // must move the time before calling this.
    LightSpot* KeyedSpot() {
        LightSpot* l = LightSpot::Create();
        EXPECT_NE(l, nullptr);
        // Set before the key is made, so the key holds it: later checks count on x starting at 0
        // and on undo bringing y back to 200.
        l->position = {0.0f, 200.0f, 200.0f};
        EXPECT_EQ(l->SetKeyFrameAt(project->currentTime, kKeyPartsAll), kOSINoErr);
        return l;
    }
    // The light's present (not keyed) settings, as the views and a render see them.
    static std::vector<float> Settings(const Light* l) {
        // Thirteen values in a fixed order, compared exactly as a vector. A light property left
        // out of this list could change without the Settings checks noticing.
        return {l->position.x,     l->position.y,     l->position.z,      l->target.x, l->target.y,
                l->target.z,       l->colour.r,       l->colour.g,        l->colour.b, l->intensity,
                l->outerConeAngle, l->innerConeAngle, l->softShadowRadius};
    }
};
} // namespace

TEST_F(LightInfoTest, NoKeyFrameAtTheCurrentTimeReportsAndOpensNothing) {
    LightSpot* l = KeyedSpot();
    project->SetTime(5.0f); // the light's only key is at 0
    const int beeps = HostBeepCount();
    l->OpenInfoWindow();
    Pump();
    EXPECT_EQ(ObjectInfoWindow(), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(DeskMessage(), ErrorText(3)); // the text of 19248
    EXPECT_EQ(ThrownStatus<LightSpotInfo>(l), kInfoNoKeyFrame);
    // Back at the key's time the same light opens its window, so the refusal above came from the
    // time alone.
    project->SetTime(0.0f);
    l->OpenInfoWindow();
    EXPECT_NE(Front<LightSpotInfo>(), nullptr);
}

TEST_F(LightInfoTest, PreviewComesOneSecondAfterTheLastChange) {
    LightSpot* l = KeyedSpot();
    l->OpenInfoWindow();
    LightSpotInfo* w = Front<LightSpotInfo>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->FloatValue(201), 100.0f); // intensity 1 shown as 100
    Change(w, 100, 10.0f);
    Advance(0.5f);
    Change(w, 201, 250.0f); // half a second later: the deadline moves on
    // The clock now stands at 1.4 seconds: more than a second after the first change, but short of
    // the 1.5 that the second change at 0.5 set. A deadline that did not move would already have
    // shown x as 10.
    Advance(0.9f);
    Settle();
    EXPECT_FLOAT_EQ(l->position.x, 0.0f) << "no preview before a second after the last change";
    Advance(0.2f);
    // The update waits on a thread, so the test pumps until the value appears rather than
    // expecting it straight after Advance.
    ASSERT_TRUE(PumpUntil([&] { return l->position.x == 10.0f; }));
    // 250 in the window divided by 100; one preview carries both edits.
    EXPECT_FLOAT_EQ(l->intensity, 2.5f);
    EXPECT_FALSE(w->UpdatePending());
    EXPECT_EQ(Steps(), 0) << "the preview records nothing";
}

TEST_F(LightInfoTest, CancelAndTheCloseBoxPutThePreviewBack) {
    for (bool closeBox : {false, true}) {
        LightSpot* l = KeyedSpot();
        // Taken once the light exists and is keyed, so any difference later comes from the window.
        const std::vector<uint8_t> before = SceneBytes();
        const std::vector<float> settings = Settings(l);
        l->OpenInfoWindow();
        LightSpotInfo* w = Front<LightSpotInfo>();
        ASSERT_NE(w, nullptr);
        Change(w, 100, -35.0f);
        Change(w, 400, 20.0f);
        Advance(1.5f);
        ASSERT_TRUE(PumpUntil([&] { return l->position.x == -35.0f; }));
        // Makes sure the preview really altered the light; otherwise the restore checks below
        // would pass with nothing to restore.
        EXPECT_NE(Settings(l), settings);
        if (closeBox) {
            OSIPostCloseWindow(w); // what the close box's request does
        } else {
            Press(w, kInfoCancel);
        }
        Pump();
        EXPECT_EQ(Front<LightSpotInfo>(), nullptr);
        EXPECT_EQ(SceneBytes(), before) << (closeBox ? "close box" : "Cancel");
        EXPECT_EQ(Settings(l), settings);
        EXPECT_EQ(Steps(), 0);
        delete l;
    }
}

TEST_F(LightInfoTest, OKIsOneStepOfEightRecordsAndUndoes) {
    LightSpot* l = KeyedSpot();
    l->OpenInfoWindow();
    LightSpotInfo* w = Front<LightSpotInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 101, 75.0f);
    Advance(1.5f);
    // Waits for the preview before OK, so the light already shows 75 when the step is recorded.
    // Undo must still return to 200, the value before the preview.
    ASSERT_TRUE(PumpUntil([&] { return l->position.y == 75.0f; }));
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(Front<LightSpotInfo>(), nullptr);
    EXPECT_EQ(Steps(), 1);
    const std::vector<Record> r = LastStepRecords();
    // Stops the test on a wrong count, since the loop below indexes all eight records.
    ASSERT_EQ(r.size(), 8u);
    const OSIType events[4] = {kUndoChange, kUndoChange, kUndoChangeKey, kUndoChangeKey};
    // Records 0 to 3 are the undo half and 4 to 7 the redo half; i % 4 checks both halves against
    // the same order of events, two changes and then two key changes.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(r[i].direction, i < 4 ? kUndoDirection : kRedoDirection) << i;
        EXPECT_EQ(r[i].event, events[i % 4]) << i;
    }
    // Stored in the key: another time and back keeps it.
    project->SetTime(0.0f);
    EXPECT_FLOAT_EQ(l->position.y, 75.0f);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_FLOAT_EQ(l->position.y, 200.0f);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_FLOAT_EQ(l->position.y, 75.0f);
}

TEST_F(LightInfoTest, SpotInnerAngleAboveTheOuterOneIsLowered) {
    LightSpot* l = KeyedSpot();
    l->OpenInfoWindow();
    LightSpotInfo* w = Front<LightSpotInfo>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->FloatValue(401), 60.0f);
    EXPECT_FLOAT_EQ(w->FloatValue(400), 40.0f);
    // The inner angle goes to 70 and the outer one to 50, so the inner one must come down to 50.
    Change(w, 400, 70.0f);
    Change(w, 401, 50.0f);
    Advance(1.5f);
    ASSERT_TRUE(PumpUntil([&] { return l->outerConeAngle == 50.0f; }));
    EXPECT_FLOAT_EQ(l->innerConeAngle, 50.0f) << "the preview clamps too";
    Press(w, kInfoOK);
    Pump();
    project->SetTime(0.0f);
    EXPECT_FLOAT_EQ(l->outerConeAngle, 50.0f);
    EXPECT_FLOAT_EQ(l->innerConeAngle, 50.0f);
}

TEST_F(LightInfoTest, WindowClosedWhileAnUpdateWaitsEndsItsThread) {
    LightSpot* l = KeyedSpot();
    const std::vector<uint8_t> before = SceneBytes();
    const std::vector<float> settings = Settings(l);
    l->OpenInfoWindow();
    LightSpotInfo* w = Front<LightSpotInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 100, 55.0f);
    EXPECT_TRUE(w->UpdatePending());
    // Deleted directly, with neither OK nor Cancel pressed, so the window's destruction alone has
    // to deal with the waiting update.
    delete w; // the thread is asleep until the deadline
    // Goes well past the one-second deadline, so an update that outlived the window would show in
    // the checks below.
    Advance(2.0f);
    Settle();
    EXPECT_EQ(SceneBytes(), before);
    EXPECT_EQ(Settings(l), settings);
    EXPECT_EQ(OSIPostQueuedCount(), 0);
}

TEST_F(LightInfoTest, UndoFailureIsReportedAndTheEditNotApplied) {
    LightSpot* l = KeyedSpot();
    l->OpenInfoWindow();
    LightSpotInfo* w = Front<LightSpotInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 100, 99.0f);
    const std::vector<uint8_t> before = SceneBytes();
    // The change to 99 is still waiting for its preview here, so these are the keyed values, with
    // x at 0.
    const std::vector<float> settings = Settings(l);
    // The journal's folder cannot be made: a file stands where it goes.
    const std::string blocked = dir.File("blocked");
    { std::ofstream(SystemPath(blocked)) << "x"; }
    OSISetUserResourceFolder(blocked + "/inside");
    const int beeps = HostBeepCount();
    Press(w, kInfoOK);
    Pump();
    // Put back before the second OK, which needs a usable folder to record its step.
    OSISetUserResourceFolder(dir.File("user"));
    EXPECT_GT(HostBeepCount(), beeps);
    EXPECT_EQ(SceneBytes(), before) << "nothing stored";
    EXPECT_EQ(Settings(l), settings);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Front<LightSpotInfo>(), w) << "the window stays for another try";
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(Steps(), 1);
    EXPECT_FLOAT_EQ(l->position.x, 99.0f);
}

TEST_F(LightInfoTest, ConfirmAfterTheTimeLeftTheKeyChangesNothing) {
    LightSpot* l = KeyedSpot();
    l->OpenInfoWindow();
    LightSpotInfo* w = Front<LightSpotInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 100, 12.0f);
    // Assigned directly instead of through SetTime, so OK itself has to notice that the only key,
    // at 0, is not at the current time.
    project->currentTime = 3.0f; // moved by something else while the window is open
    const std::vector<uint8_t> before = SceneBytes();
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(DeskMessage(), ErrorText(3));
    EXPECT_EQ(SceneBytes(), before);
    EXPECT_EQ(Steps(), 0);
    // Still one key: OK did not make a new one at 3 to hold the edit.
    EXPECT_EQ(l->CountKeyFrames(), 1);
}

TEST_F(LightInfoTest, LightWindowsOnScreen) {
    LightParallel* p = LightParallel::Create();
    LightRadial* r = LightRadial::Create();
    LightSpot* s = KeyedSpot();
    // A light's window opens only with a key at the current time, so these two are keyed at 0 as
    // well.
    ASSERT_EQ(p->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    ASSERT_EQ(r->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    r->OpenInfoWindow();
    LightRadialInfo* radial = Front<LightRadialInfo>();
    ASSERT_NE(radial, nullptr);
    EXPECT_FALSE(radial->Has(110)) << "the radial light has no target";
    s->OpenInfoWindow();
    ASSERT_NE(Front<LightSpotInfo>(), nullptr);
    EXPECT_EQ(Front<LightSpotInfo>()->GetTitle().Std(), s->name.Std());
    Shot("info-light-spot.png");
}
