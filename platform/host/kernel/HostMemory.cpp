// Large blocks mapped whole and aligned to the huge page size, so that the system can back them
// by huge pages; middling ones mapped in steps of 64 KiB; small ones from the heap. Mapped blocks
// given back are kept a while for the next request of the same size, so a kernel run again and
// again fills memory that is already mapped instead of faulting fresh pages in (the heap hands
// middling blocks back to the system when they are freed). Blocks kept hold on to their pages up
// to a budget and leave them beyond it to the system to take back when it runs short
// (MADV_FREE): that advice stops every thread of the process for a moment to drop the pages
// from its address caches, which costs about as much as filling a few megabytes.
#include "platform/host/kernel/HostMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapped = 2 * kHugePage; // from here on aligned to huge pages
constexpr size_t kStep = size_t(64) << 10;
// Smaller blocks come from the heap; in sanitizer builds all below kMapped do, so that the
// sanitizer sees overruns and use after free in them.
constexpr size_t kMiddling = kHostAddressSanitizer ? kMapped : 4 * kStep;
// The blocks kept: at most this many, of at most this many bytes together, with their pages held
// up to this many bytes.
constexpr size_t kKeptBlocks = 64;
constexpr size_t kKeptBytes = size_t(512) << 20;
constexpr size_t kHeldBytes = size_t(128) << 20;

size_t Rounded(size_t bytes) {
    if (bytes < kMapped) return (bytes + kStep - 1) & ~(kStep - 1);
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

struct KeptBlock {
    void* at;
    size_t size;
    bool held; // pages not given to the system to take back
};

// Blocks given back, oldest first.
struct Kept {
    std::mutex mutex;
    KeptBlock block[kKeptBlocks];
    size_t count = 0;
    size_t bytes = 0;
    size_t held = 0; // bytes of the blocks held

    void* Take(size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t k = count; k-- > 0;) {
            if (block[k].size != size) continue;
            void* at = block[k].at;
            held -= block[k].held ? size : 0;
            for (size_t j = k + 1; j < count; ++j)
                block[j - 1] = block[j];
            --count;
            bytes -= size;
            return at;
        }
        return nullptr;
    }

    // Whether a block of this size given back now is kept with its pages held; if so its bytes
    // count as held from now on (Unhold gives them back when the block is not kept after all).
    bool Hold(size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        if (held + size > kHeldBytes) return false;
        held += size;
        return true;
    }
    void Unhold(size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        held -= size;
    }

    // False when the block is too large to keep. The blocks that make room go to `dropped`. A
    // held block's bytes were counted by Hold.
    bool Keep(KeptBlock kept, KeptBlock* dropped, size_t* droppedCount) {
        const size_t size = kept.size;
        *droppedCount = 0;
        if (size > kKeptBytes) return false;
        std::lock_guard<std::mutex> lock(mutex);
        size_t drop = 0;
        while (count - drop == kKeptBlocks || bytes + size > kKeptBytes) {
            dropped[drop] = block[drop];
            bytes -= block[drop].size;
            held -= block[drop].held ? block[drop].size : 0;
            ++drop;
        }
        for (size_t j = drop; j < count; ++j)
            block[j - drop] = block[j];
        count -= drop;
        block[count++] = kept;
        bytes += size;
        *droppedCount = drop;
        return true;
    }
};

Kept& KeptBlocks() {
    static auto* kept = new Kept; // never destroyed: blocks may be given back at exit
    return *kept;
}
} // namespace

void* HostBulkAlloc(size_t bytes) {
    if (bytes < kMiddling) return std::aligned_alloc(64, (bytes + 63) & ~size_t(63));
    if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    const size_t size = Rounded(bytes);
    if (void* kept = KeptBlocks().Take(size)) return kept;
    if (size < kMapped) {
        void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return m == MAP_FAILED ? nullptr : m;
    }
    // Mapped one huge page over, then trimmed to an aligned start.
    void* m = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(m);
    const uintptr_t start = (at + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (start > at) ::munmap(m, start - at);
    const size_t tail = at + size + kHugePage - (start + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(start + size), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

void HostBulkFree(void* p, size_t bytes) {
    if (!p) return;
    if (bytes < kMiddling) {
        std::free(p);
        return;
    }
    const size_t size = Rounded(bytes);
    KeptBlock dropped[kKeptBlocks];
    size_t droppedCount = 0;
#ifdef MADV_FREE
    // Advised before it is kept: once kept, another thread may take it.
    const bool hold = KeptBlocks().Hold(size);
    if ((hold || ::madvise(p, size, MADV_FREE) == 0) &&
        KeptBlocks().Keep({p, size, hold}, dropped, &droppedCount)) {
        for (size_t k = 0; k < droppedCount; ++k)
            ::munmap(dropped[k].at, dropped[k].size);
        return;
    }
    if (hold) KeptBlocks().Unhold(size);
#endif
    ::munmap(p, size);
}
