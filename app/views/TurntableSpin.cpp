#include "app/views/TurntableSpin.h"

#include "app/views/WorkSpaceWindowParams.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIPostEvent.h"

namespace {
// How long the thread sleeps when it finds the turntable still: only in the moments around a
// mode change, since it is suspended otherwise.
constexpr double kStillSeconds = 0.25;
constexpr double kPastDue = 0.001;
// Lowest of the five priority levels.
constexpr uint32_t kSpinThreadFlags = 0;
} // namespace

TurntableSpin::TurntableSpin(OSIWindow* window, ModelWindowParams* params)
    : window_(window), params_(params), lastTick_(OSIGetSeconds()) {
    thread_.reset(new OSIThread(&TurntableSpin::Run, this, kSpinThreadFlags));
    if (!Spins(params_->TurntableMode())) thread_->Suspend();
}

TurntableSpin::~TurntableSpin() {
    thread_.reset();
}

bool TurntableSpin::Spins(int32_t mode) {
    return mode == kTurntableVertical || mode == kTurntableAllAxes;
}

void TurntableSpin::ModeChanged(int32_t oldMode, int32_t newMode) {
    if (Spins(oldMode) && !Spins(newMode)) thread_->Suspend();
    if (!Spins(oldMode) && Spins(newMode)) thread_->Resume();
}

uint32_t TurntableSpin::Run(void* self) {
    auto* spin = static_cast<TurntableSpin*>(self);
    ModelWindowParams* params = spin->params_;
    for (;;) {
        // Every sleep is a safe point where a suspend or the end takes the thread.
        if (!Spins(params->TurntableMode())) {
            OSIThreadSleep(kStillSeconds);
            continue;
        }
        const float now = OSIGetSeconds();
        const float due = spin->lastTick_.load() + kTickSeconds;
        if (now > due) {
            spin->lastTick_.store(now);
            // Dropped while the last one is still queued: at most one waits at any time.
            OSIPostNotification(spin->window_, 0);
            OSIThreadSleep(kTickSeconds);
        } else {
            // A little past the due time, so the next reading is strictly later.
            OSIThreadSleep(double(due - now) + kPastDue);
        }
    }
}
