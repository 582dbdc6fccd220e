// Work over a long record list shared out over threads without a table of the whole list: the list
// is cut into runs of neighbours, one thread walks ahead along the links and hands out each run's
// first record as soon as it knows it, while the others work through the runs already handed out,
// each gathering its run into a small table first.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>

#include "platform/types/OSIParallel.h"
#include "scene/object/RecordPool.h"

// Most records ForEachListChunk hands to its body at once, beyond the first ones.
constexpr size_t kListChunk = 512;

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

// Hands at most count records of the list from p to body(records, n), kListChunk at a time.
template <class T, class Body> void InChunks(T* p, int64_t count, Body& body) {
    T* chunk[kListChunk];
    while (p && count > 0) {
        size_t n = 0;
        for (; n < kListChunk && p && count > 0; ++n, --count) {
            PrefetchAhead(p);
            chunk[n] = p;
            p = p->next;
        }
        body(static_cast<T* const*>(chunk), n);
    }
}
} // namespace listruns

// Runs body(records, n) over the whole list from head, records[0, n) being consecutive records
// of the list. Lists of no more than `alone` records go to one call on the calling thread; longer
// ones are cut into runs of `run` records that go to several threads at once in no set order, so
// body writes only what belongs to its own records.
template <class T, class Body>
void ForEachListChunk(T* head, int32_t run, int32_t alone, Body&& body) {
    if (!head) return;
    run = std::max(run, int32_t(1));
    const size_t most = size_t(std::max(alone, int32_t(1)));
    std::unique_ptr<T*[]> first;
    if (OSIParallelThreads() >= 2) first.reset(new (std::nothrow) T*[most + 1]);
    if (!first) {
        listruns::InChunks(head, INT64_MAX, body);
        return;
    }
    size_t n = 0;
    for (T* p = head; p && n <= most; p = p->next) {
        PrefetchAhead(p);
        first[n++] = p;
    }
    if (n <= most) {
        body(static_cast<T* const*>(first.get()), n);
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
        listruns::InChunks(head, INT64_MAX, body);
        return;
    }
    Shared* s = shared.get();
    // The runs that start among the first records are known already.
    size_t known = 0;
    while (known * size_t(run) < n && s->starts.Set(known, first[known * size_t(run)]))
        ++known;
    s->published.store(known, std::memory_order_relaxed);
    first.reset();
    // The walk: the first thread to find no run waiting walks on to the list's end, publishing
    // each run's first record as it reaches it (or, when memory for them runs out, works through
    // the rest itself).
    auto walk = [s, run, &body] {
        size_t k = s->published.load(std::memory_order_relaxed) - 1;
        T* p = static_cast<T*>(s->starts.Get(k));
        for (;;) {
            for (int32_t i = 0; i < run && p; ++i) {
                PrefetchAhead(p);
                p = p->next;
            }
            if (!p) break;
            if (!s->starts.Set(++k, p)) {
                s->ended.store(true, std::memory_order_release);
                listruns::InChunks(p, INT64_MAX, body);
                return;
            }
            s->published.store(k + 1, std::memory_order_release);
        }
        s->ended.store(true, std::memory_order_release);
    };
    auto work = [s, run, &body, &walk] {
        for (;;) {
            const size_t k = s->nextRun.fetch_add(1, std::memory_order_relaxed);
            for (int spins = 0;;) {
                if (k < s->published.load(std::memory_order_acquire)) {
                    listruns::InChunks(static_cast<T*>(s->starts.Get(k)), int64_t(run), body);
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
    OSIParallelFor(OSIParallelThreads(), 1, [&work](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            work();
    });
}
