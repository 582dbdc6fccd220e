// Test support of the properties windows: the real start-up with a document, a clock the tests
// move by hand, control changes as the user makes them, the scene's bytes and the records of the
// last undo step.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "app/infowin/InfoWindows.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/document/Undo.h"
#include "tests/app/WorkSpaceTestSupport.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlTextEntry.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpsInstall.h"
#include "tests/fixtures/UndoRecords.h"

namespace infotest {

inline float gNow = 100.0f;
inline float FakeNow() {
    return gNow;
}

class InfoWindowTest : public wstest::WorkSpaceTest {
protected:
    void SetUp() override {
        OSIInstallControls();
        OSIInstallPopUps();
        WorkSpaceTest::SetUp();
        gNow = 100.0f;
        OSISetClockSource(&FakeNow);
        project = Project::Get();
        ASSERT_NE(project, nullptr);
        ASSERT_EQ(UndoReset(), kOSINoErr);
        // A document is open in the Composer, whose undo takes every step.
        WorkSpace::SetCurrent(Kind(WorkSpaceKind::kComposer));
    }
    void TearDown() override {
        while (ObjectInfoWindow()) {
            delete ObjectInfoWindow();
        }
        Pump();
        OSISetClockSource(nullptr);
        WorkSpaceTest::TearDown();
    }

    // The front properties window of the kind, or null.
    template <class W = ObjectInfo> static W* Front() {
        return dynamic_cast<W*>(OSIWindow::GetFront(false));
    }
    static ObjectInfo* ObjectInfoWindow() { return Front<ObjectInfo>(); }

    // The user types a value into a control: the value, then the change notice.
    static void Change(OSIWindow* w, int32_t id, float value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(w, c);
        // The user leaves the field for the window: the program has the focus again, and
        // the worker threads, held while an edit field had it, go on.
        HostSetFocus(w->GetHandle());
    }
    // The same for a whole number, which the field shows without decimals.
    static void ChangeInt(OSIWindow* w, int32_t id, int32_t value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        OSINotifyControlChanged(w, c);
        HostSetFocus(w->GetHandle());
    }
    // The text a number or text box shows.
    static std::string FieldText(OSIWindow* w, int32_t id) {
        auto* c = dynamic_cast<OSIControlTextEntry*>(w->GetControl(id));
        return c && c->GetEdit() ? HostGetWindowText(c->GetEdit()->GetHandle()) : "<no field>";
    }
    static void Press(OSIWindow* w, int32_t id) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        OSINotifyControlChanged(w, c);
    }
    // The clock moves on; sleepers look at it again.
    static void Advance(float seconds) {
        gNow += seconds;
        OSIWakeSleepingThreads();
    }
    // Pumps until the condition holds (true) or ten seconds have passed (a loaded machine) (false).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Time for the live-update thread to act if it were going to; then the queue is pumped.
    void Settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Pump();
    }

    // Every root object's whole record, in scene order.
    static std::vector<uint8_t> SceneBytes() {
        OSIFile f;
        EXPECT_EQ(f.OpenScratch(), kOSINoErr);
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            EXPECT_EQ(o->Write(&f, nullptr, 0xFFFFFFFF), kOSINoErr);
        std::vector<uint8_t> bytes(size_t(f.Length()));
        EXPECT_EQ(f.Seek(0, 0), kOSINoErr);
        if (!bytes.empty()) {
            EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), kOSINoErr);
        }
        (void)f.Close();
        return bytes;
    }

    // The (direction, event) of every record of the newest undo level.
    using Record = UndoRecordHead;
    static std::vector<Record> LastStepRecords() { return LastUndoStepRecords(); }
    static int32_t Steps() { return UndoStepCount(); }

    // A screenshot of the desk with the window on it, under build/screenshots.
    void Shot(const std::string& name) {
        Paint();
        std::filesystem::create_directories(BuildDir() + "/screenshots");
        EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/" + name));
    }

    // What building the window W on the object throws: the status when it throws one, kOther
    // for any other exception, kBuilt (the window deleted again) when nothing is thrown.
    static constexpr int kOther = -1, kBuilt = -2;
    template <class W> static int ThrownStatus(Object* object) {
        try {
            delete new W(object);
            return kBuilt;
        } catch (OSIErr status) {
            return status;
        } catch (...) {
            return kOther;
        }
    }

    std::string DeskMessage() { return desk->GetMessage().Std(); }
    static std::string ErrorText(int entry) {
        OSIString s;
        s.GetIndString(1000, int16_t(entry));
        return s.Std();
    }

    Project* project = nullptr;
};

} // namespace infotest
