#include "platform/types/OSIMemory.h"

void* OSIMemAlloc(uint32_t count) {
    // malloc(0) may return null on success; always hand out a real block.
    return std::malloc(count ? count : 1);
}

void OSIMemFreeRaw(void* p) { std::free(p); }

void OSIMemCopy(const void* src, void* dst, uint32_t count) {
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (uint32_t i = 0; i < count; ++i) d[i] = s[i];
}
