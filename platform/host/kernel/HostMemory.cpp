// Large blocks mapped whole and aligned to the huge page size, so that the system can back them
// by huge pages; smaller ones from the heap. Mapped blocks given back are kept a while for the
// next request of the same size, their pages left to the system to take back when it runs short
// (MADV_FREE), so a kernel run again and again fills memory that is already mapped instead of
// faulting fresh pages in.
#include "platform/host/kernel/HostMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapped = 2 * kHugePage; // smaller blocks come from the heap
// The blocks kept: at most this many, of at most this many bytes together.
constexpr size_t kKeptBlocks = 32;
constexpr size_t kKeptBytes = size_t(512) << 20;

size_t Rounded(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

struct KeptBlock {
    void* at;
    size_t size;
};

// Blocks given back, oldest first.
struct Kept {
    std::mutex mutex;
    KeptBlock block[kKeptBlocks];
    size_t count = 0;
    size_t bytes = 0;

    void* Take(size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t k = count; k-- > 0;) {
            if (block[k].size != size) continue;
            void* at = block[k].at;
            for (size_t j = k + 1; j < count; ++j)
                block[j - 1] = block[j];
            --count;
            bytes -= size;
            return at;
        }
        return nullptr;
    }

    // False when the block is too large to keep. The blocks that make room go to `dropped`.
    bool Keep(void* at, size_t size, KeptBlock* dropped, size_t* droppedCount) {
        *droppedCount = 0;
        if (size > kKeptBytes) return false;
        std::lock_guard<std::mutex> lock(mutex);
        size_t drop = 0;
        while (count - drop == kKeptBlocks || bytes + size > kKeptBytes) {
            dropped[drop] = block[drop];
            bytes -= block[drop].size;
            ++drop;
        }
        for (size_t j = drop; j < count; ++j)
            block[j - drop] = block[j];
        count -= drop;
        block[count++] = {at, size};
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
    if (bytes < kMapped) return std::aligned_alloc(64, (bytes + 63) & ~size_t(63));
    if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    const size_t size = Rounded(bytes);
    if (void* kept = KeptBlocks().Take(size)) return kept;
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
    if (bytes < kMapped) {
        std::free(p);
        return;
    }
    const size_t size = Rounded(bytes);
    KeptBlock dropped[kKeptBlocks];
    size_t droppedCount = 0;
#ifdef MADV_FREE
    if (::madvise(p, size, MADV_FREE) == 0 && KeptBlocks().Keep(p, size, dropped, &droppedCount)) {
        for (size_t k = 0; k < droppedCount; ++k)
            ::munmap(dropped[k].at, dropped[k].size);
        return;
    }
#endif
    ::munmap(p, size);
}
