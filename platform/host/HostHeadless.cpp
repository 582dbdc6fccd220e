// Headless back end: no OS window; the screen is the core's image and input is scripted.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/host/HostBackendImpl.h"

namespace {

// Answers the back end's calls without an OS. Drawing, icon and cursor calls do nothing, and the
// clipboard is a plain string kept in the process.
class Headless final : public HostBackendImpl {
public:
    bool Open(int*, int*) override { return true; }
    void Pump() override {}
    void Wait(int milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex_);
        // A negative time waits without limit. The flag, not the notification, ends the wait, so a
        // Wake that came before Wait still counts and a spurious wake-up does not end it.
        if (milliseconds < 0)
            cv_.wait(lock, [this] { return woken_; });
        else
            cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return woken_; });
        // Cleared under the lock, so several wakes before this point end one wait together.
        woken_ = false;
    }
    void Wake() override {
        {
            // Setting the flag under the mutex keeps a wake from slipping in between Wait's test
            // and its sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
        }
        cv_.notify_one();
    }
    void Present(const HostPixels&) override {}
    bool ReadBack(const HostPixels& presented, HostPixels* out) override {
        *out = presented;
        return true;
    }
    void SetMinimized(bool) override {}
    void Bell() override {}
    void Raise() override {}
    void SetCursorImage(const uint32_t*, int, int) override {}
    void SetIcon(const uint32_t*, int, int) override {}
    void SetClipboard(const std::string& utf8) override { clipboard_ = utf8; }
    std::string GetClipboard() override { return clipboard_; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    std::string clipboard_;
};

} // namespace

std::unique_ptr<HostBackendImpl> HostMakeHeadless() {
    return std::make_unique<Headless>();
}
