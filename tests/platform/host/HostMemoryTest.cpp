// Bulk blocks: small ones from the heap, large ones mapped and, once given back, handed out
// again for a request of the same size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/host/kernel/HostMemory.h"

namespace {

constexpr size_t kMB = size_t(1) << 20;

TEST(HostMemoryTest, ALargeBlockGivenBackServesTheNextRequestOfItsSizeOnly) {
    // Sizes that round to the same number of huge pages share blocks; others do not.
    void* a = HostBulkAlloc(9 * kMB);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    std::memset(a, 0x5A, 9 * kMB);
    HostBulkFree(a, 9 * kMB);
    void* other = HostBulkAlloc(6 * kMB);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    void* again = HostBulkAlloc(10 * kMB - 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, a);
    std::memset(again, 0x33, 10 * kMB - 1); // all of it is there to use
    HostBulkFree(again, 10 * kMB - 1);
    HostBulkFree(other, 6 * kMB);
    // Small blocks come from the heap, aligned too.
    void* small = HostBulkAlloc(1000);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 64, 0u);
    HostBulkFree(small, 1000);
}

// Far more given back than is kept: every block is still whole while in use, and a request
// after the others were given back is served.
TEST(HostMemoryTest, ManyBlocksGivenBackStayUsable) {
    void* block[40];
    for (int k = 0; k < 40; ++k) {
        block[k] = HostBulkAlloc(size_t(4 + k % 3 * 2) * kMB);
        ASSERT_NE(block[k], nullptr);
        std::memset(block[k], k, size_t(4 + k % 3 * 2) * kMB);
    }
    for (int k = 0; k < 40; ++k) {
        const auto* bytes = static_cast<const unsigned char*>(block[k]);
        EXPECT_EQ(bytes[0], k);
        EXPECT_EQ(bytes[size_t(4 + k % 3 * 2) * kMB - 1], k);
        HostBulkFree(block[k], size_t(4 + k % 3 * 2) * kMB);
    }
    void* last = HostBulkAlloc(8 * kMB);
    ASSERT_NE(last, nullptr);
    std::memset(last, 1, 8 * kMB);
    HostBulkFree(last, 8 * kMB);
}

} // namespace
