// The Boolean benchmarks' operands: a UV sphere against a shifted copy of itself, and two
// interlinked tori, at four sizes from about 1k to 64k faces each, as indexed meshes with their
// outward orientation; and the signed volume of an indexed mesh.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "bench/common/BenchMeshes.h"
#include "geometry/mesh/LatheProfile.h"

namespace bench {

constexpr double kOperandScale = 50.0;

inline double SignedVolume(const Indexed& g) {
    double v = 0.0;
    for (size_t f = 0; f < g.indices.size(); f += 3) {
        const float* a = &g.positions[3 * g.indices[f]];
        const float* b = &g.positions[3 * g.indices[f + 1]];
        const float* c = &g.positions[3 * g.indices[f + 2]];
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
             6.0;
    }
    return v;
}

// A UV sphere of radius 50 (the size of the stock meshes): 2 rings (points - 2) faces.
inline Indexed Sphere(int32_t rings, int32_t points, float dx, float dy, float dz) {
    LatheProfile* p = LatheProfile::Create(points);
    const double pi = std::acos(-1.0);
    for (int32_t k = 0; k < points; ++k) {
        const double a = pi * k / (points - 1);
        p->points[size_t(k)] = {float(kOperandScale * std::sin(a)),
                                float(kOperandScale * std::cos(a)), 0.0f};
    }
    Mesh* m = p->BuildMesh(rings);
    delete p;
    Indexed g = bench::IndexedOf(m);
    delete m;
    for (size_t i = 0; i < g.positions.size(); i += 3) {
        g.positions[i] += dx;
        g.positions[i + 1] += dy;
        g.positions[i + 2] += dz;
    }
    return g;
}

// A torus of radii 50 and 30 about the y axis (ring in x-z), or, turned, about the z axis (ring
// in x-y) moved along x by 50 so that the two link through each other: 2 nu nv faces.
inline Indexed Torus(int nu, int nv, bool turned) {
    Indexed g;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < nu; ++i) {
        const double u = 2 * pi * (i + 0.37) / nu;
        for (int j = 0; j < nv; ++j) {
            const double v = 2 * pi * (j + 0.21) / nv;
            const double r = kOperandScale * (1.0 + 0.6 * std::cos(v));
            double x = r * std::cos(u), y = kOperandScale * 0.6 * std::sin(v), z = r * std::sin(u);
            if (turned) {
                const double t = y;
                y = z;
                z = -t;
                x += kOperandScale;
            }
            g.positions.insert(g.positions.end(), {float(x), float(y), float(z)});
        }
    }
    auto at = [&](int i, int j) { return unsigned((i % nu) * nv + (j % nv)); };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            g.indices.insert(g.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            g.indices.insert(g.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    if (SignedVolume(g) < 0) {
        for (size_t f = 0; f < g.indices.size(); f += 3)
            std::swap(g.indices[f + 1], g.indices[f + 2]);
    }
    return g;
}

// The counts of one size: the sphere's rings and profile points, the tori's segments.
struct OperandSize {
    int rings, points, nu, nv;
};
constexpr OperandSize kOperandSizes[] = {
    {32, 18, 32, 16}, {64, 34, 64, 32}, {128, 66, 128, 64}, {256, 130, 256, 128}};

struct Operands {
    const char* name;
    Indexed a, b;
};

inline std::vector<Operands> OperandsOf(const OperandSize& s) {
    std::vector<Operands> out;
    out.push_back({"sphere/shifted copy", Sphere(s.rings, s.points, 0, 0, 0),
                   Sphere(s.rings, s.points, 25.0f, 15.0f, 10.0f)});
    out.push_back({"interlinked tori", Torus(s.nu, s.nv, false), Torus(s.nu, s.nv, true)});
    return out;
}

} // namespace bench
