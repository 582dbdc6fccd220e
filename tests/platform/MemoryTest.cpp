// The raw memory helpers: the free that clears, the forward copy, and blocks of both
// allocations. Built twice: into the platform suite under the sanitizers, where large blocks
// come from the heap so that the sanitizer sees them, and into a suite of its own without
// them, where large blocks come from the bulk store as in the program users run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIMemory.h"

TEST(Memory, FreeClearsAndCopyIsForward) {
    char* p = static_cast<char*>(OSIMemAlloc(16));
    ASSERT_NE(p, nullptr);
    OSIMemFree(p);
    EXPECT_EQ(p, nullptr);
    OSIMemFree(p); // harmless
    EXPECT_EQ(p, nullptr);

    char dst[4] = {'a', 'b', 'c', 'd'};
    OSIMemCopy("xyz", dst, 0);
    EXPECT_EQ(std::string(dst, 4), "abcd");
    OSIMemCopy("xyz", dst, 3);
    EXPECT_EQ(std::string(dst, 4), "xyzd");
}

// Blocks of both allocations, small and past the large size, are whole (first and last byte
// written and read back) and go back through the one free.
TEST(Memory, LargeAndPlainBlocksShareTheFree) {
    for (const uint32_t bytes :
         {1u, 16u, kOSIMemLargeBytes - 1, kOSIMemLargeBytes, kOSIMemLargeBytes + 12345}) {
        for (void* (*alloc)(uint32_t) : {OSIMemAlloc, OSIMemAllocLarge}) {
            auto* p = static_cast<uint8_t*>(alloc(bytes));
            ASSERT_NE(p, nullptr) << bytes;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
            p[bytes - 1] = 0xA5;
            p[0] = 0x5A;
            EXPECT_EQ(p[0], 0x5A) << bytes;
            if (bytes > 1) {
                EXPECT_EQ(p[bytes - 1], 0xA5) << bytes;
            }
            OSIMemFree(p);
            EXPECT_EQ(p, nullptr);
        }
    }
}

// A large block comes from the bulk store outside the sanitizer build: mapped whole from a huge
// page's start, and given back through the one free to the store, which keeps it and hands it
// out again for the next request of its size. Under the sanitizer it comes from the heap, which
// holds a freed block back.
TEST(Memory, LargeBlocksComeFromTheBulkStoreOutsideTheSanitizer) {
    const uint32_t bytes = kOSIMemLargeBytes + 12345;
    auto* p = static_cast<uint8_t*>(OSIMemAllocLarge(bytes));
    ASSERT_NE(p, nullptr);
    const auto at = reinterpret_cast<uintptr_t>(p);
    if (!kOSIAddressSanitizer) {
        EXPECT_LT(at % (uintptr_t(2) << 20), 4096u);
    }
    std::memset(p, 0xA5, bytes);
    OSIMemFree(p);
    auto* again = static_cast<uint8_t*>(OSIMemAllocLarge(bytes));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again) == at, !kOSIAddressSanitizer);
    again[0] = 1;
    again[bytes - 1] = 2;
    EXPECT_EQ(again[0] + again[bytes - 1], 3);
    OSIMemFree(again);
}
