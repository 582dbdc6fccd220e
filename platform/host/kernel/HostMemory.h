// Large blocks straight from the system for big arrays a build fills once: backed by huge pages
// where the system has them, so that filling one faults a few large pages in, not many small.
#pragma once
#include <cstddef>

// Whether the build runs under the address sanitizer, which should see the memory handed out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHostAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHostAddressSanitizer = true;
#else
constexpr bool kHostAddressSanitizer = false;
#endif
#else
constexpr bool kHostAddressSanitizer = false;
#endif

// At least `bytes` of uninitialised memory aligned to 64 bytes, or null when none can be had.
// A large block may be one given back before, holding what it held then.
void* HostBulkAlloc(size_t bytes);
// Gives back a block HostBulkAlloc made for the same byte count. Large blocks are kept a while
// for later requests of their size; the system may take their pages back meanwhile.
void HostBulkFree(void* p, size_t bytes);
