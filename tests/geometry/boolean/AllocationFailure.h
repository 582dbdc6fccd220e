// Allocation failure injection for the tests of this program: while armed, the n-th allocation
// through operator new (counted from the arming, 0-based) fails once, as running out of memory
// would (std::bad_alloc, or null from the nothrow forms); every other allocation succeeds.
#pragma once

namespace allocfail {
void FailAt(long n);
void Disarm();
// Whether the armed failure happened, and how many allocations were counted.
bool Fired();
long Counted();
} // namespace allocfail
