// Memory for large arrays filled once by a build (scratch tables, laid-out trees): blocks from
// the system that fault in by huge pages where it can, not zeroed by the allocation.
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/host/kernel/HostMemory.h"

// Whether the build runs under the address sanitizer (memory it should see comes from the heap).
constexpr bool kOSIAddressSanitizer = kHostAddressSanitizer;

// For std::vector: vector<T, OSIBulkAllocator<T>>.
template <class T> struct OSIBulkAllocator {
    using value_type = T;
    OSIBulkAllocator() = default;
    template <class U> OSIBulkAllocator(const OSIBulkAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = HostBulkAlloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { HostBulkFree(p, n * sizeof(T)); }
    // resize(n) default-initialises: plain numbers and pointers are left for the caller to fill.
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> bool operator==(const OSIBulkAllocator<U>&) const noexcept { return true; }
};

// A fixed count of uninitialised items of a trivial type.
template <class T> class OSIBulkArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit OSIBulkArray(size_t n)
        : data_(n > 0 && n <= size_t(-1) / sizeof(T) ? static_cast<T*>(HostBulkAlloc(n * sizeof(T)))
                                                     : nullptr),
          size_(data_ ? n : 0), failed_(n > 0 && !data_) {}
    ~OSIBulkArray() { HostBulkFree(data_, size_ * sizeof(T)); }
    OSIBulkArray(const OSIBulkArray&) = delete;
    OSIBulkArray& operator=(const OSIBulkArray&) = delete;

    // True when memory ran out.
    bool Failed() const { return failed_; }
    size_t Size() const { return size_; }
    T* Data() const { return data_; }
    T& operator[](size_t i) const { return data_[i]; }

private:
    T* data_;
    size_t size_;
    bool failed_;
};
