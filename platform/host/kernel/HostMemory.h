// Large blocks straight from the system for big arrays a build fills once: backed by huge pages
// where the system has them, so that filling one faults a few large pages in, not many small.
#pragma once
#include <cstddef>

// At least `bytes` of uninitialised memory aligned to 64 bytes, or null when none can be had.
void* HostBulkAlloc(size_t bytes);
// Gives back a block HostBulkAlloc made for the same byte count.
void HostBulkFree(void* p, size_t bytes);
