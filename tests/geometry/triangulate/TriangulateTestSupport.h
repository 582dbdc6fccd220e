// Fixture of the triangulation tests: vertex pools with working doubles, face lists as tables,
// and the Delaunay criterion computed here rather than through the code under test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "scene/object/MeshRecords.h"
#include "tests/fixtures/TestPolygons.h"

namespace triangtest {

// Vertices with stable addresses, freed with the pool.
class VertexPool {
public:
    MeshVertex* Add(double x, double y, double z = 0.0) {
        MeshVertex& v = pool_.emplace_back();
        v.work[0] = x, v.work[1] = y, v.work[2] = z;
        v.position = {float(x), float(y), float(z)};
        return &v;
    }
    std::vector<MeshVertex*> AddAll(const std::vector<P2>& points) {
        std::vector<MeshVertex*> out;
        for (const P2& p : points)
            out.push_back(Add(p.x, p.y));
        return out;
    }

private:
    std::deque<MeshVertex> pool_;
};

// Owns a face list for the length of a test.
struct FaceList {
    MeshFace* head = nullptr;
    ~FaceList() { FaceListFree(&head); }
    std::vector<MeshFace*> Table() const {
        std::vector<MeshFace*> t;
        for (MeshFace* f = head; f; f = f->next)
            t.push_back(f);
        return t;
    }
    size_t Count() const { return Table().size(); }
};

// The vertices of a list in order.
inline std::vector<MeshVertex*> VertexListTable(MeshVertex* list) {
    std::vector<MeshVertex*> t;
    for (MeshVertex* v = list; v; v = v->next)
        t.push_back(v);
    return t;
}

inline MeshVertex* C(const MeshFace* f, int k) {
    return f->corner[k].vertex;
}

// Twice the signed area of a face in the working x-y plane.
inline double Area2(const MeshFace* f) {
    const double* a = C(f, 0)->work;
    const double* b = C(f, 1)->work;
    const double* c = C(f, 2)->work;
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// The Delaunay criterion of the flips, computed independently: edge a-b of the quadrilateral
// a, d, b, c (c and d opposite) wants flipping when c-d is strictly shorter, both diagonals
// cross strictly and d lies strictly inside the circle through a, b, c.
inline bool WantsFlip(const double* a, const double* b, const double* c, const double* d) {
    const auto len2 = [](const double* p, const double* q) {
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]);
    };
    const auto orient = [](const double* p, const double* q, const double* r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    if (len2(a, b) <= len2(c, d)) return false;
    const double s1 = orient(c, d, a), s2 = orient(c, d, b);
    const double s3 = orient(a, b, c), s4 = orient(a, b, d);
    if (!(s1 * s2 < 0.0) || !(s3 * s4 < 0.0)) return false;
    // Standard 3x3 in-circle determinant, positive inside for a counter-clockwise a, b, c.
    const double* p[3] = {a, b, c};
    if (orient(a, b, c) < 0.0) std::swap(p[1], p[2]);
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        const double dx = p[i][0] - d[0], dy = p[i][1] - d[1];
        m[i][0] = dx, m[i][1] = dy, m[i][2] = dx * dx + dy * dy;
    }
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det > 0.0;
}

// Every interior edge of the list (found by its two vertices) that still wants flipping.
inline int FlippableEdges(const FaceList& faces) {
    int count = 0;
    const std::vector<MeshFace*> t = faces.Table();
    for (size_t i = 0; i < t.size(); ++i) {
        for (size_t j = i + 1; j < t.size(); ++j) {
            for (int k = 0; k < 3; ++k) {
                MeshVertex* a = C(t[i], k);
                MeshVertex* b = C(t[i], (k + 1) % 3);
                MeshVertex* c = C(t[i], (k + 2) % 3);
                for (int m = 0; m < 3; ++m) {
                    MeshVertex* u = C(t[j], m);
                    MeshVertex* w = C(t[j], (m + 1) % 3);
                    if (!((u == a && w == b) || (u == b && w == a))) continue;
                    MeshVertex* d = C(t[j], (m + 2) % 3);
                    count += WantsFlip(a->work, b->work, c->work, d->work);
                }
            }
        }
    }
    return count;
}

} // namespace triangtest
