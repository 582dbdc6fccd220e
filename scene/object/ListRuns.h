// Work over a long record list shared out over threads without a table of the whole list: the list
// is cut into runs of neighbours, one thread walks ahead along the links and hands out each run's
// first record as soon as it knows it, while the others work through the runs already handed out,
// each gathering its run into a small table first.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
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

// The record k slots after p, were p in a slab.
template <class T> inline T* SlotAfter(T* p, size_t k = 1) {
    return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(p) +
                                k * RecordPool::SlotSize(sizeof(T)));
}

// p->next, guessed to be p's neighbour in its slab: while the guesses hold, the processor runs on
// to the next records without waiting for each link to come from memory.
template <class T> inline T* Step(T* p) {
    T* next = p->next;
    T* guess = SlotAfter(p);
    if (__builtin_expect(next == guess, 1)) {
        asm volatile("" : "+r"(guess)); // the guess, not the loaded link, goes on
        return guess;
    }
    return next;
}

// The next N records of the list from *p into group, *p moved on past them, the records some way
// ahead asked for; false, *p as it was, when the list ends within them.
template <size_t N, class T> bool TakeGroup(T** p, T* (&group)[N]) {
    group[0] = *p;
    for (size_t n = 1; n < N; ++n) {
        if (!(group[n] = Step(group[n - 1]))) return false;
    }
    PrefetchAhead(group[0]);
    PrefetchAhead(group[N / 2]);
    *p = Step(group[N - 1]);
    return true;
}

// Hands at most count records of the list from p to body(records, n), kListChunk at a time.
template <class T, class Body> void InChunks(T* p, int64_t count, Body& body) {
    T* chunk[kListChunk];
    while (p && count > 0) {
        size_t n = 0;
        for (; n < kListChunk && p && count > 0; ++n, --count) {
            PrefetchAhead(p);
            chunk[n] = p;
            p = Step(p);
        }
        body(static_cast<T* const*>(chunk), n);
    }
}

// A link read from a record that may not be in the list at all (a neighbour in the slab, in
// another list or free): the value is only compared, never followed.
template <class T> inline T* PeekNext(const T* p) {
    return __atomic_load_n(&p->next, __ATOMIC_RELAXED);
}

// Most runs of slab neighbours guessed at once.
constexpr size_t kSlabRuns = 256;

// A chunk of slab neighbours the list is guessed to run through.
template <class T> struct SlabChunk {
    T* first;
    size_t count;
    T* after;                     // the link guessed out of its last record
    std::atomic<uint8_t> state{}; // kUnchecked, kLinked or kUnlinked
};
constexpr uint8_t kUnchecked = 0, kLinked = 1, kUnlinked = 2;

// Whether every record of the chunk links to the one guessed after it.
template <class T> bool Linked(const SlabChunk<T>& c) {
    T* p = c.first;
    for (size_t i = 1; i < c.count; ++i, p = SlotAfter(p)) {
        if (PeekNext(p) != SlotAfter(p)) return false;
    }
    return PeekNext(p) == c.after;
}

template <class T> uint8_t Check(SlabChunk<T>& c) {
    uint8_t s = c.state.load(std::memory_order_acquire);
    if (s == kUnchecked) {
        s = Linked(c) ? kLinked : kUnlinked;
        c.state.store(s, std::memory_order_release);
    }
    return s;
}

// What a pass over slab chunks did: where the list goes on past the records done, whether the
// guess held to there, whether the pass was tried at all, and whether it was not tried because
// the slabs guess the list to be short.
template <class T> struct SlabPass {
    T* rest;
    bool whole;
    bool tried;
    bool fewer = false;
};

