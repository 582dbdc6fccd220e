// Must: a benchmark's set-up and timed calls either succeed or end the program, so no figure is
// ever printed for work that failed.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "platform/types/OSITypes.h"

inline void Must(OSIErr err) {
    if (err == kOSINoErr) return;
    std::fprintf(stderr, "benchmark step failed with status %d\n", int(err));
    std::exit(1);
}
