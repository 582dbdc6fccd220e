// RecordPool: the store behind the mesh records. Records come from slabs of many at a time;
// each slab keeps a bit for every slot that is free, so making or freeing a whole list takes the
// pool's lock once per block and touches no free record. Records are handed out from the lowest
// free slots up, so a list made at once runs upwards through memory however scattered the slots
// freed before it were. Sanitizer builds hand every record to the plain allocator, so use after
// free is still caught.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <new>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIParallel.h"

constexpr bool kPoolRecords = !kOSIAddressSanitizer;

class RecordPool {
public:
    // Records of `size` bytes, `perSlab` to a slab; not pooled, each record is the allocator's.
    RecordPool(size_t size, size_t perSlab, bool pooled = kPoolRecords);
    // The room a record of `size` bytes takes in a slab: neighbours are this far apart.
    static constexpr size_t SlotSize(size_t size) {
        constexpr size_t align = alignof(std::max_align_t);
        return (std::max(size, 2 * sizeof(void*)) + align - 1) / align * align;
    }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Storage for one record, or null when memory runs out.
    void* Allocate() noexcept;
    void Free(void* p) noexcept;
    // Storage for n records into out[0..n): all of them, or none (false) when memory runs out.
    bool AllocateMany(void** out, size_t n) noexcept;
    // Frees n records at once.
    void FreeMany(void* const* records, size_t n) noexcept;
    // The slots from `at` to the end of its slab, `at` included; 0 when `at` is no slot of a slab
    // of this pool (always when not pooled). Slabs are never given back, so the slots counted
    // stay readable memory for as long as the pool lives.
    size_t SlotsToSlabEnd(const void* at) noexcept;
    size_t SlotBytes() const { return size_; }
    // The start of every slab so far in ascending order (empty when not pooled); a record's slot
    // number counts the slots of the slabs below its own and those below it in its own.
    std::vector<uintptr_t> SlabStarts();
    size_t SlotsPerSlab() const { return perSlab_; }

private:
    bool Grow() noexcept; // with the lock held: one more slab, all of it free
    void FreeLocked(void* const* records, size_t n) noexcept;
    // With the lock held: the slab (in address order) holding p, or the slab count for none.
    size_t SlabOf(uintptr_t p) const noexcept;
    // With the lock held: the first slab from `from` up with a free slot, or the slab count.
    size_t NextFreeSlab(size_t from) const noexcept;

    const size_t size_;
    // size_ as an odd factor times 2^sizeShift_, and that odd factor's inverse modulo 2^64: the
    // slot of an offset that is a multiple of size_ is (offset >> sizeShift_) * sizeInverse_.
    const int sizeShift_;
    const uint64_t sizeInverse_;
    const size_t perSlab_;
    const size_t words_; // free bits of a slab: its slots from the lowest, 64 to a word
    const bool pooled_;
    std::mutex mutex_;
    std::vector<uint64_t> freeBits_;  // words_ for each slab, in address order
    std::vector<uint32_t> freeCount_; // each slab's free slots, in address order
    std::vector<uint64_t> hasFree_;   // a bit for each slab with a free slot, in address order
    size_t free_ = 0;                 // free slots over all slabs
    size_t firstFree_ = 0;            // no slab below this one has a free slot
    // A block the slabs are cut from, in order.
    struct Chunk {
        Chunk(std::byte* a, size_t b) : at(a), bytes(b) {}
        ~Chunk();
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        Chunk(Chunk&& o) noexcept
            : at(std::exchange(o.at, nullptr)), bytes(o.bytes), used(o.used) {}
        std::byte* at;
        size_t bytes;
        size_t used = 0;
    };
    std::vector<Chunk> chunks_;
    std::vector<uintptr_t> slabStarts_; // ascending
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

// Lists made from the record pools run mostly upwards through memory, one slot after the other,
// so a walk asks early for the records some way ahead of the one in hand: their first bytes and
// their link (which may lie in another cache line). A walk otherwise waits on memory at every
// step, since each link is only known once the one before has come. Only a hint; it never reads
// anything.
template <class T> inline void PrefetchAhead(const T* record) {
    constexpr uintptr_t kAhead = 48 * RecordPool::SlotSize(sizeof(T));
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(record) + kAhead));
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&record->next) + kAhead));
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

// Long lists are made and walked by several threads at once, this many records to a range.
constexpr int32_t kParallelRecords = 8192;

// No work after a range of records is made.
struct NoRangeWork {
    void operator()(int64_t, int64_t) const {}
};

// AllocatePooledList for lists long enough to share out: the records are constructed, filled and
// linked by several threads, so init(record, i) runs in no set order and may write only record i
// and what belongs to index i. The list is the same as AllocatePooledList's (same records, same
// order); record i also goes to table[i] when a table of n entries is given. made(begin, end)
// runs on records [begin, end) once they are all filled, on the thread that filled them, under
// the same rules as init.
template <class T, class Init, class Made = NoRangeWork>
T* AllocatePooledListParallel(RecordPool& pool, int32_t n, Init&& init, T** tail = nullptr,
                              T** table = nullptr, Made made = {}) {
    if (n < 2 * kParallelRecords) {
        T* head = AllocatePooledList<T>(
            pool, n,
            [&init, table](T* r, int32_t i) {
                if (table) table[i] = r;
                init(r, i);
            },
            tail);
        if (head) made(0, n);
        return head;
    }
    std::vector<void*> storage;
    try {
        storage.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!pool.AllocateMany(storage.data(), size_t(n))) return nullptr;
    void* const* at = storage.data();
    OSIParallelFor(n, kParallelRecords, [&init, &made, at, n, table](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            T* r = ::new (at[i]) T;
            init(r, int32_t(i));
            r->next = i + 1 < n ? static_cast<T*>(at[i + 1]) : nullptr;
            if (table) table[i] = r;
        }
        made(begin, end);
    });
    if (tail) *tail = static_cast<T*>(at[n - 1]);
    return static_cast<T*>(at[0]);
}

// Whether the list holds more than n records (walking at most n + 1 of them): worth sharing out.
template <class T> bool ListLongerThan(const T* head, int32_t n) {
    for (; head; head = head->next) {
        if (n-- == 0) return true;
    }
    return false;
}

// The records of a list in list order, for work shared out over threads; false when memory runs
// out (the table is then empty).
template <class T, class Allocator> bool ListTable(T* head, std::vector<T*, Allocator>* table) {
    table->clear();
    try {
        for (T* p = head; p; p = p->next) {
            PrefetchAhead(p);
            table->push_back(p);
        }
    } catch (const std::bad_alloc&) {
        table->clear();
        return false;
    }
    return true;
}
