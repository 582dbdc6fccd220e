// BioSphere benchmark: regeneration of a 50-blob object (field sampled over the lattice through
// the two-layer slab, two polygoniser passes, mesh lists, smoothing, mapping and normals) at
// 32^3 and 64^3, best of three runs; and the editing refill of the whole grid at the same sizes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "geometry/blob/BioSphere.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
} // namespace

int main() {
    BioSphere* b = BioSphere::Create();
    if (!b) return 1;
    // 50 blobs of varied size, energy and flattening in a ball of radius 120.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 1; i < 50; ++i) {
        if (b->AddElement()) return 1;
    }
    for (OvalElement* e = b->elements; e; e = e->next) {
        e->centre = {120.0f * unit(random), 120.0f * unit(random), 120.0f * unit(random)};
        e->radius = 30.0f + 15.0f * unit(random);
        e->energy = 1.5f + 0.5f * unit(random);
        e->oblateness = 1.0f + 0.4f * unit(random);
        OSIVector3 d{unit(random), unit(random), unit(random)};
        Vector3Normalize(d);
        e->direction = d;
    }
    if (b->SetKeyFrameAt(0.0f, 0x7FFFFFFF)) return 1;
    for (int n : {32, 64}) {
        b->gridSize[0] = b->gridSize[1] = b->gridSize[2] = n;
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            const auto t0 = Clock::now();
            b->Regenerate();
            best = std::fmin(best, Ms(t0, Clock::now()));
        }
        std::printf("regenerate 50 blobs %2d^3: %8.1f ms  (%d vertices, %d triangles)\n", n, best,
                    b->CountVertices(false), b->CountFaces(false));
        if (b->BeginEditing()) return 1;
        double edit = 1e30;
        for (int run = 0; run < 3; ++run) {
            const auto t0 = Clock::now();
            b->Repolygonize();
            edit = std::fmin(edit, Ms(t0, Clock::now()));
        }
        std::printf("editing refill     %2d^3: %8.1f ms\n", n, edit);
        if (b->EndEditing()) return 1;
    }
    delete b;
    return 0;
}
