// OSIMatrix inverse: LU decomposition with scaled partial pivoting, then one solve per unit vector.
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

bool OSIMatrix::Invert() {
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
