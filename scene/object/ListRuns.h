// Work over a long record list shared out over threads without a table of the whole list: the list
// is cut into runs of neighbours, one thread walks ahead along the links and hands out each run's
// first record as soon as it knows it, while the others work through the runs already handed out.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>

#include "platform/types/OSIParallel.h"
#include "scene/object/RecordPool.h"

namespace listruns {
// The first record of each run, in blocks of pointers made as the walk needs them; the first
// block is inline, so lists of up to kBlock runs allocate nothing.
class RunStarts {
public:
    static constexpr size_t kBlock = 512;
    static constexpr size_t kBlocks = 2048;
    RunStarts() { blocks_[0] = first_; }
    ~RunStarts() {
        for (size_t b = 1; b < kBlocks && blocks_[b]; ++b)
            delete[] blocks_[b];
    }
    RunStarts(const RunStarts&) = delete;
    RunStarts& operator=(const RunStarts&) = delete;

    void* Get(size_t k) const { return blocks_[k / kBlock][k % kBlock]; }
    // False when memory runs out.
    bool Set(size_t k, void* record) {
        const size_t b = k / kBlock;
        if (b >= kBlocks) return false;
        if (!blocks_[b]) {
            blocks_[b] = new (std::nothrow) void*[kBlock];
            if (!blocks_[b]) return false;
        }
        blocks_[b][k % kBlock] = record;
        return true;
    }

private:
    void** blocks_[kBlocks] = {};
    void* first_[kBlock];
};

// A short wait for another thread; after a while it gives the core away, since a busy machine may
// have stopped the thread waited for.
inline void SpinPause(int* spins) {
    if (++*spins > 64) {
        std::this_thread::yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace listruns

// Runs body(first, count) over the list from head in runs of `run` records: body works through at
// most `count` records from `first` along the links (the last run ends at the list's end). Runs
// go to several threads at once in no set order, so body writes only what belongs to its own
// records. Lists of no more than `alone` records are worked through in one call on the calling
// thread.
template <class T, class Body>
void ForEachListRun(T* head, int32_t run, int32_t alone, Body&& body) {
    if (!head) return;
    const int threads = OSIParallelThreads();
    if (threads < 2 || !ListLongerThan(head, alone)) {
        body(head, int64_t(INT64_MAX));
        return;
    }
    struct Shared {
        listruns::RunStarts starts;
        std::atomic<size_t> published{0}; // runs whose first record is in starts
        std::atomic<size_t> nextRun{0};
        std::atomic<bool> walking{false};
        std::atomic<bool> ended{false}; // every run is published
    };
    std::unique_ptr<Shared> shared(new (std::nothrow) Shared);
    if (!shared) {
        body(head, int64_t(INT64_MAX));
        return;
    }
    Shared* s = shared.get();
    // The walk: the first thread to find no run waiting walks the whole list, publishing each
    // run's first record as it reaches it (or, when memory for them runs out, works through the
    // rest itself).
    auto walk = [s, head, run, &body] {
        T* p = head;
        for (size_t k = 0; p; ++k) {
            if (!s->starts.Set(k, p)) {
                s->ended.store(true, std::memory_order_release);
                body(p, int64_t(INT64_MAX));
                return;
            }
            s->published.store(k + 1, std::memory_order_release);
            for (int32_t i = 0; i < run && p; ++i) {
                PrefetchAhead(p);
                p = p->next;
            }
        }
        s->ended.store(true, std::memory_order_release);
    };
    auto work = [s, run, &body, &walk] {
        for (;;) {
            const size_t k = s->nextRun.fetch_add(1, std::memory_order_relaxed);
            for (int spins = 0;;) {
                if (k < s->published.load(std::memory_order_acquire)) {
                    body(static_cast<T*>(s->starts.Get(k)), int64_t(run));
                    break;
                }
                if (s->ended.load(std::memory_order_acquire)) {
                    if (k < s->published.load(std::memory_order_acquire)) continue;
                    return;
                }
                if (!s->walking.exchange(true, std::memory_order_acq_rel))
                    walk();
                else
                    listruns::SpinPause(&spins);
            }
        }
    };
    OSIParallelFor(threads, 1, [&work](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            work();
    });
}
