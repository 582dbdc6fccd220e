// Parallel loops on a pool of helper threads made on first use and kept waiting: a loop's
// ranges are taken in turn from a shared counter, so a slow range does not hold the others up,
// and the caller waits only for the ranges to be done, never for a helper the system has not
// run yet (such a helper finds no range left and waits again). Kernels run several loops one
// after another: for a short while after a loop the helpers watch for the next one, and the
// caller for its last ranges, before they sleep, so those loops cost no wake-up by the system.
#include "platform/types/OSIParallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/host/kernel/HostProcess.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
constexpr int kMostThreads = 8;
std::atomic<int> gThreadCap{0};
// How long a thread watches for what it waits on before it sleeps: the first part on the core,
// the rest giving the core to any other thread that wants it. On a busy machine a thread that
// gives its core away may get it back only after a millisecond or more, so the watch lasts a
// few such turns: a kernel's serial steps between its loops would otherwise put the helpers
// to sleep again and again, and each loop would wait for them to be woken.
constexpr std::chrono::microseconds kWatchOnCore{20};
constexpr std::chrono::microseconds kWatch{1000};

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// True as soon as ready() holds, false when it still does not after kWatch.
template <class Ready> bool Watch(Ready&& ready) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (ready()) return true;
            Relax();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - start >= kWatch) return ready();
        if (now - start >= kWatchOnCore) std::this_thread::yield();
    }
}

struct Loop {
    int64_t n = 0, chunk = 0;
    void (*body)(void*, int64_t, int64_t) = nullptr;
    void* context = nullptr;
    std::atomic<int64_t> next{0}, done{0};
    std::mutex mutex;
    std::condition_variable finished;

    void Work() {
        for (;;) {
            const int64_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= n) return;
            const int64_t end = std::min(n, begin + chunk);
            body(context, begin, end);
            if (done.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) == n) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }

    void WaitDone() {
        if (Watch([this] { return done.load(std::memory_order_acquire) == n; })) return;
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return done.load(std::memory_order_acquire) == n; });
    }
};

// The helpers: one loop at a time has them (another loop meanwhile runs on its own caller).
class Pool {
public:
    static Pool& Get() {
        static Pool* pool = new Pool; // never destroyed: its threads wait in it until exit
        return *pool;
    }

    // False when another loop has the pool.
    bool Run(const std::shared_ptr<Loop>& loop, int helpers) {
        std::unique_lock<std::mutex> owner(busy_, std::try_to_lock);
        if (!owner) return false;
        while (made_ < helpers) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::exception&) {
                break; // the helpers there are share the ranges
            }
            ++made_;
        }
        bool sleeping;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = loop;
            wanted_ = std::min(helpers, made_);
            generation_.fetch_add(1, std::memory_order_release);
            sleeping = sleeping_ > 0;
        }
        if (sleeping) wake_.notify_all();
        loop->Work();
        loop->WaitDone();
        std::lock_guard<std::mutex> lock(mutex_);
        job_.reset();
        wanted_ = 0;
        return true;
    }

private:
    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Loop> job;
            Watch([&] { return generation_.load(std::memory_order_acquire) != seen; });
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const auto ready = [&] {
                    return generation_.load(std::memory_order_relaxed) != seen && wanted_ > 0;
                };
                if (!ready()) {
                    ++sleeping_;
                    wake_.wait(lock, ready);
                    --sleeping_;
                }
                seen = generation_.load(std::memory_order_relaxed);
                --wanted_;
                job = job_;
            }
            job->Work();
        }
    }

    std::mutex busy_;
    int made_ = 0; // with busy_ held
    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Loop> job_;
    int wanted_ = 0;
    int sleeping_ = 0;                    // helpers waiting on wake_
    std::atomic<uint64_t> generation_{0}; // written with mutex_ held
};
} // namespace

int OSIParallelThreads() {
    const int cap = gThreadCap.load(std::memory_order_relaxed);
    if (cap > 0) return cap;
    // Asked once: the system reads the count from its files on every call, which takes longer
    // than a short loop.
    static const int machine = std::clamp(HostUsableCores(), 1, kMostThreads);
    return machine;
}

void OSISetParallelThreadsForTesting(int n) {
    gThreadCap.store(std::max(n, 0), std::memory_order_relaxed);
}

void OSIParallelRun(int64_t n, int64_t grain, void (*body)(void*, int64_t, int64_t),
                    void* context) {
    if (n <= 0) return;
    grain = std::max<int64_t>(grain, 1);
    const int threads = int(std::min<int64_t>(OSIParallelThreads(), n / grain));
    if (threads >= 2) {
        std::shared_ptr<Loop> loop;
        try {
            loop = std::make_shared<Loop>();
        } catch (const std::bad_alloc&) {
        }
        if (loop) {
            loop->n = n;
            // Ranges of a grain each: a helper the system stops for a while holds back little.
            loop->chunk = grain;
            loop->body = body;
            loop->context = context;
            if (Pool::Get().Run(loop, threads - 1)) return;
        }
    }
    body(context, 0, n);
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
