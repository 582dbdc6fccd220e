// Raw memory helpers: allocation that reports failure as null, a free that clears the
// owner's pointer, and a forward byte copy.
#pragma once
#include <cstdint>
#include <cstdlib>

void* OSIMemAlloc(uint32_t count);
// The same for an array that may be large and is filled once (an importer's tables): from
// kOSIMemLargeBytes on it comes from the bulk store, whose blocks fault in by huge pages.
constexpr uint32_t kOSIMemLargeBytes = uint32_t(4) << 20;
void* OSIMemAllocLarge(uint32_t count);
// Frees a block of either allocation.
void OSIMemFreeRaw(void* p);

template <typename T>
void OSIMemFree(T*& p) {
    if (p) OSIMemFreeRaw(const_cast<void*>(static_cast<const void*>(p)));
    p = nullptr;
}

// Source first, destination second; copies from the lowest address upwards.
void OSIMemCopy(const void* src, void* dst, uint32_t count);
