// Slabs and free lists of the mesh records.
#include "scene/object/RecordPool.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/types/OSIBulk.h"

#include "scene/object/MeshRecords.h"

RecordPool::RecordPool(size_t size, size_t perSlab, bool pooled)
    : size_(SlotSize(size)), perSlab_(std::max<size_t>(perSlab, 1)), pooled_(pooled) {
    static_assert(sizeof(FreeRun) <= 2 * sizeof(void*), "a free run fits in any slot");
}

RecordPool::Chunk::~Chunk() {
    if (at) OSIBulkAllocator<std::byte>().deallocate(at, bytes);
}

bool RecordPool::Grow() noexcept {
    // Slabs are cut from large blocks the system can back by huge pages: walks that jump from
    // record to record then miss the address cache far less. Slabs start on a cache line, so
    // the records' fields fall in lines the same way in every slab (records laid out for it keep
    // what one walk reads in one line).
    constexpr size_t kLine = 64;
    constexpr size_t kChunkBytes = size_t(8) << 20;
    const size_t slab = (size_ * perSlab_ + kLine - 1) & ~(kLine - 1);
    try {
        slabStarts_.reserve(slabStarts_.size() + 1);
        if (chunks_.empty() || chunks_.back().bytes - chunks_.back().used < slab) {
            chunks_.reserve(chunks_.size() + 1);
            const size_t bytes = std::max(slab, kChunkBytes);
            chunks_.emplace_back(OSIBulkAllocator<std::byte>().allocate(bytes), bytes);
            // Blocks start on huge pages: each one's first slab a few lines further in than
            // the last one's, so that the n-th records of two pools walked side by side do not
            // fall on the same cache sets.
            static std::atomic<size_t> blocks{0};
            const size_t shift = blocks.fetch_add(1, std::memory_order_relaxed) * 5 % 32 * kLine;
            if (bytes - slab >= shift) chunks_.back().used = shift;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    Chunk& chunk = chunks_.back();
    const auto start = reinterpret_cast<uintptr_t>(chunk.at + chunk.used);
    chunk.used += slab;
    slabStarts_.insert(std::upper_bound(slabStarts_.begin(), slabStarts_.end(), start), start);
    auto* run = reinterpret_cast<FreeRun*>(start);
    run->next = free_;
    run->count = perSlab_;
    free_ = run;
    return true;
}

void* RecordPool::Allocate() noexcept {
    void* p = nullptr;
    return AllocateMany(&p, 1) ? p : nullptr;
}

void RecordPool::Free(void* p) noexcept {
    if (p) FreeMany(&p, 1);
}

bool RecordPool::AllocateMany(void** out, size_t n) noexcept {
    if (!pooled_) {
        for (size_t i = 0; i < n; ++i) {
            out[i] = ::operator new(size_, std::nothrow);
            if (!out[i]) {
                for (size_t k = 0; k < i; ++k)
                    ::operator delete(out[k]);
                return false;
            }
        }
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Records are taken from the front of the runs, so a list made from them runs upwards
    // through memory. A long request may go through many short runs, each waiting for its
    // first record to come from memory; their places mostly follow a pattern (the order their
    // records were freed in), so the run lying as far ahead as the one kBack runs back lies
    // behind is asked for early. Only a hint.
    constexpr size_t kBack = 48;
    uintptr_t back[kBack];
    size_t runs = 0;
    size_t i = 0;
    while (i < n) {
        if (!free_ && !Grow()) {
            FreeLocked(out, i);
            return false;
        }
        FreeRun* run = free_;
        auto* at = reinterpret_cast<std::byte*>(run);
        if (n > kBack) {
            const auto here = reinterpret_cast<uintptr_t>(at);
            if (runs >= kBack)
                __builtin_prefetch(
                    reinterpret_cast<const void*>(here + (here - back[runs % kBack])));
            back[runs++ % kBack] = here;
        }
        const size_t take = std::min(run->count, n - i);
        for (size_t k = 0; k < take; ++k)
            out[i++] = at + k * size_;
        if (take == run->count) {
            free_ = run->next;
        } else {
            auto* rest = reinterpret_cast<FreeRun*>(at + take * size_);
            rest->next = run->next;
            rest->count = run->count - take;
            free_ = rest;
        }
    }
    return true;
}

size_t RecordPool::SlotsToSlabEnd(const void* at) noexcept {
    if (!pooled_) return 0;
    const auto p = reinterpret_cast<uintptr_t>(at);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::upper_bound(slabStarts_.begin(), slabStarts_.end(), p);
    if (it == slabStarts_.begin()) return 0;
    const uintptr_t offset = p - *--it;
    if (offset >= size_ * perSlab_ || offset % size_ != 0) return 0;
    return perSlab_ - offset / size_;
}

std::vector<uintptr_t> RecordPool::SlabStarts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slabStarts_;
}

void RecordPool::FreeMany(void* const* records, size_t n) noexcept {
    if (!pooled_) {
        for (size_t i = 0; i < n; ++i)
            ::operator delete(records[i]);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    FreeLocked(records, n);
}

void RecordPool::FreeLocked(void* const* records, size_t n) noexcept {
    // Neighbours freed in a row become one run; a run that starts where the newest one ends
    // lengthens it. Runs go in front, so the records freed last are the next handed out.
    for (size_t i = 0; i < n;) {
        auto* first = static_cast<std::byte*>(records[i]);
        size_t count = 1;
        while (i + count < n &&
               static_cast<std::byte*>(records[i + count]) == first + count * size_)
            ++count;
        i += count;
        if (free_ && reinterpret_cast<std::byte*>(free_) + free_->count * size_ == first) {
            free_->count += count;
            continue;
        }
        auto* run = reinterpret_cast<FreeRun*>(first);
        run->next = free_;
        run->count = count;
        free_ = run;
    }
}

RecordPool& MeshVertexPool() {
    static auto* pool = new RecordPool(sizeof(MeshVertex), 4096);
    return *pool;
}

RecordPool& MeshFacePool() {
    static auto* pool = new RecordPool(sizeof(MeshFace), 4096);
    return *pool;
}

RecordPool& ProxyFacePool() {
    static auto* pool = new RecordPool(sizeof(ProxyFace), 4096);
    return *pool;
}

RecordPool& MeshKeyVertexPool() {
    static auto* pool = new RecordPool(sizeof(MeshKeyVertex), 4096);
    return *pool;
}
