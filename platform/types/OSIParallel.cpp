// Parallel loops on short-lived helper threads: a loop's ranges are taken in turn from a shared
// counter, so a slow range does not hold the others up.
#include "platform/types/OSIParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace {
constexpr int kMostThreads = 8;
std::atomic<int> gThreadCap{0};

struct Loop {
    int64_t n = 0, chunk = 0;
    void (*body)(void*, int64_t, int64_t) = nullptr;
    void* context = nullptr;
    std::atomic<int64_t> next{0};

    void Work() {
        for (;;) {
            const int64_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= n) return;
            body(context, begin, std::min(n, begin + chunk));
        }
    }
};
} // namespace

int OSIParallelThreads() {
    const int cap = gThreadCap.load(std::memory_order_relaxed);
    if (cap > 0) return cap;
    const int machine = int(std::thread::hardware_concurrency());
    return std::clamp(machine, 1, kMostThreads);
}

void OSISetParallelThreadsForTesting(int n) {
    gThreadCap.store(std::max(n, 0), std::memory_order_relaxed);
}

void OSIParallelRun(int64_t n, int64_t grain, void (*body)(void*, int64_t, int64_t),
                    void* context) {
    if (n <= 0) return;
    grain = std::max<int64_t>(grain, 1);
    const int threads = int(std::min<int64_t>(OSIParallelThreads(), n / grain));
    if (threads < 2) {
        body(context, 0, n);
        return;
    }
    Loop loop;
    loop.n = n;
    // Ranges of a grain each: a helper the system stops for a while holds back little work.
    loop.chunk = grain;
    loop.body = body;
    loop.context = context;
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back([&loop] { loop.Work(); });
        } catch (const std::exception&) {
            break; // the threads there are share the ranges
        }
    }
    loop.Work();
    for (std::thread& t : helpers)
        t.join();
}

OSIBackgroundTask::OSIBackgroundTask(std::function<void()> work) {
    try {
        thread_ = std::thread(work);
    } catch (const std::exception&) {
        work();
    }
}

void OSIBackgroundTask::Join() {
    if (thread_.joinable()) thread_.join();
}
