/*
 * Computes lathe profiles and whole meshes from a few sizes and counts. The profile functions
 * allocate an exact number of points and fill them in order through ProfileWriter. The mesh
 * functions allocate vertices and faces up front, then run VertexWriter and FaceWriter once down
 * the two lists. A vertex's index is its place in the order of Put calls, so the face loops rest
 * on the vertex loops before them: a change to one order or count must be carried into the index
 * arithmetic and the Create counts.
 */
#include "tools/create/NewMeshShapes.h"

#include <cmath>

#include "geometry/mesh/LatheProfile.h"
#include "geometry/mesh/Mesh.h"
#include "scene/object/MeshRecords.h"

namespace {

// Fills a profile from its first point; never past its end.
struct ProfileWriter {
    LatheProfile* profile;
    int32_t at = 0;
    void Put(double x, double y, int32_t times = 1) {
        for (; times > 0 && at < profile->count; --times)
            profile->points[size_t(at++)] = {float(x), float(y), 0.0f};
    }
};

// Writes index triples into the face list from its head.
struct FaceWriter {
    // Null once the list is used up; further triples are then dropped, as VertexWriter drops
    // further positions.
    MeshFace* f;
    void Tri(int64_t a, int64_t b, int64_t c) {
        if (!f) return;
        f->corner[0].index = intptr_t(a);
        f->corner[1].index = intptr_t(b);
        f->corner[2].index = intptr_t(c);
        f = f->next;
    }
    // Splits along the a-c diagonal; both halves follow the order a, b, c, d and so face the same
    // way.
    void Quad(int64_t a, int64_t b, int64_t c, int64_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Writes positions into the vertex list from its head.
struct VertexWriter {
    MeshVertex* v;
    void Put(float x, float y, float z) {
        if (!v) return;
        v->position = {x, y, z};
        v = v->next;
    }
};

} // namespace

LatheProfile* CylinderProfile(float radius, float half, int32_t capRings, int32_t heightSegments,
                              bool rimDoubling) {
    const int32_t c = rimDoubling ? 1 : 0;
    const double r = radius, hh = std::fabs(half);
    // Two caps, two rims and heightSegments - 1 points between them. With capRings 2,
    // heightSegments 3 and rim doubling that is 2 * 3 + 3 + 1 = 10 points, in five runs of 2.
    LatheProfile* profile = LatheProfile::Create(2 * (capRings + c) + heightSegments + 1);
    if (!profile) return nullptr;
    ProfileWriter w{profile};
    // With capRings 0 neither cap loop runs, so nothing is divided by zero and the profile starts
    // and ends at the rim.
    for (int32_t i = 0; i < capRings; ++i)
        w.Put(i * r / capRings, hh);
    w.Put(r, hh, c + 1);
    for (int32_t k = heightSegments - 1; k >= 1; --k)
        w.Put(r, -hh + k * 2.0 * hh / heightSegments);
    w.Put(r, -hh, c + 1);
    for (int32_t i = capRings - 1; i >= 0; --i)
        w.Put(i * r / capRings, -hh);
    return profile;
}

LatheProfile* ConeProfile(float radius, float half, int32_t sideSteps, int32_t baseSteps,
                          bool sharpEdges) {
    const int32_t d = sharpEdges ? 1 : 0;
    // Unlike in the cylinder the sign of half is kept: a negative value puts the apex below the
    // base.
    const double r = radius, hh = half;
    LatheProfile* profile = LatheProfile::Create(2 * d + sideSteps + baseSteps + 1);
    if (!profile) return nullptr;
    ProfileWriter w{profile};
    w.Put(0.0, hh, d + 1);
    // With sideSteps 4, i = 3 gives a quarter of the radius at height half / 2. The loop stops
    // before i = 0, the rim, because the Put after it may have to double that point.
    for (int32_t i = sideSteps - 1; i >= 1; --i)
        w.Put((sideSteps - i) * r / sideSteps, i * (hh - (-hh)) / sideSteps + (-hh));
    w.Put(r, -hh, d + 1);
    for (int32_t i = baseSteps - 1; i >= 0; --i)
        w.Put(i * r / baseSteps, -hh);
    return profile;
}

LatheProfile* SphereProfile(float radius, int32_t n) {
    LatheProfile* profile = LatheProfile::Create(n + 1);
    if (!profile) return nullptr;
    ProfileWriter w{profile};
    for (int32_t k = 0; k <= n; ++k) {
        const double a = k * 3.14159 / n;
        double y = radius * std::cos(a);
        // With an even n the middle point belongs at height 0, but the shortened pi leaves a tiny
        // remainder; this removes it.
        if (y > -0.01 && y < 0.01) y = 0.0;
        w.Put(radius * std::sin(a), y);
    }
    return profile;
}

Mesh* TorusMesh(const OSIVector3& c, float r1, float r2, int32_t ringSegments,
                int32_t tubeSegments) {
    const int32_t N = ringSegments, M = tubeSegments;
    Mesh* mesh = Mesh::Create(N * M, 2 * N * M);
    if (!mesh) return nullptr;
    const float stepA = 6.28318f / float(N), stepB = 6.28318f / float(M);
    VertexWriter v{mesh->vertices};
    for (int32_t i = 0; i < N; ++i)
        for (int32_t j = 0; j < M; ++j) {
            const float a = float(i) * stepA, b = float(j) * stepB;
            const float ring = r1 + r2 * std::cos(b);
            v.Put(ring * std::cos(a) + c.x, r2 * std::sin(b) + c.y, ring * std::sin(a) + c.z);
        }
    FaceWriter f{mesh->faces};
    for (int32_t i = 0; i < N; ++i)
        for (int32_t j = 0; j < M; ++j) {
            // The modulo joins the last section and the last tube step back to the first, so no
            // seam vertices are doubled. With N = 3 and M = 4 the cell i = 2, j = 3 gives the
            // faces (11, 8, 3) and (8, 0, 3).
            const int64_t i1 = (i + 1) % N, j1 = (j + 1) % M;
            f.Tri(int64_t(M) * i + j, int64_t(M) * i + j1, M * i1 + j);
            f.Tri(int64_t(M) * i + j1, M * i1 + j1, M * i1 + j);
        }
    return mesh;
}

Mesh* PlaneMesh(const OSIVector3& lo, const OSIVector3& hi, int32_t flatAxis, int32_t n) {
    const int32_t w = n + 1;
    Mesh* mesh = Mesh::Create(w * w, 2 * n * n);
    if (!mesh) return nullptr;
    const float fn = float(n);
    VertexWriter v{mesh->vertices};
    for (int32_t i = 0; i <= n; ++i)
        for (int32_t j = 0; j <= n; ++j) {
            const float fi = float(i), fj = float(j);
            // The y coordinate runs downwards in the x and z cases. That keeps the one face order
            // below pointing to the positive side of whichever axis is flat.
            switch (flatAxis) {
            case 0:
                v.Put(lo.x, hi.y - (hi.y - lo.y) * fj / fn, lo.z + (hi.z - lo.z) * fi / fn);
                break;
            case 1:
                v.Put(lo.x + (hi.x - lo.x) * fj / fn, lo.y, lo.z + (hi.z - lo.z) * fi / fn);
                break;
            default:
                v.Put(lo.x + (hi.x - lo.x) * fj / fn, hi.y - (hi.y - lo.y) * fi / fn, lo.z);
                break;
            }
        }
    FaceWriter f{mesh->faces};
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            f.Tri(i * w + j, (i + 1) * w + j, (i + 1) * w + j + 1);
            f.Tri((i + 1) * w + j + 1, i * w + j + 1, i * w + j);
        }
    return mesh;
}

namespace {

// Grid coordinate i of n between lo and hi; the ends are the bounds themselves.
float GridAt(int32_t i, int32_t n, float lo, float hi) {
    if (i == 0) return lo;
    if (i == n) return hi;
    const float t = float(i) / float(n);
    return (1.0f - t) * lo + t * hi;
}

// Turns grid indices 0 to n into positions. It is passed by reference because its writer has to
// carry on from where the last Put stopped.
struct BoxGrid {
    OSIVector3 lo, hi;
    int32_t n;
    VertexWriter v;
    void Put(int32_t i, int32_t j, int32_t k) {
        v.Put(GridAt(i, n, lo.x, hi.x), GridAt(j, n, lo.y, hi.y), GridAt(k, n, lo.z, hi.z));
    }
};

void SplitBox(BoxGrid& g, FaceWriter& f) {
    const int64_t n = g.n, w = n + 1;
    // R is the length of one ring around the four sides, BC the first bottom cap vertex, TC the
    // first top cap vertex. For n = 2 they are 12, 36 and 45, of 54 vertices in all.
    const int64_t R = 4 * w, BC = 4 * w * w, TC = 5 * w * w;
    const int32_t m = g.n;
    // One ring per height, going round through low x, high z, high x and low z. Each side writes
    // both of its ends, so a ring holds every upright edge twice in a row.
    for (int32_t j = 0; j <= m; ++j) {
        for (int32_t k = 0; k <= m; ++k)
            g.Put(0, j, k);
        for (int32_t i = 0; i <= m; ++i)
            g.Put(i, j, m);
        for (int32_t k = 0; k <= m; ++k)
            g.Put(m, j, m - k);
        for (int32_t i = 0; i <= m; ++i)
            g.Put(m - i, j, 0);
    }
    for (int32_t y : {0, m})
        for (int32_t k = 0; k <= m; ++k)
            for (int32_t i = 0; i <= m; ++i)
                g.Put(i, y, k);

    // s runs over the whole ring, including the steps between two copies of an edge; those quads
    // have no area but join neighbouring sides.
    for (int64_t r = 0; r < n; ++r)
        for (int64_t s = 0; s < R; ++s)
            f.Quad(r * R + s, r * R + (s + 1) % R, (r + 1) * R + (s + 1) % R, (r + 1) * R + s);
    for (int64_t r = 0; r < n; ++r)
        for (int64_t c = 0; c < n; ++c) {
            // p and q are the same column in two neighbouring cap rows; rows run along z and
            // columns along x. The top cap below uses the opposite order so that it faces up.
            const int64_t p = BC + r * w + c, q = p + w;
            f.Quad(p, p + 1, q + 1, q);
        }
    for (int64_t r = 0; r < n; ++r)
        for (int64_t c = 0; c < n; ++c) {
            const int64_t p = TC + r * w + c, q = p + w;
            f.Quad(p, q, q + 1, p + 1);
        }
    const int64_t T = n * R;
    // One edge between a side and a cap: a is the side's first ring vertex, x the first of the
    // next side, b the cap vertex at the same place as a, and step the cap index stride along the
    // edge. flip reverses the winding for the top.
    struct Strip {
        int64_t a, x, b, step;
        bool flip;
    };
    const Strip strips[] = {
        {T, T + w, TC, w, true},
        {T + w, T + 2 * w, TC + n * w, 1, true},
        {T + 2 * w, T + 3 * w, TC + w * w - 1, -w, true},
        {T + 3 * w, T, TC + n, -1, true},
        {0, w, BC, w, false},
        {w, 2 * w, BC + n * w, 1, false},
        {2 * w, 3 * w, BC + w * w - 1, -w, false},
        {3 * w, 0, BC + n, -1, false},
    };
    for (const Strip& s : strips) {
        for (int64_t t = 0; t < n; ++t) {
            const int64_t p = s.a + t, u = s.b + t * s.step, x = s.b + (t + 1) * s.step;
            if (s.flip) {
                f.Tri(p, p + 1, x);
                f.Tri(p, x, u);
            } else {
                f.Tri(p, u, x);
                f.Tri(p, x, p + 1);
            }
        }
        // The corner is held by three vertices, one from each side and one from the cap; this last
        // triangle closes the gap between them.
        if (s.flip)
            f.Tri(s.a + n, s.x, s.b + n * s.step);
        else
            f.Tri(s.a + n, s.b + n * s.step, s.x);
    }
}

void WeldedBox(BoxGrid& g, FaceWriter& f) {
    const int32_t m = g.n;
    // Q is the ring length and IC the first vertex inside the caps. For n = 2 they are 8 and 24,
    // with 26 vertices in all.
    const int64_t n = m, Q = 4 * n, IC = 4 * n * (n + 1);
    // Each side leaves out its last corner, which the next side writes first, so a ring has no
    // doubles. It starts at high x, high z.
    for (int32_t j = 0; j <= m; ++j) {
        for (int32_t t = 0; t < m; ++t)
            g.Put(m, j, m - t);
        for (int32_t t = 0; t < m; ++t)
            g.Put(m - t, j, 0);
        for (int32_t t = 0; t < m; ++t)
            g.Put(0, j, t);
        for (int32_t t = 0; t < m; ++t)
            g.Put(t, j, m);
    }
    // Only the inside of the caps is written, bottom and top in turn, since their borders are the
    // first and last rings. With n = 1 there is none.
    for (int32_t i = m - 1; i >= 1; --i)
        for (int32_t k = m - 1; k >= 1; --k) {
            g.Put(i, 0, k);
            g.Put(i, m, k);
        }

    for (int64_t r = 0; r < n; ++r)
        for (int64_t s = 0; s < Q; ++s)
            f.Quad(r * Q + s, r * Q + (s + 1) % Q, (r + 1) * Q + (s + 1) % Q, (r + 1) * Q + s);
    // Side 1 the bottom, 2 the top: the vertex at x index n - v, z index n - u.
    auto C = [&](int side, int64_t u, int64_t v) -> int64_t {
        const int64_t base = side == 1 ? 0 : n * Q;
        // The four border cases answer ring vertices, which is what welds the caps to the sides.
        // For n = 2, C(2, 0, 1) is 16 + 7 = 23 on the top ring, while C(1, 1, 1) and C(2, 1, 1)
        // are the inner vertices 24 and 25.
        if (v == 0) return base + u;
        if (v == n) return base + 3 * n - u;
        if (u == 0) return base + (4 * n - v) % (4 * n);
        if (u == n) return base + n + v;
        return IC + 2 * ((v - 1) * (n - 1) + (u - 1)) + (side - 1);
    };
    for (int64_t v = 0; v < n; ++v)
        for (int64_t u = 0; u < n; ++u) {
            f.Quad(C(1, u, v), C(1, u, v + 1), C(1, u + 1, v + 1), C(1, u + 1, v));
            f.Quad(C(2, u, v), C(2, u + 1, v), C(2, u + 1, v + 1), C(2, u, v + 1));
        }
}

} // namespace

Mesh* SubdividedBox(const OSIVector3& lo, const OSIVector3& hi, int32_t n, bool split) {
    const int32_t w = n + 1;
    // These counts must match what the two fillers write. The 24n + 8 extra faces are 8n on the
    // upright edges and 2n + 1 on each of the eight cap edges.
    Mesh* mesh = split ? Mesh::Create(6 * w * w, 12 * n * n + 24 * n + 8)
                       : Mesh::Create(6 * n * n + 2, 12 * n * n);
    if (!mesh) return nullptr;
    BoxGrid g{lo, hi, n, VertexWriter{mesh->vertices}};
    FaceWriter f{mesh->faces};
    if (split)
        SplitBox(g, f);
    else
        WeldedBox(g, f);
    return mesh;
}
