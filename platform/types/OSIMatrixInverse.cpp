// OSIMatrix inverse: by cofactors when the matrix is plainly regular; otherwise LU decomposition
// with scaled partial pivoting, then one solve per unit vector.
// It addresses element (i, j) as m[4j + i], the transposed storage; since the result is written
// back the same way, what ends up stored is still the inverse of the matrix.
#include "platform/types/OSIMatrix.h"

#include <algorithm>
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
// The inverse by cofactors and one determinant, in double. False, leaving out untouched, unless
// the matrix is plainly regular: its determinant at least 1e-3 of the largest it could be
// (Hadamard's bound), so no pivot of the elimination could come near the noise
// level; the rest goes through the elimination and its singular test.
bool InvertClosedForm(const float* m, float* out) {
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
    // Hadamard's bound on the determinant, the smaller of the rows' and the columns' forms.
    double rows = 1.0, columns = 1.0;
    for (int r = 0; r < 4; ++r) {
        rows *= std::sqrt(a[4 * r] * a[4 * r] + a[4 * r + 1] * a[4 * r + 1] +
                          a[4 * r + 2] * a[4 * r + 2] + a[4 * r + 3] * a[4 * r + 3]);
        columns *= std::sqrt(a[r] * a[r] + a[r + 4] * a[r + 4] + a[r + 8] * a[r + 8] +
                             a[r + 12] * a[r + 12]);
    }
    const double bound = std::min(rows, columns);
    if (!std::isfinite(det) || !std::isfinite(bound) || !(std::fabs(det) >= 1e-3 * bound) ||
        bound == 0.0)
        return false;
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
} // namespace

bool OSIMatrix::Invert() {
    if (InvertClosedForm(m, m)) return true;
    int32_t p[4];
    bool regular = DecomposeLU(p);

    float inverse[16];
    for (int c = 0; c < 4; ++c) {
        float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        b[c] = 1.0f;
        float x[4];
        SolveLU(b, x, p);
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
    std::copy(inverse, inverse + 16, m);
    return regular;
}