// The list from head is guessed to run up each slab to its end and on from the slab's last
// record: runs of neighbours, needing no walk, cut into chunks of `run` records shared out over
// `threads`. A chunk is worked on only once it and every chunk before it are seen to link as
// guessed, so only records of the list are ever handed to body, each once. Not tried for lists
// not in slab order from their head, nor for guesses of no more than `alone` records.
template <class T, class Body>
SlabPass<T> ForEachSlabChunk(RecordPool& pool, T* head, size_t run, size_t alone, int threads,
                             Body& body) {
    const SlabPass<T> untried{head, false, false};
    if (pool.SlotBytes() != RecordPool::SlotSize(sizeof(T)) || head->next != SlotAfter(head))
        return untried;
    T* start[kSlabRuns];
    size_t count[kSlabRuns];
    size_t runs = 0, chunks = 0;
    T* end = head; // the link guessed out of the last record guessed
    while (end && runs < kSlabRuns) {
        const size_t n = pool.SlotsToSlabEnd(end);
        if (n == 0) break;
        start[runs] = end;
        count[runs++] = n;
        chunks += (n + run - 1) / run;
        end = PeekNext(SlotAfter(end, n - 1));
    }
    if (runs == 0) return untried;
    if (chunks * run <= alone) return {head, false, false, true};
    std::unique_ptr<SlabChunk<T>[]> chunk(new (std::nothrow) SlabChunk<T>[chunks]);
    if (!chunk) return untried;
    for (size_t r = 0, c = 0; r < runs; ++r) {
        for (size_t done = 0; done < count[r]; done += run, ++c) {
            chunk[c].first = SlotAfter(start[r], done);
            chunk[c].count = std::min(run, count[r] - done);
        }
    }
    for (size_t c = 0; c + 1 < chunks; ++c)
        chunk[c].after = chunk[c + 1].first;
    chunk[chunks - 1].after = end;

    std::atomic<size_t> next{0};
    std::atomic<size_t> confirmed{0}; // chunks seen to link as guessed, from the first on
    std::atomic<bool> stop{false};
    SlabChunk<T>* at = chunk.get();
    auto work = [&] {
        T* table[kListChunk];
        while (!stop.load(std::memory_order_relaxed)) {
            const size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= chunks) return;
            Check(at[k]);
            // The chunks before k are checked too, by whoever gets there first.
            for (size_t c = confirmed.load(std::memory_order_acquire); c <= k;
                 c = confirmed.load(std::memory_order_acquire)) {
                if (Check(at[c]) == kUnlinked) {
                    stop.store(true, std::memory_order_relaxed);
                    return;
                }
                confirmed.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel);
            }
            T* p = at[k].first;
            for (size_t done = 0; done < at[k].count;) {
                const size_t n = std::min(kListChunk, at[k].count - done);
                for (size_t i = 0; i < n; ++i, p = SlotAfter(p))
                    table[i] = p;
                body(static_cast<T* const*>(table), n);
                done += n;
            }
        }
    };
    OSIParallelFor(std::min<int64_t>(threads, int64_t(chunks)), 1,
                   [&work](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i)
                           work();
                   });
    const size_t done = confirmed.load(std::memory_order_acquire);
    return {done == chunks ? end : at[done].first, done == chunks, true};
}

// Hands the records from p up to the first that does not link to its slab neighbour (kListChunk
// at most) to body on this thread; returns the record after them.
template <class T, class Body> T* UpToJump(T* p, Body& body) {
    T* table[kListChunk];
    size_t n = 0;
    T* next = p;
    do {
        table[n++] = next;
        p = next;
        next = p->next;
    } while (next == SlotAfter(p) && n < kListChunk);
    body(static_cast<T* const*>(table), n);
    return next;
}

// Slab passes that may stop short of their guess before the rest of the list is walked.
constexpr int kSlabMisses = 8;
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
    for (T* p = head; p && n <= most; p = listruns::Step(p)) {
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
                p = listruns::Step(p);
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

namespace listruns {
// The slab passes of ForEachListChunk over a list of records of `pool`; returns the rest of the
// list, which they did not reach, and whether the slabs guess that rest to be no longer than
// `alone` records in *fewer.
template <class T, class Body>
T* SlabPasses(RecordPool& pool, T* head, int32_t run, int32_t alone, Body& body, bool* fewer) {
    *fewer = false;
    const int threads = OSIParallelThreads();
    const size_t chunk = size_t(std::clamp(run, int32_t(1), int32_t(kListChunk)));
    const size_t most = size_t(std::max(alone, int32_t(0)));
    // Each miss (a run that ends inside its slab) costs a pass; a list that leaves slab order
    // often is walked.
    for (int misses = 0; head && threads >= 2;) {
        const SlabPass<T> pass = ForEachSlabChunk(pool, head, chunk, most, threads, body);
        if (!pass.tried) {
            *fewer = pass.fewer;
            break;
        }
        head = pass.rest;
        if (pass.whole) continue;
        if (++misses > kSlabMisses) break;
        head = UpToJump(head, body);
    }
    return head;
}
} // namespace listruns

// ForEachListChunk over a list of records of `pool`: while the list runs through the slabs in
// memory order, as lists newly made do, the threads take their runs straight from the slabs
// without a walk; the rest of the list is walked.
template <class T, class Body>
void ForEachListChunk(RecordPool& pool, T* head, int32_t run, int32_t alone, Body&& body) {
    bool fewer = false;
    ForEachListChunk(listruns::SlabPasses(pool, head, run, alone, body, &fewer), run, alone, body);
}

// The same with along(record, most), which walks the list from `record` itself, works on up to
// `most` records and returns the record after the last one it did (null at the list's end), taking
// what one thread works through: the walk and the work go on side by side, with no table of the
// records. That is the whole list on one thread, else what the slab passes leave when the slabs
// guess it to be short (up to `alone` records; any more go to body as above). A list of unknown
// length is walked first, as above, so that a long one is not begun on one thread.
template <class T, class Body, class Along>
void ForEachListChunk(RecordPool& pool, T* head, int32_t run, int32_t alone, Body&& body,
                      Along&& along) {
    bool fewer = false;
    head = listruns::SlabPasses(pool, head, run, alone, body, &fewer);
    if (head && OSIParallelThreads() < 2)
        head = along(head, SIZE_MAX);
    else if (head && fewer)
        head = along(head, size_t(std::max(alone, int32_t(0))));
    if (head) ForEachListChunk(head, run, alone, body);
}
