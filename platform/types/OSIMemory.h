// Raw memory helpers: allocation that reports failure as null, a free that clears the
// owner's pointer, and a forward byte copy.
#pragma once
#include <cstdint>
#include <cstdlib>

void* OSIMemAlloc(uint32_t count);
void OSIMemFreeRaw(void* p);

template <typename T>
void OSIMemFree(T*& p) {
    if (p) OSIMemFreeRaw(const_cast<void*>(static_cast<const void*>(p)));
    p = nullptr;
}

// Source first, destination second; copies from the lowest address upwards.
void OSIMemCopy(const void* src, void* dst, uint32_t count);
