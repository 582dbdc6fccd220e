// The spin thread of a model view: while the turntable of the view's record spins (modes 1 and
// 2) it posts the view one notification at most every 0.05 seconds, and the view turns on the
// user-interface thread. In every other mode it is suspended, and between two ticks it sleeps:
// a still turntable costs no processor time.
#pragma once
#include <atomic>
#include <memory>

#include "platform/events/OSIThread.h"

class ModelWindowParams;
class OSIWindow;

class TurntableSpin {
public:
    static constexpr float kTickSeconds = 0.05f;

    // Starts the thread for the window and its record, suspended unless the record spins.
    // Throws when the thread cannot be made.
    TurntableSpin(OSIWindow* window, ModelWindowParams* params);
    // Ends the thread (also while it is suspended) before anything else goes.
    ~TurntableSpin();
    TurntableSpin(const TurntableSpin&) = delete;
    TurntableSpin& operator=(const TurntableSpin&) = delete;

    // Suspends or resumes the thread when a mode change starts or stops the spin; other
    // changes leave it alone, so suspends and resumes come in pairs.
    void ModeChanged(int32_t oldMode, int32_t newMode);

    static bool Spins(int32_t mode);
    OSIThread* Thread() const { return thread_.get(); }
    float LastTick() const { return lastTick_.load(); }

private:
    static uint32_t Run(void* self);

    OSIWindow* window_;
    ModelWindowParams* params_;
    std::atomic<float> lastTick_;
    std::unique_ptr<OSIThread> thread_;
};
