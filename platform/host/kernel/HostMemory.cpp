// Large blocks mapped whole and aligned to the huge page size, so that the system can back them
// by huge pages; smaller ones from the heap.
#include "platform/host/kernel/HostMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapped = 2 * kHugePage; // smaller blocks come from the heap

size_t Rounded(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}
} // namespace

void* HostBulkAlloc(size_t bytes) {
    if (bytes < kMapped) return std::aligned_alloc(64, (bytes + 63) & ~size_t(63));
    if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    const size_t size = Rounded(bytes);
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
    ::munmap(p, Rounded(bytes));
}
