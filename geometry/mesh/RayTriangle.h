// The ray-triangle test of the picks (Moeller-Trumbore in doubles), and the same test run on
// several faces at once, one per lane.
#pragma once
#include <cstdint>

#include "platform/types/OSIRay.h"

namespace raytriangle {

// The signs of u and v are settled before dividing: a quotient of these products cannot
// underflow to zero, so its sign is the numerator's over det's.
inline bool Hits(const OSIRay& ray, const OSIVector3& p0, const OSIVector3& p1,
                 const OSIVector3& p2, float* t) {
    const double e1[3] = {double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
    const double e2[3] = {double(p2.x) - p0.x, double(p2.y) - p0.y, double(p2.z) - p0.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                         d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (det == 0.0) return false; // parallel, or a degenerate triangle
    const double s[3] = {double(ray.origin.x) - p0.x, double(ray.origin.y) - p0.y,
                         double(ray.origin.z) - p0.z};
    const double un = s[0] * p[0] + s[1] * p[1] + s[2] * p[2];
    if (det > 0.0 ? un < 0.0 : un > 0.0) return false; // u < 0
    const double u = un / det;
    if (u > 1.0) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                         s[0] * e1[1] - s[1] * e1[0]};
    const double vn = d[0] * q[0] + d[1] * q[1] + d[2] * q[2];
    if (det > 0.0 ? vn < 0.0 : vn > 0.0) return false; // v < 0
    const double v = vn / det;
    if (u + v > 1.0) return false;
    const double hit = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    if (!(hit > 0.0)) return false;
    *t = float(hit);
    return true;
}

using Double2 = double __attribute__((vector_size(16)));
using Mask2 = int64_t __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Mask4 = int64_t __attribute__((vector_size(32)));

template <class D> struct Lanes;
template <> struct Lanes<Double2> {
    static constexpr int kCount = 2;
    using Mask = Mask2;
    static void Load(const float* p, Double2* out) {
        float __attribute__((vector_size(8))) v;
        __builtin_memcpy(&v, p, sizeof v);
        *out = __builtin_convertvector(v, Double2);
    }
    static int Bits(const Mask2& m) { return __builtin_ia32_movmskpd(Double2(m)); }
    static void Store(const Double2& v, float* out) {
        const auto f = __builtin_convertvector(v, float __attribute__((vector_size(8))));
        __builtin_memcpy(out, &f, sizeof f);
    }
};
template <> struct Lanes<Double4> {
    static constexpr int kCount = 4;
    using Mask = Mask4;
    // Lane by lane rather than __builtin_convertvector, which the compiler does in two halves:
    // this way it is one conversion from memory.
    [[gnu::always_inline]] static void Load(const float* p, Double4* out) {
        float __attribute__((vector_size(16))) v;
        __builtin_memcpy(&v, p, sizeof v);
        *out = Double4{v[0], v[1], v[2], v[3]};
    }
    [[gnu::always_inline]] static int Bits(const Mask4& m) {
        return Lanes<Double2>::Bits(__builtin_shufflevector(m, m, 0, 1)) |
               Lanes<Double2>::Bits(__builtin_shufflevector(m, m, 2, 3)) << 2;
    }
    [[gnu::always_inline]] static void Store(const Double4& v, float* out) {
        const auto f = __builtin_convertvector(v, float __attribute__((vector_size(16))));
        __builtin_memcpy(out, &f, sizeof f);
    }
};

// Hits on faces k of a leaf's coordinate rows (stride apart, from `rows`), one per lane, for a
// ray whose origin o and direction d fill every lane: bit k set where Hits takes face k, whose t
// goes to t[k]. The products are Hits', in its order, and first screen the faces: each refusal
// there repeats one of Hits' (det zero, u or v of the wrong sign, t not past the origin; |un| >
// |det| rounds to u > 1, and |vn| > |det| to v > 1 and so, u >= 0 being a number, to u + v > 1).
// Only when a face is left are the quotients taken, in every lane at once, for Hits' remaining
// tests. Reads a whole lane group from every row.
template <class D>
[[gnu::always_inline]] inline int HitsInLanes(const D o[3], const D d[3], const float* rows,
                                              uint32_t stride, float t[Lanes<D>::kCount]) {
    using L = Lanes<D>;
    using M = typename L::Mask;
    // Three rows from each of three bases: every address is a base plus stride x 4 or x 8 bytes.
    const size_t s = stride;
    const float* base[3] = {rows, rows + 3 * s, rows + 6 * s};
    D r[9];
    for (int k = 0; k < 9; ++k)
        L::Load(base[k / 3] + (k % 3) * s, &r[k]);
    const D p0x = r[0], p0y = r[1], p0z = r[2];
    const D e1x = r[3] - p0x, e1y = r[4] - p0y, e1z = r[5] - p0z;
    const D e2x = r[6] - p0x, e2y = r[7] - p0y, e2z = r[8] - p0z;
    const D px = d[1] * e2z - d[2] * e2y;
    const D py = d[2] * e2x - d[0] * e2z;
    const D pz = d[0] * e2y - d[1] * e2x;
    const D det = e1x * px + e1y * py + e1z * pz;
    const D sx = o[0] - p0x, sy = o[1] - p0y, sz = o[2] - p0z;
    const D un = sx * px + sy * py + sz * pz;
    const D qx = sy * e1z - sz * e1y;
    const D qy = sz * e1x - sx * e1z;
    const D qz = sx * e1y - sy * e1x;
    const D vn = d[0] * qx + d[1] * qy + d[2] * qz;
    const D tn = e2x * qx + e2y * qy + e2z * qz;
    // The numerators with det's sign taken off (exact), so each test is made for det > 0 only. A
    // NaN det, whose sign bit says nothing, gives a NaN t, which the quotients' test refuses.
    const M flip = M(det) & (M{} + INT64_MIN);
    const D size = D(M(det) ^ flip);
    const D u0 = D(M(un) ^ flip), v0 = D(M(vn) ^ flip), t0 = D(M(tn) ^ flip);
    const M refuse = (det == 0.0) | (u0 < 0.0) | (u0 > size) | (v0 < 0.0) | (t0 <= 0.0) |
                     ((u0 == u0) & (v0 > size));
    const int may = ~L::Bits(refuse) & ((1 << L::kCount) - 1);
    if (!may) return 0;
    const D u = un / det;
    const D v = vn / det;
    const D hit = tn / det;
    const M miss = (u > 1.0) | (u + v > 1.0) | ~(hit > 0.0);
    L::Store(hit, t);
    return may & ~L::Bits(miss);
}

} // namespace raytriangle
