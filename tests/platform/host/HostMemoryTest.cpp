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

constexpr bool kMiddlingFromHeap = kHostAddressSanitizer; // so the sanitizer sees them

// Middling blocks (from a quarter of a megabyte) are kept too, by their size in steps of 64 KiB,
// with what they held; smaller ones come from the heap.
TEST(HostMemoryTest, AMiddlingBlockGivenBackServesTheNextRequestOfItsStep) {
    constexpr size_t kKB = size_t(1) << 10;
    for (const size_t size : {300 * kKB, 1000 * kKB, 3 * kMB + 1}) {
        auto* a = static_cast<unsigned char*>(HostBulkAlloc(size));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
        std::memset(a, 0x6B, size);
        HostBulkFree(a, size);
        // Same step of 64 KiB: the same block, as it was left.
        const size_t again = (size - 1) / (64 * kKB) * (64 * kKB) + 1;
        auto* b = static_cast<unsigned char*>(HostBulkAlloc(again));
        ASSERT_NE(b, nullptr);
        if (!kMiddlingFromHeap) {
            EXPECT_EQ(b, a) << size;
            EXPECT_EQ(b[again - 1], 0x6B) << size;
        }
        // A request a step larger gets another block, whole.
        auto* c = static_cast<unsigned char*>(HostBulkAlloc(again + 64 * kKB));
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c, b);
        std::memset(c, 1, again + 64 * kKB);
        HostBulkFree(c, again + 64 * kKB);
        HostBulkFree(b, again);
    }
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
