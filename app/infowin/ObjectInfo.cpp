// The info window base: construction rule, the live update and the OK / Cancel protocol.
#include "app/infowin/ObjectInfo.h"

#include "app/desk/ErrorReport.h"
#include "app/infowin/EditSnapshot.h"
#include "app/infowin/InfoWindowSupport.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/document/Undo.h"
#include "scene/object/Object.h"

namespace {
// Lowest of the five priority levels.
constexpr uint32_t kLiveThreadFlags = 0;
// The thread's longest nap while nothing is scheduled; a schedule wakes it at once.
constexpr double kIdleSeconds = 5.0;
// A little past the deadline, so the next reading of the clock is strictly later.
constexpr double kPastDue = 0.001;
constexpr int32_t kLiveUpdateKey = 1;
} // namespace

ObjectInfo::ObjectInfo(Object* object, uint16_t windowId)
    : OSIWindow(windowId, kCloseBox), object_(object) {
    if (!object_->FindKeyFrameAt(InfoCurrentTime())) {
        ReportError(kInfoNoKeyFrame);
        throw OSIErr(kInfoNoKeyFrame);
    }
    opening_.Take(object_);
    thread_.reset(new OSIThread(&ObjectInfo::LiveUpdateThread, this, kLiveThreadFlags));
}

ObjectInfo::~ObjectInfo() {
    // The thread ends first: nothing is posted for this window once it has gone.
    thread_.reset();
    if (!closing_) RestorePreview();
}

void ObjectInfo::ScheduleLiveUpdate(const OSIEvent& event) {
    deadline_.store(event.when + kLiveUpdateDelay);
    pending_.store(1);
    OSIWakeSleepingThreads();
}

uint32_t ObjectInfo::LiveUpdateThread(void* self) {
    auto* w = static_cast<ObjectInfo*>(self);
    for (;;) {
        // Every sleep is a safe point: the window's destructor ends the thread there.
        if (!w->pending_.load()) {
            OSIThreadSleep(kIdleSeconds);
            continue;
        }
        const float deadline = w->deadline_.load();
        const float now = OSIGetSeconds();
        if (now > deadline) {
            w->pending_.store(0);
            OSIPostNotification(w, kLiveUpdateKey);
        } else {
            OSIThreadSleep(double(deadline - now) + kPastDue);
        }
    }
}

void ObjectInfo::Notify(OSIEvent& event) {
    if (event.message != kLiveUpdateKey || closing_ || !Object::IsInScene(object_)) return;
    {
        InfoSceneLock lock;
        ApplyLivePreview(*this, object_);
        previewed_ = true;
    }
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void ObjectInfo::RestorePreview() {
    if (!previewed_ || !Object::IsInScene(object_)) return;
    InfoSceneLock lock;
    opening_.Put(object_);
    previewed_ = false;
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void ObjectInfo::HandleControl(OSIEvent& event, bool previewed) {
    if (closing_) return;
    switch (event.message) {
    case kInfoOK:
        Accept();
        break;
    case kInfoCancel:
        Cancel();
        break;
    default:
        if (previewed) ScheduleLiveUpdate(event);
        break;
    }
}

void ObjectInfo::Accept() {
    if (!Object::IsInScene(object_)) {
        Cancel();
        return;
    }
    const float t = InfoCurrentTime();
    ObjectKF* key = object_->FindKeyFrameAt(t);
    if (!key) {
        // The time has moved off the key since the window opened: nothing is stored.
        ReportError(kInfoNoKeyFrame);
        return;
    }
    InfoSceneLock lock;
    pending_.store(0);
    // The undo records see the object as it was before the preview.
    RestorePreview();
    if (JournalInfoEdit(object_, key, t, UndoRecords(), [this] { StorePages(); })) {
        WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
        return; // reported; the window stays for another try
    }
    (void)object_->SetTime(t, kKeyPartsAll);
    Close();
}

void ObjectInfo::Cancel() {
    // The preview is put back exactly, rather than the object evaluated again from its keys:
    // that would also drop any change of the object made before the window opened.
    RestorePreview();
    Close();
}

void ObjectInfo::Close() {
    closing_ = true;
    pending_.store(0);
    OSIPostCloseWindow(this);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void ObjectInfo::LetGo() {
    thread_.reset();
    if (closing_) return;
    closing_ = true; // the object is going: nothing is put back or stored
    OSIPostCloseWindow(this);
}
