// OSIMatrix inverse: by cofactors when the matrix is plainly regular; otherwise LU decomposition
// with scaled partial pivoting, then one solve per unit vector.
// It addresses element (i, j) as m[4j + i], the transposed storage; since the result is written
// back the same way, what ends up stored is still the inverse of the matrix.
#include "platform/types/OSICpu.h"
#include "platform/types/OSIMatrix.h"

#include <algorithm>
#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

inline float& At(float* m, int i, int j) {
    return m[4 * j + i];
}
inline float At(const float* m, int i, int j) {
    return m[4 * j + i];
}

// A pivot no larger than this share of the magnitudes that were summed to form it is rounding
// noise: the matrix is singular as far as single precision can tell.
constexpr float kPivotNoise = 8.0f * FLT_EPSILON;

} // namespace

bool OSIMatrix::DecomposeLU(int32_t p[4]) {
    float scale[4];
    // Running bound on the size of the terms behind each element, to tell a true pivot from
    // what is left when a singular matrix's columns cancel.
    float magnitude[16];
    for (int i = 0; i < 4; ++i) {
        p[i] = i;
        scale[i] = 0.0f;
        for (int j = 0; j < 4; ++j)
            scale[i] = std::fmax(scale[i], std::fabs(At(m, i, j)));
    }
    for (int i = 0; i < 16; ++i)
        magnitude[i] = std::fabs(m[i]);

    bool regular = true;
    auto checkPivot = [&](int k) {
        float& pivot = At(m, p[k], k);
        if (pivot == 0.0f || std::fabs(pivot) <= kPivotNoise * At(magnitude, p[k], k)) {
            pivot = 0.0f;
            regular = false;
        }
    };

    for (int k = 0; k < 3; ++k) {
        // First row with the strictly greatest scaled size; a column that is zero throughout
        // keeps row k (singular, handled by the zero-pivot rules below).
        int pivot = k;
        float best = 0.0f;
        for (int i = k; i < 4; ++i) {
            float ratio = scale[p[i]] > 0.0f ? std::fabs(At(m, p[i], k)) / scale[p[i]] : 0.0f;
            if (ratio > best) {
                best = ratio;
                pivot = i;
            }
        }
        std::swap(p[pivot], p[k]);
        checkPivot(k);

        float diag = At(m, p[k], k);
        for (int i = k + 1; i < 4; ++i) {
            float factor = diag == 0.0f ? 0.0f : At(m, p[i], k) / diag;
            for (int j = k + 1; j < 4; ++j) {
                At(m, p[i], j) -= factor * At(m, p[k], j);
                At(magnitude, p[i], j) += std::fabs(factor) * At(magnitude, p[k], j);
            }
            At(m, p[i], k) = factor;
        }
    }
    checkPivot(3);
    return regular;
}

void OSIMatrix::SolveLU(float b[4], float x[4], const int32_t p[4]) const {
    for (int k = 0; k < 3; ++k)
        for (int i = k + 1; i < 4; ++i)
            b[p[i]] -= b[p[k]] * At(m, p[i], k);

    for (int i = 3; i >= 0; --i) {
        float sum = b[p[i]];
        for (int j = i + 1; j < 4; ++j)
            sum -= x[j] * At(m, p[i], j);
        float diag = At(m, p[i], i);
        x[i] = diag == 0.0f ? 0.0f : sum / diag;
    }
}

