// Threads on std::thread with cooperative pause and stop points, and the global mutex.
#include "platform/events/OSIThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/host/Host.h"

struct OSIThread::Control {
    bool suspended = false; // both guarded by the global mutex's inner lock
    bool terminate = false;
};

namespace {

// The global mutex: recursive for its owner. Paused and sleeping workers wait on conditions of
// their own, which the mutex's comings and goings do not touch: an idle program's mutex traffic
// (the desk's fade steps, drawing) wakes none of them.
struct GlobalMutex {
    std::mutex inner;
    std::condition_variable cv;
    std::thread::id owner;
    int count = 0;
    std::condition_variable paused;
    std::condition_variable sleepers;
    uint64_t wakes = 0; // counts OSIWakeSleepingThreads calls
};

GlobalMutex& Global() {
    static GlobalMutex g;
    return g;
}

// Thrown at a safe point to unwind a terminated worker; deliberately not a std::exception.
struct ThreadTerminated {};

thread_local OSIThread::Control* tControl = nullptr;
OSIThread* gFirst = nullptr;
std::atomic<uint32_t> gNextId{1};
bool gFailNextCreate = false;

// With the inner lock held: pauses a suspended worker and ends a terminated one. A thread
// that owns the global mutex is at no safe point, so it goes on.
void SafePoint(std::unique_lock<std::mutex>& lock) {
    OSIThread::Control* c = tControl;
    if (!c) return;
    GlobalMutex& g = Global();
    if (g.count > 0 && g.owner == std::this_thread::get_id()) return;
    for (;;) {
        if (c->terminate) throw ThreadTerminated{};
        if (!c->suspended) return;
        g.paused.wait(lock);
    }
}

// Ending while owning the mutex abandons it; the next waiter gets it.
void ReleaseIfOwned() {
    GlobalMutex& g = Global();
    std::lock_guard<std::mutex> lock(g.inner);
    if (g.count > 0 && g.owner == std::this_thread::get_id()) {
        g.count = 0;
        g.owner = {};
        g.cv.notify_all();
    }
}

void RunWorker(std::shared_ptr<OSIThread::Control> control, OSIThread::Routine routine,
               void* parameter, int level) {
    tControl = control.get();
    HostSetThreadPriority(level);
    try {
        {
            std::unique_lock<std::mutex> lock(Global().inner);
            SafePoint(lock);
        }
        routine(parameter);
    } catch (const ThreadTerminated&) {
    }
    ReleaseIfOwned();
    tControl = nullptr;
}

// Changes a worker's pause or stop request and wakes it; callers hold the global mutex.
template <typename F> void Signal(F change) {
    GlobalMutex& g = Global();
    {
        std::lock_guard<std::mutex> lock(g.inner);
        change();
    }
    g.cv.notify_all(); // a worker waiting for the mutex meets its safe point
    g.paused.notify_all();
    g.sleepers.notify_all();
}

} // namespace

void OSILockGlobalMutex() {
    GlobalMutex& g = Global();
    std::unique_lock<std::mutex> lock(g.inner);
    const auto me = std::this_thread::get_id();
    if (g.count > 0 && g.owner == me) {
        ++g.count;
        return;
    }
    for (;;) {
        SafePoint(lock);
        if (g.count == 0) {
            g.owner = me;
            g.count = 1;
            return;
        }
        g.cv.wait(lock);
    }
}

void OSIUnlockGlobalMutex() {
    GlobalMutex& g = Global();
    std::lock_guard<std::mutex> lock(g.inner);
    if (g.count == 0 || g.owner != std::this_thread::get_id()) return;
    if (--g.count == 0) {
        g.owner = {};
        g.cv.notify_all();
    }
}

void OSIThreadYield() {
    std::unique_lock<std::mutex> lock(Global().inner);
    SafePoint(lock);
}

namespace {
void Sleep(double seconds, const uint64_t* since) {
    GlobalMutex& g = Global();
    std::unique_lock<std::mutex> lock(g.inner);
    SafePoint(lock);
    const uint64_t wakes = since ? *since : g.wakes;
    const OSIThread::Control* c = tControl;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(std::max(seconds, 0.0)));
    g.sleepers.wait_until(
        lock, until, [&] { return g.wakes != wakes || (c && (c->terminate || c->suspended)); });
    SafePoint(lock);
}
} // namespace

void OSIThreadSleep(double seconds) {
    Sleep(seconds, nullptr);
}

uint64_t OSIWakeCount() {
    GlobalMutex& g = Global();
    std::lock_guard<std::mutex> lock(g.inner);
    return g.wakes;
}

void OSIThreadSleepSince(double seconds, uint64_t wakeCount) {
    Sleep(seconds, &wakeCount);
}

void OSIWakeSleepingThreads() {
    GlobalMutex& g = Global();
    {
        std::lock_guard<std::mutex> lock(g.inner);
        ++g.wakes;
    }
    g.sleepers.notify_all();
}

void OSIThreadIdle() {}

OSIThread* OSIThread::Create(Routine routine, void* parameter, uint32_t flags) {
    try {
        return new OSIThread(routine, parameter, flags);
    } catch (...) {
        return nullptr;
    }
}

OSIThread::OSIThread(Routine routine, void* parameter, uint32_t flags)
    : control_(std::make_shared<Control>()), flags_(flags & ~kWasSuspended) {
    if (gFailNextCreate) {
        gFailNextCreate = false;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    // Stacks keep the system default size.
    thread_ = std::thread(RunWorker, control_, routine, parameter, int(flags_ & kPriorityMask));
    id_ = gNextId++;
    next_ = gFirst;
    gFirst = this;
}

OSIThread::~OSIThread() {
    Terminate();
    Unlink();
}

void OSIThread::Terminate() {
    if (!thread_.joinable()) return;
    OSILockGlobalMutex();
    Signal([this] { control_->terminate = true; });
    OSIUnlockGlobalMutex();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void OSIThread::Unlink() {
    for (OSIThread** p = &gFirst; *p; p = &(*p)->next_)
        if (*p == this) {
            *p = next_;
            break;
        }
    next_ = nullptr;
}

void OSIThread::Suspend() {
    if (!thread_.joinable()) return;
    if (depth_ == 0) {
        OSILockGlobalMutex();
        Signal([this] { control_->suspended = true; });
        flags_ |= kWasSuspended;
        OSIUnlockGlobalMutex();
    }
    --depth_;
}

void OSIThread::Resume() {
    if (!thread_.joinable()) return;
    if (depth_ < -1) {
        ++depth_;
    } else if (depth_ == -1) {
        depth_ = 0;
        OSILockGlobalMutex();
        Signal([this] { control_->suspended = false; });
        OSIUnlockGlobalMutex();
    }
}

OSIThread* OSIThread::First() {
    return gFirst;
}

void OSIThread::FailNextCreateForTesting() {
    gFailNextCreate = true;
}

void OSISuspendAllThreads() {
    for (OSIThread* t = gFirst; t; t = t->Next())
        t->Suspend();
}

void OSIResumeAllThreads() {
    for (OSIThread* t = gFirst; t; t = t->Next())
        t->Resume();
}

int16_t OSIInitThreads() {
    OSIKillAllThreads();
    return 0;
}

void OSIKillAllThreads() {
    while (gFirst)
        delete gFirst;
}
