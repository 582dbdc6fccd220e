// Work spread over the machine's cores for kernels whose items are independent: a parallel loop
// over index ranges, and one task run beside the caller until it is joined. Both fall back to
// the calling thread when no helper thread can be had, so a result never depends on threads.
#pragma once
#include <cstdint>
#include <functional>
#include <thread>

// The most threads a parallel loop uses, the calling one included (at least 1).
int OSIParallelThreads();
// Tests: caps the threads of every later loop (0 puts back the machine's count).
void OSISetParallelThreadsForTesting(int n);

// Runs body(begin, end) over [0, n) in contiguous ranges of at least `grain` items, on the
// calling thread and helpers, and returns when every range is done. Ranges run at the same time
// in no set order: the body writes only what belongs to its own items and must not throw.
// Fewer than two grains of work run in one call on the calling thread.
void OSIParallelRun(int64_t n, int64_t grain, void (*body)(void*, int64_t, int64_t), void* context);
template <class Body> void OSIParallelFor(int64_t n, int64_t grain, Body&& body) {
    OSIParallelRun(
        n, grain, [](void* b, int64_t begin, int64_t end) { (*static_cast<Body*>(b))(begin, end); },
        &body);
}

// A function run on a thread of its own from construction until Join (the destructor joins
// too). Without a thread it runs at once, inside the constructor. It must not throw.
class OSIBackgroundTask {
public:
    explicit OSIBackgroundTask(std::function<void()> work);
    ~OSIBackgroundTask() { Join(); }
    OSIBackgroundTask(const OSIBackgroundTask&) = delete;
    OSIBackgroundTask& operator=(const OSIBackgroundTask&) = delete;
    void Join();

private:
    std::thread thread_;
};
