// The program's operator new and delete for this test binary: plain malloc and free, with the
// one-shot failure of allocfail::FailAt.
#include "tests/geometry/boolean/AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gArmed{false};
std::atomic<bool> gFired{false};
std::atomic<long> gCount{0};
long gTarget = -1;

void* Allocate(std::size_t n) {
    if (gArmed.load(std::memory_order_relaxed)) {
        // Each counted allocation takes its own index, so just one can match: after FailAt(2), two
        // succeed and the third throws. Counting goes on afterwards.
        const long i = gCount.fetch_add(1);
        if (i == gTarget) {
            gFired = true;
            throw std::bad_alloc();
        }
    }
    // malloc(0) may return null, which would pass for a failure, so an empty request takes one
    // byte.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateOrNull(std::size_t n) noexcept {
    try {
        // The nothrow forms share the same count. The exception has to stop here, as one leaving a
        // noexcept function ends the program.
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
} // namespace

namespace allocfail {
void FailAt(long n) {
    gTarget = n;
    gCount = 0;
    gFired = false;
    // Arming comes last, after the count and flag are reset. A negative target matches no index
    // and merely counts.
    gArmed = true;
}
void Disarm() {
    // The count and the fired flag stay readable until the next FailAt.
    gArmed = false;
}
bool Fired() {
    return gFired;
}
long Counted() {
    return gCount;
}
} // namespace allocfail

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