namespace {
// The determinant against Hadamard's bound squared: the bound positive and finite, the
// determinant at least 1e-3 of it (compared in squares).
bool PlainlyRegularByBound(double det, double bound2) {
    return bound2 > 0.0 && bound2 <= DBL_MAX && det * det >= 1e-6 * bound2;
}
// The same with a finite determinant.
bool PlainlyRegular(double det, double bound2) {
    return std::fabs(det) <= DBL_MAX && PlainlyRegularByBound(det, bound2);
}

// The inverse by cofactors and one determinant, in double. False, leaving out untouched, unless
// the matrix is plainly regular: its determinant at least 1e-3 of the largest it could be
// (Hadamard's bound, compared in squares), so no pivot of the elimination could come near the
// noise level; the rest goes through the elimination and its singular test.
bool InvertClosedFormScalar(const float* m, float* out) {
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = m[i];
    const double s0 = a[0] * a[5] - a[1] * a[4], s1 = a[0] * a[6] - a[2] * a[4];
    const double s2 = a[0] * a[7] - a[3] * a[4], s3 = a[1] * a[6] - a[2] * a[5];
    const double s4 = a[1] * a[7] - a[3] * a[5], s5 = a[2] * a[7] - a[3] * a[6];
    const double c5 = a[10] * a[15] - a[11] * a[14], c4 = a[9] * a[15] - a[11] * a[13];
    const double c3 = a[9] * a[14] - a[10] * a[13], c2 = a[8] * a[15] - a[11] * a[12];
    const double c1 = a[8] * a[14] - a[10] * a[12], c0 = a[8] * a[13] - a[9] * a[12];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Hadamard's bound on the determinant squared, the smaller of the rows' and the columns'
    // forms, summed and multiplied in the order of the vector form below.
    double row[4], column[4];
    for (int i = 0; i < 4; ++i) {
        const double* r = a + 4 * i;
        row[i] = (r[0] * r[0] + r[2] * r[2]) + (r[1] * r[1] + r[3] * r[3]);
        column[i] =
            (a[i] * a[i] + a[i + 4] * a[i + 4]) + (a[i + 8] * a[i + 8] + a[i + 12] * a[i + 12]);
    }
    const double rows = (row[0] * row[2]) * (row[1] * row[3]);
    const double columns = (column[0] * column[2]) * (column[1] * column[3]);
    if (!PlainlyRegular(det, std::min(rows, columns))) return false;
    const double k = 1.0 / det;
    const double r[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,     (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k,  (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,    (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k, (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,     (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k,  (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,    (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k, (a[8] * s3 - a[9] * s1 + a[10] * s0) * k};
    float f[16];
    for (int i = 0; i < 16; ++i) {
        f[i] = float(r[i]);
        if (!std::isfinite(f[i])) return false;
    }
    std::copy(f, f + 16, out);
    return true;
}
[[gnu::target("avx2")]] inline __m256d Reversed(__m256d v) {
    return _mm256_permute4x64_pd(v, 0x1B);
}

// A row of the inverse: (x p - y q + z r) k.
[[gnu::target("avx2")]] inline __m128 InverseRow(__m256d k, __m256d x, __m256d p, __m256d y,
                                                 __m256d q, __m256d z, __m256d r) {
    const __m256d sum =
        _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(x, p), _mm256_mul_pd(y, q)), _mm256_mul_pd(z, r));
    return _mm256_cvtpd_ps(_mm256_mul_pd(sum, k));
}

// The same, four lanes of doubles at a time. Every element is formed by the same operations in
// the same order as the scalar formula (a sign folded into a factor changes no bits), so both
// give the same results.
[[gnu::target("avx2")]] bool InvertClosedFormWide(const float* m, float* out) {
    const __m128 f0 = _mm_loadu_ps(m), f1 = _mm_loadu_ps(m + 4);
    const __m128 f2 = _mm_loadu_ps(m + 8), f3 = _mm_loadu_ps(m + 12);
    // Halves of rows 2 and 0 side by side, and of rows 3 and 1: the minors of rows 2-3 form in
    // the low lanes, those of rows 0-1 in the high ones.
    const __m256d e01 = _mm256_cvtps_pd(_mm_movelh_ps(f2, f0)); // a8 a9 a0 a1
    const __m256d e23 = _mm256_cvtps_pd(_mm_movehl_ps(f0, f2)); // a10 a11 a2 a3
    const __m256d g01 = _mm256_cvtps_pd(_mm_movelh_ps(f3, f1)); // a12 a13 a4 a5
    const __m256d g23 = _mm256_cvtps_pd(_mm_movehl_ps(f1, f3)); // a14 a15 a6 a7
    // (c0, c5, s0, s5), (c1, c4, s1, s4), (c2, c3, s2, s3).
    const __m256d m05 =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_unpacklo_pd(e01, e23), _mm256_unpackhi_pd(g01, g23)),
                      _mm256_mul_pd(_mm256_unpackhi_pd(e01, e23), _mm256_unpacklo_pd(g01, g23)));
    const __m256d m14 = _mm256_sub_pd(_mm256_mul_pd(e01, g23), _mm256_mul_pd(e23, g01));
    const __m256d m23 = _mm256_sub_pd(_mm256_mul_pd(e01, _mm256_permute_pd(g23, 5)),
                                      _mm256_mul_pd(_mm256_permute_pd(e23, 5), g01));

    // det = s0 c5 - s1 c4 + s2 c3 + s3 c2 - s4 c1 + s5 c0, added left to right in the second
    // lane of (cj si, ci sj) for the pairs (i, j) = (0, 5), (1, 4), (2, 3): the low half of
    // the minors times the minors reversed, (s5, s0, c5, c0) and so on.
    const __m256d r05 = Reversed(m05), r14 = Reversed(m14), r23 = Reversed(m23);
    const __m128d d05 = _mm256_castpd256_pd128(_mm256_mul_pd(m05, r05));
    const __m128d d14 = _mm256_castpd256_pd128(_mm256_mul_pd(m14, r14));
    const __m128d d23 = _mm256_castpd256_pd128(_mm256_mul_pd(m23, r23));
    __m128d det = _mm_sub_pd(d05, d14);
    det = _mm_add_pd(det, d23);
    det = _mm_add_pd(det, _mm_movedup_pd(d23));
    det = _mm_sub_pd(det, _mm_movedup_pd(d14));
    det = _mm_add_pd(det, _mm_movedup_pd(d05));

    // Squared lengths of the columns (0, 1, 2, 3), then the products of columns 0 x 2, 1 x 3,
    // then of those.
    const __m256d qe01 = _mm256_mul_pd(e01, e01), qe23 = _mm256_mul_pd(e23, e23);
    const __m256d qg01 = _mm256_mul_pd(g01, g01), qg23 = _mm256_mul_pd(g23, g23);
    const __m256d gx = _mm256_add_pd(qe01, qg01), gy = _mm256_add_pd(qe23, qg23);
    const __m256d columns =
        _mm256_add_pd(_mm256_permute2f128_pd(gx, gy, 0x31), _mm256_permute2f128_pd(gx, gy, 0x20));
    const __m128d columnPairs =
        _mm_mul_pd(_mm256_castpd256_pd128(columns), _mm256_extractf128_pd(columns, 1));
    const __m128d columnBound = _mm_mul_sd(columnPairs, _mm_unpackhi_pd(columnPairs, columnPairs));
    const double d = _mm_cvtsd_f64(_mm_unpackhi_pd(det, det));
    // The bound is the smaller of the columns' and the rows' forms, but the rows' is needed only
    // when the columns' does not settle it: with the columns' bound at least 1e-200 and the
    // determinant plainly regular against it, the rows' bound is positive (at least the
    // determinant squared, which is no less than 1e-206, and each factor of it far above the
    // smallest double) and so whichever is smaller passes too. The determinant is finite when
    // the elements are (each term is below 1e156); an infinite or NaN element makes its row's
    // and column's products, so the bound, infinite or NaN.
    const double columnsOnly = _mm_cvtsd_f64(columnBound);
    if (!(columnsOnly >= 1e-200 && columnsOnly <= DBL_MAX && d * d >= 1e-6 * columnsOnly)) {
        // Squared lengths of the rows (2, 3, 0, 1), products of rows 0 x 2, 1 x 3, then of those.
        const __m256d ex = _mm256_add_pd(qe01, qe23), ey = _mm256_add_pd(qg01, qg23);
        const __m256d rows = _mm256_add_pd(_mm256_unpacklo_pd(ex, ey), _mm256_unpackhi_pd(ex, ey));
        const __m128d rowPairs =
            _mm_mul_pd(_mm256_castpd256_pd128(rows), _mm256_extractf128_pd(rows, 1));
        const __m128d rowBound = _mm_mul_sd(rowPairs, _mm_unpackhi_pd(rowPairs, rowPairs));
        if (!PlainlyRegularByBound(d, _mm_cvtsd_f64(_mm_min_sd(rowBound, columnBound))))
            return false;
    }
    const __m256d k = _mm256_set1_pd(1.0 / d);

    // The rows of the inverse are formed with their halves swapped: (r2, r3, r0, r1) for row 0.
    // Pi = (si, si, ci, ci).
    const __m256d P5 = _mm256_unpacklo_pd(r05, r05), P0 = _mm256_unpackhi_pd(r05, r05);
    const __m256d P4 = _mm256_unpacklo_pd(r14, r14), P1 = _mm256_unpackhi_pd(r14, r14);
    const __m256d P3 = _mm256_unpacklo_pd(r23, r23), P2 = _mm256_unpackhi_pd(r23, r23);
    // Columns in the order of rows 3, 2, 1, 0: colj = (a[12 + j], a[8 + j], a[4 + j], a[j]);
    // Vj carries the signs (+, -, +, -), Wj = -Vj.
    const __m256d col0 = _mm256_unpacklo_pd(g01, e01), col1 = _mm256_unpackhi_pd(g01, e01);
    const __m256d col2 = _mm256_unpacklo_pd(g23, e23), col3 = _mm256_unpackhi_pd(g23, e23);
    const __m256d vSign = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    const __m256d wSign = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    const __m256d V0 = _mm256_xor_pd(col0, vSign), V1 = _mm256_xor_pd(col1, vSign);
    const __m256d V2 = _mm256_xor_pd(col2, vSign), V3 = _mm256_xor_pd(col3, vSign);
    const __m256d W0 = _mm256_xor_pd(col0, wSign), W1 = _mm256_xor_pd(col1, wSign);
    const __m256d W2 = _mm256_xor_pd(col2, wSign), W3 = _mm256_xor_pd(col3, wSign);
    // Each row of the inverse: (x p - y q + z r) / det.
    const __m128 o0 = InverseRow(k, V1, P5, V2, P4, V3, P3);
    const __m128 o1 = InverseRow(k, W0, P5, W2, P2, W3, P1);
    const __m128 o2 = InverseRow(k, V0, P4, V1, P2, V3, P0);
    const __m128 o3 = InverseRow(k, W0, P3, W1, P1, W2, P0);
    // An infinite or NaN element times zero is NaN.
    const __m256 o01 = _mm256_insertf128_ps(_mm256_castps128_ps256(o0), o1, 1);
    const __m256 o23 = _mm256_insertf128_ps(_mm256_castps128_ps256(o2), o3, 1);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 unordered =
        _mm256_cmp_ps(_mm256_mul_ps(o01, zero), _mm256_mul_ps(o23, zero), _CMP_UNORD_Q);
    if (_mm256_movemask_ps(unordered)) return false;
    _mm256_storeu_ps(out, _mm256_permute_ps(o01, 0x4E));
    _mm256_storeu_ps(out + 8, _mm256_permute_ps(o23, 0x4E));
    return true;
}

// Set once at start-up; both paths give the same results, so a call before that (which sees
// false) changes nothing.
const bool kWide = OSIHasAVX2();

bool InvertClosedForm(const float* m, float* out) {
    return kWide ? InvertClosedFormWide(m, out) : InvertClosedFormScalar(m, out);
}
} // namespace

namespace {
// Out of line, so the common closed-form case sets up no frame for it.
[[gnu::noinline]] bool InvertByElimination(OSIMatrix& a) {
    int32_t p[4];
    bool regular = a.DecomposeLU(p);

    float inverse[16];
    for (int c = 0; c < 4; ++c) {
        float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        b[c] = 1.0f;
        float x[4];
        a.SolveLU(b, x, p);
        for (int j = 0; j < 4; ++j)
            At(inverse, j, c) = x[j];
    }
    // Non-finite input or an overflowing near-singular inverse: never hand NaN or infinity on.
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(inverse[i])) {
            inverse[i] = 0.0f;
            regular = false;
        }
    }
    std::copy(inverse, inverse + 16, a.m);
    return regular;
}
} // namespace

bool OSIMatrix::Invert() {
    return InvertClosedForm(m, m) || InvertByElimination(*this);
}
