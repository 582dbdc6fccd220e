#include "platform/types/OSIMemory.h"

#include <cstddef>
#include <cstring>

#include "platform/types/OSIBulk.h"

namespace {
// Every block carries its byte count and origin in front, so a free by pointer alone can hand a
// bulk block back to the bulk store. 16 bytes keep the heap's alignment.
constexpr size_t kHeader = 16;
struct Header {
    size_t bytes; // the whole block, header included
    size_t bulk;  // 1: from HostBulkAlloc
};
static_assert(sizeof(Header) <= kHeader);

void* Allocate(uint32_t count, bool bulk) {
    // malloc(0) may return null on success; always hand out a real block.
    const Header header{size_t(count ? count : 1) + kHeader, bulk ? 1u : 0u};
    void* block = bulk ? HostBulkAlloc(header.bytes) : std::malloc(header.bytes);
    if (!block) return nullptr;
    std::memcpy(block, &header, sizeof header);
    return static_cast<std::byte*>(block) + kHeader;
}
} // namespace

void* OSIMemAlloc(uint32_t count) {
    return Allocate(count, false);
}

void* OSIMemAllocLarge(uint32_t count) {
    return Allocate(count, !kOSIAddressSanitizer && count >= kOSIMemLargeBytes);
}

void OSIMemFreeRaw(void* p) {
    if (!p) return;
    std::byte* block = static_cast<std::byte*>(p) - kHeader;
    Header header;
    std::memcpy(&header, block, sizeof header);
    if (header.bulk)
        HostBulkFree(block, header.bytes);
    else
        std::free(block);
}

void OSIMemCopy(const void* src, void* dst, uint32_t count) {
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (uint32_t i = 0; i < count; ++i) d[i] = s[i];
}
