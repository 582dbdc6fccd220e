// A Tin's properties window never stays: without a key the refusal is reported first, with one
// the half-built window is taken down again without leaving anything behind.
#include "app/infowin/TinInfo.h"
#include "geometry/tin/Tin.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
class TinInfoTest : public InfoWindowTest {
protected:
    Tin* KeyedTin() {
        Tin* t = Tin::Create();
        EXPECT_NE(t, nullptr);
        if (t) {
            EXPECT_EQ(t->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        }
        return t;
    }
};
} // namespace

TEST_F(TinInfoTest, WithoutAKeyTheStatusIsReportedAndNoWindowOpens) {
    Tin* t = KeyedTin();
    ASSERT_NE(t, nullptr);
    project->SetTime(2.0f); // the only key is at 0
    OSIWindow* front = OSIWindow::GetFront(false);
    const int beeps = HostBeepCount();
    t->OpenInfoWindow();
    Pump();
    EXPECT_EQ(ObjectInfoWindow(), nullptr);
    EXPECT_EQ(OSIWindow::GetFront(false), front);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(DeskMessage(), ErrorText(3));
    EXPECT_EQ(ThrownStatus<TinInfo>(t), kInfoNoKeyFrame);
}

TEST_F(TinInfoTest, WithAKeyTheWindowIsTakenDownAgain) {
    Tin* t = KeyedTin();
    ASSERT_NE(t, nullptr);
    desk->SetMessage(OSIString("before"));
    OSIWindow* front = OSIWindow::GetFront(false);
    const int beeps = HostBeepCount();
    const std::vector<uint8_t> before = SceneBytes();
    for (int i = 0; i < 3; ++i) {
        t->OpenInfoWindow();
        Pump();
        EXPECT_EQ(ObjectInfoWindow(), nullptr);
    }
    EXPECT_EQ(OSIWindow::GetFront(false), front);
    // Handled: no beep of an object without a window, no error shown, nothing changed.
    EXPECT_EQ(HostBeepCount(), beeps);
    EXPECT_EQ(DeskMessage(), "before");
    EXPECT_EQ(SceneBytes(), before);
    EXPECT_EQ(Steps(), 0);
    // Not the keyframe refusal, and not a window either.
    EXPECT_EQ(ThrownStatus<TinInfo>(t), kOther);
    // The half-built windows left the list of open windows: letting go of them all touches
    // nothing freed (the sanitiser would see it), and their threads are gone.
    InfoWindowList::LetGoAll();
    Pump();
    EXPECT_EQ(ObjectInfoWindow(), nullptr);
}
