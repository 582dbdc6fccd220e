// Worker threads with counted suspend and resume, and the one recursive global mutex.
// Suspend and terminate are cooperative: a worker pauses or ends at its next safe point,
// which is taking the global mutex or calling OSIThreadYield, never inside the allocator or
// a library. A worker that holds the global mutex is never paused or ended.
#pragma once
#include <cstdint>
#include <memory>
#include <thread>

class OSIThread {
public:
    using Routine = uint32_t (*)(void* parameter);

    // A started thread, or null when it cannot be created.
    static OSIThread* Create(Routine routine, void* parameter, uint32_t flags);
    // Throws when the thread cannot be created; nothing enters the list then.
    OSIThread(Routine routine, void* parameter, uint32_t flags);
    // Ends the thread at its next safe point, waits for it, and leaves the list.
    ~OSIThread();
    OSIThread(const OSIThread&) = delete;
    OSIThread& operator=(const OSIThread&) = delete;

    void Suspend();
    void Resume();

    bool HasHandle() const { return thread_.joinable(); }
    uint32_t Id() const { return id_; }
    uint32_t Flags() const { return flags_; }
    int32_t Depth() const { return depth_; }
    OSIThread* Next() const { return next_; }
    static OSIThread* First();

    static constexpr uint32_t kPriorityMask = 0x07;
    static constexpr uint32_t kWasSuspended = 0x08;

    // Makes the next construction fail as if the system refused a thread.
    static void FailNextCreateForTesting();

    struct Control;

private:
    void Terminate();
    void Unlink();

    std::shared_ptr<Control> control_;
    std::thread thread_;
    uint32_t id_ = 0;
    uint32_t flags_ = 0;
    int32_t depth_ = 0;
    OSIThread* next_ = nullptr;
};

void OSISuspendAllThreads();
void OSIResumeAllThreads();
int16_t OSIInitThreads();
void OSIKillAllThreads();

void OSILockGlobalMutex();
void OSIUnlockGlobalMutex();
// Holds the global mutex for the length of a scope.
class OSIGlobalLock {
public:
    OSIGlobalLock() { OSILockGlobalMutex(); }
    ~OSIGlobalLock() { OSIUnlockGlobalMutex(); }
    OSIGlobalLock(const OSIGlobalLock&) = delete;
    OSIGlobalLock& operator=(const OSIGlobalLock&) = delete;
};
// Renderers call this between steps: the explicit safe point of a worker.
void OSIThreadYield();
// A worker's wait of up to the given seconds, at a safe point: a suspend or terminate request
// or OSIWakeSleepingThreads ends it early. Workers that only have work now and then sleep here
// instead of polling.
void OSIThreadSleep(double seconds);
// The number of OSIWakeSleepingThreads calls so far. A worker that takes it before looking at
// what it watches and then sleeps with OSIThreadSleepSince misses no wake in between: one that
// came after the count ends the sleep at once.
uint64_t OSIWakeCount();
void OSIThreadSleepSince(double seconds, uint64_t wakeCount);
// Ends every OSIThreadSleep in progress (any thread): something a sleeper may watch changed.
void OSIWakeSleepingThreads();
// Idle hook of the event pump; nothing to do on this platform.
void OSIThreadIdle();
