// What the processor offers beyond the baseline, asked once.
#pragma once

// Whether 256-bit AVX2 vectors can be used; code built for them carries [[gnu::target("avx2")]]
// and is chosen at run time by this.
inline bool OSIHasAVX2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
