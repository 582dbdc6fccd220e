// RecordPool: the store behind MeshVertex and MeshFace. Records come from slabs of many at a
// time and freed records wait on a free list for the next allocation, so making or freeing a
// whole list takes the pool's lock once instead of calling the allocator per record. Sanitizer
// builds hand every record to the plain allocator, so use after free is still caught.
#pragma once
#include <cstddef>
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
    struct FreeRecord {
        FreeRecord* next;
    };
    bool Grow() noexcept; // with the lock held: one more slab onto the free list

    const size_t size_;
    const size_t perSlab_;
    const bool pooled_;
    std::mutex mutex_;
    FreeRecord* free_ = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> slabs_;
};

// The pools of the mesh records (made on first use, never destroyed: records may be freed as
// late as static destruction).
RecordPool& MeshVertexPool();
RecordPool& MeshFacePool();
RecordPool& ProxyFacePool();

// The base of a pooled record type: new and delete of single records go to its pool.
template <RecordPool& (*Pool)()> struct PooledRecord {
    static void* operator new(size_t) {
        if (void* p = Pool().Allocate()) return p;
        throw std::bad_alloc();
    }
    static void* operator new(size_t, const std::nothrow_t&) noexcept { return Pool().Allocate(); }
    static void operator delete(void* p) noexcept { Pool().Free(p); }
};
