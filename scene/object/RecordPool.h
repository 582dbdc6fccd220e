// RecordPool: the store behind the mesh records. Records come from slabs of many at a time;
// free records wait in runs of neighbours (a run's first record holds its length), so making or
// freeing a whole list takes the pool's lock once per block and touches no free record but the
// first of each run. Sanitizer builds hand every record to the plain allocator, so use after
// free is still caught.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolRecords = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolRecords = false;
#else
constexpr bool kPoolRecords = true;
#endif
#else
constexpr bool kPoolRecords = true;
#endif

class RecordPool {
public:
    // Records of `size` bytes, `perSlab` to a slab; not pooled, each record is the allocator's.
    RecordPool(size_t size, size_t perSlab, bool pooled = kPoolRecords);
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Storage for one record, or null when memory runs out.
    void* Allocate() noexcept;
    void Free(void* p) noexcept;
    // Storage for n records into out[0..n): all of them, or none (false) when memory runs out.
    bool AllocateMany(void** out, size_t n) noexcept;
    // Frees n records at once.
    void FreeMany(void* const* records, size_t n) noexcept;

private:
    // A run of `count` free neighbours, held in its first record.
    struct FreeRun {
        FreeRun* next;
        size_t count;
    };
    bool Grow() noexcept; // with the lock held: one more slab as a run of free records
    void FreeLocked(void* const* records, size_t n) noexcept;

    const size_t size_;
    const size_t perSlab_;
    const bool pooled_;
    std::mutex mutex_;
    FreeRun* free_ = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> slabs_;
};

// The pools of the mesh and mesh key records (made on first use, never destroyed: records may be
// freed as late as static destruction).
RecordPool& MeshVertexPool();
RecordPool& MeshFacePool();
RecordPool& ProxyFacePool();
RecordPool& MeshKeyVertexPool();

// The base of a pooled record type: new and delete of single records go to its pool.
template <RecordPool& (*Pool)()> struct PooledRecord {
    static void* operator new(size_t) {
        if (void* p = Pool().Allocate()) return p;
        throw std::bad_alloc();
    }
    static void* operator new(size_t, const std::nothrow_t&) noexcept { return Pool().Allocate(); }
    static void operator delete(void* p) noexcept { Pool().Free(p); }
};

// Lists made from the record pools run mostly upwards through memory, so a walk asks early for
// the record a few places ahead of the one in hand: the walk then waits on memory far less. Only
// a hint; it never reads anything.
template <class T> inline void PrefetchAhead(const T* record) {
    __builtin_prefetch(reinterpret_cast<const char*>(record) + 16 * sizeof(T));
}

// Lists of pooled records (any record type with a `next` link), made and freed a block at a
// time so the pool's lock is taken once per block.
constexpr int32_t kPoolListBlock = 1024;

// Frees every record of the list and clears the head.
template <class T> void FreePooledList(RecordPool& pool, T** head) {
    void* block[kPoolListBlock];
    int32_t k = 0;
    for (T* p = *head; p;) {
        PrefetchAhead(p);
        T* next = p->next;
        p->~T();
        block[k++] = p;
        if (k == kPoolListBlock) {
            pool.FreeMany(block, size_t(k));
            k = 0;
        }
        p = next;
    }
    pool.FreeMany(block, size_t(k));
    *head = nullptr;
}

// A list of n new records in the order the pool hands them out; init(record, i) fills record i
// (its list position) as it is made. All or nothing: null for n < 1 or when memory runs out.
// The last record goes to *tail when one is asked for.
template <class T, class Init>
T* AllocatePooledList(RecordPool& pool, int32_t n, Init&& init, T** tail = nullptr) {
    if (n < 1) return nullptr;
    T* head = nullptr;
    T* last = nullptr;
    void* block[kPoolListBlock];
    for (int32_t done = 0; done < n;) {
        const int32_t k = std::min(n - done, kPoolListBlock);
        if (!pool.AllocateMany(block, size_t(k))) {
            FreePooledList(pool, &head);
            return nullptr;
        }
        for (int32_t i = 0; i < k; ++i) {
            T* r = ::new (block[i]) T;
            init(r, done + i);
            if (last)
                last->next = r;
            else
                head = r;
            last = r;
        }
        done += k;
    }
    if (tail) *tail = last;
    return head;
}
