// Ray marching through a smoke volume: samples per second for chords through the sphere with 32
// and 128 samples across a diameter, lit by 0, 1 and 3 lights (no shadow rays). Three runs each,
// the median printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/draw/OSINoise.h"
#include "scene/light/LightKinds.h"
#include "scene/volume/VolSmoke.h"

namespace {
// Counts the samples the march takes (early stops included).
class CountedSmoke : public VolSmoke {
public:
    void GetVolumeColour(const OSIVector3& p, float colour[3], float* density) const override {
        ++samples;
        VolSmoke::GetVolumeColour(p, colour, density);
    }
    mutable long samples = 0;
};

double SamplesPerSecond(CountedSmoke* v, int steps) {
    v->SetDiameterSteps(steps);
    OSIMatrix view;
    view.SetIdentity();
    if (v->PrepareRender(0, view, nullptr) != 0) return 0;
    constexpr int kRays = 20000;
    const auto start = std::chrono::steady_clock::now();
    float sink = 0;
    v->samples = 0;
    for (int i = 0; i < kRays; ++i) {
        // Chords at offsets across the sphere; each takes its share of the diameter's samples.
        const float y = float(i % 100) * 9.0f;
        float c[3], t;
        v->TraceRay({-2000, y, 0}, {2000, y, 0}, c, &t);
        sink += c[0] + t;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sink == 12345.0f) std::puts("");
    return double(v->samples) / seconds;
}
} // namespace

int main() {
    if (OSIInitNoise() != 0) return 1;
    auto* v = new CountedSmoke;
    v->radius = 1000;
    v->density = 0.2f; // thin enough that chords rarely stop early
    std::vector<Light*> lights;
    std::printf("%-10s %-7s %16s\n", "steps", "lights", "samples/s");
    for (int count : {0, 1, 3}) {
        while (int(lights.size()) < count) {
            LightRadial* l = LightRadial::Create();
            OSIMatrix m;
            m.SetIdentity();
            l->PrepareRenderLighting(m);
            lights.push_back(l);
        }
        for (int steps : {32, 128}) {
            double runs[3];
            for (double& r : runs)
                r = SamplesPerSecond(v, steps);
            std::sort(runs, runs + 3);
            std::printf("%-10d %-7d %16.0f\n", steps, count, runs[1]);
        }
    }
    Object::DeleteScene();
    return 0;
}
