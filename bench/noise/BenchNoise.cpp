// Speed of the procedural noise functions: nanoseconds per call over a spread of coordinates,
// as the renderer and shader elements call them per pixel and per sample.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/draw/OSINoise.h"

namespace {
volatile float gSink; // keeps the calls from being optimised away

template <typename F> void Report(const char* name, F&& call) {
    constexpr int kCalls = 2'000'000;
    float sum = 0;
    for (int i = 0; i < kCalls / 10; ++i)
        sum += call(i); // warm the caches
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        sum += call(i);
    const auto end = std::chrono::steady_clock::now();
    gSink = sum;
    const double ns = std::chrono::duration<double, std::nano>(end - start).count() / kCalls;
    std::printf("%-42s %8.2f ns/call\n", name, ns);
}

// Coordinates that wander over many cells, as a scan line through a texture does.
float X(int i) {
    return float(i % 4096) * 0.0371f - 50.0f;
}
float Y(int i) {
    return float(i / 4096) * 0.0517f + 3.0f;
}
} // namespace

int main() {
    if (OSIInitNoise() != kOSINoErr) {
        std::fprintf(stderr, "bench_noise: no memory for the noise tables\n");
        return EXIT_FAILURE;
    }
    Report("OSINoiseNextRandom", [](int) { return OSINoiseNextRandom(); });
    Report("OSINoise3", [](int i) { return OSINoise3(X(i), Y(i), X(i) * 0.3f); });
    Report("OSITurbulence3 (0.5 down to 0.05: 4 scales)",
           [](int i) { return OSITurbulence3(X(i), Y(i), 1.7f, 0.5f, 0.05f); });
    Report("OSITurbulence3 (0.5 down to 0.01: 6 scales)",
           [](int i) { return OSITurbulence3(X(i), Y(i), 1.7f, 0.5f, 0.01f); });
    Report("OSIValueNoise2 (6 octaves)", [](int i) { return OSIValueNoise2(X(i), Y(i), 6); });
    Report("OSIValueNoise2 (9 octaves)", [](int i) { return OSIValueNoise2(X(i), Y(i), 9); });
    Report("OSIBitNoise2 (9 octaves)", [](int i) { return OSIBitNoise2(X(i), Y(i), 9); });
    (void)OSIFreeNoise(); // freeing cannot fail
    return EXIT_SUCCESS;
}
