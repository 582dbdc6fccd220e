// Point and triangle tables of the simple shapes the renderer tests build scenes from.
#pragma once
#include <cmath>
#include <vector>

#include "tests/render/RenderTestSupport.h"

namespace rendertest {

struct Shape {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
};

// A sphere of `rings` bands and `segments` sectors, its triangles facing outwards.
inline Shape Sphere(const OSIVector3& c, float radius, int rings = 16, int segments = 24) {
    Shape s;
    for (int i = 0; i <= rings; ++i) {
        const double polar = 3.14159265358979 * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double a = 2 * 3.14159265358979 * j / segments;
            s.points.push_back({c.x + radius * float(std::sin(polar) * std::cos(a)),
                                c.y + radius * float(std::cos(polar)),
                                c.z + radius * float(std::sin(polar) * std::sin(a))});
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int32_t a = i * segments + j, b = i * segments + (j + 1) % segments;
            const int32_t c2 = a + segments, d = b + segments;
            if (i > 0) s.tris.push_back({a, b, c2});
            if (i + 1 < rings) s.tris.push_back({b, d, c2});
        }
    return s;
}

// A square of side 2 x half in the plane z = z, facing +z (or -z).
inline Shape SquareZ(float z, float half, bool facingBack = false, float cx = 0, float cy = 0) {
    Shape s;
    s.points = {{cx - half, cy - half, z},
                {cx + half, cy - half, z},
                {cx + half, cy + half, z},
                {cx - half, cy + half, z}};
    s.tris = facingBack ? std::vector<Tri>{{0, 2, 1}, {0, 3, 2}}
                        : std::vector<Tri>{{0, 1, 2}, {0, 2, 3}};
    return s;
}

// A square in the plane y = y, facing +y.
inline Shape SquareY(float y, float half, float cx = 0, float cz = 0) {
    Shape s;
    s.points = {{cx - half, y, cz - half},
                {cx + half, y, cz - half},
                {cx + half, y, cz + half},
                {cx - half, y, cz + half}};
    s.tris = {{0, 2, 1}, {0, 3, 2}};
    return s;
}

// A square grid of n x n cells in the plane y = y, facing +y.
inline Shape GridY(float y, float half, int n) {
    Shape s;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            s.points.push_back({-half + 2 * half * float(j) / float(n), y,
                                -half + 2 * half * float(i) / float(n)});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
            s.tris.push_back({a, c, b});
            s.tris.push_back({b, c, d});
        }
    return s;
}

} // namespace rendertest
