#include "platform/draw/OSINoise.h"

#include <atomic>
#include <cmath>

#include "platform/types/OSIMemory.h"

namespace {
constexpr uint32_t kRandomCount = 32768;
constexpr uint32_t kBitCount = 16384;
constexpr uint32_t kSeed = 792489;

float* gRandom = nullptr;       // kRandomCount values in 0..1
uint8_t* gBits = nullptr;       // kBitCount bytes, 0 or 1
std::atomic<uint32_t> gNext{0}; // only the low 15 bits matter; 2^32 wraps in step with them

// The C standard's example rand(): the table must come from exactly this sequence, never from
// whatever rand the C library supplies.
struct ExampleRand {
    uint32_t state;
    int Next() {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 32767);
    }
};

// Lattice index of a whole-valued float, wrapped to 32 bits. Floats of 2^62 and more are
// multiples of 2^39, whose low bits are 0; NaN also maps to 0.
uint32_t Whole(float v) {
    return std::fabs(v) < 0x1p62f ? uint32_t(int64_t(v)) : 0u;
}

float Lerp(float p, float q, float t) {
    return p + t * (q - p);
}

float T3(uint32_t i, uint32_t j, uint32_t k) {
    return gRandom[(i & 31) * 1024 + (j & 31) * 32 + (k & 31)];
}

float T2(uint32_t i, uint32_t j) {
    return gRandom[(i & 127) * 128 + (j & 127)];
}

// One coordinate of the bit noise: its place inside the 128-unit tile in 24-bit fixed point.
uint32_t BitFixed(float v) {
    const float tile = v / 128.0f;
    float place = (tile - std::floor(tile)) * 128.0f;
    // The fraction can round up to exactly 1 (place 128 = 2^31 in fixed point), which the
    // 32-bit word holds only unsigned; non-finite input gives NaN here.
    if (!(place >= 0.0f && place <= 128.0f)) place = 0.0f;
    return uint32_t(int64_t(place * 65536.0f * 256.0f));
}
} // namespace

[[nodiscard]] OSIErr OSIInitNoise() {
    if (gRandom && gBits) {
        gNext.store(0, std::memory_order_relaxed);
        return kOSINoErr;
    }
    if (!gRandom) gRandom = static_cast<float*>(OSIMemAlloc(kRandomCount * sizeof(float)));
    if (!gRandom) return kOSIErrMemory;
    if (!gBits) gBits = static_cast<uint8_t*>(OSIMemAlloc(kBitCount));
    if (!gBits) return kOSIErrMemory;

    gNext.store(0, std::memory_order_relaxed);
    ExampleRand rng{kSeed};
    constexpr float kScale = 1.0f / 32767.0f; // rounded to float first, then each product
    for (uint32_t i = 0; i < kRandomCount; ++i)
        gRandom[i] = float(rng.Next()) * kScale;
    for (uint32_t i = 0; i < kBitCount; ++i)
        gBits[i] = gRandom[2 * i] >= 0.5f ? 1 : 0;
    return kOSINoErr;
}

[[nodiscard]] OSIErr OSIFreeNoise() {
    OSIMemFree(gRandom);
    OSIMemFree(gBits);
    return kOSINoErr;
}

float OSINoiseNextRandom() {
    return gRandom[gNext.fetch_add(1, std::memory_order_relaxed) & (kRandomCount - 1)];
}

float OSINoiseRandomAt(uint32_t index) {
    return gRandom[index & (kRandomCount - 1)];
}

void OSINoiseResetRandom() {
    gNext.store(0, std::memory_order_relaxed);
}

float OSINoise3(float x, float y, float z) {
    const float fi = std::floor(x), fj = std::floor(y), fk = std::floor(z);
    const float tx = x - fi, ty = y - fj, tz = z - fk;
    const uint32_t i = Whole(fi), j = Whole(fj), k = Whole(fk);

    const float a = Lerp(T3(i, j, k), T3(i + 1, j, k), tx);
    const float b = Lerp(T3(i, j + 1, k), T3(i + 1, j + 1, k), tx);
    const float c = Lerp(a, b, ty);
    const float d = Lerp(T3(i, j, k + 1), T3(i + 1, j, k + 1), tx);
    const float e = Lerp(T3(i, j + 1, k + 1), T3(i + 1, j + 1, k + 1), tx);
    const float f = Lerp(d, e, ty);
    return Lerp(c, f, tz);
}

float OSITurbulence3(float x, float y, float z, float scale, float minScale) {
    // Halving a positive scale ends at 0, which is never above a minimum <= 0; an infinite
    // scale never shrinks at all.
    if (!(minScale > 0.0f) || !std::isfinite(scale)) return 0.0f;
    float sum = 0.0f;
    for (float s = scale; minScale < s; s *= 0.5f)
        sum += OSINoise3(x / s, y / s, z / s) * s;
    return sum;
}

float OSIValueNoise2(float x, float y, int32_t octaves) {
    float amplitude = 0.5f;
    float sum = 0.0f;
    // Once the amplitude has underflowed to 0 no later octave can add anything.
    for (int32_t n = 0; n < octaves && amplitude > 0.0f; ++n) {
        x *= 2.0f;
        y *= 2.0f;
        const float fi = std::floor(x), fj = std::floor(y);
        const float tx = x - fi, ty = y - fj;
        const uint32_t i = Whole(fi), j = Whole(fj);
        const float a = Lerp(T2(i, j), T2(i + 1, j), tx);
        const float b = Lerp(T2(i, j + 1), T2(i + 1, j + 1), tx);
        sum += Lerp(a, b, ty) * amplitude;
        amplitude *= 0.5f;
    }
    return sum;
}

float OSIBitNoise2(float x, float y, int32_t octaves) {
    // Unsigned words give the two's-complement wrap-around without overflow; every field
    // below is masked, so logical and arithmetic shifts read the same bits.
    uint32_t t = BitFixed(x);
    uint32_t u = BitFixed(y);
    // Each octave adds less than 2^31 >> k: from octave 31 on nothing is left to add.
    const int32_t last = octaves < 30 ? octaves : 30;
    int32_t sum = 0;
    for (int32_t k = 1; k <= last; ++k) {
        t <<= 1;
        u <<= 1;
        const uint32_t column = (t >> 24) & 127, row = (u >> 24) & 127;
        const int32_t fx = int32_t((t >> 8) & 65535);
        const int32_t fy = int32_t(((u >> 8) & 65535) >> 1);
        const uint32_t next = (column + 1) & 127;
        // Both bits give 65535, only the left one 65535 - fx, only the right one fx, none 0:
        // the sum of the two weighted bits, without a branch.
        const auto blend = [fx](int32_t p, int32_t q) { return p * (65535 - fx) + q * fx; };
        const int32_t a = blend(gBits[row * 128 + column], gBits[row * 128 + next]);
        const uint32_t below = ((row + 1) & 127) * 128;
        const int32_t b = blend(gBits[below + column], gBits[below + next]);
        sum += (fy * b + (32767 - fy) * a) >> k;
    }
    return float(sum) * (1.0f / 2147483648.0f);
}
